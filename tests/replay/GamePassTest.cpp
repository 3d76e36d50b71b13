// GamePass: what follows a pass comes in its order, the end of a run is
// called once at each run's end, the music counts every pass, and a replay
// with no pass left plays none.

#include "Assets.h"
#include "GamePass.h"
#include "ReplayHarness.h"
#include "RulesOnlyAssets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// A committed replay played back through one GamePass with its player and a report.
struct ReplayedPasses {
    explicit ReplayedPasses(const char* name) : data(committedReplay(name)) {
        Random::seed(data.seed);
        game = std::make_unique<Game>();
        player = std::make_unique<PlaybackDevices>(data);
        game->input.devices = player.get();
        report = std::make_unique<ReplayReport>(*game, data.speedPercent);
        pass.player = player.get();
        pass.report = report.get();
    }
    bool play() { return pass.play(*game); }

    ReplayData data;
    std::unique_ptr<Game> game;
    std::unique_ptr<PlaybackDevices> player;
    std::unique_ptr<ReplayReport> report;
    GamePass pass;
};

class RunEnds : public ::testing::TestWithParam<const char*> {};

// The committed replays hold a death, a restart and a victory between them:
// the end of a run must come once at each (not again while the player lies
// dead, nor while the ending plays on), after the report has seen the pass
// (the recording saved there is checked against the report's facts).
TEST_P(RunEnds, ComeOnceAtEachDeathAndVictoryAfterTheReport) {
    const RulesOnlyAssets rulesOnly;
    ReplayedPasses replayed(GetParam());
    std::vector<std::uint64_t> endedAt;
    replayed.pass.runEnded = [&] {
        EXPECT_EQ(replayed.report->passes(), replayed.player->pass())
            << "the run's end came before the report saw its pass";
        endedAt.push_back(replayed.player->pass());
    };
    while (replayed.play()) {
    }
    ASSERT_TRUE(replayed.player->finish(*replayed.game)) << replayed.player->verdict();

    std::vector<std::uint64_t> reported;
    for (const ReplayReport::Fact& fact : replayed.report->facts())
        if (fact.kind != ReplayReport::Fact::WaveBegan) reported.push_back(fact.pass);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(endedAt, reported);
}

INSTANTIATE_TEST_SUITE_P(CommittedReplays, RunEnds, ::testing::Values("death-restart", "victory"));

// The music is told of every pass, once, wherever the pass is played: a held
// sound resumes from the count. And a replay played to its end plays no pass
// more: nothing follows, neither the report nor the music.
TEST(GamePass, CountsEveryPassForTheMusicAndNoneOnceTheReplayHasEnded) {
    Assets::holdSound();
    ReplayedPasses replayed("death-restart");
    while (!replayed.game->runStarted && replayed.play()) {
    }
    ASSERT_TRUE(replayed.game->runStarted) << "the run never began";
    const std::uint64_t atStart = Assets::musicState().playing.at("bgm.ogg").passesPlayed;
    for (int n = 1; n <= 100; ++n) {
        ASSERT_TRUE(replayed.play());
        ASSERT_EQ(Assets::musicState().playing.at("bgm.ogg").passesPlayed, atStart + n);
    }
    while (replayed.play()) {
    }
    ASSERT_EQ(replayed.player->pass(), replayed.data.passCount());
    const Assets::MusicState music = Assets::musicState();
    EXPECT_FALSE(replayed.play());
    EXPECT_EQ(replayed.report->passes(), replayed.data.passCount());
    EXPECT_TRUE(Assets::musicState() == music) << "the music was told of a pass not played";
    Assets::resetMusic();
    Assets::resumeSound(0);
}

}  // namespace
