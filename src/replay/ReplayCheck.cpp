/*
 * Plays a replay through a fresh game until GamePass stops, with the player supplying the input
 * and the report noting facts, then gathers both results.
 */
#include "ReplayCheck.h"

#include "Assets.h"
#include "Game.h"
#include "GamePass.h"
#include "Random.h"
#include "PlaybackDevices.h"

#include <memory>
#include <utility>

namespace ReplayCheck {

Outcome play(ReplayData data, const std::function<void(std::uint64_t)>& progress,
             const std::function<void(const Game&, std::uint64_t pass)>& afterPass) {
    // Remembered so that sound a caller already held stays held afterwards.
    const bool wasHeld = Assets::soundHeld();
    Assets::holdSound();
    Random::seed(data.seed);
    // Copied first, because `data` is moved into the player before the report needs the speed.
    const int speed = data.speedPercent;
    auto game = std::make_unique<Game>();
    PlaybackDevices player(std::move(data));
    ReplayReport report(*game, speed);
    game->input.devices = &player;
    GamePass pass;
    pass.player = &player;
    pass.report = &report;
    for (;;) {
        // Runs before the pass, hence the first call with 0.
        if (progress && player.pass() % 600 == 0) progress(player.pass());
        if (!pass.play(*game)) break;
        if (afterPass) afterPass(*game, player.pass());
    }
    Outcome outcome;
    outcome.verified = player.finish(*game);
    outcome.verdict = player.verdict();
    outcome.facts = report.facts();
    outcome.report = report.text();
    Assets::resetMusic();
    if (!wasHeld) Assets::resumeSound(0);
    return outcome;
}

}  // namespace ReplayCheck
