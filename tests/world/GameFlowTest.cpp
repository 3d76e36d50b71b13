/*
 * Steps a whole game frame by frame with fake keys and checks the order in which things happen,
 * from key binding on the title through pausing, waves and the boss kill to a restart. Most tests
 * skip the title, arrange entities or fields for the moment of interest, then step and read the
 * result. Probe entities write their updates, hits and deletion to a shared log, which shows the
 * order inside one pass. The game deletes the entities it removes, so a test must not read one
 * after that.
 */
#include "Assets.h"
#include "GameTestSupport.h"
#include "Level.h"
#include "Player.h"
#include "Projectile.h"

#include <SFML/Audio/Music.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class GameFlowTest : public ::testing::Test {
protected:
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) game.update();
    }
    // Replaces the whole set of held keys, so a key left out is released, and the set stays down
    // after the call returns.
    void holdKeys(std::set<int> keys, int frames) {
        fake.keys = std::move(keys);
        step(frames);
    }
    template <class T>
    T* add(T* entity) {
        game.level.addEntity(entity);
        return entity;
    }
    // Compares addresses without following the pointer, so it can be asked about an entity already
    // deleted.
    bool inList(const Entity* e) const {
        return std::find(game.entities.begin(), game.entities.end(), e) != game.entities.end();
    }

    FakeDevices fake;
    std::vector<std::string> log;  // outlives the game, whose probes write to it
    Game game;
};

TEST_F(GameFlowTest, TitleEndsOnThe60thUpdateAfterTheLastBinding) {
    game.input.devices = &fake;
    int updates = 0;
    auto hold = [&](std::set<int> keys, int frames) {
        holdKeys(std::move(keys), frames);
        updates += frames;
    };
    hold({kTestKeys[0]}, 40);
    ASSERT_TRUE(game.input.deviceChosen);
    for (int key : kTestKeys) {
        hold({key}, 41);
        hold({}, 1);
    }
    // The last release found nothing left to bind: the first of the 60 exit frames.
    ASSERT_FALSE(game.input.binding);
    EXPECT_EQ(game.titleExitTimer, 1);
    EXPECT_EQ(game.input.keyBinding, std::vector<int>(std::begin(kTestKeys), std::end(kTestKeys)));

    hold({}, 58);
    EXPECT_TRUE(game.titleActive);
    hold({}, 1);
    EXPECT_FALSE(game.titleActive);
    EXPECT_EQ(game.runClock, updates);  // the clock runs on the title screen too
}

TEST_F(GameFlowTest, TitleDotsRiseAndOneNewEntersPerFrame) {
    game.input.devices = &fake;
    // At 4 pixels a frame the first dot goes from 3 to -1 and is dropped, the second goes from 100
    // to 96, and one new dot at 300 brings the count back to two.
    game.backdropPoints = {{150, 3}, {150, 100}};
    step();
    ASSERT_EQ(game.backdropPoints.size(), 2u);
    EXPECT_FLOAT_EQ(game.backdropPoints[0].y, 96);
    EXPECT_FLOAT_EQ(game.backdropPoints[1].y, 300);
    EXPECT_GE(game.backdropPoints[1].x, 144);
    EXPECT_LE(game.backdropPoints[1].x, 175);

    game.input.binding = false;  // once bound they rise slower
    step();
    EXPECT_FLOAT_EQ(game.backdropPoints[0].y, 92.5f);
}

