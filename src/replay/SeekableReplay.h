#pragma once

#include "GamePass.h"
#include "ReplayFile.h"

#include <cstdint>
#include <memory>

class Game;
class PlaybackDevices;
class ReplayReport;

// A replay being watched, that can be moved to any pass. A pass ahead of the
// one shown is reached by playing on, a pass behind it by playing the replay
// again from its first pass; either way the passes in between run through the
// rules alone, unpainted and unheard, so the game, its random numbers and its
// music stand exactly as they would had every pass been watched.
//
// The viewer plays the passes it shows through playPass(), painted; every
// pass, shown or not, is a GamePass with the replay's player, its check, the
// report and the music.
class SeekableReplay {
public:
    /// The display options a game of the watch is built with.
    struct Comfort {
        bool noScreenShake = false;
        bool reducedFlashing = false;
    };

    /// Seeds the generator and builds the game for the first pass of `data`.
    SeekableReplay(ReplayData data, Comfort comfort);
    ~SeekableReplay();
    SeekableReplay(const SeekableReplay&) = delete;
    SeekableReplay& operator=(const SeekableReplay&) = delete;

    /// The game as the passes played so far left it; a move back builds a new one.
    Game& game() { return *current; }
    /// Answers the game's queries from the replay.
    PlaybackDevices& player() { return *playback; }
    /// The facts of the passes played so far.
    ReplayReport& report() { return *facts; }
    /// The replay watched.
    const ReplayData& data() const { return replay; }

    /// Plays the next pass, painted by `paint` (unpainted when it is empty).
    /// False when the replay has no pass left or the game has left it.
    bool playPass(const GamePass::Paint& paint = {});

    /// Plays unpainted and unheard until pass `next` is the next one to play
    /// (1 is the first; a `next` past the end stops after the last pass, or
    /// where the game leaves the replay). The sound stays held; the caller
    /// resumes it once the pass is shown.
    void moveTo(std::uint64_t next);

    /// The game is no longer the replay's (it was taken over): the next move
    /// plays the replay again from its first pass, wherever it goes.
    void leave() { taken = true; }

    /// The pass the next pass played will be: the passes played so far, plus one.
    std::uint64_t nextPass() const;
    /// How long a pass lasts at the replay's speed, in seconds.
    double secondsPerPass() const;

private:
    void restart();

    ReplayData replay;
    Comfort comfort;
    std::unique_ptr<Game> current;
    std::unique_ptr<PlaybackDevices> playback;
    std::unique_ptr<ReplayReport> facts;
    GamePass pass;
    bool taken = false;
};
