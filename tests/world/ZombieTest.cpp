/*
 * Drives single enemies by hand in a small arena and checks how they walk, hop and push. The
 * walking tests build a zombie at a chosen spot, preset its heading or speed where the case needs
 * it, and read its fields after one or more update() calls. The pushing tests skip update() and
 * call onCollision() directly, so movement plays no part in the speeds they read.
 */
#include "EnemyArena.h"
#include "Flyer.h"
#include "Level.h"
#include "Lunger.h"
#include "Player.h"
#include "Random.h"
#include "Suicider.h"
#include "Zombie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The built arena. Floor of the bottom-left pocket: y 288, from the left wall
// (x 16) to the low block at x 96, which stands two tiles high.
constexpr float kFloorY = 288;

class ZombieTest : public EnemyArena {
protected:
    // The tests do not call the player's own update(), so onGround has to be given here along with
    // the position.
    void placePlayer(float x, float y, bool onGround) {
        player.x = x;
        player.y = y;
        player.onGround = onGround;
    }
};

// The player at x 60 stands between the zombie at x 20 and the block at x 96, so a zombie that
// kept re-aiming would turn back before reaching the block.
TEST_F(ZombieTest, WalksPastThePlayerAndTurnsOnlyAtAWall) {
    placePlayer(60, kFloorY - 13, true);
    Zombie zombie(&level, 20, kFloorY - 13);

    bool passedPlayer = false;
    int frame = 0;
    for (; frame < 300; ++frame) {
        zombie.update();
        // Leaves before the heading check below, since touching the wall is what ends the
        // committed heading.
        if (zombie.blockedLeft || zombie.blockedRight) break;
        ASSERT_TRUE(zombie.headingRight) << "turned in open floor at frame " << frame;
        if (zombie.x > player.x + player.width) passedPlayer = true;
    }
    ASSERT_LT(frame, 300) << "never reached the wall";
    EXPECT_TRUE(passedPlayer);
    EXPECT_TRUE(zombie.blockedRight);
    EXPECT_FALSE(zombie.headingDecided);

    // The block only cleared headingDecided; the new heading is picked on the following update.
    zombie.update();
    EXPECT_FALSE(zombie.headingRight) << "re-aims at the player, now behind it";
}

