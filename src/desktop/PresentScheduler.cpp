#include "PresentScheduler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr std::int64_t kPassesPerSecondAtFullSpeed = 60;
constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
constexpr double kFollowedWithin = 0.005;
// A swap returning more than this part of a period from its blank is late.
constexpr double kLateReturn = 1.0 / 8;
// A hold this near a whole number of refreshes is that number: the estimate's
// noise must not split it into the two either side.
constexpr double kWholeHoldWithin = 1e-3;

// Nanoseconds `passes` passes take at `speed` percent, rounded down: the frame
// pacer's own sum (whole 100 s periods apart from the rest), so both count the
// same deadlines.
std::int64_t duration(std::int64_t passes, int speed) {
    const std::int64_t passesPerHundredSeconds = kPassesPerSecondAtFullSpeed * speed;
    const std::int64_t hundredSeconds = 100 * kNanosecondsPerSecond;
    return passes / passesPerHundredSeconds * hundredSeconds +
           passes % passesPerHundredSeconds * hundredSeconds / passesPerHundredSeconds;
}

}  // namespace

PresentScheduler::PresentScheduler(double refreshHz, int speedPercent, std::int64_t now)
    : speed(speedPercent),
      period(kNanosecondsPerSecond / refreshHz),
      anchorTime(static_cast<double>(now)),
      start(now),
      following(followable(refreshHz, speedPercent)) {}

bool PresentScheduler::followable(double refreshHz, int speedPercent) {
    return std::abs(refreshHz / gameRate(speedPercent) - 1) <= kFollowedWithin;
}

double PresentScheduler::gameRate(int speedPercent) {
    return kPassesPerSecondAtFullSpeed * speedPercent / 100.0;
}

bool PresentScheduler::followsDisplay() const { return following; }

double PresentScheduler::refreshPeriod() const { return period; }

std::int64_t PresentScheduler::nextVerticalBlank() const {
    return static_cast<std::int64_t>(std::llround(blankTime(returnedIndex + 1)));
}

int PresentScheduler::restarts() const { return restartCount; }

double PresentScheduler::blankTime(std::int64_t index) const {
    return anchorTime + static_cast<double>(index - anchorIndex) * period;
}

std::int64_t PresentScheduler::passTime(std::int64_t pass) const {
    return start + duration(pass, speed);
}

int PresentScheduler::passesDue(std::int64_t now) {
    // The swap issued in this frame waits for the blank after the latest one
    // that went by, however early or late in the refresh the frame begins.
    const std::int64_t sinceBlank =
        static_cast<std::int64_t>(std::floor((static_cast<double>(now) - anchorTime) / period));
    const std::int64_t shown = std::max({anchorIndex + sinceBlank + 1, returnedIndex + 1, shownIndex + 1});
    const std::int64_t refreshesGone = decided == 0 ? 1 : shown - shownIndex;
    shownIndex = shown;

    const bool follow = followable(kNanosecondsPerSecond / period, speed);
    if (following && !follow) startCountAt(shown);
    following = follow;

    int due;
    if (following) {
        due = static_cast<int>(refreshesGone);
        if (refreshesGone > 1 + passesBehindBeforeRestart) {
            ++restartCount;
            due = 1;
        }
    } else {
        due = clockPassesDue(shown);
    }
    decided += due;
    return due;
}

int PresentScheduler::clockPassesDue(std::int64_t shown) {
    const double shownAt = blankTime(shown);
    const double behind = shownAt - static_cast<double>(passTime(nextPass));
    if (behind > static_cast<double>(duration(passesBehindBeforeRestart, speed)) + period) {
        ++restartCount;
        startCountAt(shown);
    }
    int due = 0;
    for (std::int64_t blank = blankOfPass(nextPass); blank <= shown; blank = blankOfPass(nextPass)) {
        previousPassBlank = blank;
        ++nextPass;
        ++due;
    }
    return due;
}

std::int64_t PresentScheduler::blankOfPass(std::int64_t pass) const {
    const double sinceAnchor = (static_cast<double>(passTime(pass)) - anchorTime) / period;
    const std::int64_t landsOn = anchorIndex + static_cast<std::int64_t>(std::ceil(sinceAnchor));
    if (pass == 0) return landsOn;
    // The hold by the rates, not by the deadlines rounded to the nanosecond:
    // at 120 Hz those alternate either side of 2 and would allow 1 and 3.
    const double hold = 100.0 * kNanosecondsPerSecond / (kPassesPerSecondAtFullSpeed * speed) / period;
    const double whole = std::round(hold);
    const bool nearlyWhole = std::abs(hold - whole) < kWholeHoldWithin;
    const std::int64_t shortest = previousPassBlank + static_cast<std::int64_t>(nearlyWhole ? whole : std::floor(hold));
    const std::int64_t longest = previousPassBlank + static_cast<std::int64_t>(nearlyWhole ? whole : std::ceil(hold));
    // Never more than a refresh from where the clock puts it: a hold one
    // longer or shorter than the whole number is where the two part.
    return std::clamp(std::clamp(landsOn, shortest, longest), landsOn - 1, landsOn + 1);
}

void PresentScheduler::startCountAt(std::int64_t shown) {
    // A microsecond early, so that the first pass lands on that blank and not,
    // by rounding, on the next.
    start = static_cast<std::int64_t>(std::floor(blankTime(shown))) - 1000;
    nextPass = 0;
    previousPassBlank = shown;
}

void PresentScheduler::swapReturned(std::int64_t time) {
    // A return belongs to the blank at most a quarter period after it or
    // three quarters before: swaps return after their blank, never before.
    const double sinceAnchor = (static_cast<double>(time) - anchorTime) / period;
    std::int64_t index = anchorIndex + static_cast<std::int64_t>(std::floor(sinceAnchor + 0.25));
    if (returnsKept == 0) index = std::max(index, shownIndex);
    index = std::max(index, returnedIndex + 1);
    returnedIndex = index;

    const double off = static_cast<double>(time) - blankTime(index);
    if (returnsKept > 0 && std::abs(off) > kLateReturn * period) {
        if (++lateInARow < lateReturnsBeforeReset) return;
        returnsKept = 0;
        newestReturn = fitWindow - 1;
    }
    lateInARow = 0;
    newestReturn = (newestReturn + 1) % fitWindow;
    returnIndices[newestReturn] = index;
    returnTimes[newestReturn] = time;
    returnsKept = std::min(returnsKept + 1, fitWindow);
    fit();
}

void PresentScheduler::fit() {
    const std::int64_t newestIndex = returnIndices[newestReturn];
    const std::int64_t newestTime = returnTimes[newestReturn];
    anchorIndex = newestIndex;
    anchorTime = static_cast<double>(newestTime);
    if (returnsKept < 2) return;

    // Relative to the newest return, so the sums stay small and exact.
    double sumX = 0, sumY = 0;
    for (int i = 0; i < returnsKept; ++i) {
        sumX += static_cast<double>(returnIndices[i] - newestIndex);
        sumY += static_cast<double>(returnTimes[i] - newestTime);
    }
    const double meanX = sumX / returnsKept, meanY = sumY / returnsKept;
    double sxx = 0, sxy = 0;
    for (int i = 0; i < returnsKept; ++i) {
        const double dx = static_cast<double>(returnIndices[i] - newestIndex) - meanX;
        const double dy = static_cast<double>(returnTimes[i] - newestTime) - meanY;
        sxx += dx * dx;
        sxy += dx * dy;
    }
    if (sxx <= 0 || sxy <= 0) return;
    period = sxy / sxx;
    anchorTime += meanY - period * meanX;
}
