/*
 * Drives the Boss through its entrance, hits, plans, moves, charge, summoning and drawing. The
 * boss works off a queue of (kind, value) actions from the front, and planActions() refills it
 * once it is empty; most tests replace that queue with a short script and call update()
 * themselves. Plans and the windup shake depend on the shared random generator, so those tests
 * seed it, let the boss draw, seed it again and replay the draws in the same order. Particles and
 * bombs are observed through the growth of the level's entity list.
 */
#include "Boss.h"
#include "EnemyArena.h"
#include "Level.h"
#include "Particle.h"
#include "Player.h"
#include "Random.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <utility>
#include <vector>

namespace {

using Queue = std::deque<std::pair<int, int>>;

// Every boss spawned here also adds its entrance fire to the list, so tests that count new
// entities must take the starting size after spawning, unless the fire is what they count.
class BossTest : public EnemyArena {
protected:
    /// A boss handed to the level as the wave director does.
    Boss* spawnBoss(float x, float y) {
        auto* boss = new Boss(&level, x, y);
        level.addEntity(boss);
        return boss;
    }
    /// A boss past its entrance, with the given script and nothing else queued.
    Boss* readyBoss(float x, float y, Queue script) {
        Boss* boss = spawnBoss(x, y);
        // A boss that is still fading in refuses hits, and its queue holds the entrance wait, so
        // both are overwritten to make the script start on the first update.
        boss->fadeInTimer = 0;
        boss->actions = std::move(script);
        return boss;
    }
};

TEST_F(BossTest, EntersWithFireAWaitAndNoMovement) {
    centrePlayerAt(200, 250);
    const size_t before = list.size();
    Boss* boss = spawnBoss(192, 32);

    // 400 fire particles and the boss itself, with the particles first. They are scattered over
    // the boss's box of 20 x 32 pixels.
    ASSERT_EQ(list.size(), before + 401);
    for (size_t i = before; i < before + 400; ++i) {
        const auto* fire = dynamic_cast<const Particle*>(list[i]);
        ASSERT_NE(fire, nullptr);
        EXPECT_EQ(fire->kind, 1);
        EXPECT_GE(fire->x, 192);
        EXPECT_LT(fire->x, 212);
        EXPECT_GE(fire->y, 32);
        EXPECT_LT(fire->y, 64);
    }
    EXPECT_TRUE(boss->isEnemy);
    EXPECT_EQ(boss->actions, (Queue{{Boss::Wait, 120}}));

    for (int i = 0; i < 120; ++i) boss->update();
    EXPECT_EQ(boss->fadeInTimer, 0);
    EXPECT_TRUE(boss->actions.empty());
    EXPECT_EQ(boss->x, 192);
    EXPECT_EQ(boss->y, 32);

    // The update that finds the queue empty plans and already works on the first action, so the
    // wait of 30 reads 29 afterwards.
    boss->update();
    EXPECT_EQ(boss->actions.size(), 5u) << "the first plan, its first wait under way";
    EXPECT_EQ(boss->actions.front(), std::make_pair(int(Boss::Wait), 29));
}

TEST_F(BossTest, HitsCountOnlyWhenVisibleCooledDownAndNotCharging) {
    struct Case {
        const char* name;
        int fadeInTimer;
        int hitCooldown;
        bool charging;
        bool counts;
    };
    // Each refusing row has a single obstacle, so every condition is shown to be enough on its
    // own. A refused hit must leave both the health and the running cooldown untouched.
    const Case cases[] = {
        {"fading in", 1, 0, false, false},
        {"cooling down", 0, 1, false, false},
        {"charging", 0, 0, true, false},
        {"open to hits", 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boss* boss = readyBoss(192, 32, {});
        boss->fadeInTimer = c.fadeInTimer;
        boss->hitCooldown = c.hitCooldown;
        boss->charging = c.charging;

        EXPECT_EQ(boss->takeHit(), c.counts);
        EXPECT_EQ(boss->health, c.counts ? 7 : 8);
        EXPECT_EQ(boss->hitCooldown, c.counts ? 40 : c.hitCooldown);
    }
}

TEST_F(BossTest, FifthHitEnragesAndEighthKillsInABurstOfBlood) {
    Boss* boss = readyBoss(100, 60, {});
    for (int hit = 1; hit <= 8; ++hit) {
        SCOPED_TRACE(::testing::Message() << "hit " << hit);
        // A counted hit starts a cooldown of 40 that would refuse the next one, so it is cleared
        // by hand each time round.
        boss->hitCooldown = 0;
        const size_t before = list.size();
        ASSERT_TRUE(boss->takeHit());
        EXPECT_EQ(boss->health, 8 - hit);
        EXPECT_EQ(boss->enraged, hit >= 5);
        // Death only sets the removed flag. The boss stays in the list, which is why it grows by
        // the full 60 blood particles.
        EXPECT_EQ(boss->removed, hit == 8);
        EXPECT_EQ(list.size(), before + (hit == 8 ? 60 : 0));
    }
    for (size_t i = list.size() - 60; i < list.size(); ++i) {
        const auto* blood = dynamic_cast<const Particle*>(list[i]);
        ASSERT_NE(blood, nullptr);
        EXPECT_EQ(blood->kind, 0);
        EXPECT_GE(blood->x, 100);
        EXPECT_LT(blood->x, 120);
        EXPECT_GE(blood->y, 60);
        EXPECT_LT(blood->y, 92);
    }
}

// The expected queues are rebuilt by replaying the draws after the same seed.
TEST_F(BossTest, PlansFollowThePhaseAndTheDraws) {
    Boss* boss = readyBoss(192, 32, {});
    int summons = 0, sideways = 0, vertical = 0;
    bool sideSeen[4] = {};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        for (bool enraged : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << (enraged ? " enraged" : ""));
            boss->actions.clear();
            boss->enraged = enraged;
            // Cleared so the check below proves that planning sets the windup to 60, even for
            // plans without a summon.
            boss->summonWindup = 0;
            Random::seed(seed);
            boss->planActions();

            Random::seed(seed);
            Queue expected;
            if (!enraged) {
                // A calm boss takes one draw for the side. Adding it to MoveRightOfPlayer relies
                // on the four move kinds having consecutive values. An enraged boss draws once for
                // summon or charge, and a second time only when it charges.
                const int side = Random::next() % 4;
                sideSeen[side] = true;
                expected = {{Boss::Wait, 30},      {Boss::MoveRightOfPlayer + side, 0},
                            {Boss::Wait, 30},      {Boss::AimCharge, 0},
                            {Boss::Charge, 0}};
            } else if (Random::next() % 3 == 0) {
                ++summons;
                expected = {{Boss::Wait, 60}, {Boss::Summon, 0}, {Boss::Wait, 60}};
            } else {
                const bool odd = Random::next() % 2 == 1;
                if (odd)
                    ++sideways;
                else
                    ++vertical;
                const int first = odd ? Boss::MoveRightOfPlayer : Boss::MoveAbovePlayer;
                const int second = odd ? Boss::MoveLeftOfPlayer : Boss::MoveBelowPlayer;
                expected = {{first, 0},          {Boss::Wait, 40}, {Boss::AimCharge, 0},
                            {Boss::Charge, 0},   {Boss::Wait, 20}, {second, 0},
                            {Boss::Wait, 40},    {Boss::AimCharge, 0},
                            {Boss::Charge, 0},   {Boss::Wait, 20}};
            }
            EXPECT_EQ(boss->actions, expected);
            EXPECT_EQ(boss->summonWindup, 60);
        }
    }
    // Confirms that the 40 seeds reached every branch, since a plan that never came up would
    // otherwise pass unchecked.
    EXPECT_TRUE(sideSeen[0] && sideSeen[1] && sideSeen[2] && sideSeen[3]);
    EXPECT_GT(summons, 0);
    EXPECT_GT(sideways, 0);
    EXPECT_GT(vertical, 0);
}

