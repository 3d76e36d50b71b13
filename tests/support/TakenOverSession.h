#pragma once

#include "ReplayHarness.h"

#include <cstdint>
#include <memory>
#include <string>

// A replay watched up to a pass and taken over there, as the game does it:
// the replay played through its player to pass `at`, then the same game
// played on from that state through a recorder that continues the replay,
// its controls set on `devices`; every pass a GamePass, unpainted.
class TakenOverSession {
public:
    TakenOverSession(const ReplayData& source, std::uint64_t at, const std::string& sourceName) {
        Random::seed(source.seed);
        game = std::make_unique<Game>();
        PlaybackDevices player(source);
        game->input.devices = &player;
        GamePass watched;
        watched.player = &player;
        while (player.pass() < at)
            if (!watched.play(*game)) break;
        watchedTo = player.pass();
        recorder = std::make_unique<RecordingDevices>(devices, source, at, sourceName);
        game->input.devices = recorder.get();
        report = std::make_unique<ReplayReport>(*game, source.speedPercent);
        played.recorder = recorder.get();
        played.report = report.get();
    }

    /// One pass of the session's own, with the controls as they are set now.
    void pass(bool updates = true) { played.play(*game, updates); }

    GamePass played;
    BotDevices devices;
    std::unique_ptr<Game> game;
    std::unique_ptr<RecordingDevices> recorder;
    std::unique_ptr<ReplayReport> report;
    std::uint64_t watchedTo = 0;  ///< the passes the player played before the takeover
};
