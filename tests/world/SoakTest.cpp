// A long run of random controls across deaths and restarts, checking on every
// frame that the world stays finite and bounded, and that memory stays flat.
//
// QUILLMARSH_SOAK_FRAMES sets the number of frames after the title (default
// 20000; the full soak is 200000, see docs/testing.md). The input comes from a
// std::mt19937 of its own; the game's own draws stay on Random::next().

#include "Assets.h"
#include "PlayerBot.h"
#include "Random.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/System/Sleep.hpp>

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

long soakFrames() {
    const char* text = std::getenv("QUILLMARSH_SOAK_FRAMES");
    if (!text || !*text) return 20000;
    return std::max(1L, std::atol(text));
}

// Bytes the program holds on the heap right now.
std::size_t liveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Resident set size in kB, from /proc/self/status.
long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
    return -1;
}

// The most entities alive at once. The largest burst is the boss's entrance:
// 400 fire particles living at most 79 frames, on top of 8 fixed objects (five
// pads, the pedestal, the player, the projectile); the whole-run test measures
// 408 then. Nothing else comes near: at most 24 enemies of a wave, 20 blood
// particles a kill (139 frames), the trail (at most 4 a frame for 39 frames),
// the detonation's 200. 1000 leaves room for all of those at once; particles
// or enemies that are never removed pass it within a few thousand frames.
constexpr std::size_t kEntityBound = 1000;
// Voices are swept when they stop, and a voice stops in wall-clock time. This
// loop runs far faster than 60 frames a second, so the pool holds every sound
// of the last 2.45 s of real time: up to OpenAL Soft's 256 sources, plus voices
// whose source could not be made (SFML may report those as playing for a
// while); the whole run has been seen at 296. A pool that is never swept grows
// by every jump, bounce, throw and hit and passes 512 within the soak. The
// drain at the end checks that every voice is reclaimed once it has finished.
constexpr std::size_t kVoiceBound = 512;
// The longest sound effect lasts 2.45 s.
const sf::Time kLongestSound = sf::seconds(4);
// Live heap may differ between two moments by what the world holds then:
// kEntityBound entities of at most a few hundred bytes, the voices and their
// sources, the audio library's buffers. 4 MB covers that with room; a leak of
// a particle or a voice per frame would pass it within the first 20000 frames.
constexpr std::size_t kHeapTolerance = 4u << 20;
// The resident set may grow by the heap's tolerance and as much again for
// the allocator's and the graphics driver's slack.
constexpr long kRssToleranceKb = 2 * (kHeapTolerance / 1024);
// One frame in this many is drawn, so that drawing is soaked too.
constexpr long kDrawEvery = 10;

// Random controls: each frame every control may go down or come up, with an
// occasional Escape. Half the time, in spells of up to 90 frames, the player
// leans towards the projectile, jumping for it, or, carrying it, towards the
// nearest enemy, throwing once level with it: so runs start and waves move on.
class RandomControls {
public:
    RandomControls(PlayerBot& bot, unsigned seed) : bot(bot), dice(seed) {}

    void next() {
        if (--spell <= 0) {
            spell = 1 + roll(90);
            seeking = roll(2) == 0;
        }
        for (int c = 0; c < 5; ++c)
            if (roll(8) == 0) bot.set(c, !bot.held[c]);
        if (seeking) lean();
        if (escape)
            escape = roll(2) == 0;  // held a frame or two
        else
            escape = roll(bot.game.paused ? 30 : 1500) == 0;
        bot.setEscape(escape);
    }

private:
    int roll(int n) { return static_cast<int>(dice() % static_cast<unsigned>(n)); }

    void lean() {
        const Game& game = bot.game;
        const Player& p = *game.player;
        const Entity* goal = nullptr;
        if (!p.hasProjectile) {
            goal = bot.findProjectile();
        } else {
            float best = 1e9f;
            for (const Entity* e : game.entities)
                if (e->isEnemy && std::fabs(e->x - p.x) < best) {
                    best = std::fabs(e->x - p.x);
                    goal = e;
                }
        }
        if (!goal) return;
        const float dx = goal->x - p.x;
        const float dy = goal->y - p.y;
        bot.set(PlayerBot::Right, dx > 2);
        bot.set(PlayerBot::Left, dx < -2);
        if (!p.hasProjectile) {
            // Jump for a projectile overhead, on the pedestal or a ledge.
            if (std::fabs(dx) < 8 && dy < -4) bot.set(PlayerBot::Jump, !bot.held[PlayerBot::Jump]);
            return;
        }
        // Carrying it: charge, and let go at a foe in range and level.
        const bool inRange = std::fabs(dx) < 90 && std::fabs(dy) < 12 && p.throwCharge >= 20;
        bot.set(PlayerBot::Shoot, !inRange);
    }

