// The display options for the player's comfort, Game::noScreenShake and
// Game::reducedFlashing: they change the picture and nothing else. Draws take
// random numbers and count the shake down, and replays depend on both, so a
// run must reach the same states with an option on as with it off.

#include "Boss.h"
#include "Particle.h"
#include "PlayerBot.h"
#include "Random.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const sf::Color kClear(222, 238, 214);

// FNV-1a over the bytes of the values added.
class Digest {
public:
    template <class T>
    void add(const T& value) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (std::size_t i = 0; i < sizeof value; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    std::uint64_t hash = 14695981039346656037ull;
};

// Everything a frame can change but the camera: counters, every entity's
// kind, place, speed and timers, the title's dots.
std::uint64_t stateDigest(const Game& game) {
    Digest d;
    for (int value : {game.waveIndex, game.waveFrame, game.waveCountdown, game.runClock, game.deathTimer,
                      game.endingTimer, game.titleExitTimer, game.musicFadeIn, game.level.shakeDuration,
                      game.level.shakeMagnitude})
        d.add(value);
    for (bool value : {game.titleActive, game.endingActive, game.runStarted, game.paused, game.bossDefeated})
        d.add(value);
    d.add(game.entities.size());
    for (const Entity* e : game.entities) {
        d.add(e->type);
        for (float value : {e->x, e->y, e->vx, e->vy, e->width, e->height}) d.add(value);
        d.add(e->removed);
        if (e->type == EntityType::Particle) d.add(static_cast<const Particle*>(e)->life);
        if (e->type == EntityType::Boss) d.add(static_cast<const Boss*>(e)->health);
    }
    d.add(game.player->health);
    for (const sf::Vector2f& p : game.backdropPoints) d.add(p);
    return d.hash;
}

struct RunTrace {
    std::vector<std::uint64_t> digests;  // one every 30 frames, and the last
    long frames = 0;
    int nextRandom = 0;     // the generator's next value once the run is over
    long flashFrames = 0;   // frames drawn with the final explosion's flashes
    long shakenFrames = 0;  // frames drawn while a shake ran
    bool won = false;
};

// The bot's run of the whole-run test (tests/WholeRunTest.cpp), without its
// pause: the title played by the bot, every wave, the boss, the ascension and
// the ending up to its results, each frame drawn into a target as the frame
// loop draws it. Drawing takes random numbers, so the seed is not that test's:
// with seed 7 and every frame drawn, the enraged boss ends up below the floor
// where the bot finds no throw, and the run never ends. Seed 2 wins in about
// 16400 frames.
constexpr unsigned kSeed = 2;

RunTrace playSeededRun(bool noScreenShake, bool reducedFlashing) {
    RunTrace trace;
    Random::seed(kSeed);
    FakeDevices fake;
    Game game;
    game.noScreenShake = noScreenShake;
    game.reducedFlashing = reducedFlashing;
    PlayerBot bot(game, fake, false);
    sf::RenderTexture target;
    if (!target.create(400, 300)) return trace;
    bot.afterStep = [&] {
        if (game.level.shakeDuration > 0) ++trace.shakenFrames;
        for (const Entity* e : game.entities)
            if (e->type == EntityType::Particle && static_cast<const Particle*>(e)->kind == 7) {
                ++trace.flashFrames;
                break;
            }
        target.clear(kClear);
        game.draw(target);
        target.display();
        if (bot.frame % 30 == 0) trace.digests.push_back(stateDigest(game));
    };
    if (!bot.playTitle() || bot.takeProjectileFromPedestal() < 0) return trace;
    bool placedUnderEntrance = false;
    while (!(game.endingNightPhase && game.endingTimer > 200) && bot.frame < 60000) {
        if (game.endingActive) {
            bot.step();
            continue;
        }
        if (game.waveIndex < 10) {
            bot.fight();
        } else if (!placedUnderEntrance) {
            bot.releaseControls();
            bot.moveTo(150, 99);
            placedUnderEntrance = true;
        }
        bot.step();
        if (game.player->dead) break;
    }
    trace.won = game.endingNightPhase;
    if (!trace.won)
        std::printf("run stopped on frame %ld: wave %d, frame %d, dead %d, ending %d\n", bot.frame,
                    game.waveIndex, game.waveFrame, game.player->dead, game.endingActive);
    trace.digests.push_back(stateDigest(game));
    trace.frames = bot.frame;
    trace.nextRandom = Random::next();
    return trace;
}

sf::Image render(Game& game, unsigned width = 800, unsigned height = 600) {
    sf::RenderTexture target;
    target.create(width, height);
    target.clear(kClear);
    game.draw(target);
    target.display();
    return target.getTexture().copyToImage();
}

bool samePicture(const sf::Image& a, const sf::Image& b) {
    return a.getSize() == b.getSize() &&
           std::memcmp(a.getPixelsPtr(), b.getPixelsPtr(), 4u * a.getSize().x * a.getSize().y) == 0;
}

// The run with both options off, made once per process.
const RunTrace& plainRun() {
    static const RunTrace trace = playSeededRun(false, false);
    return trace;
}

void expectSameRun(const RunTrace& run) {
    const RunTrace& plain = plainRun();
    ASSERT_TRUE(plain.won) << "the bot's run did not reach the results";
    // The run has what the options are about.
    EXPECT_GT(plain.shakenFrames, 400);
    EXPECT_GT(plain.flashFrames, 300);
    std::printf("%ld frames, %ld drawn shaking, %ld with the final flashes, %zu digests compared\n",
                plain.frames, plain.shakenFrames, plain.flashFrames, plain.digests.size());
    EXPECT_TRUE(run.won);
    EXPECT_EQ(run.frames, plain.frames);
    EXPECT_EQ(run.shakenFrames, plain.shakenFrames);
    EXPECT_EQ(run.flashFrames, plain.flashFrames);
    EXPECT_EQ(run.nextRandom, plain.nextRandom);
    ASSERT_EQ(run.digests.size(), plain.digests.size());
    for (std::size_t i = 0; i + 1 < run.digests.size(); ++i)
        ASSERT_EQ(run.digests[i], plain.digests[i]) << "first difference by frame " << 30 * (i + 1);
    EXPECT_EQ(run.digests.back(), plain.digests.back()) << "the last frame";
}

}  // namespace

