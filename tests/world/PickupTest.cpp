/*
 * Runs hearts and the pedestal through update and draw by hand and checks how long they last, when
 * they show, how they sit against tiles and where the arena puts them. What was drawn is judged
 * from pixels or from the sprite's transform.
 */
#include "Pedestal.h"
#include "PlayerArena.h"
#include "Powerup.h"
#include "Projectile.h"

namespace {

class PickupTest : public PlayerArena {};

// Needs a target that was cleared to transparent first; then a single pixel with some alpha proves
// that something was drawn.
bool anythingDrawn(const sf::Image& picture) {
    for (unsigned x = 0; x < picture.getSize().x; ++x)
        for (unsigned y = 0; y < picture.getSize().y; ++y)
            if (picture.getPixel(x, y).a != 0) return true;
    return false;
}

TEST_F(PickupTest, AHeartFloatsInPlaceForSixteenSeconds) {
    Powerup* heart = add(new Powerup(&level, 165, 200));
    // Stops one update short of the end: sixteen seconds at 60 frames a second are 960 frames, and
    // the 960th update, below, removes the heart.
    for (int frame = 1; frame <= 959; ++frame) {
        heart->update();
        ASSERT_FALSE(heart->removed) << frame;
    }
    EXPECT_EQ(heart->x, 165);
    EXPECT_EQ(heart->y, 200);
    heart->update();
    EXPECT_TRUE(heart->removed);
}

TEST_F(PickupTest, AHeartBlinksThroughItsSecondHalf) {
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(32, 32));
    Powerup* heart = add(new Powerup(&level, 12, 12));
    struct Case {
        int age;
        bool shown;
    };
    // The rows sit on either side of the changes: steady up to 480, hidden from 481 to 484, back
    // at 485, hidden again from 510 to 514.
    const Case cases[] = {{1, true},    {480, true},  {481, false}, {484, false},
                          {485, true},  {509, true},  {510, false}, {514, false},
                          {515, true},  {959, true},  {960, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        // Jumps straight to an age by setting both counters, without hundreds of updates.
        heart->age = heart->bobTimer = c.age;
        target.clear(sf::Color::Transparent);
        heart->draw(target);
        EXPECT_EQ(anythingDrawn(pictureOf(target)), c.shown);
    }
}

TEST_F(PickupTest, AHeartPlacedInAWallIsPushedOut) {
    Powerup* heart = add(new Powerup(&level, 165, 284));  // 3 pixels into the floor
    heart->update();
    EXPECT_FLOAT_EQ(heart->y, 281);
    EXPECT_TRUE(heart->onGround);
}

TEST_F(PickupTest, ThePedestalStandsMidArenaWithTheProjectileOnTop) {
    std::vector<Entity*> pedestals = ofType(EntityType::Pedestal);
    std::vector<Entity*> balls = ofType(EntityType::Projectile);
    ASSERT_EQ(pedestals.size(), 1u);
    ASSERT_EQ(balls.size(), 1u);
    auto* pedestal = static_cast<Pedestal*>(pedestals[0]);
    EXPECT_EQ(pedestal->x, 197);
    EXPECT_EQ(pedestal->y, 96);
    EXPECT_EQ(pedestal->width, 6);
    EXPECT_EQ(pedestal->height, 16);
    EXPECT_EQ(balls[0]->x, 197);
    EXPECT_EQ(balls[0]->y, 91);
    EXPECT_TRUE(static_cast<Projectile*>(balls[0])->resting);

    // The picture's top-left corner is the box's, on whole pixels.
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(400, 304));
    // A fractional x shows that drawing cuts 197.8 down to 197, where rounding to the nearest
    // pixel would give 198.
    pedestal->x = 197.8f;
    pedestal->draw(target);
    sf::Vector2f corner = pedestal->sprite.getTransform().transformPoint(0, 0);
    EXPECT_EQ(corner, sf::Vector2f(197, 96));
    pedestal->update();
    EXPECT_EQ(pedestal->y, 96);  // never moves
}

}  // namespace
