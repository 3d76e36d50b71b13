#pragma once

#include <string>

// The speed of the whole game, in percent of the full 60 passes a second: 50
// to 100 in steps of 10. Every rule counts passes, so a slower game is the same
// game with fewer passes a second; nothing in the rules knows the speed.
namespace GameSpeed {

/// Full speed: the game as it always runs, and the default.
constexpr int full = 100;
/// The slowest speed offered.
constexpr int slowest = 50;
/// The speeds offered go up from the slowest in steps of this.
constexpr int step = 10;

/// Whether `percent` is one of the speeds offered.
constexpr bool offered(long percent) {
    return percent >= slowest && percent <= full && percent % step == 0;
}

/// The speeds offered, as messages list them: "50, 60, 70, 80, 90 or 100".
inline std::string offeredList() {
    std::string list;
    for (int percent = slowest; percent < full; percent += step)
        list += std::to_string(percent) + (percent + step < full ? ", " : " or ");
    return list + std::to_string(full);
}

}  // namespace GameSpeed
