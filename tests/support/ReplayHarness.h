#pragma once

#include "FakeDevices.h"
#include "Game.h"
#include "GameDigest.h"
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
#include <memory>
#include <string>
#include <vector>

// The frame loop's pass, run the way the game runs it, for recording and
// playing back replays in-process:
//   devices.beginFrame(); [events]; recorder.beginPass(updates) or
//   player.beginPass(updates); if (updates) game.update();
//   target.clear(222, 238, 214); game.draw(target); display.
// Every pass is drawn: drawing takes random numbers.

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
    }

    /// One pass of the frame loop with the controls as they are set now.
    void pass(bool updates = true) {
        update(updates);
        draw();
    }
    /// The pass up to its update.
    void update(bool updates = true) {
        recorder.beginFrame();
        recorder.beginPass(updates);
        if (updates) game->update();
    }
    /// The rest of the pass: clear, draw, display.
    void draw() {
        canvas.target().clear(kReplayClearColour);
        game->draw(canvas.target());
        canvas.display();
        report->afterPass();
    }

    PassCanvas& canvas;
    BotDevices devices;
    RecordingDevices recorder;
    std::unique_ptr<Game> game;
    std::unique_ptr<ReplayReport> report;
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
    }

    /// Plays and records the next pass; false once the replay has none left.
    bool pass() {
        bool updates = true;
        if (!player.beginPass(updates)) return false;
        recorder.beginPass(updates);
        if (updates) game->update();
        canvas.target().clear(kReplayClearColour);
        game->draw(canvas.target());
        canvas.display();
        report->afterPass();
        return true;
    }

    ReplayData data;
    PlaybackDevices player;
    RecordingDevices recorder;
    PassCanvas canvas{false};
    std::unique_ptr<Game> game;
    std::unique_ptr<ReplayReport> report;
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
    bool updates = true;
    for (std::uint64_t n = 0; n < maxPasses; ++n) {
        player.beginFrame();
        if (!player.beginPass(updates)) break;
        if (updates) game.update();
        canvas.target().clear(kReplayClearColour);
        game.draw(canvas.target());
        canvas.display();
        player.afterPass(game);
        report.afterPass();
    }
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
