// Recording a session and playing it back: the round trip through the file,
// the committed replays of whole runs, and a replay the game leaves.

#include "InputBot.h"
#include "Player.h"
#include "UserFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// A short session, recorded with every pass drawn into a render texture: the
// title with its device choice and bindings, the walk to the pedestal, an
// Escape pause, passes without the focus, until wave 1 has run a while.
struct ShortRun {
    std::string bytes;             // the file, encoded after the last pass
    std::string bytesAtRunStart;   // encoded right after the update that started the run
    std::uint64_t digestAtRunStart = 0;
    std::uint64_t digest = 0;      // of the game after the last pass
    std::vector<std::string> facts;
    std::uint64_t titleEndPass = 0, runStartPass = 0, passes = 0;
};

ShortRun recordShortRun(bool gamepad, std::uint32_t seed) {
    PassCanvas canvas(true);
    RecordedSession session(seed, canvas);
    Game& game = *session.game;
    TitlePlayer title(gamepad);
    ShortRun run;
    Controls last;
    std::uint64_t pass = 0;
    while (game.titleActive) {
        last = title.next(game);
        applyControls(session.devices, last, gamepad);
        session.pass();
        ++pass;
    }
    run.titleEndPass = pass;
    while (!game.runStarted && pass < 2000) {
        last = walkToPedestal(game, last);
        applyControls(session.devices, last, gamepad);
        ++pass;
        session.pass(true, [&] {
            if (!game.runStarted) return;
            // The run's shake starts now and the draw below takes its first step.
            run.bytesAtRunStart = session.recorder.encode(game);
            run.digestAtRunStart = GameDigest::of(game);
            run.runStartPass = pass;
        });
    }
    for (int i = 0; i < 400 || game.waveFrame < 30; ++i) {
        Controls c;
        c.escape = i == 20 || i == 50;  // paused for 30 passes
        applyControls(session.devices, c, gamepad);
        session.pass(i < 100 || i % 7 != 0);  // some passes without the focus
        ++pass;
    }
    run.passes = pass;
    run.bytes = session.recorder.encode(game);
    run.digest = GameDigest::of(game);
    run.facts = session.report->lines();
    return run;
}

const ShortRun& shortRun(bool gamepad) {
    static const ShortRun keyboard = recordShortRun(false, 3);
    static const ShortRun pad = recordShortRun(true, 4);
    return gamepad ? pad : keyboard;
}

ReplayData decoded(const std::string& bytes) {
    ReplayData data;
    std::string error;
    EXPECT_TRUE(ReplayFile::decode(bytes, data, error)) << error;
    return data;
}

class ReplayRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(ReplayRoundTrip, PlaysBackToTheSameStateAndFacts) {
    const ShortRun& run = shortRun(GetParam());
    ASSERT_GT(run.runStartPass, run.titleEndPass);
    ASSERT_EQ(run.facts.size(), 2u);
    EXPECT_EQ(run.facts[1].rfind("wave 1 began at pass ", 0), 0u) << run.facts[1];

    const ReplayData data = decoded(run.bytes);
    EXPECT_EQ(data.passCount(), run.passes);
    EXPECT_EQ(run.facts[0], "passes " + std::to_string(run.passes));
    PassCanvas canvas(true);
    const PlaybackResult played = playBack(data, canvas);
    EXPECT_TRUE(played.verified) << played.verdict;
    EXPECT_EQ(played.digest, run.digest);
    EXPECT_EQ(played.facts, run.facts);
    EXPECT_EQ(played.verdict, "replay verified: " + std::to_string(data.passCount()) +
                                  " passes, digest " + GameDigest::hex(run.digest) + " matches");

    // Saved between a pass's update and its draw, as a run's end is: the
    // digest leaves out what drawing changes.
    const ReplayData early = decoded(run.bytesAtRunStart);
    EXPECT_EQ(early.passCount(), run.runStartPass);
    PassCanvas quick(false);
    const PlaybackResult playedEarly = playBack(early, quick);
    EXPECT_TRUE(playedEarly.verified) << playedEarly.verdict;
    EXPECT_EQ(playedEarly.digest, run.digestAtRunStart);
}

