#include "RefreshSchedule.h"

RefreshSchedule::RefreshSchedule(FramePacer::Clock& clock, double refreshHz, int speedPercent)
    : clock(clock),
      speed(speedPercent),
      modePeriod(1e9 / refreshHz),
      presents(refreshHz, speedPercent, clock.now()) {}

int RefreshSchedule::passesDue() { return presents.passesDue(clock.now()); }

// Honoured, the timed swaps span a refresh each, less the one or two a driver
// may queue at once; far under half of that, every swap came back at once.
// Measured against the mode's period, not the estimate: the estimate learns
// from these very swaps, and would learn swaps that come back at once.
void RefreshSchedule::frameShown(std::int64_t time) {
    presents.swapReturned(time);
    if (swaps >= swapsTimed) return;
    if (swaps == 0) firstSwap = time;
    if (++swaps < swapsTimed) return;
    const double spanned = static_cast<double>(time - firstSwap);
    if (spanned < 0.5 * (swapsTimed - 1) * modePeriod) notHonoured = true;
}

double RefreshSchedule::passRate() const {
    if (!presents.followsDisplay()) return 1;
    return 1e9 / presents.refreshPeriod() / PresentScheduler::gameRate(speed);
}
