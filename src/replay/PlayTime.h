#pragma once

#include <cstdint>
#include <string>

// Passes of play told as time. Every rule counts passes, 60 a second at full
// speed; a replay played at P % runs 60 * P / 100 of them a second, so its
// seconds are its own time, not the wall clock's. Clocks round down: a clock
// shows a time once it has been reached.
namespace PlayTime {

/// The passes a second at `speedPercent`: 30 to 60, whole at every speed offered.
double passesPerSecond(int speedPercent);
/// The seconds `passes` last at `speedPercent`.
double secondsOf(std::uint64_t passes, int speedPercent);
/// The passes nearest to `seconds` at `speedPercent`.
std::uint64_t passesIn(double seconds, int speedPercent);
/// The first pass (from 0) whose time is at least `microseconds` at
/// `speedPercent`: pass n begins at n / (60 * P / 100) seconds.
std::uint64_t firstPassAt(std::int64_t microseconds, int speedPercent);
/// The pass, numbered from 1 as ReplayTimeline numbers them, that a replay
/// shows at `microseconds` of its own time: the first pass of a video
/// exported --from then, so that --take-over and --from agree. Past the
/// replay's length when the time is after its end.
std::uint64_t passShownAt(std::int64_t microseconds, int speedPercent);
/// `seconds` in whole seconds: "8:47", "1:02:03" past an hour; "0:00" below 0.
std::string clock(double seconds);
/// `seconds` to the tenth: "8:47.4", "1:02:03.4" past an hour; "0:00.0" below 0.
std::string clockTenths(double seconds);

}  // namespace PlayTime
