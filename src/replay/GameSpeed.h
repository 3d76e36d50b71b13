#pragma once

#include "ReplayFile.h"

#include <string>

// The speed of the whole game, in percent of the full 60 passes a second: the
// speeds a replay can carry (50 to 100 in steps of 10). Every rule counts
// passes, so a slower game is the same game with fewer passes a second;
// nothing in the rules knows the speed.
namespace GameSpeed {

/// Full speed: the game as it always runs, and the default.
constexpr int full = 100;

/// Whether `percent` is one of the speeds offered.
inline bool offered(long percent) {
    return percent > 0 && percent <= full && ReplayFile::isGameSpeed(static_cast<unsigned>(percent));
}

/// The speeds offered, as messages list them: "50, 60, 70, 80, 90 or 100".
inline std::string offeredList() {
    std::string list;
    for (int percent = 1; percent < full; ++percent)
        if (offered(percent)) list += std::to_string(percent) + ", ";
    list.replace(list.size() - 2, 2, " or ");
    return list + std::to_string(full);
}

}  // namespace GameSpeed
