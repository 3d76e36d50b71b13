// A replay moved to a pass, and watched on from there, shows what watching it
// straight through shows: the same game (its digest), the same picture, the
// same music (track, place, volume, mute) and the same facts, whether the
// move went back, forward, to where a wave begins, or stepped pass by pass.

#include "Assets.h"
#include "ReplayHarness.h"
#include "SeekableReplay.h"

#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What a viewer shows at a pass.
struct Shown {
    std::uint64_t pass = 0;
    std::uint64_t digest = 0;
    sf::Image picture;
    Assets::MusicState music;
    std::string facts;
};

// Plays the watch on as the frame loop does, up to and including pass `last`;
// the passes just before it are painted, as a viewer would show them.
Shown watchTo(SeekableReplay& watch, std::uint64_t last) {
    PassCanvas painted(true);
    const GamePass::Paint paint = [&] { painted.paint(watch.game()); };
    while (watch.nextPass() <= last) {
        const bool shown = watch.nextPass() + 3 > last;
        if (!watch.playPass(shown ? paint : GamePass::Paint())) break;
    }
    Shown shown;
    shown.pass = watch.player().pass();
    shown.digest = GameDigest::of(watch.game());
    shown.picture = static_cast<sf::RenderTexture&>(painted.target()).getTexture().copyToImage();
    shown.music = Assets::musicState();
    shown.facts = watch.report().text();
    return shown;
}

void expectSame(const Shown& got, const Shown& want) {
    EXPECT_EQ(got.pass, want.pass);
    EXPECT_EQ(got.digest, want.digest);
    EXPECT_EQ(got.facts, want.facts);
    EXPECT_TRUE(got.music == want.music) << "the music differs: current '" << got.music.current
                                         << "' against '" << want.music.current << "', "
                                         << got.music.playing.size() << " tracks playing against "
                                         << want.music.playing.size();
    for (const auto& [track, state] : want.music.playing)
        EXPECT_EQ(got.music.playing.count(track) ? got.music.playing.at(track).passesPlayed : 0,
                  state.passesPlayed) << track;
    ASSERT_EQ(got.picture.getSize(), want.picture.getSize());
    const std::size_t bytes = std::size_t(want.picture.getSize().x) * want.picture.getSize().y * 4;
    std::size_t different = 0;
    for (std::size_t i = 0; i < bytes; i += 4)
        different += !std::equal(want.picture.getPixelsPtr() + i, want.picture.getPixelsPtr() + i + 4,
                                 got.picture.getPixelsPtr() + i);
    EXPECT_EQ(different, 0u) << "pixels differ";
}

struct Move {
    const char* name;
    const char* replay;
    std::uint64_t watchedTo;           ///< watched straight through up to here first
    std::vector<std::uint64_t> moves;  ///< then moved to each of these in turn
    std::uint64_t shownAt;             ///< then watched on up to here
};

void PrintTo(const Move& move, std::ostream* out) { *out << move.name; }

// Unpaced, the effects of a watch heard would outlast the audio device's
// voices; the music is followed all the same.
class SeekableReplayMove : public ::testing::TestWithParam<Move> {
protected:
    void SetUp() override { Assets::holdSound(); }
    void TearDown() override {
        Assets::resetMusic();
        Assets::resumeSound(0);
    }
};

TEST_P(SeekableReplayMove, ThenWatchingOnShowsWhatWatchingStraightThroughShows) {
    const Move& move = GetParam();
    const ReplayData data = committedReplay(move.replay);
    SeekableReplay straight(data, {});
    const Shown want = watchTo(straight, move.shownAt);
    ASSERT_EQ(want.pass, move.shownAt);

    SeekableReplay moved(data, {});
    watchTo(moved, move.watchedTo);
    for (std::uint64_t next : move.moves) {
        moved.moveTo(next);
        ASSERT_EQ(moved.nextPass(), std::min(next, data.passCount() + 1));
        watchTo(moved, next);  // the pass shown, as a paused viewer shows it
    }
    expectSame(watchTo(moved, move.shownAt), want);
}

// death-restart dies at pass 4619 in wave 3 and begins wave 1 again; the
// victory's boss wave begins at pass 26000 or so, its ending at 31174.
const Move kMoves[] = {
    {"back_across_a_death", "death-restart", 5200, {3000}, 4700},
    {"back_to_the_title", "victory", 2000, {40}, 300},
    {"forward_to_the_boss", "victory", 300, {26500}, 26600},
    {"forward_into_the_ending", "victory", 1000, {31200}, 31300},
    {"stepping_back_and_forth", "death-restart", 4630, {4629, 4628, 4627, 4628}, 4640},
    {"past_the_end_and_back", "death-restart", 100, {999999, 4000}, 4100},
};

INSTANTIATE_TEST_SUITE_P(Moves, SeekableReplayMove, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