INSTANTIATE_TEST_SUITE_P(Devices, ReplayRoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Gamepad" : "Keyboard"; });

// A session played at 70 % keeps its speed through the file, plays back to
// the same game, and names the speed among its facts, after the passes. (The
// short runs above, at full speed, have no such line.)
TEST(ReplaySpeed, IsKeptThroughTheFileAndNamedInTheFacts) {
    PassCanvas canvas(false);
    RecordedSession session(5, canvas, 70);
    Game& game = *session.game;
    TitlePlayer title(false);
    Controls last;
    for (int pass = 0; pass < 4000 && !game.runStarted; ++pass) {
        last = game.titleActive ? title.next(game) : walkToPedestal(game, last);
        applyControls(session.devices, last, false);
        session.pass();
    }
    ASSERT_TRUE(game.runStarted);
    applyControls(session.devices, Controls(), false);
    for (int pass = 0; pass < 1000 && game.waveFrame < 30; ++pass) session.pass();
    EXPECT_EQ(session.recorder.speedPercent(), 70);

    const std::string bytes = session.recorder.encode(game);
    const ReplayData data = decoded(bytes);
    EXPECT_EQ(data.speedPercent, 70);
    EXPECT_EQ(ReplayFile::encode(data), bytes);
    const std::vector<std::string> facts = session.report->lines();
    ASSERT_EQ(facts.size(), 3u);
    EXPECT_EQ(facts[1], "speed 70 %");
    EXPECT_EQ(facts[2].rfind("wave 1 began at pass ", 0), 0u) << facts[2];

    const PlaybackResult played = playBack(data, canvas);
    EXPECT_TRUE(played.verified) << played.verdict;
    EXPECT_EQ(played.facts, facts);
    EXPECT_EQ(played.digest, GameDigest::of(game));
}

// The replays under tests/replays/, recorded by ReplayRecordingTest.cpp, each
// with the facts its recording printed beside it.
struct Committed {
    const char* name;
    // What the facts must show, beyond being those of the recording.
    std::function<void(const std::vector<std::string>& facts, const PlaybackResult& played)> expect;
};

void PrintTo(const Committed& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The events after "passes", with their pass numbers dropped.
std::vector<std::string> eventsOf(const std::vector<std::string>& facts) {
    std::vector<std::string> events;
    for (std::size_t i = 1; i < facts.size(); ++i) events.push_back(facts[i].substr(0, facts[i].find(" at pass")));
    return events;
}

const Committed kCommitted[] = {
    {"victory",
     [](const std::vector<std::string>& facts, const PlaybackResult& played) {
         std::vector<std::string> waves;
         for (int w = 1; w <= 11; ++w) waves.push_back("wave " + std::to_string(w) + " began");
         waves.push_back("victory");
         EXPECT_EQ(eventsOf(facts), waves);
         // The results on the victory line are the ones the ending shows for good.
         ASSERT_TRUE(played.ended);
         const std::string results = ": score " + std::to_string(played.score) + ", time " +
                                     std::to_string(played.seconds) + " seconds";
         EXPECT_EQ(facts.back().substr(facts.back().find(':')), results);
         EXPECT_GE(played.score, 100);
         EXPECT_GT(played.seconds, 60);
     }},
    {"death-restart",
     [](const std::vector<std::string>& facts, const PlaybackResult& played) {
         EXPECT_EQ(eventsOf(facts),
                   (std::vector<std::string>{"wave 1 began", "wave 2 began", "wave 3 began",
                                             "death in wave 3", "wave 1 began", "wave 2 began",
                                             "wave 3 began", "wave 4 began"}));
         EXPECT_FALSE(played.ended);
     }},
};

class CommittedReplay : public ::testing::TestWithParam<Committed> {};

TEST_P(CommittedReplay, PlaysBackToItsDigestAndFacts) {
    const std::string base = std::string("tests/replays/") + GetParam().name;
    ReplayData data;
    std::string error, factsText;
    ASSERT_TRUE(ReplayFile::load(base + ReplayFile::kExtension, data, error)) << error;
    ASSERT_TRUE(UserFiles::readWhole(base + ".facts", factsText, error)) << error;
    const std::vector<std::string> recorded = linesOf(factsText);
    ASSERT_FALSE(recorded.empty());

    PassCanvas canvas(true);
    const PlaybackResult played = playBack(data, canvas);
    EXPECT_TRUE(played.verified) << played.verdict;
    EXPECT_EQ(played.digest, data.digest);
    EXPECT_EQ(played.facts, recorded);
    EXPECT_EQ(played.facts.front(), "passes " + std::to_string(data.passCount()));
    GetParam().expect(played.facts, played);
}

INSTANTIATE_TEST_SUITE_P(Files, CommittedReplay, ::testing::ValuesIn(kCommitted),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Gives pass `pass` (from 1) a changed copy of its kind, leaving every other pass as it was.
ReplayData withPassChanged(ReplayData data, std::uint64_t pass,
                           const std::function<void(ReplayPass&)>& change) {
    std::vector<ReplayRun> runs;
    std::uint64_t first = 1;
    for (const ReplayRun& run : data.runs) {
        const std::uint64_t end = first + run.count;
        if (pass >= first && pass < end) {
            ReplayPass changed = data.kinds[run.kind];
            change(changed);
            data.kinds.push_back(changed);
            const auto before = static_cast<std::uint32_t>(pass - first);
            const auto after = static_cast<std::uint32_t>(end - pass - 1);
            if (before) runs.push_back({run.kind, before});
            runs.push_back({static_cast<std::uint32_t>(data.kinds.size() - 1), 1});
            if (after) runs.push_back({run.kind, after});
        } else {
            runs.push_back(run);
        }
        first = end;
    }
    data.runs = runs;
    return data;
}

struct Desync {
    const char* name;
    bool gamepad;
    bool fromRunStart;  // else from the first pass
    int pass;           // the pass to change, counted from there
    std::function<void(ReplayPass&)> change;
    int reportedAfter;      // passes after the changed one at which the desync is reported
    const char* message;    // a part of the verdict
};

void flipQuery(ReplayPass& pass, ReplayQuery::Kind kind, std::uint32_t first) {
    for (ReplayQuery& q : pass.queries)
        if (q.kind == kind && q.first == first) q.answer = !q.answer;
}

const Desync kDesyncs[] = {
    // Escape: the game pauses and asks for nothing more in that pass.
    {"EscapeDown", false, true, 10,
     [](ReplayPass& p) { flipQuery(p, ReplayQuery::Key, sf::Keyboard::Escape); }, 0,
     "the game asked 1 of the pass's 6 recorded queries; the next was isKeyPressed(0)"},
    // A gamepad seen on the title: the game asks for its buttons next.
    {"GamepadConnected", false, false, 10,
     [](ReplayPass& p) { flipQuery(p, ReplayQuery::Connected, 0); }, 0,
     "query 2: the game asked getButtonCount(0) where the replay has isJoystickConnected(1)"},
    // A pass without the focus: no update, no queries.
    {"FocusLost", true, true, 70, [](ReplayPass& p) { p.updates = false; }, 0,
     "the game asked 0 of the pass's 6 recorded queries; the next was isKeyPressed(36)"},
    // Right held for one pass: the same queries all along, another end.
    {"RightHeld", false, true, 70,
     [](ReplayPass& p) { flipQuery(p, ReplayQuery::Key, sf::Keyboard::D); }, -1,
     "the game's digest is "},
};

void PrintTo(const Desync& c, std::ostream* out) { *out << c.name; }

class ReplayDesync : public ::testing::TestWithParam<Desync> {};

TEST_P(ReplayDesync, IsReportedAtThePassWhereTheGameLeftTheReplay) {
    const Desync& c = GetParam();
    const ShortRun& run = shortRun(c.gamepad);
    const ReplayData data = decoded(run.bytes);
    const std::uint64_t pass = (c.fromRunStart ? run.runStartPass : 0) + c.pass;
    const ReplayData changed = withPassChanged(data, pass, c.change);
    ASSERT_EQ(changed.passCount(), data.passCount());

    PassCanvas canvas(false);
    const PlaybackResult played = playBack(changed, canvas);
    EXPECT_FALSE(played.verified);
    const std::uint64_t expected = c.reportedAfter < 0 ? data.passCount() : pass + c.reportedAfter;
    EXPECT_EQ(played.desyncPass, expected);
    const std::string at = c.reportedAfter < 0
                               ? "replay desynchronised after the last pass (" +
                                     std::to_string(expected) + "), "
                               : "replay desynchronised at pass " + std::to_string(expected) + ", ";
    EXPECT_EQ(played.verdict.rfind(at, 0), 0u) << played.verdict;
    EXPECT_NE(played.verdict.find(c.message), std::string::npos) << played.verdict;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplayDesync, ::testing::ValuesIn(kDesyncs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
