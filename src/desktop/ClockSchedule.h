#pragma once

#include "FramePacer.h"
#include "FrameSchedule.h"

// Today's pace: one pass a frame, presented at once, then a wait for the
// frame's deadline by the clock (FramePacer), or none at all when unpaced.
// Vertical sync stays off but where variable refresh asks for it.
class ClockSchedule : public FrameSchedule {
public:
    /// At `speedPercent` of 60 frames a second; `paced` false waits for nothing.
    ClockSchedule(FramePacer::Clock& clock, int speedPercent, bool paced, bool verticalSync = false);

    int passesDue() override { return 1; }
    void frameShown(std::int64_t time) override;
    bool verticalSync() const override { return withVerticalSync; }

    /// The pacer that waits.
    const FramePacer& pacer() const { return framePacer; }

private:
    FramePacer framePacer;
    bool paced;
    bool withVerticalSync;
};
