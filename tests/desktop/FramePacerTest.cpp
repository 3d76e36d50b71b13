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
// ends within one oversleep of exactly 100,000 frames after the start: 100,000/60 s
// at full speed, twice that at 50 %, and at 70 % (1/42 s a frame, no whole
// number of nanoseconds) 100,000/42 s.
TEST(FramePacer, NoDriftOverAHundredThousandFrames) {
    for (const int speed : {100, 70, 50}) {
        SCOPED_TRACE(speed);
        FakeClock clock;
        const std::int64_t start = clock.time;
        FramePacer pacer(clock, speed);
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
        const std::int64_t framesPerSecond = 60 * speed / 100;
        const std::int64_t exact =
            start + std::int64_t{frames} * FramePacer::nanosecondsPerSecond / framesPerSecond;
        EXPECT_GE(clock.time, exact);
        EXPECT_LE(clock.time, exact + 2 * kMs);
        EXPECT_EQ(pacer.restarts(), 0);
        EXPECT_EQ(pacer.framesCounted(), frames);
    }
}

// Each speed offered is a whole number of frames a second (30 at 50 %, 54 at
// 90 %): frame n is due exactly n / that many seconds after the start, rounded
// down to the nanosecond, however late in a long session. The count starts
// afresh after four frames of the speed's own length.
TEST(FramePacer, EachSpeedPacesItsShareOfSixtyFramesASecond) {
    struct Case {
        int speed;
        std::int64_t framesPerSecond;
    };
    const Case cases[] = {{100, 60}, {90, 54}, {80, 48}, {70, 42}, {60, 36}, {50, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        FakeClock clock;
        const std::int64_t start = clock.time;
        FramePacer pacer(clock, c.speed);
        EXPECT_EQ(pacer.speedPercent(), c.speed);
        EXPECT_EQ(pacer.deadline(c.framesPerSecond), start + FramePacer::nanosecondsPerSecond);
        // Up to three years of frames at full speed.
        for (const std::int64_t n : {std::int64_t{1}, std::int64_t{7}, std::int64_t{6000}, std::int64_t{100001},
                                     std::int64_t{123456789}, std::int64_t{3} * 365 * 24 * 3600 * 60})
            EXPECT_EQ(pacer.deadline(n) - start, n * FramePacer::nanosecondsPerSecond / c.framesPerSecond) << n;

        const std::int64_t period = FramePacer::nanosecondsPerSecond / c.framesPerSecond;
        frame(clock, pacer, FramePacer::framesBehindBeforeRestart * period + period);  // just inside
        EXPECT_EQ(pacer.restarts(), 0);
        frame(clock, pacer, (FramePacer::framesBehindBeforeRestart + 1) * period + kMs);
        EXPECT_EQ(pacer.restarts(), 1);
    }
}
