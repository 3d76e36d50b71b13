#pragma once

#include <array>
#include <cstdint>

// Decides, refresh by refresh, which passes a display with vertical sync shows.
//
// The game's passes keep the clock's pace: pass n is due at start + n * 100 /
// (60 * speed) s, as the frame pacer counts them, and a refresh shows the last
// pass due by the vertical blank its picture appears on (the blank after the
// frame begins: the swap issued in it waits for that one). A pass falls on the
// refresh grid where it lands; its hold (the refreshes it stays up) is kept to
// the two whole numbers around refresh / rate, so that the estimate's noise
// near a blank never turns a steady 2, 2, 2 into 1, 3 (the total still stays
// within a refresh of the clock). A display within 0.5 % of the game's rate
// (60 Hz or 59.94 Hz at full speed) is followed instead: one pass a refresh,
// the game then running at the display's rate. More than a few passes behind
// (a stall), the count starts afresh from the blank being prepared.
//
// The refresh's period and phase are a least-squares line through the latest
// swap returns (vertical blank index against time): exact when the returns
// are, and a return that comes late (a busy machine) is left out of it. Pure
// logic on the times given to it: no clock, no system call. Times in ns.
class PresentScheduler {
public:
    /// `refreshHz`: the display mode's rate (the estimate's seed, > 0);
    /// `speedPercent`: the game's pace (GameSpeed's speeds); `now`: the clock, ns.
    PresentScheduler(double refreshHz, int speedPercent, std::int64_t now);
    /// At the start of a refresh's frame, at time `now` (ns): how many passes to
    /// run before the next vertical blank. 0: show the kept picture again.
    /// The caller runs them all, in order, painting only the last.
    int passesDue(std::int64_t now);
    /// After the swap of that frame returned (vertical sync on) at `time`:
    /// refines the estimate of the refresh's period and phase.
    void swapReturned(std::int64_t time);
    /// Whether the game follows the display: one pass a refresh.
    bool followsDisplay() const;
    /// The refresh period as estimated now, ns.
    double refreshPeriod() const;
    /// The vertical blank predicted next, ns.
    std::int64_t nextVerticalBlank() const;
    /// Times the count has restarted after a stall.
    int restarts() const;

    /// Whether a display at `refreshHz` is followed at `speedPercent`: within
    /// 0.5 % of the game's rate.
    static bool followable(double refreshHz, int speedPercent);
    /// The game's rate at `speedPercent`, passes a second (60 at full speed).
    static double gameRate(int speedPercent);
    /// Passes decided since the scheduler was made, restarts included.
    std::int64_t passesDecided() const { return decided; }

    /// How far behind a pass may fall before the count starts afresh (as the
    /// frame pacer's framesBehindBeforeRestart).
    static constexpr std::int64_t passesBehindBeforeRestart = 4;
    /// Swap returns the estimate is fitted over.
    static constexpr int fitWindow = 64;
    /// Late returns in a row after which the phase is taken afresh from the
    /// latest one (the display was changed, or the estimate is lost).
    static constexpr int lateReturnsBeforeReset = 8;

private:
    /// The predicted time of vertical blank `index`.
    double blankTime(std::int64_t index) const;
    /// The time pass `pass` of the present count is due at.
    std::int64_t passTime(std::int64_t pass) const;
    /// The blank pass `pass` first shows on, its hold kept to refresh / rate.
    std::int64_t blankOfPass(std::int64_t pass) const;
    /// The passes due in a frame shown on blank `shown`, by the clock.
    int clockPassesDue(std::int64_t shown);
    /// Counts afresh from blank `shown`, its first pass due on it.
    void startCountAt(std::int64_t shown);
    /// Fits the period and phase to the returns kept.
    void fit();

    int speed;
    double period;
    // The fitted line: blank `anchorIndex` at `anchorTime`.
    std::int64_t anchorIndex = 0;
    double anchorTime;
    // The blank the latest swap returned on, and the one the latest frame was for.
    std::int64_t returnedIndex = 0;
    std::int64_t shownIndex = 0;
    // The swap returns the fit is over, a ring of the latest `fitWindow`.
    std::array<std::int64_t, fitWindow> returnIndices{};
    std::array<std::int64_t, fitWindow> returnTimes{};
    int returnsKept = 0;
    int newestReturn = fitWindow - 1;
    int lateInARow = 0;
    // The clock's count: pass `nextPass` is the next to run; the one before it
    // first showed on blank `previousPassBlank` (none since a start if
    // `nextPass` is 0).
    std::int64_t start;
    std::int64_t nextPass = 0;
    std::int64_t previousPassBlank = 0;
    bool following;
    std::int64_t decided = 0;
    int restartCount = 0;
};
