#include "ReplayTimeline.h"

#include "Game.h"
#include "Player.h"

namespace {

// The state a wave's countdown begins in. A paused or unfocused pass repeats
// it, so a start is the first pass of such a stretch.
bool countdownWhole(const Game& game) {
    return game.runStarted && game.musicFadeIn == 0 && game.waveCountdown == Game::kCountdownFrames &&
           game.player && !game.player->dead;
}

}  // namespace

ReplayTimeline ReplayTimeline::of(const ReplayData& data) {
    ReplayTimeline timeline;
    bool wasWhole = false, wasDead = false;
    timeline.outcome = ReplayCheck::play(data, {}, [&](const Game& game, std::uint64_t pass) {
        timeline.passes = pass;
        if (timeline.controlsBoundAt == 0 && !game.titleActive) timeline.controlsBoundAt = pass;
        const bool whole = countdownWhole(game);
        if (whole && !wasWhole) timeline.waveStarts.push_back({pass, game.waveIndex + 1});
        const bool dead = game.player && game.player->dead;
        if (dead && !wasDead) timeline.deaths.push_back(pass);
        wasWhole = whole;
        wasDead = dead;
    });
    return timeline;
}
