/*
 * Checks how a flyer steers towards the player, using the level and player the arena fixture
 * provides. The tests run its update frame by frame and read back speed, position and contact
 * flags, covering open air, a player on the very same spot, and a platform in the way.
 */
#include "EnemyArena.h"
#include "Flyer.h"
#include "Level.h"
#include "Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class FlyerTest : public EnemyArena {};

TEST_F(FlyerTest, ReachesTheSpeedLimitAfter100FramesThenOvershootsAndTurns) {
    // Open air in the top rows, 100 pixels apart on one line.
    centrePlayerAt(250, 50);
    Flyer flyer(&level, 0, 0);
    centreAt(flyer, 150, 50);

    // Moving by its velocity each frame, the flyer covers 0.01 x (1 + ... + 99) = 49.5 pixels
    // here, so the player is still ahead and the pull keeps its direction.
    for (int frame = 1; frame <= 99; ++frame) {
        flyer.update();
        ASSERT_NEAR(flyer.vx, 0.01f * frame, 1e-5) << frame;
    }
    EXPECT_LT(speed(flyer), 0.995f);
    flyer.update();
    EXPECT_NEAR(speed(flyer), 1, 1e-5);

    bool overshot = false;
    bool turnedBack = false;
    // About 50 frames bring it to the player at full speed and about 100 more cancel that speed,
    // well within 300.
    for (int frame = 0; frame < 300 && !turnedBack; ++frame) {
        flyer.update();
        ASSERT_LE(speed(flyer), 1 + 1e-6);
        ASSERT_FALSE(flyer.blockedLeft || flyer.blockedRight || flyer.onGround || flyer.hitCeiling);
        if (flyer.x + flyer.width / 2 > 250) overshot = true;
        if (overshot && flyer.vx < 0) turnedBack = true;
    }
    EXPECT_TRUE(overshot);
    EXPECT_TRUE(turnedBack);
    EXPECT_EQ(flyer.vy, 0);
}

// With both centres equal there is no direction to steer in, and scaling a zero distance to unit
// length would divide by zero. The velocity must come out unchanged.
TEST_F(FlyerTest, OnThePlayersCentreItCoastsWithFiniteValues) {
    struct Case {
        float vx, vy;
    };
    const Case cases[] = {{0, 0}, {0.5f, -0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "velocity " << c.vx << ", " << c.vy);
        centrePlayerAt(200, 50);
        Flyer flyer(&level, 0, 0);
        centreAt(flyer, 200, 50);
        const float startX = flyer.x, startY = flyer.y;
        flyer.vx = c.vx;
        flyer.vy = c.vy;

        flyer.update();

        ASSERT_TRUE(std::isfinite(flyer.vx) && std::isfinite(flyer.vy));
        EXPECT_EQ(flyer.vx, c.vx);
        EXPECT_EQ(flyer.vy, c.vy);
        EXPECT_EQ(flyer.x, startX + c.vx);
        EXPECT_EQ(flyer.y, startY + c.vy);
    }
}

TEST_F(FlyerTest, PressesOnAFloorBetweenItAndThePlayerAndSlidesAlongIt) {
    // Above the long platform (x 128 to 272, y 112 to 128), player beneath it.
    centrePlayerAt(220, 140);
    Flyer flyer(&level, 145, 90);

    bool slidOver = false;
    bool pressed = false;
    for (int frame = 0; frame < 400; ++frame) {
        flyer.update();
        // Overlap on each axis, negative when apart. The smaller one is the depth that matters:
        // resting exactly on top gives a depthY of 0, however wide the overlap across.
        const float depthX = std::min(flyer.x + flyer.width, 272.f) - std::max(flyer.x, 128.f);
        const float depthY = std::min(flyer.y + flyer.height, 128.f) - std::max(flyer.y, 112.f);
        ASSERT_LE(std::min(depthX, depthY), 1e-3f) << "inside the platform at frame " << frame;
        pressed = pressed || flyer.onGround;
        if (flyer.onGround && flyer.x + flyer.width / 2 > 215) slidOver = true;
    }
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(slidOver);
}

}  // namespace
