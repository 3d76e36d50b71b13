// A pass drawn unpainted takes every decision a painted one takes: the same
// random numbers in each pass, and the same game at the end, for every
// committed replay, with the display options for the player's comfort off
// and on. A draw missed or added shows at the pass it is in. And a pass
// painted after unpainted ones shows the picture it shows after painted ones:
// the title, a wave's banner, the game-over darkness, the final explosion's
// flashes and the ending.

#include "Particle.h"
#include "ReplayHarness.h"

#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace {

struct Case {
    const char* replay;
    bool comfort;
    std::set<std::uint64_t> pictures;  ///< passes looked at, beside the flashes
};

struct Played {
    std::vector<unsigned> draws;  ///< random numbers drawn in each pass
    std::map<std::uint64_t, sf::Image> pictures;
    std::set<std::uint64_t> flashes;  ///< the first pass with flashes, and two later ones
    bool verified = false;
    std::string verdict;
    std::uint64_t digest = 0;
};

bool hasFlashes(const Game& game) {
    return std::any_of(game.entities.begin(), game.entities.end(), [](const Entity* e) {
        return e->type == EntityType::Particle && static_cast<const Particle*>(e)->kind == 7;
    });
}

// Plays `data` back as the frame loop does, each pass painted into an 800x600
// picture when `painted(pass)` says so and unpainted otherwise; keeps the
// picture of each pass in `looked`.
Played play(const ReplayData& data, bool comfort, const std::function<bool(std::uint64_t)>& painted,
            const std::set<std::uint64_t>& looked) {
    Played played;
    Random::seed(data.seed);
    Game game;
    game.noScreenShake = comfort;
    game.reducedFlashing = comfort;
    PlaybackDevices player(data);
    game.input.devices = &player;
    PassCanvas picture(true), unseen(false);
    GamePass replayed;
    replayed.player = &player;
    for (;;) {
        const std::uint64_t pass = player.pass() + 1;
        const unsigned long long drawnBefore = Random::drawn();
        const bool more = replayed.play(game, true, [&] {
            if (played.flashes.empty() && hasFlashes(game)) played.flashes = {pass, pass + 5, pass + 20};
            (painted(pass) ? picture : unseen).paint(game);
        });
        if (!more) break;
        if (looked.count(pass))
            played.pictures[pass] = static_cast<sf::RenderTexture&>(picture.target()).getTexture().copyToImage();
        played.draws.push_back(static_cast<unsigned>(Random::drawn() - drawnBefore));
    }
    played.verified = player.finish(game);
    played.verdict = player.verdict();
    played.digest = GameDigest::of(game);
    return played;
}

class UnpaintedPass : public ::testing::TestWithParam<Case> {};

TEST_P(UnpaintedPass, DecidesAsAPaintedOneAndLeavesThePictureAsItWould) {
    ReplayData data;
    std::string error;
    const std::string path = std::string("tests/replays/") + GetParam().replay + ReplayFile::kExtension;
    ASSERT_TRUE(ReplayFile::load(path, data, error)) << error;
    const bool comfort = GetParam().comfort;

    // Every pass unpainted, then every pass painted.
    const Played unseen = play(data, comfort, [](std::uint64_t) { return false; }, {});
    std::set<std::uint64_t> looked = GetParam().pictures;
    looked.insert(unseen.flashes.begin(), unseen.flashes.end());
    const Played seen = play(data, comfort, [](std::uint64_t) { return true; }, looked);
    ASSERT_TRUE(seen.verified) << seen.verdict;
    ASSERT_EQ(seen.draws.size(), data.passCount());
    ASSERT_EQ(unseen.draws.size(), seen.draws.size());
    const auto differs = std::mismatch(seen.draws.begin(), seen.draws.end(), unseen.draws.begin());
    ASSERT_TRUE(differs.first == seen.draws.end())
        << "pass " << (differs.first - seen.draws.begin() + 1) << ": " << *differs.first
        << " random numbers painted, " << *differs.second << " unpainted";
    EXPECT_TRUE(unseen.verified) << unseen.verdict;
    EXPECT_EQ(unseen.digest, seen.digest);
    EXPECT_EQ(unseen.flashes, seen.flashes);

    // Unpainted but for the passes looked at.
    const Played glimpsed = play(data, comfort, [&](std::uint64_t pass) { return looked.count(pass) > 0; }, looked);
    EXPECT_EQ(glimpsed.draws, seen.draws);
    for (std::uint64_t pass : looked) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        ASSERT_EQ(glimpsed.pictures.count(pass), 1u);
        const sf::Image& want = seen.pictures.at(pass);
        const sf::Image& got = glimpsed.pictures.at(pass);
        const std::size_t bytes = std::size_t(want.getSize().x) * want.getSize().y * 4;
        std::size_t different = 0;
        for (std::size_t i = 0; i < bytes; i += 4)
            different += !std::equal(want.getPixelsPtr() + i, want.getPixelsPtr() + i + 4, got.getPixelsPtr() + i);
        EXPECT_EQ(different, 0u) << "pixels differ";
    }
    EXPECT_EQ(seen.flashes.empty(), std::string(GetParam().replay) != "victory");
}

// Passes of the title, a wave's banner, the game-over darkness (death-restart
// dies at pass 4619) and the ending (the victory is at pass 31174).
const Case kCases[] = {
    {"victory", false, {100, 590, 29200, 31300, 31600}},
    {"victory", true, {100, 590, 29200, 31300, 31600}},
    {"death-restart", false, {100, 590, 4625, 4700, 5020}},
    {"death-restart", true, {100, 590, 4625, 4700, 5020}},
};

INSTANTIATE_TEST_SUITE_P(Replays, UnpaintedPass, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.replay;
    std::replace(name.begin(), name.end(), '-', '_');
    return name + (info.param.comfort ? "_comfort" : "");
});

}  // namespace