    PlayerBot& bot;
    std::mt19937 dice;
    int spell = 0;
    bool seeking = false;
    bool escape = false;
};

// Quarter marks of the soak.
struct Quarter {
    std::size_t lowestHeap = SIZE_MAX;  // the floor of live heap over the quarter
    long rssKb = 0;                     // resident set at its end
};

TEST(Soak, RandomControlsAcrossDeathsAndRestarts) {
    const long frames = soakFrames();
    Random::seed(1234);
    FakeDevices fake;
    Game game;
    PlayerBot bot(game, fake, false);
    ASSERT_TRUE(bot.playTitle());
    RandomControls controls(bot, 98765);

    sf::RenderTexture screen;
    ASSERT_TRUE(screen.create(400, 300));  // the arena's own size keeps drawing cheap

    long deaths = 0, restarts = 0, runs = 0, pauses = 0, draws = 0;
    int deepestWave = 0;
    std::size_t mostEntities = 0, mostVoices = 0;
    Quarter quarters[4];

    for (long frame = 0; frame < frames; ++frame) {
        controls.next();
        const bool wasDead = game.player->dead;
        const bool wasStarted = game.runStarted;
        const bool wasPaused = game.paused;
        game.update();
        deaths += !wasDead && game.player->dead;
        restarts += wasDead && !game.player->dead;
        runs += !wasStarted && game.runStarted;
        pauses += !wasPaused && game.paused;
        deepestWave = std::max(deepestWave, game.runStarted ? game.waveIndex : 0);

        for (const Entity* e : game.entities) {
            ASSERT_TRUE(std::isfinite(e->x) && std::isfinite(e->y) && std::isfinite(e->vx) &&
                        std::isfinite(e->vy))
                << "entity of type " << e->type << " on frame " << frame << ": (" << e->x << ", "
                << e->y << ") moving (" << e->vx << ", " << e->vy << ")";
        }
        mostEntities = std::max(mostEntities, game.entities.size());
        mostVoices = std::max(mostVoices, Assets::soundPoolSize());
        ASSERT_LE(game.entities.size(), kEntityBound) << "frame " << frame;
        ASSERT_LE(Assets::soundPoolSize(), kVoiceBound) << "frame " << frame;

        if (frame % kDrawEvery == 0) {
            screen.clear(sf::Color(222, 238, 214));
            game.draw(screen);
            screen.display();
            // Reading the picture back waits for the driver to finish it, as a
            // window's display() would: Mesa's software renderer otherwise keeps
            // every queued draw of an off-screen target in memory.
            screen.getTexture().copyToImage();
            ++draws;
        }
        Quarter& quarter = quarters[std::min(3L, frame * 4 / frames)];
        if (frame % 100 == 0) quarter.lowestHeap = std::min(quarter.lowestHeap, liveHeapBytes());
        if ((frame + 1) * 4 % frames == 0 || frame + 1 == frames) quarter.rssKb = residentKb();
    }

    std::printf("%ld frames, %ld drawn: %ld runs started, %ld deaths, %ld restarts, %ld pauses, "
                "deepest wave %d, at most %zu entities and %zu voices\n",
                frames, draws, runs, deaths, restarts, pauses, deepestWave, mostEntities,
                mostVoices);
    for (int q = 0; q < 4; ++q)
        std::printf("quarter %d: lowest live heap %zu kB, resident %ld kB\n", q + 1,
                    quarters[q].lowestHeap / 1024, quarters[q].rssKb);

    // Every voice is reclaimed once it has played out: after the longest sound's
    // length, one more sound sweeps the pool down to itself.
    sf::sleep(kLongestSound);
    Assets::playSound("projectile_hit.wav");
    EXPECT_EQ(Assets::soundPoolSize(), 1u);

    EXPECT_GE(deaths, 1);
    EXPECT_GE(restarts, 1);
    if (frames >= 4000) {
        EXPECT_LE(quarters[3].lowestHeap, quarters[0].lowestHeap + kHeapTolerance);
#if !defined(__SANITIZE_ADDRESS__)
        // (The sanitizer holds freed memory back for a while, so its resident
        // size climbs until that quarantine is full; the heap above still counts.)
        EXPECT_LE(quarters[3].rssKb, quarters[0].rssKb + kRssToleranceKb);
#endif
    }
}

}  // namespace