TEST_F(BossTest, MovesStopWithin32PixelsOfTheirPointBesideThePlayer) {
    struct Case {
        int kind;
        float targetX, targetY;
    };
    // The points lie 100 pixels from the player's centre at (200, 100), on the side the action
    // names.
    const Case cases[] = {
        {Boss::MoveRightOfPlayer, 300, 100},
        {Boss::MoveLeftOfPlayer, 100, 100},
        {Boss::MoveBelowPlayer, 200, 200},
        {Boss::MoveAbovePlayer, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind);
        centrePlayerAt(200, 100);
        Boss* boss = readyBoss(60, 200, {{c.kind, 0}});
        int frame = 0;
        // The cap keeps a boss that never arrives from hanging the test. The longest way is about
        // 258 pixels, so stopping 32 short takes some 161 frames at the top speed of 1.4.
        for (; frame < 1000 && !boss->actions.empty(); ++frame) {
            boss->update();
            ASSERT_LE(speed(*boss), 1.4f + 1e-5);
        }
        ASSERT_TRUE(boss->actions.empty());
        EXPECT_EQ(boss->vx, 0);
        EXPECT_EQ(boss->vy, 0);
        // Distance is measured from the boss's centre, 10 right of and 16 below its corner.
        EXPECT_LE(std::hypot(boss->x + 10 - c.targetX, boss->y + 16 - c.targetY), 32.f);
    }
}

TEST_F(BossTest, ChargeRunsItsFull150PixelsThroughTheWall) {
    // Player 40 pixels to the left, the outer wall (x 0 to 16) beyond.
    centrePlayerAt(30, 156);
    Boss* boss = readyBoss(60, 140, {{Boss::AimCharge, 0}, {Boss::Charge, 0}});

    // Aiming takes an update of its own, storing the start and the angle. Both centres are at
    // height 156, so the direction is straight left.
    boss->update();
    EXPECT_EQ(boss->chargeStartX, 60);
    EXPECT_EQ(boss->chargeStartY, 140);
    EXPECT_FLOAT_EQ(boss->chargeAngle, std::atan2(0.f, -1.f));

    centrePlayerAt(300, 156);  // running the other way does not turn the charge
    int frames = 0;
    while (!boss->actions.empty() && frames < 100) {
        boss->update();
        ++frames;
        // The update that ends the charge also empties the queue, so the boss is only required to
        // be charging and immune while the action is still there.
        if (!boss->actions.empty()) {
            ASSERT_TRUE(boss->charging);
            ASSERT_FALSE(boss->takeHit());
        }
    }
    EXPECT_EQ(frames, 39);
    EXPECT_FALSE(boss->charging);
    // The numbers fit steps of 4 pixels: 37 of them make 148, still short of 150, 38 make 152, and
    // the 39th update ends the charge. The boss is then at x -92, beyond the wall.
    EXPECT_NEAR(boss->x, 60 - 152, 1e-3);
    EXPECT_NEAR(boss->y, 140, 1e-3);
    EXPECT_EQ(boss->health, 8);
}

