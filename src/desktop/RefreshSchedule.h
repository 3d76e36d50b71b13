#pragma once

#include "FramePacer.h"
#include "FrameSchedule.h"
#include "PresentScheduler.h"

// The display's beat: one frame a refresh with vertical sync on, the passes
// due at each decided by the PresentScheduler from the clock. The first
// swaps are timed: where they come back much faster than the refresh, the
// driver does not honour vertical sync, and the schedule gives up for the
// clock's.
class RefreshSchedule : public FrameSchedule {
public:
    /// Swaps timed before vertical sync is taken as honoured.
    static constexpr int swapsTimed = 10;

    /// For a display refreshing `refreshHz` times a second, at `speedPercent`
    /// of 60 passes a second, from the clock's present time.
    RefreshSchedule(FramePacer::Clock& clock, double refreshHz, int speedPercent);

    int passesDue() override;
    void frameShown(std::int64_t time) override;
    bool verticalSync() const override { return true; }
    bool keepsPicture() const override { return true; }
    bool givenUp() const override { return notHonoured; }
    bool settling() const override { return !notHonoured && swaps < swapsTimed; }
    double passRate() const override;

    /// The scheduler deciding the passes.
    const PresentScheduler& scheduler() const { return presents; }

private:
    FramePacer::Clock& clock;
    int speed;
    /// The refresh period the display's mode gives, ns: what honoured swaps span.
    double modePeriod;
    PresentScheduler presents;
    int swaps = 0;
    std::int64_t firstSwap = 0;
    bool notHonoured = false;
};
