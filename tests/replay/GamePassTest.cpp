// GamePass: what follows a pass comes in its order, the end of a run is
// called once at each run's end, the music counts every pass, and a replay
// with no pass left plays none.

#include "Assets.h"
#include "GamePass.h"
#include "ReplayHarness.h"
#include "RulesOnlyAssets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

class RunEnds : public ::testing::TestWithParam<const char*> {};

// The committed replays hold a death, a restart and a victory between them:
// the end of a run must come once at each (not again while the player lies
// dead, nor while the ending plays on), after the report has seen the pass
// (the recording saved there is checked against the report's facts).
TEST_P(RunEnds, ComeOnceAtEachDeathAndVictoryAfterTheReport) {
    const RulesOnlyAssets rulesOnly;
    const ReplayData data = committedReplay(GetParam());
    Random::seed(data.seed);
    Game game;
    PlaybackDevices player(data);
    game.input.devices = &player;
    ReplayReport report(game, data.speedPercent);
    GamePass pass;
    pass.player = &player;
    pass.report = &report;
    std::vector<std::uint64_t> endedAt;
    pass.runEnded = [&] {
        EXPECT_EQ(report.passes(), player.pass()) << "the run's end came before the report saw its pass";
        endedAt.push_back(player.pass());
    };
    while (pass.play(game)) {
    }
    ASSERT_TRUE(player.finish(game)) << player.verdict();

    std::vector<std::uint64_t> reported;
    for (const ReplayReport::Fact& fact : report.facts())
        if (fact.kind != ReplayReport::Fact::WaveBegan) reported.push_back(fact.pass);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(endedAt, reported);
}

INSTANTIATE_TEST_SUITE_P(CommittedReplays, RunEnds, ::testing::Values("death-restart", "victory"));

// The music is told of every pass, once, wherever the pass is played: a held
// sound resumes from the count. And a replay played to its end plays no pass
// more: nothing follows, neither the report nor the music.
TEST(GamePass, CountsEveryPassForTheMusicAndNoneOnceTheReplayHasEnded) {
    const ReplayData data = committedReplay("death-restart");
    Assets::holdSound();
    Random::seed(data.seed);
    Game game;
    PlaybackDevices player(data);
    game.input.devices = &player;
    ReplayReport report(game, data.speedPercent);
    GamePass pass;
    pass.player = &player;
    pass.report = &report;
    while (!game.runStarted && pass.play(game)) {
    }
    ASSERT_TRUE(game.runStarted) << "the run never began";
    const std::uint64_t atStart = Assets::musicState().playing.at("bgm.ogg").passesPlayed;
    for (int n = 1; n <= 100; ++n) {
        ASSERT_TRUE(pass.play(game));
        ASSERT_EQ(Assets::musicState().playing.at("bgm.ogg").passesPlayed, atStart + n);
    }
    while (pass.play(game)) {
    }
    ASSERT_EQ(player.pass(), data.passCount());
    const Assets::MusicState music = Assets::musicState();
    EXPECT_FALSE(pass.play(game));
    EXPECT_EQ(report.passes(), data.passCount());
    EXPECT_TRUE(Assets::musicState() == music) << "the music was told of a pass not played";
    Assets::resetMusic();
    Assets::resumeSound(0);
}

}  // namespace