TEST_F(ZombieTest, HopsAtAWallOnlyOnTheGroundAndReaimsEitherWay) {
    struct Case {
        const char* name;
        float y;
        bool grounded;
    };
    const Case cases[] = {
        {"on the floor", kFloorY - 13, true},
        {"in the air", 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placePlayer(200, 100, true);
        // Walking left into the outer wall, whose face is at x 16.
        Zombie zombie(&level, 16.05f, c.y);
        zombie.headingRight = false;
        // Marks the heading as already chosen, so the update does not turn the zombie towards the
        // player on the right.
        zombie.headingDecided = true;
        zombie.vx = -1;

        zombie.update();

        EXPECT_TRUE(zombie.blockedLeft);
        EXPECT_EQ(zombie.onGround, c.grounded);
        // Grounded, the wall gives a hop of -3.2; airborne, vy holds just one frame of falling
        // from rest, 0.15.
        EXPECT_FLOAT_EQ(zombie.vy, c.grounded ? -3.2f : 0.15f);
        EXPECT_FALSE(zombie.headingDecided);
    }
}

TEST_F(ZombieTest, SpeedChangesByATenthAndNeverPassesTheCap) {
    struct Case {
        const char* name;
        bool headingRight;
        float startVx;
        float cap;
    };
    const Case cases[] = {
        {"from rest to the right", true, 0, 1.1f},
        {"reversing from full speed", false, 1.1f, -1.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placePlayer(200, 100, true);
        Zombie zombie(&level, 50, kFloorY - 13);
        zombie.headingRight = c.headingRight;
        zombie.headingDecided = true;
        zombie.vx = c.startVx;

        const float step = c.headingRight ? 0.1f : -0.1f;
        bool crossedZero = c.startVx == 0;
        // Reversing is the longer case: 1.1 to -1.1 in tenths takes 22 updates, so 30 leave some
        // frames at the cap to show that it holds.
        for (int frame = 0; frame < 30; ++frame) {
            const float before = zombie.vx;
            zombie.update();
            ASSERT_FALSE(zombie.blockedLeft || zombie.blockedRight);
            ASSERT_LE(std::fabs(zombie.vx), 1.1f);
            if (before != c.cap) {
                EXPECT_NEAR(zombie.vx - before, step, 1e-5) << frame;
            }
            // Half a step wide, so a speed moving in tenths must land inside it on its way through
            // zero, while a jump from 1.1 straight to -1.1 would miss it.
            if (std::fabs(zombie.vx) < 0.05f) crossedZero = true;
        }
        EXPECT_EQ(zombie.vx, c.cap);
        EXPECT_TRUE(crossedZero);
    }
}

// Who separates from whom: walkers from walkers, flyers from flyers, bombs
// from flyers, and nothing else.
TEST_F(ZombieTest, OnlyMatchingKindsPushEachOtherApart) {
    struct Case {
        int first;
        int second;
        bool pushed;
    };
    // Order matters, because only the first one's onCollision() is called: a suicider pushes a
    // flyer, but a flyer does not push a suicider.
    const Case cases[] = {
        {EntityType::Zombie, EntityType::Zombie, true},
        {EntityType::Zombie, EntityType::Lunger, true},
        {EntityType::Lunger, EntityType::Zombie, true},
        {EntityType::Lunger, EntityType::Lunger, true},
        {EntityType::Zombie, EntityType::Flyer, false},
        {EntityType::Flyer, EntityType::Zombie, false},
        {EntityType::Zombie, EntityType::Suicider, false},
        {EntityType::Suicider, EntityType::Zombie, false},
        {EntityType::Flyer, EntityType::Flyer, true},
        {EntityType::Suicider, EntityType::Flyer, true},
        {EntityType::Flyer, EntityType::Suicider, false},
        {EntityType::Suicider, EntityType::Suicider, false},
    };
    auto spawn = [this](int type, float x) -> Entity* {
        switch (type) {
        case EntityType::Zombie: return new Zombie(&level, x, 50);
        case EntityType::Lunger: return new Lunger(&level, x, 50);
        case EntityType::Flyer: return new Flyer(&level, x, 50);
        default: return new Suicider(&level, x, 50);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " meets " << c.second);
        Entity* a = spawn(c.first, 100);
        // Three to the right of the first, which is why a push must send the first left and the
        // second right at equal speed.
        Entity* b = spawn(c.second, 103);
        list.push_back(a);
        list.push_back(b);

        a->onCollision(*b);

        if (c.pushed) {
            EXPECT_LT(a->vx, 0);
            EXPECT_FLOAT_EQ(b->vx, -a->vx);
        } else {
            EXPECT_EQ(a->vx, 0);
            EXPECT_EQ(b->vx, 0);
        }
        EXPECT_EQ(a->vy, 0);
        EXPECT_EQ(b->vy, 0);
    }
}

TEST_F(ZombieTest, JostlingReaimsOneTimeInTwenty) {
    Zombie zombie(&level, 100, 50);
    Zombie other(&level, 103, 50);

    // Seeded after both zombies exist, so nothing drawn while building them can shift the
    // sequence.
    Random::seed(11);
    std::vector<bool> reaimed;
    for (int i = 0; i < 400; ++i) {
        // Set again each round, because a re-aim clears it and would otherwise hide the later
        // results.
        zombie.headingDecided = true;
        zombie.onCollision(other);
        reaimed.push_back(!zombie.headingDecided);
    }

    // Replays the same sequence to predict each result. This matches only while onCollision()
    // draws exactly one number per call; an extra draw would shift all later predictions.
    Random::seed(11);
    int count = 0;
    for (int i = 0; i < 400; ++i) {
        const bool expected = Random::next() % 20 == 0;
        EXPECT_EQ(reaimed[i], expected) << i;
        count += expected;
    }
    // Without at least one re-aim in the 400 draws, the comparison would also pass for a zombie
    // that never re-aims.
    EXPECT_GT(count, 0);
}

}  // namespace