TEST_F(BossTest, SummonsTwoBombsOnThe61stUpdateOfTheAction) {
    centrePlayerAt(200, 250);
    Boss* boss = readyBoss(150, 100, {{Boss::Summon, 0}});
    // Set by hand because the script bypasses planActions(), which normally does it.
    boss->summonWindup = 60;
    const size_t before = list.size();

    for (int update = 1; update <= 60; ++update) {
        boss->update();
        ASSERT_TRUE(boss->summoning) << update;
        ASSERT_EQ(list.size(), before) << update;
    }
    boss->update();
    EXPECT_FALSE(boss->summoning);
    EXPECT_TRUE(boss->actions.empty());
    ASSERT_EQ(list.size(), before + 2);
    // One bomb on each side, 16 left of the boss's corner and 20 right of it, which is the boss's
    // width.
    const std::pair<float, float> where[] = {{150 - 16, 100}, {150 + 20, 100}};
    for (int i = 0; i < 2; ++i) {
        const Entity* bomb = list[before + i];
        EXPECT_EQ(bomb->type, EntityType::Suicider);
        EXPECT_EQ(bomb->x, where[i].first);
        EXPECT_EQ(bomb->y, where[i].second);
    }
}

TEST_F(BossTest, WindingUpItShakesVerticalFirstAndReddens) {
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(400, 304));
    Boss* boss = readyBoss(190, 100, {{Boss::Summon, 0}});
    // Drawing reads these two fields, so the windup can be posed halfway without running any
    // updates.
    boss->summoning = true;
    boss->summonWindup = 30;

    bool offsetsDiffered = false;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        Random::seed(seed);
        boss->draw(target);

        Random::seed(seed);
        // Each offset ranges from -2 to 1. The vertical one must be drawn first, or the same seed
        // would give a different picture.
        const int shakeY = Random::next() % 4 - 2;
        const int shakeX = Random::next() % 4 - 2;
        offsetsDiffered = offsetsDiffered || shakeX != shakeY;
        // Facing left: the sprite is flipped, so its offset of 6 is mirrored.
        EXPECT_EQ(boss->sprite.getPosition(), sf::Vector2f(200 + shakeX + 6, 116 + shakeY));
    }
    // Had both offsets been equal for every seed, a swapped order of the draws would have gone
    // unnoticed.
    EXPECT_TRUE(offsetsDiffered);
    // Halfway through the windup of 60, green and blue are down to half: 127.5, cut to 127.
    EXPECT_EQ(boss->sprite.getColor(), sf::Color(255, 127, 127, 255));
}

TEST_F(BossTest, HealthBarFillsSlowlyAndDrainsByATenthOfTheGap) {
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(400, 304));
    Boss* boss = spawnBoss(192, 32);
    ASSERT_EQ(boss->displayedHealth, 0);

    // The bar moves on each draw, not on update(). At 0.06 a frame, 133 frames give 7.98, and the
    // next would pass 8 and is held there.
    for (int frame = 1; frame <= 133; ++frame) {
        const float before = boss->displayedHealth;
        boss->drawHealthBar(target);
        ASSERT_NEAR(boss->displayedHealth - before, 0.06f, 1e-5) << frame;
    }
    EXPECT_LT(boss->displayedHealth, 8);
    boss->drawHealthBar(target);
    EXPECT_EQ(boss->displayedHealth, 8) << "full on the 134th frame";

    boss->health = 5;
    int frames = 0;
    while (boss->displayedHealth != 5 && frames < 100) {
        const float gap = boss->displayedHealth - 5;
        boss->drawHealthBar(target);
        ++frames;
        if (boss->displayedHealth != 5) {
            ASSERT_NEAR(boss->displayedHealth - 5, gap * 0.9f, 1e-5);
        } else {
            EXPECT_LT(gap * 0.9f, 0.06f + 1e-6) << "snapped only once the gap was small";
        }
    }
    // The gap of 3 shrinks to 0.9 of itself per frame: about 0.061 after 37 frames, and about
    // 0.055 on the 38th, which is below the 0.06 step and snaps to the target.
    EXPECT_EQ(frames, 38);

    // Growing past the target snaps to it.
    boss->displayedHealth = 4.97f;
    boss->drawHealthBar(target);
    EXPECT_EQ(boss->displayedHealth, 5);
}

}  // namespace
