// Whole play-throughs driven frame by frame through Game::update(), with the
// controls pressed through a FakeDevices by PlayerBot.
//
// What the bot does outside the controls, and nothing more: between frames it
// moves the player (beside its target before and during a throw's charge, onto
// the spent projectile to pick it up, under the entrance before the last wave,
// into an enemy when it is meant to die), sets the facing of a throw, and, in
// the runs that must not die, tops up invulnerableTimer once health is below 3.
// It never touches an enemy, the projectile or a wave: every kill is the
// projectile's own hit in the Game's overlap pass, every throw a releaseThrow
// through the bound Shoot control, every pick-up the player's own overlap.

#include "Assets.h"
#include "Boss.h"
#include "Particle.h"
#include "PlayerBot.h"
#include "Random.h"
#include "Suicider.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Text.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

namespace {

// What became of the enemies of one wave, and when it ran.
struct WaveRecord {
    long start = -1;  // frame of the script's first call
    long end = -1;    // frame on which waveIndex moved past it
    int spawned = 0;
    int killed = 0;    // struck dead by the projectile
    int exploded = 0;  // suiciders that went off
    int swept = 0;     // removed once the boss had fallen
    int unexplained = 0;
};

// Watches the game around each update and accounts for every enemy: a new
// one is a spawn of the current wave; one that is gone was killed by the
// projectile (each kill leaves 20 new blood particles, as does each counted
// boss hit, and the boss's death 60 more), went off (a suicider whose fuse
// ran out), or was swept away after the boss fell.
class RunObserver {
public:
    explicit RunObserver(Game& game) : game(game) {}

    void before() {
        seen.clear();
        enemies.clear();
        detonating.clear();
        boss = nullptr;
        for (Entity* e : game.entities) {
            seen.insert(e);
            if (e->isEnemy) enemies.insert(e);
            if (e->type == EntityType::Suicider) {
                const Suicider* s = static_cast<Suicider*>(e);
                if (s->armed && s->fuse == 1) detonating.insert(e);
            }
            if (e->type == EntityType::Boss) {
                boss = e;
                bossHealth = static_cast<Boss*>(e)->health;
            }
        }
        waveIndex = game.waveIndex;
        waveFrame = game.waveFrame;
        bossDefeated = game.bossDefeated;
    }

    void after(long frame) {
        std::set<const Entity*> now(game.entities.begin(), game.entities.end());
        WaveRecord& wave = waves[waveIndex];

        int blood = 0;
        for (Entity* e : game.entities) {
            if (seen.count(e)) continue;
            if (e->isEnemy) ++wave.spawned;
            if (e->type == EntityType::Particle && static_cast<Particle*>(e)->kind == 0) ++blood;
        }
        int bossHits = 0;
        if (boss && now.count(boss)) {
            bossHits = bossHealth - static_cast<const Boss*>(boss)->health;
        } else if (boss) {
            bossHits = 1;
            blood -= 60;
            bossFellOn = frame;
        }
        blood -= 20 * bossHits;
        hitsOnBoss += bossHits;
        EXPECT_EQ(blood % 20, 0) << "frame " << frame;
        int kills = blood / 20;
        // Only the pointers of the gone ones: they have been deleted.
        for (const Entity* e : enemies) {
            if (now.count(e) || e == boss) continue;
            if (kills > 0) {
                --kills;
                ++wave.killed;
            } else if (detonating.count(e)) {
                ++wave.exploded;
            } else if (game.bossDefeated) {
                ++wave.swept;
            } else {
                ++wave.unexplained;
            }
        }
        EXPECT_EQ(kills, 0) << "blood without a kill on frame " << frame;

        if (wave0Started() && !bossDefeated) ++framesSinceWave0;
        if (game.waveIndex == waveIndex && waveFrame == 0 && game.waveFrame == 1)
            wave.start = frame;
        if (game.waveIndex != waveIndex) {
            wave.end = frame;
            order.push_back(game.waveIndex);
        }
        if (!bossDefeated && game.bossDefeated) defeatedOn = frame;
    }

    // One update of the bot's, watched.
    void step(PlayerBot& bot) {
        before();
        bot.step();
        after(bot.frame);
    }

    bool wave0Started() const { return waves.count(0) && waves.at(0).start >= 0; }

