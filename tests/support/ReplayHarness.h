#pragma once

#include "FakeDevices.h"
#include "Game.h"
#include "GameDigest.h"
#include "GamePass.h"
#include "Random.h"
#include "ReplayFile.h"
#include "PlaybackDevices.h"
#include "RecordingDevices.h"
#include "ReplayReport.h"
#include "UnpaintedTarget.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Sessions recorded and replays played back in-process, each pass a
// GamePass as the game plays it, painted as the frame loop paints the window
// (cleared to 222, 238, 214, drawn, displayed) or unpainted.

/// The committed replay tests/replays/`name`.qmreplay, decoded. The file is
/// part of the repository: one that cannot be read ends the program.
inline ReplayData committedReplay(const std::string& name) {
    ReplayData data;
    std::string error;
    if (!ReplayFile::load("tests/replays/" + name + ReplayFile::kExtension, data, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    return data;
}

/// The frame loop's clear colour.
inline const sf::Color kReplayClearColour(222, 238, 214, 255);

/// A keyboard and gamepads set by a bot. There is no real keyboard to take a
/// snapshot of, so beginFrame() does nothing.
class BotDevices : public FakeDevices {
public:
    void beginFrame() override {}
};

/// Where the passes are drawn: an 800x600 RenderTexture, or nowhere (the
/// game's unpainted passes, which take the same decisions).
class PassCanvas {
public:
    explicit PassCanvas(bool real) {
        if (real) {
            texture = std::make_unique<sf::RenderTexture>();
            texture->create(800, 600);
        }
    }
    sf::RenderTarget& target() {
        if (texture) return *texture;
        return unpainted;
    }
    void display() {
        if (texture) texture->display();
    }
    /// A pass's picture of `game`, as the frame loop paints the window:
    /// cleared, drawn, displayed.
    void paint(Game& game) {
        target().clear(kReplayClearColour);
        game.draw(target());
        display();
    }

private:
    std::unique_ptr<sf::RenderTexture> texture;
    UnpaintedTarget unpainted;
};

/// A Game built from `seed` and recorded pass by pass, its controls set on
/// `devices`, as a session at `speedPercent` of the full speed records it.
class RecordedSession {
public:
    RecordedSession(std::uint32_t seed, PassCanvas& canvas, std::uint8_t speedPercent = 100)
        : canvas(canvas), recorder(devices, seed, speedPercent) {
        Random::seed(seed);
        game = std::make_unique<Game>();
        game->input.devices = &recorder;
        report = std::make_unique<ReplayReport>(*game, speedPercent);
        played.recorder = &recorder;
        played.report = report.get();
    }

    /// One pass of the frame loop with the controls as they are set now;
    /// `beforeDrawing`, when given, runs once the pass has updated.
    void pass(bool updates = true, const std::function<void()>& beforeDrawing = {}) {
        played.play(*game, updates, [&] {
            if (beforeDrawing) beforeDrawing();
            canvas.paint(*game);
        });
    }

    PassCanvas& canvas;
    BotDevices devices;
    RecordingDevices recorder;
    std::unique_ptr<Game> game;
    std::unique_ptr<ReplayReport> report;
    GamePass played;
};

/// A recorded session played again, pass by pass, through a recorder, as the
/// game records a session: the recorder's devices are the replay's player,
/// so what it records is that session again. For writing a session's
/// recording down as a real one does.
class ReplayedSession {
public:
    explicit ReplayedSession(ReplayData replayed)
        : data(std::move(replayed)), player(data), recorder(player, data.seed, data.speedPercent) {
        Random::seed(data.seed);
        game = std::make_unique<Game>();
        game->input.devices = &recorder;
        report = std::make_unique<ReplayReport>(*game, data.speedPercent);
        played.player = &player;
        played.recorder = &recorder;
        played.report = report.get();
    }

    /// Plays and records the next pass; false once the replay has none left.
    bool pass() { return played.play(*game); }

    ReplayData data;
    PlaybackDevices player;
    RecordingDevices recorder;
    std::unique_ptr<Game> game;
    std::unique_ptr<ReplayReport> report;
    GamePass played;
};

/// What a playback came to.
struct PlaybackResult {
    bool verified = false;          ///< PlaybackDevices::finish said so
    std::string verdict;            ///< its verdict line
    std::uint64_t desyncPass = 0;   ///< 0 when it did not leave the replay
    std::vector<std::string> facts; ///< ReplayReport's lines
    std::uint64_t digest = 0;       ///< GameDigest of the game at the end
    bool ended = false;             ///< the ending had begun
    int score = 0, seconds = 0;     ///< the game's results at the end
};

/// Plays `data` back as the frame loop will: seed, build the Game, then pass
/// after pass until the player says the replay has ended. With `maxPasses`,
/// it stops there and only says whether the game left the replay before.
inline PlaybackResult playBack(const ReplayData& data, PassCanvas& canvas,
                               std::uint64_t maxPasses = UINT64_MAX) {
    Random::seed(data.seed);
    Game game;
    PlaybackDevices player(data);
    game.input.devices = &player;
    ReplayReport report(game, data.speedPercent);
    GamePass pass;
    pass.player = &player;
    pass.report = &report;
    const GamePass::Paint paint = [&] { canvas.paint(game); };
    for (std::uint64_t n = 0; n < maxPasses; ++n)
        if (!pass.play(game, true, paint)) break;
    PlaybackResult result;
    if (player.pass() >= maxPasses && player.pass() < player.passCount()) {
        result.verdict = "stopped after " + std::to_string(player.pass()) + " passes";
    } else {
        result.verified = player.finish(game);
        result.verdict = player.verdict();
    }
    result.desyncPass = player.desynchronisedAt();
    result.facts = report.lines();
    result.digest = GameDigest::of(game);
    result.ended = game.endingActive;
    result.score = game.finalScore();
    result.seconds = game.finalSeconds();
    return result;
}
