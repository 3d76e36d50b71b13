#pragma once

#include "ReplayFile.h"
#include "ReplayReport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Game;

// A replay played through the rules alone, to check it: every pass unpainted
// and unpaced, silent, with no window, display or audio device, far faster
// than a painted playback and to the same verdict. What --verify and the
// rebuild of the records need of a replay. The pictures' sizes must be
// loaded first (Assets::loadForRules(), or loadAll()). Where the sound is
// loaded too, nobody hears the check: the sound is held while it plays, and
// the music is left as before any game.
namespace ReplayCheck {

/// What a replay played to its end showed.
struct Outcome {
    bool verified = false;                  ///< every pass as recorded, and the digest at the end
    std::string verdict;                    ///< PlaybackDevices's verdict line
    std::vector<ReplayReport::Fact> facts;  ///< what the report noted, in order
    std::string report;                     ///< the facts as ReplayReport::text() gives them
};

/// Seeds the generator with the replay's seed, builds a game and plays the
/// passes of `data` until the replay ends or the game leaves it, calling
/// `progress` with the passes played so far every 600 passes (from 0), and
/// `afterPass` with the game and the pass's number (from 1, as ReplayReport
/// counts) once each pass is played and drawn. Either may be empty.
Outcome play(ReplayData data, const std::function<void(std::uint64_t)>& progress = {},
             const std::function<void(const Game&, std::uint64_t pass)>& afterPass = {});

}  // namespace ReplayCheck
