// Where a replay's waves begin, its title ends and its player dies, found by
// playing it through the rules alone: against the facts the report gives of
// the committed replays, and against a session whose countdown start is
// paused and unfocused.

#include "InputBot.h"
#include "Player.h"
#include "ReplayTimeline.h"
#include "RulesOnlyAssets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

ReplayData loaded(const std::string& path) {
    ReplayData data;
    std::string error;
    EXPECT_TRUE(ReplayFile::load(path, data, error)) << error;
    return data;
}

std::vector<int> wavesOf(const ReplayTimeline& timeline) {
    std::vector<int> waves;
    for (const ReplayTimeline::WaveStart& start : timeline.waveStarts) waves.push_back(start.wave);
    return waves;
}

// A wave's script first runs on the pass after its countdown's last one.
constexpr std::uint64_t kStartToWaveBegan = Game::kCountdownFrames + 1;

struct Committed {
    const char* file;
    std::vector<int> waves;  // the waves whose countdown begins, in order
};

void PrintTo(const Committed& c, std::ostream* out) { *out << c.file; }

class CommittedTimeline : public ::testing::TestWithParam<Committed> {};

// Nothing pauses in the committed runs, so every wave the report sees begin
// has its countdown begin a whole countdown earlier, in the same run; the
// deaths are the report's.
TEST_P(CommittedTimeline, MatchesTheFactsOfTheReport) {
    const RulesOnlyAssets rulesOnly;
    const ReplayData data = loaded(std::string("tests/replays/") + GetParam().file);
    const ReplayTimeline timeline = ReplayTimeline::of(data);
    ASSERT_TRUE(timeline.outcome.verified) << timeline.outcome.verdict;
    EXPECT_EQ(timeline.passes, data.passCount());
    EXPECT_EQ(wavesOf(timeline), GetParam().waves);
    ASSERT_FALSE(timeline.waveStarts.empty());
    EXPECT_GT(timeline.controlsBoundAt, 0u);
    EXPECT_LT(timeline.controlsBoundAt, timeline.waveStarts.front().pass);

    std::vector<ReplayTimeline::WaveStart> began;
    std::vector<std::uint64_t> deaths;
    for (const ReplayReport::Fact& fact : timeline.outcome.facts) {
        if (fact.kind == ReplayReport::Fact::WaveBegan) began.push_back({fact.pass, fact.wave});
        if (fact.kind == ReplayReport::Fact::Death) deaths.push_back(fact.pass);
    }
    EXPECT_EQ(timeline.deaths, deaths);
    ASSERT_EQ(began.size(), timeline.waveStarts.size());
    for (std::size_t i = 0; i < began.size(); ++i) {
        SCOPED_TRACE("wave start " + std::to_string(i));
        EXPECT_EQ(timeline.waveStarts[i].wave, began[i].wave);
        EXPECT_EQ(timeline.waveStarts[i].pass + kStartToWaveBegan, began[i].pass);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, CommittedTimeline,
                         ::testing::Values(Committed{"victory.qmreplay", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                                           Committed{"death-restart.qmreplay", {1, 2, 3, 1, 2, 3, 4}}),
                         [](const auto& info) { return info.param.file[0] == 'v' ? "victory" : "death_restart"; });

// A session paused on the very pass wave 1's countdown begins, then left
// without the focus there: the countdown stands still at its start for all
// those passes, and its start is marked once, at the first of them.
TEST(ReplayTimeline, MarksAStartOnceThroughPausedAndUnfocusedPasses) {
    PassCanvas canvas(false);
    RecordedSession session(3, canvas);
    Game& game = *session.game;
    TitlePlayer title(false);
    Controls last;
    std::uint64_t pass = 0, titleOver = 0, countdownStart = 0;
    while (pass < 4000 && (game.titleActive || !game.runStarted)) {
        last = game.titleActive ? title.next(game) : walkToPedestal(game, last);
        applyControls(session.devices, last, false);
        session.pass();
        ++pass;
        if (titleOver == 0 && !game.titleActive) titleOver = pass;
    }
    ASSERT_TRUE(game.runStarted);
    const int unfocusedPasses = 12, pausedPasses = 30;
    int heldStill = 0;
    while (pass < 8000 && game.waveFrame < 10) {
        // The passes after the start without the focus, then Escape pressed:
        // paused, until Escape is pressed again and the pass runs on.
        const std::uint64_t pauseAt = countdownStart + unfocusedPasses + 1;
        const bool updates = !(countdownStart && pass >= countdownStart && pass < pauseAt - 1);
        Controls c;
        c.escape = countdownStart && (pass + 1 == pauseAt || pass + 1 == pauseAt + pausedPasses);
        applyControls(session.devices, c, false);
        session.pass(updates);
        ++pass;
        if (countdownStart == 0 && game.musicFadeIn == 0) countdownStart = pass;
        if (countdownStart && game.waveCountdown == Game::kCountdownFrames) ++heldStill;
    }
    // The start, the unfocused passes and the paused ones.
    ASSERT_EQ(heldStill, 1 + pausedPasses + unfocusedPasses);
    const std::string bytes = session.recorder.encode(game);
    const std::vector<ReplayReport::Fact> facts = session.report->facts();

    const RulesOnlyAssets rulesOnly;
    ReplayData data;
    std::string error;
    ASSERT_TRUE(ReplayFile::decode(bytes, data, error)) << error;
    const ReplayTimeline timeline = ReplayTimeline::of(data);
    ASSERT_TRUE(timeline.outcome.verified) << timeline.outcome.verdict;
    EXPECT_EQ(timeline.passes, pass);
    EXPECT_EQ(timeline.controlsBoundAt, titleOver);
    ASSERT_EQ(timeline.waveStarts.size(), 1u);
    EXPECT_EQ(timeline.waveStarts[0].pass, countdownStart);
    EXPECT_EQ(timeline.waveStarts[0].wave, 1);
    ASSERT_EQ(facts.size(), 1u);
    EXPECT_EQ(facts[0].pass, countdownStart + kStartToWaveBegan + pausedPasses + unfocusedPasses);
    EXPECT_TRUE(timeline.deaths.empty());
}

}  // namespace