    Game& game;
    std::map<int, WaveRecord> waves;
    std::vector<int> order;  // waveIndex after each change
    long bossFellOn = -1;    // frame of the boss's deletion
    long defeatedOn = -1;    // frame on which bossDefeated was set
    int hitsOnBoss = 0;
    // Updates after the first frame of wave 0, up to the one that set bossDefeated.
    long framesSinceWave0 = 0;

private:
    std::set<const Entity*> seen;
    std::set<const Entity*> enemies;
    std::set<const Entity*> detonating;
    const Entity* boss = nullptr;
    int bossHealth = 0;
    int waveIndex = 0;
    int waveFrame = 0;
    bool bossDefeated = false;
};

// Enemies each wave's script brings. Wave 5 fires six times, a shielded
// zombie on each side and a lunger each time: 18.
const int kWaveEnemies[9] = {7, 8, 14, 16, 16, 18, 16, 24, 20};

// Countdown between the end of a wave and its successor's first frame.
constexpr long kCountdown = 180;
// Last frame of each enemy wave's script.
const long kLastScriptFrame[9] = {900, 1080, 960, 900, 900, 100, 900, 900, 1080};

// White pixels of the results area, x 340 to 800, y 30 to 130.
std::set<std::pair<unsigned, unsigned>> whitePixels(const sf::Image& image) {
    std::set<std::pair<unsigned, unsigned>> white;
    for (unsigned y = 30; y < 130; ++y)
        for (unsigned x = 340; x < 800; ++x)
            if (image.getPixel(x, y) == sf::Color::White) white.insert({x, y});
    return white;
}

// The caption alone, drawn as the victory screen places it.
sf::Image captionPicture(const std::string& caption) {
    sf::RenderTexture target;
    target.create(800, 600);
    target.clear(sf::Color::Black);
    sf::Text text(caption, *Assets::getDefaultFont(), 16);
    text.setPosition(350, 40);
    text.setFillColor(sf::Color::White);
    target.draw(text);
    target.display();
    return target.getTexture().copyToImage();
}

TEST(WholeRun, TitleToVictoryThroughEveryWaveAndTheBoss) {
    Random::seed(7);
    FakeDevices fake;
    Game game;
    PlayerBot bot(game, fake, false);

    ASSERT_TRUE(bot.playTitle());
    EXPECT_EQ(bot.deviceHoldFrames, 40);
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(game.input.keyBinding[c], kTestKeys[c]);
        EXPECT_EQ(bot.bindHoldFrames[c], 41) << "control " << c;
    }
    EXPECT_EQ(bot.framesAfterBinding, 60);

    ASSERT_GT(bot.takeProjectileFromPedestal(), 0);
    bot.step();
    ASSERT_TRUE(game.runStarted);

    RunObserver run(game);
    Player* const player = game.player;
    long pausedFrames = 0;
    bool pausedOnce = false;
    bool placedUnderEntrance = false;
    long kill = -1;
    std::size_t maxVoices = 0, maxEntities = 0;
    while (!game.endingActive && bot.frame < 60000) {
        if (game.waveIndex == 4 && game.waveFrame == 450 && !pausedOnce) {
            // Escape pauses for 30 frames mid-wave; the run's clock keeps going.
            pausedOnce = true;
            bot.releaseControls();
            bot.setEscape(true);
            run.step(bot);
            ++pausedFrames;
            bot.setEscape(false);
            for (int i = 0; i < 30; ++i) {
                run.step(bot);
                ++pausedFrames;
                ASSERT_TRUE(game.paused);
                ASSERT_EQ(game.waveFrame, 450);
            }
            bot.setEscape(true);
            run.step(bot);
            bot.setEscape(false);
            ASSERT_FALSE(game.paused);  // and this frame ran the script again
            ASSERT_EQ(game.waveFrame, 451);
            continue;
        }
        if (game.waveIndex < 10) {
            bot.fight();
        } else if (!placedUnderEntrance) {
            // On the central platform, under the entrance the last wave reopens.
            bot.releaseControls();
            bot.moveTo(150, 99);
            placedUnderEntrance = true;
        }
        run.step(bot);
        maxVoices = std::max(maxVoices, Assets::soundPoolSize());
        maxEntities = std::max(maxEntities, game.entities.size());
        ASSERT_FALSE(player->dead);
        ASSERT_EQ(game.player, player);

        if (run.bossFellOn == bot.frame) {
            // The boss is gone; the projectile that killed it is counting down.
            kill = bot.frame;
            bool exploding = false;
            for (Entity* e : game.entities)
                if (e->type == EntityType::Projectile) exploding = static_cast<Projectile*>(e)->exploding;
            EXPECT_TRUE(exploding);
            EXPECT_FALSE(game.bossDefeated);
        }
    }
    ASSERT_TRUE(game.endingActive) << "stuck in wave " << game.waveIndex;