TEST_F(GameFlowTest, EscapeTogglesThePauseOnEachFreshPress) {
    skipTitle(game, fake);
    // A dead player's timer falls by one on each update that is not paused, which makes it a sign
    // of whether play is running.
    game.player->dead = true;
    game.deathTimer = 100;
    fake.press(kTestKeys[4]);  // Shoot held going into the pause
    step();
    ASSERT_TRUE(game.input.isHeld(4));

    // Frame 0 is a fresh press and pauses; frames 1 and 2 only hold the key. After the release in
    // frame 3, the press in frame 4 resumes play and holding it in frame 5 changes nothing.
    const bool escapeDown[] = {true, true, true, false, true, true, false};
    const bool pausedAfter[] = {true, true, true, true, false, false, false};
    fake.release(kTestKeys[4]);  // let go while paused
    for (int frame = 0; frame < 7; ++frame) {
        if (escapeDown[frame])
            fake.press(sf::Keyboard::Escape);
        else
            fake.release(sf::Keyboard::Escape);
        const int clock = game.runClock;
        const int deathTimer = game.deathTimer;
        step();
        EXPECT_EQ(game.paused, pausedAfter[frame]) << "frame " << frame;
        EXPECT_EQ(game.runClock, clock + 1);
        if (game.paused) {
            EXPECT_EQ(game.deathTimer, deathTimer);
            EXPECT_TRUE(game.input.isHeld(4)) << "controls are not polled while paused";
        } else {
            EXPECT_EQ(game.deathTimer, deathTimer - 1);
        }
    }
    EXPECT_FALSE(game.input.isHeld(4));
}

// Escape bound to Shoot and still held when the title ends: the first play frame pauses.
TEST_F(GameFlowTest, EscapeHeldOutOfTheTitlePausesTheFirstPlayFrame) {
    game.input.devices = &fake;
    const int keys[] = {sf::Keyboard::A, sf::Keyboard::S, sf::Keyboard::D, sf::Keyboard::W,
                        sf::Keyboard::Escape};
    holdKeys({keys[0]}, 40);
    for (int key : keys) {
        holdKeys({key}, 41);
        // Escape, the last key, stays down, so no release comes between binding it and the end of
        // the title.
        if (key != sf::Keyboard::Escape) holdKeys({}, 1);
    }
    holdKeys({sf::Keyboard::Escape}, 60);
    ASSERT_FALSE(game.titleActive);
    EXPECT_FALSE(game.paused);
    EXPECT_EQ(game.input.keyBinding[4], sf::Keyboard::Escape);

    step();
    EXPECT_TRUE(game.paused);
    holdKeys({}, 1);
    holdKeys({sf::Keyboard::Escape}, 1);
    EXPECT_FALSE(game.paused);
}

TEST_F(GameFlowTest, EntityPassVisitsNewcomersAndDeletesOnlyAfterwards) {
    skipTitle(game, fake);
    Probe* doomed = add(new Probe(&game.level, "doomed", &log));
    Probe* parent = add(new Probe(&game.level, "parent", &log));
    Probe* last = add(new Probe(&game.level, "last", &log));
    Probe* child = nullptr;
    doomed->onUpdate = [](Probe& self) { self.removed = true; };
    // Adding to the list during the pass can invalidate iterators into it, so the pass must not
    // hold one across an update.
    parent->onUpdate = [&](Probe& self) {
        if (!child) child = add(new Probe(self.level, "child", &log, 300, 40));
    };
    // Starts at a value that fails the check below if this probe is never updated.
    std::size_t deletedBeforeLast = 99;
    last->onUpdate = [&](Probe&) {
        deletedBeforeLast = static_cast<std::size_t>(std::count_if(
            log.begin(), log.end(), [](const std::string& s) { return s.rfind("delete", 0) == 0; }));
    };

    step();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->updates, 1) << "appended during the pass, updated in the same pass";
    EXPECT_EQ(deletedBeforeLast, 0u);
    EXPECT_EQ(log.back(), "delete doomed");
    EXPECT_FALSE(inList(doomed));
    const auto at = [&](const Entity* e) {
        return std::find(game.entities.begin(), game.entities.end(), e) - game.entities.begin();
    };
    EXPECT_LT(at(parent), at(last));
    EXPECT_LT(at(last), at(child));
    EXPECT_EQ(at(child), static_cast<long>(game.entities.size()) - 1);
}

