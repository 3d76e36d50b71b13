/*
 * Ends a shown frame with the pacer's wait, or returns at once when unpaced.
 */
#include "ClockSchedule.h"

ClockSchedule::ClockSchedule(FramePacer::Clock& clock, int speedPercent, bool paced, bool verticalSync)
    : framePacer(clock, speedPercent), paced(paced), withVerticalSync(verticalSync) {}

void ClockSchedule::frameShown(std::int64_t) {
    if (paced) framePacer.waitForNextFrame();
}