    // Every wave started and ended in order, each start 180 frames after the last end.
    const std::vector<int> expectedOrder = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(run.order, expectedOrder);
    for (int w = 0; w <= 10; ++w) {
        const WaveRecord& wave = run.waves[w];
        EXPECT_GE(wave.start, 0) << "wave " << w;
        if (w > 0) {
            EXPECT_EQ(wave.start, run.waves[w - 1].end + kCountdown + 1) << "wave " << w;
        }
        if (w < 10) {
            EXPECT_GT(wave.end, wave.start) << "wave " << w;
        }
        if (w < 9) {
            const long paused = w == 4 ? pausedFrames : 0;
            EXPECT_GE(wave.end, wave.start + kLastScriptFrame[w] + 1 + paused) << "wave " << w;
            EXPECT_EQ(wave.spawned, kWaveEnemies[w]) << "wave " << w;
            EXPECT_EQ(wave.killed + wave.exploded, wave.spawned) << "wave " << w;
            EXPECT_GT(wave.killed, 0) << "wave " << w;
            EXPECT_EQ(wave.swept, 0) << "wave " << w;
        }
        EXPECT_EQ(wave.unexplained, 0) << "wave " << w;
    }
    for (int w = 0; w <= 10; ++w) {
        const WaveRecord& wave = run.waves[w];
        std::printf("wave %2d: frames %6ld..%6ld, spawned %2d, killed %2d, exploded %2d, swept %d\n",
                    w, wave.start, wave.end, wave.spawned, wave.killed, wave.exploded, wave.swept);
    }

    // The boss took eight counted hits and fell to the last; bossDefeated came the frame after.
    EXPECT_EQ(run.hitsOnBoss, 8);
    ASSERT_GE(kill, 0);
    EXPECT_EQ(run.defeatedOn, kill + 1);
    EXPECT_EQ(run.waves[9].killed + run.waves[9].exploded + run.waves[9].swept,
              run.waves[9].spawned - 1);

    // Results: the clock ran from wave 0's first frame to the frame bossDefeated was set.
    EXPECT_EQ(game.runClock, run.framesSinceWave0);
    EXPECT_EQ(run.framesSinceWave0, run.defeatedOn - run.waves[0].start);
    const int score = 500 + 100 * (player->health - player->startingHealth);
    const int seconds = static_cast<int>(run.framesSinceWave0 / 60);
    EXPECT_EQ(game.finalScore(), score);
    EXPECT_EQ(game.finalSeconds(), seconds);
    const std::string caption = Game::resultsCaption(score, seconds);
    EXPECT_EQ(caption, "You did it!\nYour score: " + std::to_string(score) + "\nYour time: " +
                           std::to_string(seconds) + " seconds.");
    std::printf("health %d, score %d, time %d s (%ld frames), %d throws, %ld updates, %zu voices and %zu entities at most\n",
                player->health, score, seconds, run.framesSinceWave0, bot.throws, bot.frame, maxVoices, maxEntities);

    // The ending runs to its results, which the night picture shows.
    sf::RenderTexture screen;
    ASSERT_TRUE(screen.create(800, 600));
    screen.clear(sf::Color(222, 238, 214));
    game.draw(screen);  // the first picture of the ending: the title backdrop
    int updates = 0;
    while (!(game.endingNightPhase && game.endingTimer > 200) && updates < 1000) {
        game.update();
        ++updates;
    }
    ASSERT_TRUE(game.endingNightPhase);
    EXPECT_EQ(game.runClock, run.framesSinceWave0);
    screen.clear(sf::Color(222, 238, 214));
    game.draw(screen);
    screen.display();
    const auto drawn = whitePixels(screen.getTexture().copyToImage());
    EXPECT_GT(drawn.size(), 100u);
    EXPECT_EQ(drawn, whitePixels(captionPicture(caption)));
    EXPECT_NE(drawn, whitePixels(captionPicture(Game::resultsCaption(score, seconds + 1))));
}

// Plays until waveIndex reaches `wave`, fighting; false if it takes too long.
bool fightUntilWave(PlayerBot& bot, RunObserver& run, int wave, long limit = 20000) {
    const long end = bot.frame + limit;
    while (bot.game.waveIndex < wave && bot.frame < end) {
        bot.fight();
        run.step(bot);
        if (bot.game.player->dead) return false;
    }
    return bot.game.waveIndex == wave;
}

// The nearest enemy to the player, or null.
const Entity* nearestEnemy(const Game& game) {
    const Entity* nearest = nullptr;
    float best = 1e9f;
    for (const Entity* e : game.entities) {
        if (!e->isEnemy || e->removed) continue;
        const float d = std::hypot(e->x - game.player->x, e->y - game.player->y);
        if (d < best) {
            best = d;
            nearest = e;
        }
    }
    return nearest;
}

