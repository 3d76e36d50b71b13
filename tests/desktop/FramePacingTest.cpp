#include "ClockSchedule.h"
#include "FramePacing.h"
#include "RefreshSchedule.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A clock that moves only when a test moves it.
class StillClock : public FramePacer::Clock {
public:
    std::int64_t now() override { return time; }
    void sleepUntil(std::int64_t until) override {
        if (until > time) time = until;
    }
    std::int64_t time = 5000000000;
};

}  // namespace

// Which refresh rates show 60 passes evenly, and what the others do, as the
// start's line says it.
TEST(FramePacing, SaysHowThePassesFallOnTheRefreshes) {
    struct Case {
        double hertz;
        int speed;
        const char* pattern;
    };
    const Case cases[] = {
        {60, 100, "one pass a refresh, following the display"},
        {59.94, 100, "one pass a refresh, following the display"},
        {120, 100, "every pass shown 2 refreshes"},
        {240, 100, "every pass shown 4 refreshes"},
        {143.98, 100, "every pass shown 2 or 3 refreshes"},
        {75, 100, "every pass shown 1 or 2 refreshes"},
        {165, 100, "every pass shown 2 or 3 refreshes"},
        {50, 100, "fewer refreshes than passes: some passes not shown"},
        {60, 50, "every pass shown 2 refreshes"},      // 30 passes a second
        {144, 50, "every pass shown 4 or 5 refreshes"},
        {42, 70, "one pass a refresh, following the display"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FramePacing::refreshPattern(c.hertz, c.speed), c.pattern) << c.hertz << " Hz at " << c.speed << " %";
}

// The display's beat only where the mode asks for it and the refresh is
// known; everywhere else today's clock, vertical sync off but for vrr; vsync
// alone says when it cannot be had.
TEST(FramePacing, ChoosesTheClockWhereTheDisplaysBeatCannotBeKnown) {
    struct Case {
        PacingMode mode;
        double hertz;
        bool unpaced;
        bool onTheDisplaysBeat, verticalSync;
        const char* line;
        const char* cannot;
    };
    const Case cases[] = {
        {PacingMode::Auto, 0, false, false, false, "Pacing: the clock's (no refresh rate found)", ""},
        {PacingMode::Vsync, 0, false, false, false, "Pacing: the clock's (no refresh rate found)",
         "Cannot pace by vertical sync: no refresh rate found; the clock paces the game"},
        {PacingMode::Off, 0, false, false, false, "Pacing: the clock's (pacing off)", ""},
        {PacingMode::Off, 144, false, false, false, "Pacing: the clock's (pacing off)", ""},
        {PacingMode::Vrr, 0, false, false, true,
         "Pacing: variable refresh (each pass presented at its time, vertical sync on)", ""},
        {PacingMode::Vrr, 144, false, false, true,
         "Pacing: variable refresh (each pass presented at its time, vertical sync on, 144.00 Hz found)", ""},
        {PacingMode::Auto, 143.98, false, true, true, "Pacing: vsync at 143.98 Hz (every pass shown 2 or 3 refreshes)",
         ""},
        {PacingMode::Vsync, 59.94, false, true, true,
         "Pacing: vsync at 59.94 Hz (one pass a refresh, following the display)", ""},
        {PacingMode::Auto, 120, true, false, false, "Pacing: none (as fast as the machine allows)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Pacing::nameOf(c.mode)) + " at " + std::to_string(c.hertz));
        StillClock clock;
        const FramePacing::Choice choice = FramePacing::choose(c.mode, c.hertz, 100, c.unpaced, clock);
        ASSERT_TRUE(choice.schedule);
        const bool refresh = dynamic_cast<RefreshSchedule*>(choice.schedule.get()) != nullptr;
        EXPECT_EQ(refresh, c.onTheDisplaysBeat);
        EXPECT_EQ(choice.schedule->verticalSync(), c.verticalSync);
        EXPECT_EQ(choice.schedule->keepsPicture(), c.onTheDisplaysBeat);
        EXPECT_EQ(choice.line, c.line);
        EXPECT_EQ(choice.cannot, c.cannot);
        if (!refresh) {
            // By the clock every frame is one pass, as ever.
            EXPECT_EQ(choice.schedule->passesDue(), 1);
            EXPECT_FALSE(choice.schedule->settling());
        }
    }
}

// By the clock a frame waits for its deadline after it is shown; unpaced it
// waits for nothing.
TEST(FramePacing, TheClocksScheduleWaitsAsTodaysPacerDoes) {
    for (bool paced : {true, false}) {
        StillClock clock;
        const std::int64_t start = clock.time;
        ClockSchedule schedule(clock, 100, paced);
        for (int frame = 0; frame < 6; ++frame) {
            EXPECT_EQ(schedule.passesDue(), 1);
            schedule.frameShown(clock.now());
        }
        EXPECT_EQ(clock.time - start, paced ? 100000000 : 0) << (paced ? "paced" : "unpaced");
    }
}

// The first swaps are timed: back at once, vertical sync is not honoured and
// the schedule gives up; a refresh apart, it goes on. Settling until then.
TEST(FramePacing, GivesUpTheDisplaysBeatWhereSwapsComeBackAtOnce) {
    struct Case {
        const char* name;
        std::int64_t swapInterval;
        bool givenUp;
    };
    const std::int64_t refresh = 1000000000 / 60;
    const Case cases[] = {
        {"unthrottled swaps, 2,400 a second", 1000000000 / 2400, true},
        {"a swap every refresh", refresh, false},
        {"the first two queued, then a refresh each", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StillClock clock;
        RefreshSchedule schedule(clock, 60, 100);
        for (int swap = 0; swap < RefreshSchedule::swapsTimed; ++swap) {
            EXPECT_TRUE(schedule.settling());
            EXPECT_FALSE(schedule.givenUp());
            schedule.passesDue();
            clock.time += c.swapInterval >= 0 ? c.swapInterval : (swap < 2 ? 100000 : refresh);
            schedule.frameShown(clock.now());
        }
        EXPECT_EQ(schedule.givenUp(), c.givenUp);
        EXPECT_FALSE(schedule.settling());
    }
}

// Following a display a little off 60 Hz, the passes go at its pace, and the
// music is to keep to them; elsewhere they keep the clock's.
TEST(FramePacing, ThePassesPaceIsTheDisplaysWhereItIsFollowed) {
    struct Case {
        double hertz;
        int speed;
        double passRate;
    };
    const Case cases[] = {{59.94, 100, 0.999}, {60, 100, 1}, {144, 100, 1}, {120, 100, 1}, {42.042, 70, 1.001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hertz) + " Hz at " + std::to_string(c.speed) + " %");
        StillClock clock;
        RefreshSchedule schedule(clock, c.hertz, c.speed);
        for (int swap = 0; swap < 3 * RefreshSchedule::swapsTimed; ++swap) {
            schedule.passesDue();
            clock.time += static_cast<std::int64_t>(1e9 / c.hertz);
            schedule.frameShown(clock.now());
        }
        EXPECT_NEAR(schedule.passRate(), c.passRate, 1e-5);
    }
}
