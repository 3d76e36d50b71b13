// The records: which run takes which record, how a session's facts split into
// runs and the passes each was played between, the file's text read back, and
// the table --records prints.

#include "Records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using End = Records::Run::End;
using Fact = ReplayReport::Fact;

// Builds a run by hand for add(). Deaths and runs left open pass 0 for score and seconds, because
// only a victory has them. passBefore and endPass are not set here; the tests that need them take
// their runs from runsOf() instead.
Records::Run run(End end, int wave, int score, int seconds, const std::string& replay) {
    Records::Run r;
    r.end = end;
    r.furthestWave = wave;
    r.score = score;
    r.seconds = seconds;
    r.replay = replay;
    return r;
}

// Both names have the form a replay's name needs, since parse() refuses a name such as notes.txt.
// The part before the underscore is the date that a mark shows. Monday's name stands for the
// earlier run wherever the two meet.
const std::string kMonday = "2026-12-14_10-00-00.qmreplay";
const std::string kTuesday = "2026-12-15_17-30-05.qmreplay";

// "score/seconds@replay's day", "-" while unset.
std::string shown(const Records::Mark& mark, bool victory) {
    // A mark that no run has taken yet holds no usable numbers, so it is shown as "-" before its
    // fields are read. The flag picks the fields: a victory's mark is compared by score and
    // seconds, the furthest mark by its wave alone.
    if (!mark.set) return "-";
    return (victory ? std::to_string(mark.score) + "/" + std::to_string(mark.seconds)
                    : std::to_string(mark.wave)) +
           "@" + mark.date;
}

}  // namespace