TEST(WholeRun, DeathInWaveTwoThenARestartFromWaveZeroReachesWaveThree) {
    Random::seed(11);
    FakeDevices fake;
    Game game;
    PlayerBot bot(game, fake, true);  // a gamepad this time

    ASSERT_TRUE(bot.playTitle());
    ASSERT_TRUE(game.input.useJoystick);
    EXPECT_TRUE(game.input.joyBinding[PlayerBot::Left].isAxis);
    EXPECT_FALSE(game.input.joyBinding[PlayerBot::Left].positive);
    EXPECT_TRUE(game.input.joyBinding[PlayerBot::Right].positive);
    EXPECT_EQ(game.input.joyBinding[PlayerBot::Jump].button, 0);
    EXPECT_EQ(game.input.joyBinding[PlayerBot::Shoot].button, 1);
    ASSERT_GT(bot.takeProjectileFromPedestal(), 0);

    RunObserver first(game);
    ASSERT_TRUE(fightUntilWave(bot, first, 2));
    EXPECT_EQ(first.order, (std::vector<int>{1, 2}));
    while (game.waveFrame == 0) {
        bot.releaseControls();
        bot.step();
    }

    // No more keeping it alive: it walks into the nearest enemy whenever it can
    // be hurt, and the enemies' touch does the rest.
    std::vector<std::pair<long, int>> hurts;  // frame, health after
    int health = game.player->health;
    while (!game.player->dead && bot.frame < 200000) {
        bot.releaseControls();
        const Entity* foe = nearestEnemy(game);
        if (foe && game.player->invulnerableTimer == 0)
            bot.moveTo(foe->x, foe->y + foe->height - game.player->height);
        bot.step();
        if (game.player->health != health) {
            health = game.player->health;
            hurts.push_back({bot.frame, health});
        }
    }
    ASSERT_TRUE(game.player->dead);
    EXPECT_EQ(game.waveIndex, 2);
    EXPECT_EQ(game.player->health, 0);
    // One heart per hit, each after the 90 frames of the last one's invulnerability.
    for (std::size_t i = 0; i < hurts.size(); ++i) {
        EXPECT_EQ(hurts[i].second, static_cast<int>(hurts.size() - 1 - i));
        if (i > 0) {
            EXPECT_GE(hurts[i].first - hurts[i - 1].first, 90);
        }
    }
    EXPECT_GE(hurts.size(), 5u);

    // Presses while the timer runs are refused; the waves go on meanwhile.
    const int frameAtDeath = game.waveFrame;
    int refused = 0;
    while (game.deathTimer > 1) {
        bot.set(PlayerBot::Jump, !bot.held[PlayerBot::Jump]);
        bot.step();
        refused += bot.held[PlayerBot::Jump];
        ASSERT_TRUE(game.player->dead);
    }
    EXPECT_GE(refused, 50);
    bot.releaseControls();
    while (game.deathTimer > 0 || !game.player->onGround) {
        bot.step();
        ASSERT_LT(bot.frame, 300000);
    }
    EXPECT_EQ(game.waveIndex, 2);
    EXPECT_GT(game.waveFrame, frameAtDeath);

    bot.set(PlayerBot::Jump, true);
    bot.step();
    std::printf("died on update %ld after %zu hits, %d presses refused, restarted on update %ld\n",
                hurts.back().first, hurts.size(), refused, bot.frame);
    ASSERT_FALSE(game.player->dead);
    EXPECT_EQ(game.player->health, game.player->startingHealth);
    EXPECT_EQ(game.deathTimer, 120);
    EXPECT_FALSE(game.runStarted);
    EXPECT_EQ(game.waveIndex, 0);
    EXPECT_EQ(game.waveCountdown, 180);
    EXPECT_LT(game.player->y, 0);  // dropping in through the entrance again
    for (Entity* e : game.entities) EXPECT_FALSE(e->isEnemy);
    bot.releaseControls();

    // "Reaches wave 3": waves 0, 1 and 2 run again and end in order, and wave
    // 3's script makes its first spawns.
    ASSERT_GT(bot.takeProjectileFromPedestal(), 0);
    RunObserver again(game);
    ASSERT_TRUE(fightUntilWave(bot, again, 3));
    while (game.waveFrame == 0) {
        bot.releaseControls();
        again.step(bot);
    }
    EXPECT_EQ(again.order, (std::vector<int>{1, 2, 3}));
    for (int w = 0; w <= 2; ++w) {
        EXPECT_EQ(again.waves[w].spawned, kWaveEnemies[w]) << "wave " << w;
        EXPECT_EQ(again.waves[w].killed, again.waves[w].spawned) << "wave " << w;
        if (w > 0) {
            EXPECT_EQ(again.waves[w].start, again.waves[w - 1].end + kCountdown + 1);
        }
    }
    EXPECT_EQ(again.waves[3].start, again.waves[2].end + kCountdown + 1);
    EXPECT_EQ(again.waves[3].spawned, 3);  // two zombies and a suicider on its first frame
    std::printf("wave 3 began again on update %ld\n", again.waves[3].start);
}

}  // namespace
