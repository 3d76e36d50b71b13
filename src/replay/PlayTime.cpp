#include "PlayTime.h"

#include "GameSpeed.h"

#include <cmath>
#include <cstdio>

namespace PlayTime {

namespace {

std::string clockOf(long whole) {
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

double passesPerSecond(int speedPercent) { return 60.0 * speedPercent / GameSpeed::full; }

// One division of two exact numbers: a whole second of passes comes out whole,
// never a hair below it, so a clock of it does not lose the second.
double secondsOf(std::uint64_t passes, int speedPercent) {
    return static_cast<double>(passes) / passesPerSecond(speedPercent);
}

std::uint64_t passesIn(double seconds, int speedPercent) {
    return static_cast<std::uint64_t>(std::llround(seconds * passesPerSecond(speedPercent)));
}

// In integers, so that a time given to the microsecond finds its pass exactly.
std::uint64_t firstPassAt(std::int64_t microseconds, int speedPercent) {
    if (microseconds <= 0) return 0;
    const std::uint64_t scaled = static_cast<std::uint64_t>(microseconds) * 60u * static_cast<std::uint64_t>(speedPercent);
    const std::uint64_t microsecondsAtFull = 1000000u * GameSpeed::full;
    return (scaled + microsecondsAtFull - 1) / microsecondsAtFull;
}

std::uint64_t passShownAt(std::int64_t microseconds, int speedPercent) {
    // The video's passes are counted from 0.
    return firstPassAt(microseconds, speedPercent) + 1;
}

std::string clock(double seconds) { return clockOf(seconds > 0 ? static_cast<long>(seconds) : 0); }

std::string clockTenths(double seconds) {
    const long tenths = seconds > 0 ? static_cast<long>(std::floor(seconds * 10)) : 0;
    return clockOf(tenths / 10) + "." + std::to_string(tenths % 10);
}

}  // namespace PlayTime