TEST_F(GameFlowTest, OverlappingEntitiesAreEachToldInTheirOwnTurn) {
    skipTitle(game, fake);
    add(new Probe(&game.level, "p", &log, 60, 40));
    add(new Probe(&game.level, "q", &log, 64, 44));
    step();
    // Each entity updates and has its hits reported before the next one updates, so one
    // overlapping pair gives two reports, one from each side.
    const std::vector<std::string> expected = {"update p", "p hits q", "update q", "q hits p"};
    EXPECT_EQ(log, expected);
}

TEST_F(GameFlowTest, WaveEndsTheFrameAfterItsLastEnemyDies) {
    skipTitle(game, fake);
    // Places the game late in wave 3, with the fade and countdown over and nothing left to spawn,
    // so the one enemy is all that keeps the wave open.
    game.runStarted = true;
    game.musicFadeIn = 0;
    game.waveCountdown = 0;
    game.waveIndex = 3;
    game.waveFrame = 901;
    game.waveSpawnsDone = true;
    game.spawnMarkers = {{16, 272}};
    Probe* enemy = add(new Probe(&game.level, "enemy", &log));
    enemy->isEnemy = true;
    enemy->onUpdate = [](Probe& self) { self.removed = self.updates == 3; };

    step(3);  // killed in the third pass, still counted in it
    EXPECT_FALSE(inList(enemy));
    EXPECT_EQ(game.waveIndex, 3);
    step();
    EXPECT_EQ(game.waveIndex, 4);
    EXPECT_EQ(game.waveCountdown, 180);
    EXPECT_EQ(game.waveFrame, 0);
    EXPECT_FALSE(game.waveSpawnsDone);
    EXPECT_TRUE(game.spawnMarkers.empty());
}

// With every enemy killed at once, wave 0 still runs its script to the end.
TEST_F(GameFlowTest, WaveZeroRunsItsWholeScriptEvenWithNoEnemyLeft) {
    skipTitle(game, fake);
    game.player->hasProjectile = true;
    step();
    ASSERT_TRUE(game.runStarted);
    EXPECT_EQ(game.musicFadeIn, 60);
    EXPECT_EQ(game.level.shakeDuration, 20);
    EXPECT_EQ(game.level.tile(9, 0).kind, 2) << "entrance closed";
    EXPECT_EQ(game.level.tile(10, 0).kind, 2);

    step(60);
    EXPECT_EQ(game.musicFadeIn, 0);
    EXPECT_EQ(game.waveCountdown, 180);
    step(180);
    EXPECT_EQ(game.waveCountdown, 0);
    EXPECT_EQ(game.waveFrame, 0);

    int waveFrames = 0;
    int zombies = 0;
    // Flagging the enemies before the step lets that step's pass delete them, so each zombie is
    // counted only in the frame it appears. The cap ends the loop if the wave never does.
    while (game.waveIndex == 0 && waveFrames < 2000) {
        for (Entity* e : game.entities)
            if (e->isEnemy) e->removed = true;
        step();
        ++waveFrames;
        if (waveFrames == 1) {
            // The clock also runs before the waves, so zero here means it was set back by the
            // first wave frame.
            EXPECT_EQ(game.runClock, 0);
            EXPECT_EQ(game.spawnMarkers.size(), 2u);
        }
        // Only this frame's newcomers are alive.
        for (const Entity* e : game.entities)
            if (e->type == EntityType::Zombie) ++zombies;
    }
    // The count includes the update that moves on to wave 1.
    EXPECT_EQ(waveFrames, 902);
    EXPECT_EQ(zombies, 7);
    EXPECT_EQ(game.waveIndex, 1);
}

