#include "PresentScheduler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kMs = 1000000;

// A display with vertical sync, seen through the game's clock. Blank k comes
// at phase + k periods of the display's own time; the clock reads that time
// `ppm` parts in a million fast. The game wakes up to `jitter` ns after each
// swap returns, and a swap returns up to `returnLate` ns after its blank.
struct Display {
    double hz;
    double ppm = 0;
    double seedHz = 0;                 // the mode's rate as the system says it; 0: hz
    double phase = 0;                  // the game's start after blank 0, in periods
    std::int64_t jitter = 2 * kMs;
    std::int64_t returnLate = 0;
    std::int64_t stallAtRefresh = -1;  // one frame that begins this late
    std::int64_t stall = 0;
};

// What a run showed: the pass on screen at each blank (-1 before the first),
// and what was seen going wrong on the way.
struct Showing {
    std::vector<std::int64_t> onScreen;
    std::int64_t passesRun = 0;
    int largestDue = 0;
    int negativeDues = 0;
    double clockSeconds = 0;
    double measuredHz = 0;  // the display's rate by the game's clock
    int restarts = 0;
    bool followed = false;
};

// A small fixed generator of wake-up delays, the same on every run.
class Delays {
public:
    std::int64_t upTo(std::int64_t most) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return most == 0 ? 0 : static_cast<std::int64_t>((state >> 33) % static_cast<std::uint64_t>(most + 1));
    }

private:
    std::uint64_t state = 12345;
};

Showing play(const Display& display, std::int64_t refreshes) {
    const double period = 1e9 / display.hz;
    const double clockRate = 1 + display.ppm * 1e-6;
    const double origin = 5e9;  // the clock's reading at blank 0
    auto clockAt = [&](double displayTime) {
        return static_cast<std::int64_t>(std::llround(origin + displayTime * clockRate));
    };
    auto blankAt = [&](std::int64_t k) { return static_cast<double>(k) * period; };

    Delays delays;
    Showing run;
    run.measuredHz = display.hz / clockRate;
    run.onScreen.assign(static_cast<std::size_t>(refreshes + 1), -1);
    std::int64_t first = clockAt(display.phase * period);
    PresentScheduler scheduler(display.seedHz > 0 ? display.seedHz : display.hz, 100, first);
    std::int64_t picture = -1;
    std::int64_t blank = 0;
    std::int64_t now = first;
    while (blank < refreshes) {
        if (blank == display.stallAtRefresh) now += display.stall;
        const int due = scheduler.passesDue(now);
        if (due < 0) ++run.negativeDues;
        if (due > run.largestDue) run.largestDue = due;
        if (due > 0) {
            run.passesRun += due;
            picture = run.passesRun - 1;  // only the last is painted
        }
        // The swap waits for the first blank after the frame's work.
        const std::int64_t shownOn =
            std::max(blank + 1, static_cast<std::int64_t>(std::ceil((static_cast<double>(now) - origin) / clockRate / period)));
        for (std::int64_t k = blank + 1; k < shownOn && k <= refreshes; ++k)
            run.onScreen[static_cast<std::size_t>(k)] = run.onScreen[static_cast<std::size_t>(k - 1)];
        blank = std::min(shownOn, refreshes);
        run.onScreen[static_cast<std::size_t>(blank)] = picture;
        const std::int64_t returned = clockAt(blankAt(shownOn)) + delays.upTo(display.returnLate);
        scheduler.swapReturned(returned);
        now = returned + delays.upTo(display.jitter);
    }
    run.clockSeconds = (static_cast<double>(clockAt(blankAt(refreshes))) - static_cast<double>(first)) / 1e9;
    run.restarts = scheduler.restarts();
    run.followed = scheduler.followsDisplay();
    return run;
}

std::string describe(const Display& d) {
    std::ostringstream out;
    out << d.hz << " Hz, clock " << d.ppm << " ppm, seeded " << (d.seedHz > 0 ? d.seedHz : d.hz)
        << " Hz, phase " << d.phase;
    return out.str();
}

// The passes shown, each once, in order, with the blank each first showed on.
struct Shown {
    std::vector<std::int64_t> pass;
    std::vector<std::int64_t> firstBlank;
    std::vector<std::int64_t> hold;
};

