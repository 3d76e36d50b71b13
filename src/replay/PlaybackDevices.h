#pragma once

#include "Devices.h"
#include "ReplayFile.h"

#include <cstdint>
#include <string>

class Game;

// Plays a recorded session back: answers every query from the replay instead
// of the keyboard and gamepads, and notices the moment the game asks anything
// else than what was recorded (another query, other arguments, more or fewer
// queries in a pass). Passes are numbered from 1.
//
// Seed the generator with the replay's seed, build the Game, point
// Game::input.devices here, then for each pass: beginPass(updates), update if
// it says so, draw; when beginPass returns false, finish(game).
class PlaybackDevices : public Devices {
public:
    explicit PlaybackDevices(ReplayData data);

    /// Nothing to read: the answers come from the replay.
    void beginFrame() override;
    /// Starts the next recorded pass and gives its `updates` flag. False when
    /// the replay has no more passes or the game has left it.
    bool beginPass(bool& updates);

    bool isKeyPressed(int key) const override;
    bool isJoystickConnected(unsigned id) const override;
    unsigned getButtonCount(unsigned id) const override;
    bool isButtonPressed(unsigned id, unsigned button) const override;
    bool hasAxis(unsigned id, int axis) const override;
    float getAxisPosition(unsigned id, int axis) const override;

    /// After each pass: at a checkpoint of an interrupted replay, checks
    /// `game`'s digest against the one recorded there.
    void afterPass(const Game& game);

    /// After the last pass: true when every recorded pass was played as
    /// recorded and `game`'s digest is the recorded one. Sets verdict().
    bool finish(const Game& game);

    /// The game left the replay (or its end state differs); see problem().
    bool desynchronised() const { return left; }
    /// The pass at which the game left the replay, 0 while it has not.
    std::uint64_t desynchronisedAt() const { return desyncPass; }
    /// What differed, with the pass number; empty while nothing did.
    const std::string& problem() const { return problemText; }
    /// One line after finish(): "replay verified: ..." (ending in
    /// "interrupted at pass N" for an interrupted replay, then ", taken over
    /// at pass N from SOURCE" for a taken-over one) or "replay
    /// desynchronised at pass ...".
    const std::string& verdict() const { return verdictText; }

    /// The pass under way (0 before the first).
    std::uint64_t pass() const { return passNumber; }
    /// Passes the replay holds.
    std::uint64_t passCount() const { return totalPasses; }
    /// The decoded replay.
    const ReplayData& data() const { return replay; }

private:
    const ReplayQuery* expect(ReplayQuery::Kind kind, std::uint32_t first,
                              std::uint32_t second) const;
    void leave(const std::string& what) const;
    // Leaves the replay, saying `when`, unless `game`'s digest is `recorded`.
    void checkDigest(const Game& game, std::uint64_t recorded, const std::string& when);
    bool passComplete() const;

    ReplayData replay;
    std::uint64_t totalPasses;
    std::uint64_t passNumber = 0;
    std::size_t runIndex = 0;
    std::size_t nextCheckpoint = 0;
    std::uint32_t leftInRun = 0;
    const ReplayPass* current = nullptr;
    mutable std::size_t nextQuery = 0;
    mutable bool left = false;
    mutable std::uint64_t desyncPass = 0;
    mutable std::string problemText;
    std::string verdictText;
};