TEST_F(GameFlowTest, MusicFadesInOverSixtyFrames) {
    skipTitle(game, fake);
    game.player->hasProjectile = true;
    step();
    sf::Music* bgm = Assets::findMusic("bgm.ogg");
    ASSERT_NE(bgm, nullptr);
    EXPECT_EQ(bgm->getStatus(), sf::Music::Playing);
    step();
    // One of the 60 fade steps is done: 50 x 1 / 60 = 0.83. The 59 steps below complete it at 50.
    EXPECT_NEAR(bgm->getVolume(), 50.f / 60.f, 1e-3);
    step(59);
    EXPECT_FLOAT_EQ(bgm->getVolume(), 50.f);
    Assets::stopMusic("bgm.ogg");
}

TEST_F(GameFlowTest, BossKillSweepsEnemiesAndStopsTheClock) {
    skipTitle(game, fake);
    Probe* before = add(new Probe(&game.level, "before", &log));
    // List order decides the outcome: the exploding projectile marks the boss defeated in its own
    // turn, so the enemy after it is removed in the same pass, while the one before has already
    // had its turn and goes a pass later.
    Projectile* projectile = add(new Projectile(&game.level, 300, 50, 0, 0));
    projectile->exploding = true;
    Probe* after = add(new Probe(&game.level, "after", &log, 340, 40));
    before->isEnemy = after->isEnemy = true;

    step();
    EXPECT_TRUE(game.bossDefeated);
    EXPECT_TRUE(inList(before));
    EXPECT_FALSE(inList(after));
    const int clock = game.runClock;
    step();
    EXPECT_FALSE(inList(before));
    EXPECT_EQ(game.runClock, clock);
}

TEST_F(GameFlowTest, EnemiesOutsideTheLevelAreRemovedButNotTheBoss) {
    skipTitle(game, fake);
    Probe* stray = add(new Probe(&game.level, "stray", &log, -100, 100));
    Probe* bystander = add(new Probe(&game.level, "bystander", &log, -100, 120));
    Probe* boss = add(new Probe(&game.level, "boss", &log, 500, 100));
    // All three probes start outside; only the stray is an enemy without being the boss, so only
    // it goes.
    stray->isEnemy = boss->isEnemy = true;
    boss->type = EntityType::Boss;
    step();
    EXPECT_FALSE(inList(stray));
    EXPECT_TRUE(inList(bystander));
    EXPECT_TRUE(inList(boss));
}

TEST(GameRestart, NeedsAFreshPressOnTheGroundOnceTheTimerIsOut) {
    struct Case {
        const char* what;
        int deathTimer;  // before the update, which lowers it first
        bool onGround;
        int key;
        bool heldBefore;
        bool restarts;
    };
    // With the timer at 5 the update leaves 4 and refuses; at 1 it reaches 0 first and the same
    // update allows the restart.
    const Case cases[] = {
        {"timer still running", 5, true, kTestKeys[3], false, false},
        {"timer runs out this frame", 1, true, kTestKeys[3], false, true},
        {"body in the air", 0, false, kTestKeys[4], false, false},
        {"held, not pressed", 0, true, kTestKeys[4], true, false},
        {"shoot pressed", 0, true, kTestKeys[4], false, true},
        {"left is no restart", 0, true, kTestKeys[0], false, false},
    };
    for (const Case& c : cases) {
        FakeDevices fake;
        Game game;
        skipTitle(game, fake);
        game.player->dead = true;
        game.waveIndex = 4;
        // One update with the key down makes it an old press; the timer of 50 keeps that update
        // from restarting.
        if (c.heldBefore) {
            fake.press(c.key);
            game.deathTimer = 50;
            game.update();
        }
        // Set after that update, which lowers the timer and may change the ground contact.
        game.deathTimer = c.deathTimer;
        game.player->onGround = c.onGround;
        fake.press(c.key);
        game.update();
        // No case sets 120, so a timer standing at 120 with a living player shows that a restart
        // took place.
        const bool restarted = game.deathTimer == 120 && !game.player->dead;
        EXPECT_EQ(restarted, c.restarts) << c.what;
        if (restarted) {
            EXPECT_EQ(game.waveIndex, 0);
            EXPECT_FALSE(game.runStarted);
        }
    }
}

}  // namespace
