#pragma once

#include <cstdint>
#include <string>

struct ReplayData;

// --practice STAGE: of the player's kept replays, the run that got furthest
// among those that reached STAGE, and the pass where STAGE's countdown begins
// in it, for the game to take that run over there. A run is the stretch of a
// session from its wave 1 to its death or victory, as the records count it;
// the furthest reached the highest wave, a victory beyond any, and of runs as
// far the higher score wins, then the newer replay. Replays that are taken
// over themselves, or that do not verify, are left out.
namespace Practice {

/// Where a practice begins.
struct Choice {
    std::string file;        ///< the replay's path: the folder, '/', its name
    std::uint64_t pass = 0;  ///< the pass (from 1) after which STAGE's countdown stands whole
    int stage = 0;           ///< the stage: 1 to 9 a wave, 10 the boss
};

/// Looks through the replays in `replaysFolder` for `stage` (1 to 10, 10 the
/// boss), checking them side by side as ReplayCheckPool does and playing only
/// the chosen one again to find the pass. Only the pictures' sizes may be
/// loaded (Assets::loadForRules()): the checks run in processes of their own.
/// False, with one line in `message`, when no kept run reached the stage.
bool find(const std::string& replaysFolder, int stage, Choice& choice, std::string& message);

}  // namespace Practice
