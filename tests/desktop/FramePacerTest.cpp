#include "FramePacer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::int64_t kMs = 1000000;
constexpr std::int64_t kPeriod = FramePacer::nanosecondsPerSecond / FramePacer::framesPerSecond;

// A clock that moves only when told: by the frame's work, and by sleeping,
// which lands `oversleep` nanoseconds late.
class FakeClock : public FramePacer::Clock {
public:
    std::int64_t now() override { return time; }
    void sleepUntil(std::int64_t until) override {
        ++sleeps;
        if (until > time) time = until + oversleep;
    }
    std::int64_t time = 123 * kMs;
    std::int64_t oversleep = 0;
    int sleeps = 0;
};

// Runs one frame of `work` nanoseconds and returns when the pacer let it end.
std::int64_t frame(FakeClock& clock, FramePacer& pacer, std::int64_t work) {
    clock.time += work;
    pacer.waitForNextFrame();
    return clock.time;
}

}  // namespace

TEST(FramePacer, AnOversleepIsPaidBackOnTheNextFrame) {
    FakeClock clock;
    const std::int64_t start = clock.time;
    FramePacer pacer(clock);
    std::vector<std::int64_t> ends;
    for (int n = 1; n <= 20; ++n) {
        clock.oversleep = n == 10 ? 3 * kMs : 0;
        ends.push_back(frame(clock, pacer, 5 * kMs));
    }
    EXPECT_EQ(ends[8], start + 9 * 1000 * kMs / 60);
    EXPECT_EQ(ends[9], start + 10 * 1000 * kMs / 60 + 3 * kMs);   // late
    EXPECT_EQ(ends[10], start + 11 * 1000 * kMs / 60);             // on time again
    EXPECT_EQ(pacer.restarts(), 0);
}

TEST(FramePacer, FramesThatRunLateAreCaughtUpWithoutSleeping) {
    FakeClock clock;
    const std::int64_t start = clock.time;
    FramePacer pacer(clock);
    frame(clock, pacer, 40 * kMs);  // two and a bit periods: behind, but within the limit
    EXPECT_EQ(clock.sleeps, 0);
    frame(clock, pacer, 1 * kMs);   // due at 2/60 s, now at 41 ms: no sleep
    EXPECT_EQ(clock.sleeps, 0);
    EXPECT_EQ(frame(clock, pacer, 1 * kMs), start + 3 * 1000 * kMs / 60);  // sleeps to its deadline
    EXPECT_EQ(clock.sleeps, 1);
    EXPECT_EQ(pacer.restarts(), 0);
}

// A stall of half a second starts the count afresh: the frames after it are
// paced from the stall's end, not hurried through to make up for it.
TEST(FramePacer, ALongStallRestartsTheCount) {
    FakeClock clock;
    FramePacer pacer(clock);
    for (int n = 0; n < 10; ++n) frame(clock, pacer, 2 * kMs);
    const std::int64_t stallEnd = frame(clock, pacer, 500 * kMs);
    EXPECT_EQ(pacer.restarts(), 1);
    EXPECT_EQ(pacer.framesCounted(), 0);
    std::int64_t previous = stallEnd;
    for (int n = 1; n <= 5; ++n) {
        const std::int64_t end = frame(clock, pacer, 2 * kMs);
        EXPECT_EQ(end, stallEnd + n * 1000 * kMs / 60);
        EXPECT_GE(end - previous, kPeriod);
        previous = end;
    }
    // Just inside the limit is caught up, not restarted.
    frame(clock, pacer, FramePacer::framesBehindBeforeRestart * kPeriod);
    EXPECT_EQ(pacer.restarts(), 1);
}

// Over 100,000 frames of uneven work and uneven oversleeping, the last frame
// ends within one oversleep of exactly 100,000/60 s after the start.
TEST(FramePacer, NoDriftOverAHundredThousandFrames) {
    FakeClock clock;
    const std::int64_t start = clock.time;
    FramePacer pacer(clock);
    std::uint32_t state = 7;
    auto nextFraction = [&state] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / static_cast<double>(1u << 24);
    };
    const int frames = 100000;
    for (int n = 1; n <= frames; ++n) {
        clock.oversleep = static_cast<std::int64_t>(nextFraction() * 2 * kMs);
        frame(clock, pacer, static_cast<std::int64_t>(nextFraction() * 12 * kMs));
    }
    const std::int64_t exact = start + std::int64_t{frames} * FramePacer::nanosecondsPerSecond / 60;
    EXPECT_GE(clock.time, exact);
    EXPECT_LE(clock.time, exact + 2 * kMs);
    EXPECT_EQ(pacer.restarts(), 0);
    EXPECT_EQ(pacer.framesCounted(), frames);
}
