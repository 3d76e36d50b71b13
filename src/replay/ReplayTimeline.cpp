#include "ReplayTimeline.h"

#include "Game.h"

ReplayTimeline ReplayTimeline::of(const ReplayData& data) {
    ReplayTimeline timeline;
    bool wasWhole = false, wasDead = false;
    timeline.outcome = ReplayCheck::play(data, {}, [&](const Game& game, std::uint64_t pass) {
        timeline.passes = pass;
        if (timeline.controlsBoundAt == 0 && !game.titleActive) timeline.controlsBoundAt = pass;
        // A paused or unfocused pass repeats the countdown's start, so a
        // wave begins at the first pass of such a stretch.
        const bool whole = game.waveCountdownAtStart();
        if (whole && !wasWhole) timeline.waveStarts.push_back({pass, game.waveIndex + 1});
        const bool dead = game.playerDead();
        if (dead && !wasDead) timeline.deaths.push_back(pass);
        wasWhole = whole;
        wasDead = dead;
    });
    return timeline;
}
