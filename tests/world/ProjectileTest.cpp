/*
 * Follows a ball through its life: resting on the pedestal, flying, striking foes, landing,
 * rolling home and blowing up. Strikes are delivered by calling onCollision directly, while update
 * supplies movement, trail and countdown. The count of foes struck links these stages, as strikes
 * raise it, the trail and the shake strength depend on it, and the first frame on the ground uses
 * it and resets it. Tests note the size of the entity list first and examine what was appended,
 * replaying the seeded generator where places are random.
 */
#include "Boss.h"
#include "Flyer.h"
#include "Lunger.h"
#include "Particle.h"
#include "Player.h"
#include "PlayerArena.h"
#include "Projectile.h"
#include "Random.h"
#include "Suicider.h"
#include "Zombie.h"

#include <cmath>
#include <vector>

namespace {

class ProjectileTest : public PlayerArena {
protected:
    /// The particles of `kind` added from index `from` on.
    std::vector<Particle*> particlesOfKind(int kind, std::size_t from) const {
        std::vector<Particle*> found;
        // Filtering by type first is what makes the casts to Particle valid. Starting at an index
        // taken before the action leaves out particles that were there already.
        for (Entity* e : ofType(EntityType::Particle, from))
            if (static_cast<Particle*>(e)->kind == kind) found.push_back(static_cast<Particle*>(e));
        return found;
    }
};

TEST_F(ProjectileTest, WallsBounceItBackAtNinetyPercentAndSpendIt) {
    struct Case {
        const char* what;
        float x, y, vx, vy;
        bool spent;
        float vxAfter, vyAfter;
    };
    // A side wall turns vx round and keeps 90 percent, so -3 becomes 2.7, while gravity still adds
    // 0.15 to vy. Floor and ceiling leave vy at 0 and do not touch vx. Without contact the ball is
    // not spent.
    const Case cases[] = {
        {"left wall", 18, 40, -3, 0, true, 2.7f, 0.15f},
        {"right wall", 376, 40, 3, 0, true, -2.7f, 0.15f},
        {"floor", 165, 280, 1, 2, true, 1, 0},
        {"ceiling", 165, 130, 0, -3, true, 0, 0},
        {"open air", 165, 200, 1, 0, false, 1, 0.15f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Projectile* ball = add(new Projectile(&level, c.x, c.y, c.vx, c.vy));
        ball->update();
        EXPECT_EQ(ball->spent, c.spent);
        EXPECT_FLOAT_EQ(ball->vx, c.vxAfter);
        EXPECT_FLOAT_EQ(ball->vy, c.vyAfter);
        ball->removed = true;
    }
}

TEST_F(ProjectileTest, KillsAFoeAndBouncesStraightBack) {
    struct Case {
        const char* what;
        Entity* foe;
        bool alreadySpent;
    };
    // The foes share one spot, which does no harm because a ball is handed its own foe directly.
    // The last row shows that a spent ball still kills while it is in the air.
    const Case cases[] = {
        {"zombie", add(new Zombie(&level, 100, 100)), false},
        {"lunger", add(new Lunger(&level, 100, 100)), false},
        {"flyer", add(new Flyer(&level, 100, 100)), false},
        {"suicider", add(new Suicider(&level, 100, 100)), false},
        {"spent but still in the air", add(new Zombie(&level, 100, 100)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Placed slightly off the foe, so that blood found at (100.5, 101) must come from the
        // ball's position and not the foe's (100, 100).
        Projectile* ball = add(new Projectile(&level, 100.5f, 101, 2, 1));
        ball->spent = c.alreadySpent;
        std::size_t before = entities.size();

        EXPECT_EQ(voicesStartedBy([&] { ball->onCollision(*c.foe); }), 1);
        EXPECT_TRUE(c.foe->removed);
        // The foe takes over the ball's speed from before the bounce, and the ball leaves with the
        // same speed reversed.
        EXPECT_FLOAT_EQ(c.foe->vx, 2);
        EXPECT_FLOAT_EQ(c.foe->vy, 1);
        EXPECT_TRUE(ball->spent);
        EXPECT_FLOAT_EQ(ball->vx, -2);
        EXPECT_FLOAT_EQ(ball->vy, -1);
        EXPECT_EQ(ball->hitCount, 1);
        EXPECT_EQ(level.shakeDuration, 5);
        EXPECT_EQ(level.shakeMagnitude, 3);
        // Together with the count of kind 0 below, this shows that the strike added 20 drops of
        // blood and nothing else.
        ASSERT_EQ(entities.size(), before + 20);
        for (Particle* blood : particlesOfKind(0, before)) {
            EXPECT_EQ(blood->x, 100.5f);
            EXPECT_EQ(blood->y, 101);
        }
        EXPECT_EQ(particlesOfKind(0, before).size(), 20u);
        ball->removed = true;
    }
}

TEST_F(ProjectileTest, AShieldedFoeSurvivesTheFirstStrike) {
    Zombie* zombie = add(new Zombie(&level, 100, 100));
    zombie->shielded = true;
    Projectile* ball = add(new Projectile(&level, 100, 100, 2, 1));
    std::size_t before = entities.size();

    EXPECT_EQ(voicesStartedBy([&] { ball->onCollision(*zombie); }), 1);
    EXPECT_FALSE(zombie->removed);
    // The shield takes the blow and is gone, without blood, yet the strike counts, sounds and
    // shakes like a kill.
    EXPECT_FALSE(zombie->shielded);
    EXPECT_EQ(entities.size(), before);
    EXPECT_EQ(ball->hitCount, 1);
    EXPECT_EQ(level.shakeMagnitude, 3);

    ball->onCollision(*zombie);
    EXPECT_TRUE(zombie->removed);
    EXPECT_EQ(particlesOfKind(0, before).size(), 20u);
    EXPECT_EQ(ball->hitCount, 2);
    // Strength is 3 * (foes struck before + 1): 3 * 1 for the first strike and 3 * 2 for this one.
    // The shielded strike counted as well.
    EXPECT_EQ(level.shakeMagnitude, 6);  // 3 more per foe struck before
}

TEST_F(ProjectileTest, HarmsNothingWhileRestingOrRolling) {
    struct Case {
        const char* what;
        bool resting, onGround, foeIsEnemy;
    };
    const Case cases[] = {
        {"on the pedestal", true, false, true},
        {"rolling on the floor", false, true, true},
        {"not a foe", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Zombie* zombie = add(new Zombie(&level, 100, 100));
        zombie->isEnemy = c.foeIsEnemy;
        Projectile* ball = add(new Projectile(&level, 100, 100, 2, 1));
        ball->resting = c.resting;
        ball->onGround = c.onGround;
        // Clears any shake first, so a duration of 0 afterwards shows that this touch caused none.
        level.shake(0, 0);
        std::size_t before = entities.size();

        ball->onCollision(*zombie);
        EXPECT_FALSE(zombie->removed);
        // A real strike would hand the ball's speed of 2 to the zombie, so 0 shows that the touch
        // was ignored.
        EXPECT_EQ(zombie->vx, 0);
        EXPECT_EQ(ball->vx, 2);
        EXPECT_FALSE(ball->spent);
        EXPECT_EQ(level.shakeDuration, 0);
        EXPECT_EQ(entities.size(), before);
        zombie->removed = ball->removed = true;
    }
}

TEST_F(ProjectileTest, ThreeStrikesInOneFlightRollItBackToThePlayer) {
    Player* player = add(new Player(&level, 225, 275));
    level.setPlayer(player);
    for (int strikes : {2, 3}) {
        SCOPED_TRACE(strikes);
        Projectile* ball = add(new Projectile(&level, 170, 200, 0, 0));
        // A new foe for each strike, since an unshielded one is removed by its first.
        for (int i = 0; i < strikes; ++i) ball->onCollision(*add(new Zombie(&level, 170, 200)));
        // Drops the speed left over from the bounces, so the ball falls straight down from x =
        // 170.
        ball->vx = ball->vy = 0;
        for (int i = 0; i < 100 && !ball->onGround; ++i) ball->update();
        ASSERT_TRUE(ball->onGround);

        // The first frame on the ground decides, and forgets the strikes.
        float x = ball->x, vx = ball->vx;
        ball->update();
        EXPECT_EQ(ball->homing, strikes == 3);
        EXPECT_EQ(ball->hitCount, 0);
        if (strikes == 3) {
            // The pull is a fortieth of the distance and acts twice, once on the speed and once on
            // the position. From x = 170 with no speed it is (225 - 170) / 40 = 1.375, so vx
            // becomes 1.375 and x becomes 170 + 1.375 + 1.375 = 172.75.
            float pull = (player->x - x) / 40;
            EXPECT_FLOAT_EQ(ball->vx, vx * 0.85f + pull);
            EXPECT_FLOAT_EQ(ball->x, x + pull + ball->vx);
            // The count is already back at 0, so the ball can keep coming only because homing
            // stays set.
            for (int i = 0; i < 120; ++i) ball->update();
            EXPECT_LT(std::fabs(ball->x - player->x), 20);
        } else {
            EXPECT_FLOAT_EQ(ball->x, x + vx * 0.85f);
        }
        ball->removed = true;
    }
}

// Each part of the trail is a coin toss, in the order: the plain trail at the
// corner, then one colour per foe struck under the ball.
TEST_F(ProjectileTest, TrailShowsHowManyFoesItStruck) {
    for (unsigned seed = 0; seed < 16; ++seed) {
        SCOPED_TRACE(seed);
        Projectile* ball = add(new Projectile(&level, 165, 100, 0, 0));
        // Sets the count directly, which allows all three colours without any strike.
        ball->hitCount = 3;
        std::size_t before = entities.size();
        Random::seed(seed);
        ball->update();

        Random::seed(seed);
        std::size_t next = before;
        auto expectParticle = [&](int kind, bool under) {
            // A lost toss takes no further numbers, so the replay must stop here as well to stay
            // in step with the ball.
            if (Random::next() % 2 != 0) return;
            ASSERT_LT(next, entities.size());
            auto* p = static_cast<Particle*>(entities[next++]);
            EXPECT_EQ(p->kind, kind);
            // The conditional evaluates one branch only, so the corner trail uses no number for x.
            // The parts under the ball use one, giving 165 to 170, at y = 100 + 7.
            float expectedX = under ? 165 + Random::next() % 6 : 165;
            EXPECT_EQ(p->x, expectedX);
            EXPECT_EQ(p->y, under ? 107 : 100);
            // Skips the lifetime and the two speeds that the particle's constructor drew.
            for (int draw = 0; draw < 3; ++draw) Random::next();
        };
        expectParticle(2, false);
        expectParticle(3, true);
        expectParticle(4, true);
        expectParticle(5, true);
        // Catches particles that the replay did not predict.
        EXPECT_EQ(next, entities.size());
        ball->removed = true;
    }
}

TEST_F(ProjectileTest, RestsOnThePedestalSparklingUnderneath) {
    std::vector<Entity*> balls = ofType(EntityType::Projectile);
    ASSERT_EQ(balls.size(), 1u);
    auto* ball = static_cast<Projectile*>(balls[0]);
    EXPECT_TRUE(ball->resting);
    std::size_t before = entities.size();
    Random::seed(3);
    for (int i = 0; i < 100; ++i) ball->update();
    EXPECT_EQ(ball->x, 197);
    EXPECT_EQ(ball->y, 91);
    EXPECT_FALSE(ball->spent);

    std::vector<Entity*> sparkles = ofType(EntityType::Particle, before);
    EXPECT_EQ(sparkles.size(), entities.size() - before);
    // One toss per frame makes about 50 sparkles in 100 frames. The wide bounds leave room for
    // chance, though the fixed seed gives the same count on each run.
    EXPECT_GT(sparkles.size(), 25u);
    EXPECT_LT(sparkles.size(), 75u);
    for (Entity* e : sparkles) {
        EXPECT_EQ(static_cast<Particle*>(e)->kind, 2);
        EXPECT_GE(e->x, 197);
        EXPECT_LE(e->x, 202);
        // Seven pixels below the ball's y of 91, with x spread over 197 to 202.
        EXPECT_EQ(e->y, 98);
    }
}

TEST_F(ProjectileTest, StrikingTheBossWhileItCannotBeHurtStopsTheBall) {
    Boss* boss = add(new Boss(&level, 100, 100));
    ASSERT_GT(boss->fadeInTimer, 0);  // still fading in: hits do not count
    Projectile* ball = add(new Projectile(&level, 100.5f, 101, 2, 1));
    std::size_t before = entities.size();

    EXPECT_EQ(voicesStartedBy([&] { ball->onCollision(*boss); }), 0);
    EXPECT_FALSE(boss->removed);
    // Even a strike that does no damage passes the ball's speed on to the boss. The ball itself
    // stops instead of bouncing, and no hit is counted.
    EXPECT_FLOAT_EQ(boss->vx, 2);
    EXPECT_EQ(ball->vx, 0);
    EXPECT_EQ(ball->vy, 0);
    EXPECT_TRUE(ball->spent);
    EXPECT_FALSE(ball->exploding);
    EXPECT_EQ(ball->hitCount, 0);
    EXPECT_EQ(entities.size(), before);

    ball->update();
    EXPECT_FLOAT_EQ(ball->vy, 0.15f);  // and then it falls
}

TEST_F(ProjectileTest, TheBossesLastHealthSetsItExploding) {
    Boss* boss = add(new Boss(&level, 100, 100));
    // Ends the fade-in by hand so that the strike counts, and with one health left it is the last.
    boss->fadeInTimer = 0;
    boss->health = 1;
    Projectile* ball = add(new Projectile(&level, 100.5f, 101, 2, 1));
    std::size_t before = entities.size();

    ball->onCollision(*boss);
    EXPECT_TRUE(boss->removed);
    EXPECT_TRUE(ball->exploding);
    EXPECT_FLOAT_EQ(ball->vx, -2);
    EXPECT_EQ(ball->hitCount, 0);
    int bloodAtBall = 0;
    // Counts only the blood at the ball's own position, so drops placed elsewhere do not disturb
    // the result. Comparing floats exactly works because 100.5 and 101 have exact binary values.
    for (Particle* blood : particlesOfKind(0, before))
        if (blood->x == 100.5f && blood->y == 101) ++bloodAtBall;
    EXPECT_EQ(bloodAtBall, 20);
}

TEST_F(ProjectileTest, DetonatesAfterWaitingAndSwelling) {
    Projectile* ball = add(new Projectile(&level, 165.5f, 150, 2, 1));
    ball->exploding = true;
    std::size_t before = entities.size();
    // The 100th update is the one that detonates, so 99 must pass with the ball still there. The
    // scale is still 1 at frame 60 and then reaches at least 40 within the remaining 39 frames.
    for (int frame = 1; frame <= 99; ++frame) {
        ball->update();
        ASSERT_FALSE(ball->removed) << frame;
        if (frame == 60) {
            EXPECT_EQ(ball->explodeScale, 1.0f);
        }
    }
    EXPECT_GE(ball->explodeScale, 40);
    // The ball was given a speed of (2, 1), so an unchanged position shows that movement stops
    // while it is about to blow up.
    EXPECT_EQ(ball->x, 165.5f);
    EXPECT_EQ(ball->y, 150);
    EXPECT_EQ(entities.size(), before);

    EXPECT_EQ(voicesStartedBy([&] {
                  // Seeding right before the detonating update lets the replay below begin at the
                  // same first draw.
                  Random::seed(5);
                  ball->update();
              }),
              1);
    EXPECT_TRUE(ball->removed);
    EXPECT_EQ(level.shakeDuration, 340);
    EXPECT_EQ(level.shakeMagnitude, 2);
    ASSERT_EQ(entities.size(), before + 200);

    Random::seed(5);
    for (std::size_t i = 0; i < 200; ++i) {
        auto* p = static_cast<Particle*>(entities[before + i]);
        EXPECT_EQ(p->kind, i % 2 == 0 ? 7 : 1);
        // Offsets run from -50 to 49: a remainder of 0 gives 165.5 - 50 = 115.5 and 99 gives
        // 214.5. As with other particles, x is drawn before y, and the constructor's three draws
        // follow.
        float expectedX = 165.5f + Random::next() % 100 - 50;
        float expectedY = 150.0f + Random::next() % 100 - 50;
        for (int draw = 0; draw < 3; ++draw) Random::next();
        EXPECT_FLOAT_EQ(p->x, expectedX);
        EXPECT_FLOAT_EQ(p->y, expectedY);
        EXPECT_GE(p->x, 165.5f - 50);
        EXPECT_LE(p->x, 165.5f + 49);
    }
}

}  // namespace