Shown shownPasses(const Showing& run) {
    Shown shown;
    for (std::size_t k = 0; k < run.onScreen.size(); ++k) {
        const std::int64_t pass = run.onScreen[k];
        if (pass < 0) continue;
        if (!shown.pass.empty() && shown.pass.back() == pass) {
            ++shown.hold.back();
            continue;
        }
        shown.pass.push_back(pass);
        shown.firstBlank.push_back(static_cast<std::int64_t>(k));
        shown.hold.push_back(1);
    }
    return shown;
}

// Holds of floor or ceil of refresh / rate, the total within a refresh of the
// ideal line through the first pass shown after `settle` passes. Returns what
// went wrong, or "" when nothing did.
std::string irregularities(const Showing& run, double refreshesPerPass, std::size_t settle) {
    const Shown shown = shownPasses(run);
    const double nearest = std::round(refreshesPerPass);
    const bool whole = std::abs(refreshesPerPass - nearest) < 1e-9;
    const std::int64_t shortest = static_cast<std::int64_t>(whole ? nearest : std::floor(refreshesPerPass));
    const std::int64_t longest = static_cast<std::int64_t>(whole ? nearest : std::ceil(refreshesPerPass));
    std::ostringstream out;
    // The last pass shown may be cut short by the end of the run.
    for (std::size_t i = settle; i + 1 < shown.pass.size(); ++i) {
        if (shown.pass[i] != shown.pass[i - 1] + 1) {
            out << "pass " << shown.pass[i - 1] << " then " << shown.pass[i] << "; ";
        }
        if (shown.hold[i] < shortest || shown.hold[i] > longest)
            out << "pass " << shown.pass[i] << " held " << shown.hold[i] << "; ";
        const double ideal = static_cast<double>(shown.firstBlank[settle]) +
                             static_cast<double>(shown.pass[i] - shown.pass[settle]) * refreshesPerPass;
        if (std::abs(static_cast<double>(shown.firstBlank[i]) - ideal) > 1)
            out << "pass " << shown.pass[i] << " on blank " << shown.firstBlank[i] << " not " << ideal << "; ";
        if (out.tellp() > 300) break;
    }
    return out.str();
}

double refreshesPerPass(const Showing& run) { return run.followed ? 1.0 : run.measuredHz / 60.0; }

}  // namespace

TEST(PresentScheduler, HoldsFollowTheRefreshPatternAtEveryPhase) {
    // 75: 1,1,1,2; 120: 2; 144: 2,3,2,3,2; 165: 3,3,3,2. Phase 0 puts passes
    // exactly on blanks, where the estimate's least error would tip them.
    const double rates[] = {59.94, 60, 75, 120, 144, 165};
    const double phases[] = {0, 0.001, 0.25, 0.5, 0.999};
    for (double hz : rates) {
        for (double phase : phases) {
            for (std::int64_t returnLate : {std::int64_t{0}, std::int64_t{300000}}) {
                Display display{hz};
                display.phase = phase;
                display.returnLate = returnLate;
                const Showing run = play(display, 20000);
                SCOPED_TRACE(describe(display) + ", returns up to " + std::to_string(returnLate) + " ns late");
                EXPECT_EQ(run.followed, hz < 61);
                EXPECT_EQ(irregularities(run, refreshesPerPass(run), 8), "");
                EXPECT_EQ(run.negativeDues, 0);
                EXPECT_EQ(run.restarts, 0);
            }
        }
    }
    Display drifting{60, 100};
    const Showing run = play(drifting, 20000);
    EXPECT_TRUE(run.followed);
    EXPECT_EQ(irregularities(run, 1.0, 8), "");
}

TEST(PresentScheduler, TheClockDecidesThePassesASecond) {
    // Over a million refreshes: 60.000 a second by the clock, or the display's
    // own rate where it is followed, even from a seed 0.2 % wrong.
    const std::vector<Display> table = {
        {59.94},          {60},      {60, 100},         {60, -100},      {75},  {120}, {144}, {165},
        {75, 0, 75.15},   {144, 0, 143.712},            {59.94, 0, 60},  {60, 0, 59.94},
        {144, 30},        {165, -30},
    };
    for (const Display& display : table) {
        SCOPED_TRACE(describe(display));
        const Showing run = play(display, 1000000);
        const double expected = run.followed ? run.measuredHz : 60.0;
        EXPECT_EQ(run.followed, PresentScheduler::followable(run.measuredHz, 100));
        EXPECT_NEAR(static_cast<double>(run.passesRun) / run.clockSeconds, expected, 0.0005);
        EXPECT_EQ(run.restarts, 0);
    }
}