TEST(ComfortOptions, TheSeededRunReachesTheSameStatesWithoutScreenShake) {
    expectSameRun(playSeededRun(true, false));
}

TEST(ComfortOptions, TheSeededRunReachesTheSameStatesWithReducedFlashing) {
    expectSameRun(playSeededRun(false, true));
}

// Each draw takes the same random numbers and counts the shake down the same
// with the options on: two frames with a shake, two spawn markers and the
// final explosion's 100 flashes.
TEST(ComfortOptions, ADrawTakesTheSameRandomNumbersWithTheOptionsOn) {
    Random::seed(5);
    for (int i = 0; i < 2 * (2 + 3 * 2 + 100); ++i) Random::next();
    const int expected = Random::next();
    for (bool noShake : {false, true}) {
        for (bool reduced : {false, true}) {
            SCOPED_TRACE(testing::Message() << "no shake " << noShake << ", reduced flashing " << reduced);
            Random::seed(17);
            FakeDevices devices;
            Game game;
            skipTitle(game, devices);
            detonateMidArena(game);
            game.spawnMarkers = {{16, 272}, {368, 272}};
            game.noScreenShake = noShake;
            game.reducedFlashing = reduced;
            int flashes = 0;
            for (const Entity* e : game.entities) flashes += isFlash(e);
            ASSERT_EQ(flashes, 100);
            Random::seed(5);
            render(game, 400, 300);
            render(game, 400, 300);
            EXPECT_EQ(Random::next(), expected);
            EXPECT_EQ(game.level.shakeDuration, 338);
        }
    }
}

// With the shake off, a frame drawn during a shake is the frame drawn at rest;
// with it on, the same frame is offset.
TEST(ComfortOptions, WithoutShakeAShakenFrameIsDrawnWithoutItsOffset) {
    FakeDevices devices;
    Game game;
    skipTitle(game, devices);
    game.noScreenShake = true;
    Random::seed(3);
    const sf::Image still = render(game);

    game.level.shake(10, 8);
    Random::seed(3);
    const sf::Image unshaken = render(game);
    const int afterUnshaken = Random::next();
    EXPECT_EQ(game.level.shakeDuration, 9);
    EXPECT_EQ(game.view.getCenter(), sf::Vector2f(200, 152));
    EXPECT_TRUE(samePicture(unshaken, still)) << "the shake moved the picture";

    game.noScreenShake = false;
    Random::seed(3);
    const sf::Image shaken = render(game);
    EXPECT_EQ(Random::next(), afterUnshaken) << "the same random numbers either way";
    EXPECT_EQ(game.level.shakeDuration, 8);
    EXPECT_NE(game.view.getCenter(), sf::Vector2f(200, 152));
    EXPECT_FALSE(samePicture(shaken, still)) << "the shake itself did not show";

    // And the option leaves the rest of the shake to count down as before.
    game.noScreenShake = true;
    for (int frame = 0; frame < 8; ++frame) {
        EXPECT_TRUE(samePicture(render(game), still)) << "frame " << frame;
    }
    EXPECT_EQ(game.level.shakeDuration, 0);
}

