/*
 * Turns a pacing mode and a refresh rate into a schedule and the text that describes it. choose()
 * settles the cases in order: no waiting at all, then the modes that go by the clock, then auto
 * and vsync, which follow the display only if its rate is above 0. byTheClockInstead() builds the
 * replacement at the same speed when the display's beat fails. refreshPattern() only words the
 * result; no schedule depends on it.
 */
#include "FramePacing.h"

#include "ClockSchedule.h"
#include "RefreshSchedule.h"

#include <cmath>
#include <cstdio>

namespace FramePacing {

namespace {

const char* const kByTheClock = "; the clock paces the game";

}  // namespace

std::string hertz(double refreshHz) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f Hz", refreshHz);
    return text;
}

std::string refreshPattern(double refreshHz, int speedPercent) {
    // One percent of 60 passes a second is 0.6, so 50 % gives 30 passes.
    const double passesPerSecond = 0.6 * speedPercent;
    const double ratio = refreshHz / passesPerSecond;
    // Tested before the "fewer refreshes" case: 59.94 Hz at full speed gives 0.999, which is below
    // 1 but still counts as one to one.
    if (std::fabs(ratio - 1) <= 0.005) return "one pass a refresh, following the display";
    if (ratio < 1) return "fewer refreshes than passes: some passes not shown";
    const double whole = std::round(ratio);
    // The tolerance grows with the ratio. At 143.98 Hz and 80 % (48 passes) the ratio is 2.9996,
    // told as 3 refreshes, where rounding down would say "2 or 3".
    if (std::fabs(ratio - whole) <= 0.005 * ratio)
        return "every pass shown " + std::to_string(static_cast<int>(whole)) + " refreshes";
    // 144 Hz at full speed gives 2.4, so "2 or 3 refreshes".
    const int fewer = static_cast<int>(std::floor(ratio));
    return "every pass shown " + std::to_string(fewer) + " or " + std::to_string(fewer + 1) + " refreshes";
}

Choice choose(PacingMode mode, double refreshHz, int speedPercent, bool unpaced, FramePacer::Clock& clock) {
    Choice choice;
    choice.refreshHz = refreshHz;
    // Comes before the mode, so it overrides even an explicit vsync, and leaves `cannot` empty.
    if (unpaced) {
        choice.schedule = std::make_unique<ClockSchedule>(clock, speedPercent, false);
        choice.line = "Pacing: none (as fast as the machine allows)";
        return choice;
    }
    switch (mode) {
        case PacingMode::Off:
            choice.schedule = std::make_unique<ClockSchedule>(clock, speedPercent, true);
            choice.line = "Pacing: the clock's (pacing off)";
            return choice;
        case PacingMode::Vrr:
            choice.schedule = std::make_unique<ClockSchedule>(clock, speedPercent, true, true);
            choice.line = "Pacing: variable refresh (each pass presented at its time, vertical sync on" +
                          (refreshHz > 0 ? ", " + hertz(refreshHz) + " found)" : std::string(")"));
            return choice;
        case PacingMode::Auto:
        case PacingMode::Vsync:
            break;
    }
    if (refreshHz <= 0) {
        choice.schedule = std::make_unique<ClockSchedule>(clock, speedPercent, true);
        choice.line = "Pacing: the clock's (no refresh rate found)";
        // Auto falls back silently; only an explicit request for vsync is told why it failed.
        if (mode == PacingMode::Vsync)
            choice.cannot = std::string("Cannot pace by vertical sync: no refresh rate found") + kByTheClock;
        return choice;
    }
    choice.schedule = std::make_unique<RefreshSchedule>(clock, refreshHz, speedPercent);
    choice.line = "Pacing: vsync at " + hertz(refreshHz) + " (" + refreshPattern(refreshHz, speedPercent) + ")";
    return choice;
}

Choice byTheClockInstead(PacingMode mode, double refreshHz, int speedPercent, FramePacer::Clock& clock) {
    Choice choice;
    choice.refreshHz = refreshHz;
    choice.schedule = std::make_unique<ClockSchedule>(clock, speedPercent, true);
    choice.line = "Pacing: the clock's (vertical sync not honoured at " + hertz(refreshHz) + ")";
    if (mode == PacingMode::Vsync)
        choice.cannot =
            "Cannot pace by vertical sync: the driver does not honour it at " + hertz(refreshHz) + kByTheClock;
    return choice;
}

}  // namespace FramePacing