// Each case feeds its runs in order to fresh records at full speed, then compares the three marks
// and the three counters as text. A mark moves only when a later run is strictly better by that
// mark's own measure.
TEST(Records, EachRunTakesTheRecordsItBeatsAndTiesLeaveTheEarlierOne) {
    struct Case {
        const char* name;
        std::vector<Records::Run> runs;  // Monday's first, then Tuesday's
        const char* best;
        const char* fastest;
        const char* furthest;
        // A run the session ended counts as started but as neither a death nor a victory, so the
        // three numbers need not add up: a death and an open run give "2 1 0".
        const char* counts;  // runs, deaths, victories
    };
    // The marks move independently. After 1100 points in 499 seconds, a run of 1000 in 450 leaves
    // the best score with Monday, as 1000 < 1100, but takes the fastest time, as 450 < 499. Wave
    // 11 reached again is a tie, so the furthest mark stays with Monday. Deaths and open runs can
    // move only the furthest mark, which is why their first two columns are "-".
    const Case cases[] = {
        {"first run, a victory", {run(End::Victory, 11, 1100, 499, kMonday)},
         "1100/499@2026-12-14", "1100/499@2026-12-14", "11@2026-12-14", "1 0 1"},
        {"first run, a death", {run(End::Death, 3, 0, 0, kMonday)}, "-", "-", "3@2026-12-14", "1 1 0"},
        {"a worse victory", {run(End::Victory, 11, 1100, 499, kMonday), run(End::Victory, 11, 900, 520, kTuesday)},
         "1100/499@2026-12-14", "1100/499@2026-12-14", "11@2026-12-14", "2 0 2"},
        {"a better score, slower", {run(End::Victory, 11, 1100, 499, kMonday), run(End::Victory, 11, 1200, 530, kTuesday)},
         "1200/530@2026-12-15", "1100/499@2026-12-14", "11@2026-12-14", "2 0 2"},
        {"a worse score, faster", {run(End::Victory, 11, 1100, 499, kMonday), run(End::Victory, 11, 1000, 450, kTuesday)},
         "1100/499@2026-12-14", "1000/450@2026-12-15", "11@2026-12-14", "2 0 2"},
        {"equal values", {run(End::Victory, 11, 1100, 499, kMonday), run(End::Victory, 11, 1100, 499, kTuesday)},
         "1100/499@2026-12-14", "1100/499@2026-12-14", "11@2026-12-14", "2 0 2"},
        {"a death as far as the victory went", {run(End::Victory, 11, 1100, 499, kMonday), run(End::Death, 11, 0, 0, kTuesday)},
         "1100/499@2026-12-14", "1100/499@2026-12-14", "11@2026-12-14", "2 1 1"},
        {"a death further than the earlier runs", {run(End::Death, 4, 0, 0, kMonday), run(End::Death, 7, 0, 0, kTuesday)},
         "-", "-", "7@2026-12-15", "2 2 0"},
        {"a run the session ended", {run(End::Death, 4, 0, 0, kMonday), run(End::Open, 6, 0, 0, kTuesday)},
         "-", "-", "6@2026-12-15", "2 1 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Records records;
        // The order of the calls matters: with equal values, the run added first keeps the mark.
        for (const Records::Run& r : c.runs) records.add(100, r);
        const Records::Tally& tally = records.bySpeed.at(100);
        EXPECT_EQ(shown(tally.bestScore, true), c.best);
        EXPECT_EQ(shown(tally.fastest, true), c.fastest);
        EXPECT_EQ(shown(tally.furthest, false), c.furthest);
        EXPECT_EQ(std::to_string(tally.runs) + " " + std::to_string(tally.deaths) + " " +
                      std::to_string(tally.victories),
                  c.counts);
    }
}

// Runs at different speeds go to separate tallies, so the numbers of a slowed game never compete
// with those of a full-speed one. bestReplay() is asked after each add, because each step puts one
// rule of its ranking to the test.
TEST(Records, AnAssistedRunStandsApartAndTheBestReplayPrefersFullSpeed) {
    Records records;
    // With nothing recorded the answer is an empty name, not an error, so a caller has to check
    // for it.
    EXPECT_EQ(records.bestReplay(), "");
    records.add(70, run(End::Victory, 11, 1500, 400, kMonday));
    EXPECT_EQ(records.bestReplay(), kMonday) << "an assisted victory before any full-speed one";
    // Full speed now has a tally, but it holds only a death at wave 5. The victory at 70 % still
    // ranks above it: a preference for full speed applies between victories, not between a victory
    // and a death.
    records.add(100, run(End::Death, 5, 0, 0, kTuesday));
    EXPECT_EQ(records.bestReplay(), kMonday) << "a victory before a furthest run";
    // The new victory scores 900 against 1500 and takes 600 seconds against 400, yet its replay
    // becomes the best one, because the speed is weighed before the score.
    records.add(100, run(End::Victory, 11, 900, 600, kTuesday));
    EXPECT_EQ(records.bestReplay(), kTuesday);
    // Only the death and the victory at 100 are counted here; the run at 70 would make it three if
    // the tallies were shared.
    EXPECT_EQ(records.bySpeed.at(100).runs, 2u);
    EXPECT_EQ(records.bySpeed.at(70).bestScore.score, 1500);
    // The result is a set, so a replay that holds several marks appears once. Monday's is kept for
    // the marks at 70 %, Tuesday's for those at full speed.
    EXPECT_EQ(records.replaysToKeep(), (std::set<std::string>{kMonday, kTuesday}));

    // Full speed's rows first, then the assisted speed's, marked.
    const std::string table = records.table();
    // The two spaces after the first label are padding and tell it apart from the assisted row,
    // whose label goes on with " (70 % speed)".
    EXPECT_LT(table.find("best score  "), table.find("best score (70 % speed)"));
    EXPECT_NE(table.find("score 900, time 600 s"), std::string::npos) << table;
    EXPECT_NE(table.find("score 1500, time 400 s"), std::string::npos) << table;
    // Aligned: every value starts in the same column as the header's.
    const std::size_t column = table.find("value");
    // Counted along with the walk, so that a table with no rows at all cannot pass the alignment
    // check by having nothing to compare.
    std::size_t lines = 0;
    // Starts behind the header and steps from one line end to the next. The table has to end in a
    // newline: the last step then lands on table.size() and stops, while a missing one would give
    // npos, and npos + 1 wraps to 0. Within a row the first double space ends the label, which may
    // itself hold single spaces, and the next character that is not a space begins the value.
    for (std::size_t at = table.find('\n') + 1; at < table.size(); at = table.find('\n', at) + 1, ++lines)
        EXPECT_EQ(table.find_first_not_of(' ', table.find("  ", at)) - at, column) << table.substr(at, 40);
    // Two speeds give twelve rows; the header is not among them, because the walk began after it.
    EXPECT_EQ(lines, 12u);
    // Without runs there is not even a header, only this one line.
    EXPECT_EQ(Records().table(), "no records yet\n");
}

// The furthest stage as the player saw it, not as the waves are numbered.
TEST(Records, TheFurthestStageIsNamedAsTheScreensShowIt) {
    // The row is the text expected in the value column, without its padding.
    struct Case {
        std::vector<Records::Run> runs;
        std::string row;
    };
    // The wave's number alone does not decide the name. An open run at wave 11 reads "the way
    // out", while a victory at the same wave 11 reads "victory", so the records have to know how
    // the furthest run ended.
    const Case cases[] = {
        {{run(End::Death, 7, 0, 0, kMonday)}, "wave 7"},
        {{run(End::Death, 10, 0, 0, kMonday)}, "the boss"},
        {{run(End::Open, 11, 0, 0, kMonday)}, "the way out"},
        {{run(End::Victory, 11, 1100, 499, kMonday)}, "victory"},
    };
    for (const Case& c : cases) {
        Records records;
        for (const Records::Run& r : c.runs) records.add(100, r);
        const std::string table = records.table();
        const std::size_t at = table.find("furthest stage ");
        ASSERT_NE(at, std::string::npos) << table;
        // 15 is the length of "furthest stage " with its one space, so the search starts behind
        // the label and skips the rest of the padding.
        const std::size_t value = table.find_first_not_of(' ', at + 15);
        // The two spaces of padding are compared as well, so the value has to end there: "wave 7"
        // would not match a row that said "wave 70".
        EXPECT_EQ(table.substr(value, c.row.size() + 2), c.row + "  ") << table;
    }
}

// runsOf() walks the facts in the order they happened. Here the death at pass 4619 closes the
// first run and the wave at 5009 opens the second; the victory at 9400 closes that one, and the
// waves at 9900 and 11000 form a third that nothing closes.
TEST(Records, ASessionsFactsSplitIntoRuns) {
    // Waves 1 to 3, a death, then a run that ends in the victory, then one the
    // session ends during.
    const std::vector<Fact> facts = {
        {Fact::WaveBegan, 580, 1},  {Fact::WaveBegan, 1773, 2}, {Fact::WaveBegan, 3777, 3},
        {Fact::Death, 4619, 3},     {Fact::WaveBegan, 5009, 1}, {Fact::WaveBegan, 8000, 10},
        {Fact::WaveBegan, 9000, 11}, {Fact::Victory, 9400, 11, 1100, 499}, {Fact::WaveBegan, 9900, 1},
        {Fact::WaveBegan, 11000, 2},
    };
    const std::vector<Records::Run> runs = Records::runsOf(facts, kMonday);
    // An ASSERT, because the lines below index three runs and must not be reached with fewer.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].end, End::Death);
    EXPECT_EQ(runs[0].furthestWave, 3);
    EXPECT_EQ(runs[1].end, End::Victory);
    EXPECT_EQ(runs[1].furthestWave, 11);
    // Score and seconds come from the victory's own fact; the waves before it carry none.
    EXPECT_EQ(runs[1].score, 1100);
    EXPECT_EQ(runs[1].seconds, 499);
    // The last run is kept although nothing ended it, so that its wave can still count as the
    // furthest.
    EXPECT_EQ(runs[2].end, End::Open);
    EXPECT_EQ(runs[2].furthestWave, 2);
    EXPECT_EQ(runs[2].replay, kMonday);
    // No facts means no runs, rather than one open run that never began a wave.
    EXPECT_TRUE(Records::runsOf({}, kMonday).empty());
}

TEST(Records, EachRunKnowsThePassesItWasPlayedBetween) {
    // Practice looks for a wave's countdown between a run's passBefore and its
    // endPass: a bound off by one fact takes the countdown of the run beside it.
    struct Expected {
        End end;
        int furthestWave;
        // The pass of the last fact before the run's first one, not the pass where the run began.
        // In the second case the next run begins at 900, but its passBefore is 500. The session's
        // first run has 0.
        std::uint64_t passBefore;
        // The pass of the death or victory. An open run has 0, even when another run follows it.
        std::uint64_t endPass;
    };
    struct Case {
        const char* what;
        std::vector<Fact> facts;
        std::vector<Expected> runs;
    };
    // Two things start a new run: a wave 1 after other waves, even with no death between them, and
    // a wave of whatever number after a death or victory. So waves 1, 2, 1 are two runs, and wave
    // 3 right after a victory opens a run whose furthest wave is 3. In the last case the wave and
    // the death share pass 40, so the order of the facts, not their passes, must keep them in one
    // run.
    const Case cases[] = {
        {"a death, then wave 1 again",
         {{Fact::WaveBegan, 580, 1}, {Fact::WaveBegan, 1773, 2}, {Fact::Death, 2100, 2}, {Fact::WaveBegan, 2600, 1}},
         {{End::Death, 2, 0, 2100}, {End::Open, 1, 2100, 0}}},
        {"a run that never ended, cut by the next wave 1",
         {{Fact::WaveBegan, 100, 1}, {Fact::WaveBegan, 500, 2}, {Fact::WaveBegan, 900, 1}, {Fact::Death, 1000, 1}},
         {{End::Open, 2, 0, 0}, {End::Death, 1, 500, 1000}}},
        {"a victory, then a session that begins again past wave 1",
         {{Fact::WaveBegan, 100, 1}, {Fact::WaveBegan, 800, 11}, {Fact::Victory, 900, 11, 1100, 499},
          {Fact::WaveBegan, 1200, 3}},
         {{End::Victory, 11, 0, 900}, {End::Open, 3, 900, 0}}},
        {"a death on the pass its wave began", {{Fact::WaveBegan, 40, 2}, {Fact::Death, 40, 2}},
         {{End::Death, 2, 0, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Records::Run> runs = Records::runsOf(c.facts, kMonday);
        // Stops here when the counts differ, as the loop reads both lists by the same index.
        ASSERT_EQ(runs.size(), c.runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE("run " + std::to_string(i));
            EXPECT_EQ(runs[i].end, c.runs[i].end);
            EXPECT_EQ(runs[i].furthestWave, c.runs[i].furthestWave);
            EXPECT_EQ(runs[i].passBefore, c.runs[i].passBefore);
            EXPECT_EQ(runs[i].endPass, c.runs[i].endPass);
        }
    }
}

// Uses two speeds, a death beside a victory, and both of the values that stand outside the speeds,
// so that each kind of line goes through text() and parse() once.
TEST(Records, TheFileReadsBackAsWritten) {
    Records records;
    records.add(100, run(End::Victory, 11, 1100, 499, kMonday));
    records.add(100, run(End::Death, 4, 0, 0, kTuesday));
    records.add(60, run(End::Victory, 11, 1300, 450, kTuesday));
    records.everyReplayCounted = false;
    records.countedThrough = kTuesday;
    Records read;
    std::string error;
    ASSERT_TRUE(Records::parse(records.text(), read, error)) << error;
    // Equal texts show that parse() lost nothing that text() writes. Something text() left out
    // would be absent from both alike, so the checks below look at the records themselves.
    EXPECT_EQ(read.text(), records.text());
    EXPECT_FALSE(read.everyReplayCounted);
    EXPECT_EQ(read.countedThrough, kTuesday);
    EXPECT_EQ(read.replaysToKeep(), records.replaysToKeep());
}

TEST(Records, ADamagedOrFutureFileIsRefusedWithTheLineAtFault) {
    const std::string good = "format 1\nevery_replay_counted yes\nspeed 100\nruns_started 2\n";
    struct Case {
        std::string text;
        const char* error;
    };
    // An empty text has no line to blame, so its message has no number. The format is judged
    // before the keys: format 2 is reported, not its unknown future_record. The count of twenty
    // nines does not fit in 64 bits and is refused like a word. A replay must be a plain file
    // name, so one with folders in it is refused. counted_through belongs above the first speed
    // line; below it, the key is unknown.
    const Case cases[] = {
        {"", "no format line: not a records file"},
        {"\x89PNG\r\n", "line 1: no format line (\"format 1\") first"},
        {"format 2\nspeed 100\nfuture_record 7\n", "line 1: records format 2; this version of Quillmarsh reads format 1"},
        {good + "deaths many\n", "line 5: 'deaths' needs a count"},
        {good + "deaths 99999999999999999999\n", "line 5: 'deaths' needs a count"},
        {good + "runs_started 3\n", "line 5: 'runs_started' given twice for one speed"},
        {good + "best_score 1100 499 2026-12-15\n", "line 5: 'best_score' needs a score, a time, a date and a replay"},
        {good + "furthest_wave 3 2026-12-15 ../../.bashrc\n", "line 5: 'furthest_wave' needs a wave, a date and a replay"},
        {good + "victory_replay notes.txt\n", "line 5: 'victory_replay' needs a replay's file name"},
        {good + "speed 100\n", "line 5: speed 100 given twice"},
        {good + "speed 0\n", "line 5: a speed is 1 to 100 (percent)"},
        {good + "bonus 3\n", "line 5: unknown key 'bonus'"},
        {"format 1\ndeaths 3\n", "line 2: 'deaths' before any speed line"},
        {"format 1\ncounted_through notes.txt\n", "line 2: 'counted_through' needs a replay's file name"},
        {"format 1\ncounted_through " + kMonday + "\ncounted_through " + kTuesday + "\n",
         "line 3: 'counted_through' given twice"},
        {good + "counted_through " + kMonday + "\n", "line 5: unknown key 'counted_through'"},
    };
    for (const Case& c : cases) {
        Records records;
        // Gives the records something to lose: one run at speed 100, where most of the texts claim
        // two.
        records.add(100, run(End::Death, 4, 0, 0, kTuesday));
        std::string error;
        EXPECT_FALSE(Records::parse(c.text, records, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // A parser that filled in the records as it read would leave 2 here, from runs_started,
        // before it met the bad line.
        EXPECT_EQ(records.bySpeed.at(100).runs, 1u) << "a refused file changes nothing";
    }
}
