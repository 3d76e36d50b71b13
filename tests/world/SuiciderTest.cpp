/*
 * Drives a Suicider by hand, one update() or draw() at a time, against a player placed at a chosen
 * centre. The tests follow the bomb's course: homing, arming near the player, stopping, growing
 * into a burst of fire particles and being marked removed. Each bomb is a local that the test
 * steps itself, so its fields can still be read after removed is set.
 */
#include "EnemyArena.h"
#include "Level.h"
#include "Particle.h"
#include "Player.h"
#include "Random.h"
#include "Suicider.h"

#include <SFML/Graphics/RenderTexture.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class SuiciderTest : public EnemyArena {};

TEST_F(SuiciderTest, ArmsWithinTwentyPixelsWithoutTouchingItsVelocity) {
    struct Case {
        float distance;
        bool arms;
    };
    // The limit is inclusive: 20 arms, 20.5 does not. Distance 0 would turn a direction divided by
    // its length into NaN, hence the isfinite check below.
    const Case cases[] = {{20, true}, {20.5f, false}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "distance " << c.distance);
        centrePlayerAt(200, 50);
        Suicider bomb(&level, 0, 0);
        centreAt(bomb, 200 - c.distance, 50);
        bomb.vx = 1.5f;

        bomb.update();

        EXPECT_EQ(bomb.armed, c.arms);
        ASSERT_TRUE(std::isfinite(bomb.vx) && std::isfinite(bomb.vy));
        if (c.arms) {
            EXPECT_EQ(bomb.vx, 1.5f);
        } else {
            // An unarmed bomb gains 0.02 towards the player, 1.5 to 1.52; the centres are level,
            // so vy stays 0.
            EXPECT_FLOAT_EQ(bomb.vx, 1.52f);
        }
        EXPECT_EQ(bomb.vy, 0);
    }
}

TEST_F(SuiciderTest, HomesAtUpToTwoPixelsAFrameAndStopsOnceArmed) {
    centrePlayerAt(370, 40);
    Suicider bomb(&level, 0, 0);
    centreAt(bomb, 40, 40);

    float topSpeed = 0;
    int frame = 0;
    // The bomb starts 330 pixels away. Gaining 0.02 a frame it needs about 100 frames to reach
    // speed 2, then about 105 to come within 20 pixels, so 400 is ample.
    for (; frame < 400 && !bomb.armed; ++frame) {
        bomb.update();
        ASSERT_LE(speed(bomb), 2 + 1e-5);
        topSpeed = std::max(topSpeed, speed(bomb));
    }
    ASSERT_TRUE(bomb.armed);
    EXPECT_NEAR(topSpeed, 2, 1e-5);

    bomb.update();
    EXPECT_EQ(bomb.vx, 0);
    EXPECT_EQ(bomb.vy, 0);
    const float stoppedX = bomb.x, stoppedY = bomb.y;
    // With the update above this makes 51 since arming, short of the 59th, where the explosion
    // would move x and y.
    for (int i = 0; i < 50; ++i) bomb.update();
    EXPECT_EQ(bomb.x, stoppedX);
    EXPECT_EQ(bomb.y, stoppedY);
}

TEST_F(SuiciderTest, ExplodesOnThe59thUpdateAfterArmingAndGoesOnThe60th) {
    centrePlayerAt(200, 50);
    Suicider bomb(&level, 0, 0);
    centreAt(bomb, 190, 50);
    bomb.update();
    ASSERT_TRUE(bomb.armed);
    const float centreX = bomb.x + 5, centreY = bomb.y + 5;

    // Walking away does not call it off.
    centrePlayerAt(50, 50);
    const size_t before = list.size();
    for (int update = 1; update <= 58; ++update) {
        bomb.update();
        ASSERT_EQ(bomb.width, 10) << update;
        ASSERT_EQ(list.size(), before) << update;
        ASSERT_FALSE(bomb.removed) << update;
    }

    bomb.update();
    EXPECT_EQ(bomb.width, 32);
    EXPECT_EQ(bomb.height, 32);
    // The box grows from 10 to 32 about the same centre, so x and y must shift back by 11.
    EXPECT_FLOAT_EQ(bomb.x + 16, centreX);
    EXPECT_FLOAT_EQ(bomb.y + 16, centreY);
    EXPECT_FALSE(bomb.removed);
    ASSERT_EQ(list.size(), before + 40);
    for (size_t i = before; i < list.size(); ++i) {
        const auto* fire = dynamic_cast<const Particle*>(list[i]);
        ASSERT_NE(fire, nullptr);
        EXPECT_EQ(fire->kind, 1);
        EXPECT_GE(fire->x, bomb.x);
        EXPECT_LT(fire->x, bomb.x + 32);
        EXPECT_GE(fire->y, bomb.y);
        EXPECT_LT(fire->y, bomb.y + 32);
    }

    bomb.update();
    EXPECT_TRUE(bomb.removed);
    EXPECT_EQ(list.size(), before + 40) << "explodes once";
}

TEST_F(SuiciderTest, ArmedBombIsDrawnAtAFreshRandomScaleEachFrame) {
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(400, 304));
    centrePlayerAt(300, 50);
    Suicider bomb(&level, 0, 0);
    centreAt(bomb, 100, 50);

    Random::seed(5);
    bomb.draw(target);
    EXPECT_EQ(bomb.sprite.scaleX, 1);
    // Had draw() used a number, this would be the second of seed 5 and differ from the first,
    // taken below.
    const int untouched = Random::next();
    Random::seed(5);
    EXPECT_EQ(Random::next(), untouched) << "an unarmed bomb draws no random number";

    bomb.armed = true;
    Random::seed(5);
    bomb.draw(target);
    const float first = bomb.sprite.scaleX;
    bomb.draw(target);
    const float second = bomb.sprite.scaleX;

    // Replaying the seed shows one number per draw, shared by both axes.
    Random::seed(5);
    EXPECT_EQ(first, 1 + Random::next() / 32767.f);
    EXPECT_EQ(second, 1 + Random::next() / 32767.f);
    EXPECT_EQ(bomb.sprite.scaleY, second);
}

}  // namespace
