// Passes told as seconds and clocks: the one clock every display shows, in
// whole seconds and to the tenth, rounding down, with hours past the hour;
// and whole seconds of passes at every speed exactly whole.

#include "GameSpeed.h"
#include "PlayTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(PlayTime, ClocksRoundDownAndShowHoursPastTheHour) {
    struct Case {
        double seconds;
        const char* whole;
        const char* tenths;
    };
    const Case cases[] = {
        {0, "0:00", "0:00.0"},
        {59.9, "0:59", "0:59.9"},
        {60, "1:00", "1:00.0"},
        {61, "1:01", "1:01.0"},
        {527.45, "8:47", "8:47.4"},  // the victory's length
        {599.95, "9:59", "9:59.9"},
        {3599.9, "59:59", "59:59.9"},
        {3600, "1:00:00", "1:00:00.0"},
        {3661, "1:01:01", "1:01:01.0"},
        {3723.4, "1:02:03", "1:02:03.4"},
        {36000, "10:00:00", "10:00:00.0"},
        {-3, "0:00", "0:00.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlayTime::clock(c.seconds), c.whole) << c.seconds;
        EXPECT_EQ(PlayTime::clockTenths(c.seconds), c.tenths) << c.seconds;
    }
}

// A second's passes one short of it shows the second before: the clock of a
// replay's length, of the recovery's line and of the list agree pass for pass
// with the length counted in integers.
TEST(PlayTime, WholeSecondsOfPassesAreWholeAtEverySpeed) {
    for (int speed = 1; speed <= GameSpeed::full; ++speed) {
        if (!GameSpeed::offered(speed)) continue;
        const auto perSecond = static_cast<std::uint64_t>(60 * speed / GameSpeed::full);
        EXPECT_EQ(PlayTime::passesPerSecond(speed), static_cast<double>(perSecond)) << speed;
        for (std::uint64_t second = 1; second <= 2 * 3600; ++second) {
            const std::uint64_t passes = second * perSecond;
            ASSERT_EQ(PlayTime::secondsOf(passes, speed), static_cast<double>(second)) << speed << " % " << passes;
            ASSERT_EQ(PlayTime::clock(PlayTime::secondsOf(passes - 1, speed)),
                      PlayTime::clock(static_cast<double>(second - 1)))
                << speed << " % " << passes - 1;
            ASSERT_EQ(PlayTime::passesIn(static_cast<double>(second), speed), passes) << speed;
        }
    }
}

TEST(PlayTime, TheTenthOfAPassShownIsTheTenthItBeganIn) {
    struct Case {
        std::uint64_t passes;
        int speed;
        const char* shown;
    };
    const Case cases[] = {
        {31647, 100, "8:47.4"},  // the victory: 527.45 s
        {6, 100, "0:00.1"},
        {5, 100, "0:00.0"},
        {3, 50, "0:00.1"},       // 30 passes a second at 50 %
        {216000, 100, "1:00:00.0"},
        {223404, 100, "1:02:03.4"},
        {193363, 90, "59:40.7"},  // 54 a second: 3580.796 s
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayTime::clockTenths(PlayTime::secondsOf(c.passes, c.speed)), c.shown)
            << c.passes << " at " << c.speed << " %";
}

// A time given to the microsecond finds the first pass that begins at it or
// after it, counted in integers where floating point would slip a pass.
TEST(PlayTime, TheFirstPassAtATime) {
    struct Case {
        std::int64_t microseconds;
        int speed;
        std::uint64_t pass;  // from 0
    };
    const Case cases[] = {
        {-1, 100, 0},
        {0, 100, 0},
        {1, 100, 1},
        {1000000, 100, 60},
        {1000001, 100, 61},
        {1000000, 90, 54},
        {10000, 90, 1},       // 0.54 passes in
        {3600000000, 50, 108000},
        {3723400000, 100, 223404},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlayTime::firstPassAt(c.microseconds, c.speed), c.pass) << c.microseconds << " at " << c.speed;
        EXPECT_EQ(PlayTime::passShownAt(c.microseconds, c.speed), c.pass + 1) << c.microseconds;
    }
}

}  // namespace