namespace {

// How far `drawn` rose above `plain` towards white, as a share of the way:
// the largest over all pixels and channels, and whether any pixel got darker.
struct Lift {
    double most = 0;     // 0..1
    int brightened = 0;  // pixels lifted by 8 levels or more in some channel
    int darkened = 0;    // pixels darker by more than 2 levels in some channel
};

Lift liftOver(const sf::Image& plain, const sf::Image& drawn) {
    Lift lift;
    const sf::Uint8* a = plain.getPixelsPtr();
    const sf::Uint8* b = drawn.getPixelsPtr();
    const std::size_t pixels = std::size_t(plain.getSize().x) * plain.getSize().y;
    for (std::size_t p = 0; p < pixels; ++p) {
        bool brighter = false, darker = false;
        for (int c = 0; c < 3; ++c) {
            const int before = a[4 * p + c], after = b[4 * p + c];
            if (after < before - 2) darker = true;
            if (after >= before + 8) brighter = true;
            // Two levels of rounding in the blends are not counted.
            if (before < 250 && after > before + 2)
                lift.most = std::max(lift.most, (after - before - 2) / double(255 - before));
        }
        lift.brightened += brighter;
        lift.darkened += darker;
    }
    return lift;
}

}  // namespace

// Reduced flashing: the final explosion's frames stay within a quarter of the
// way to white over what is drawn without the flashes, while the full flashes
// go nearly all the way. Each frame is drawn twice from the same state and
// the same random numbers: once without the flash particles, once with them.
TEST(ComfortOptions, ReducedFlashesStayWithinAQuarterOfWhite) {
    Random::seed(9);
    FakeDevices devices;
    Game game;
    skipTitle(game, devices);
    detonateMidArena(game);

    const double limit = Game::kReducedFlashAlpha / 255.0;
    auto drawTwice = [&](bool reduced, sf::Image& plain, sf::Image& withFlashes) {
        const int shake = game.level.shakeDuration;
        const std::vector<Entity*> everything = game.entities;
        game.entities.erase(std::remove_if(game.entities.begin(), game.entities.end(), isFlash),
                            game.entities.end());
        Random::seed(100);
        plain = render(game);
        game.entities = everything;
        game.level.shakeDuration = shake;
        game.reducedFlashing = reduced;
        Random::seed(100);
        withFlashes = render(game);
        game.level.shakeDuration = shake;
    };

    sf::Image plain, drawn;
    drawTwice(false, plain, drawn);
    const Lift full = liftOver(plain, drawn);
    EXPECT_GT(full.most, 0.9) << "the full flash is nearly white";

    int framesChecked = 0;
    double most = 0;
    for (int frame = 0; frame < 340; ++frame) {
        bool flashing = false;
        for (const Entity* e : game.entities) flashing = flashing || isFlash(e);
        if (!flashing) break;
        if (frame % 10 == 0 || frame < 3) {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            drawTwice(true, plain, drawn);
            const Lift reduced = liftOver(plain, drawn);
            EXPECT_LE(reduced.most, limit);
            EXPECT_EQ(reduced.darkened, 0);
            if (frame == 0) {
                // Still a flash: a large patch of the arena is lighter.
                EXPECT_GT(reduced.most, 0.2);
                EXPECT_GT(reduced.brightened, 100 * 100);
            }
            most = std::max(most, reduced.most);
            ++framesChecked;
        }
        game.update();
    }
    EXPECT_GT(framesChecked, 30);
    std::printf("full flash: %.2f of the way to white; reduced: %.2f at most over %d frames (limit %.2f)\n",
                full.most, most, framesChecked, limit);
}