TEST(PresentScheduler, EveryPassRunsOnceInOrderAndIsPaintedAtMostOnce) {
    // The passes returned are counted in order by the caller; what must hold
    // is that a painted pass is never shown again after a later one, that the
    // count never goes back, and that a pass is skipped only unpainted.
    for (double hz : {59.94, 75.0, 144.0, 165.0}) {
        Display display{hz};
        display.stallAtRefresh = 5000;
        display.stall = 30 * kMs;  // behind, within the limit: caught up
        const Showing run = play(display, 20000);
        SCOPED_TRACE(describe(display));
        const Shown shown = shownPasses(run);
        ASSERT_GT(shown.pass.size(), 1000u);
        for (std::size_t i = 1; i < shown.pass.size(); ++i) ASSERT_GT(shown.pass[i], shown.pass[i - 1]);
        EXPECT_EQ(run.negativeDues, 0);
        EXPECT_EQ(run.restarts, 0);
        EXPECT_GT(run.largestDue, 1);  // the stall's passes were run, not dropped
        EXPECT_LE(run.largestDue, 1 + PresentScheduler::passesBehindBeforeRestart + 1);
        // Without a restart the clock's count is whole: a stall costs no pass.
        const double expected = run.followed ? run.measuredHz : 60.0;
        EXPECT_NEAR(static_cast<double>(run.passesRun), run.clockSeconds * expected, 2.0);
    }
}

TEST(PresentScheduler, AStallRestartsTheCountWithoutABurst) {
    for (double hz : {60.0, 59.94, 75.0, 144.0}) {
        Display display{hz};
        display.stallAtRefresh = 3000;
        display.stall = 100 * kMs;
        const Showing run = play(display, 10000);
        SCOPED_TRACE(describe(display));
        EXPECT_EQ(run.restarts, 1);
        EXPECT_LE(run.largestDue, 2);
        EXPECT_EQ(run.negativeDues, 0);
        // After the restart the holds are as regular as before it.
        Showing after = run;
        after.onScreen.erase(after.onScreen.begin(), after.onScreen.begin() + 3100);
        EXPECT_EQ(irregularities(after, refreshesPerPass(run), 2), "");
    }
}

TEST(PresentScheduler, FollowsOnlyNearTheGamesRate) {
    struct Case {
        double hz;
        int speed;
        bool followed;
    };
    const Case cases[] = {{60, 100, true},  {59.94, 100, true}, {60.29, 100, true},  {59.71, 100, true},
                          {60.31, 100, false}, {59.69, 100, false}, {75, 100, false}, {30, 50, true},
                          {60, 50, false},  {48, 80, true},     {120, 100, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(PresentScheduler::followable(c.hz, c.speed), c.followed) << c.hz << " Hz at " << c.speed << " %";
        EXPECT_EQ(PresentScheduler(c.hz, c.speed, 0).followsDisplay(), c.followed) << c.hz << " Hz at " << c.speed << " %";
    }
}

TEST(PresentScheduler, TheEstimateLocksOntoTheDisplayAndLeavesOutLateReturns) {
    // Seeded 0.2 % wrong, fed a display of 144 Hz whose every tenth return is
    // 3 ms late and which misses one blank outright.
    const double period = 1e9 / 144;
    PresentScheduler scheduler(144 * 1.002, 100, 0);
    for (int k = 1; k <= 400; ++k) {
        if (k == 200) continue;  // a missed blank: the next return is two periods on
        scheduler.passesDue(static_cast<std::int64_t>(std::llround((k - 1) * period)) + 100000);
        const std::int64_t late = k % 10 == 0 ? 3 * kMs : 0;
        scheduler.swapReturned(static_cast<std::int64_t>(std::llround(k * period)) + late);
    }
    EXPECT_NEAR(scheduler.refreshPeriod(), period, 1.0);
    EXPECT_NEAR(static_cast<double>(scheduler.nextVerticalBlank()), 401 * period, 2.0);
}
