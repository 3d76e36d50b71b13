#pragma once

#include "FramePacer.h"
#include "FrameSchedule.h"
#include "PacingMode.h"

#include <memory>
#include <string>

// The frame loop's pace chosen from the pacing mode and the display's refresh
// rate, and what is said of it.
namespace FramePacing {

/// A schedule and its words.
struct Choice {
    /// The frames' schedule.
    std::unique_ptr<FrameSchedule> schedule;
    /// "Pacing: ...": the refresh found and the pace chosen, for stdout.
    std::string line;
    /// Why the display's beat asked for cannot be followed; empty when it can
    /// or was not asked for.
    std::string cannot;
    /// The refresh rate found, 0 for none.
    double refreshHz = 0;
};

/// The pace for `mode` on a display refreshing `refreshHz` times a second (0:
/// not known), at `speedPercent`: the display's beat for auto and vsync where
/// the refresh is known, else the clock's, as ever. `unpaced` waits for nothing.
Choice choose(PacingMode mode, double refreshHz, int speedPercent, bool unpaced, FramePacer::Clock& clock);
/// The clock's pace after the display's beat was given up (vertical sync not honoured).
Choice byTheClockInstead(PacingMode mode, double refreshHz, int speedPercent, FramePacer::Clock& clock);
/// How the passes fall on the refreshes: "every pass shown 2 or 3 refreshes".
std::string refreshPattern(double refreshHz, int speedPercent);
/// A refresh rate as the lines show it: "143.98 Hz".
std::string hertz(double refreshHz);

}  // namespace FramePacing
