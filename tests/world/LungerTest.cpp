/*
 * Checks when a lunger starts its lunge, how the lunge fades back into walking, and which sprite
 * goes with it. Each test stands a lunger on the long platform, places the player relative to its
 * centre and calls update() by hand, one call per frame. Drawing is a separate step that matters:
 * update() starts the lunge, but the active sprite changes only in draw().
 */
#include "EnemyArena.h"
#include "Level.h"
#include "Lunger.h"
#include "Player.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The long platform of the built arena: x 128 to 272, top at y 112.
constexpr float kPlatformY = 112;

class LungerTest : public EnemyArena {
protected:
    /// Stands `lunger` on the platform at `x`, its heading already chosen.
    static void stand(Lunger& lunger, float x, bool headingRight) {
        // Position, ground contact and heading are set directly, so no frames are spent on landing
        // or turning before the check.
        lunger.x = x;
        lunger.y = kPlatformY - 13;
        lunger.onGround = true;
        lunger.headingRight = headingRight;
        lunger.headingDecided = true;
    }

    /// Puts the player's centre at the given offset from `e`'s centre.
    void placePlayerFrom(const Entity& e, float dx, float dy, bool onGround) {
        // Works back from the wanted centre to the player's top-left corner, so dx and dy are
        // distances between centres whatever the two sizes are.
        player.x = e.x + e.width / 2 + dx - player.width / 2;
        player.y = e.y + e.height / 2 + dy - player.height / 2;
        player.onGround = onGround;
    }
};

TEST_F(LungerTest, LungesOnlyAtAGroundedPlayerCloseInFront) {
    struct Case {
        const char* name;
        bool headingRight;
        float dx, dy;
        bool playerOnGround;
        bool lungerOnGround;
        bool lunges;
    };
    // Both limits are exclusive: 47.5 across and 15.5 up still lunges, while exactly 48 across or
    // exactly 16 down does not.
    const Case cases[] = {
        {"40 in front", true, 40, 10, true, true, true},
        {"40 in front, facing left", false, -40, 10, true, true, true},
        {"just inside both limits", true, 47.5f, -15.5f, true, true, true},
        {"exactly 48 apart", true, 48, 0, true, true, false},
        {"exactly 16 apart vertically", true, 40, 16, true, true, false},
        {"40 behind", true, -40, 0, true, true, false},
        {"player jumping", true, 40, 0, false, true, false},
        {"lunger in the air", true, 40, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lunger lunger(&level, 0, 0);
        stand(lunger, 170, c.headingRight);
        // Must follow stand(), which sets onGround to true.
        lunger.onGround = c.lungerOnGround;
        placePlayerFrom(lunger, c.dx, c.dy, c.playerOnGround);

        lunger.update();

        EXPECT_EQ(lunger.lunging, c.lunges);
        const float direction = c.headingRight ? 1.f : -1.f;
        if (c.lunges) {
            // Launched at 3 and -1.2, then this update's friction and gravity.
            EXPECT_FLOAT_EQ(lunger.vx, direction * static_cast<float>(3 * 0.95));
            // Gravity leaves -1.05, so the lunger is still rising after this update.
            EXPECT_FLOAT_EQ(lunger.vy, -1.2f + 0.15f);
        } else {
            // Without a lunge, one walking step of 0.1 from rest remains, even in the air.
            EXPECT_FLOAT_EQ(lunger.vx, direction * 0.1f);
        }
    }
}

TEST_F(LungerTest, LungeSlowsByFivePercentUntilBelowATenthThenWalks) {
    Lunger lunger(&level, 0, 0);
    stand(lunger, 140, true);
    placePlayerFrom(lunger, 200, -80, false);  // far away and airborne: no new lunge
    // Called directly so that the count starts from the full speed of 3, before any friction.
    lunger.lunge();
    ASSERT_TRUE(lunger.lunging);
    ASSERT_EQ(lunger.vx, 3.f);
    ASSERT_EQ(lunger.vy, -1.2f);

    int frames = 0;
    float before = lunger.vx;
    // The limit of 200 keeps the test from hanging if the lunge never ends.
    while (lunger.lunging && frames < 200) {
        before = lunger.vx;
        lunger.update();
        ++frames;
        // Touching a wall could change the speed, and the check below is meant to see friction
        // alone.
        ASSERT_FALSE(lunger.blockedLeft || lunger.blockedRight);
        // Friction is computed in double precision.
        ASSERT_EQ(lunger.vx, static_cast<float>(before * 0.95)) << frames;
    }
    // 3 * 0.95^66 is about 0.102 and 3 * 0.95^67 about 0.097, so frame 67 is the first below 0.1.
    EXPECT_EQ(frames, 67);
    EXPECT_GE(before, 0.1f);
    EXPECT_LT(lunger.vx, 0.1f);

    const float ended = lunger.vx;
    lunger.update();
    EXPECT_FLOAT_EQ(lunger.vx, ended + 0.1f) << "walking resumes the frame after";
}

TEST_F(LungerTest, LungeSheetShowsFromTheDrawAfterTheLungeStarts) {
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(400, 304));
    Lunger lunger(&level, 0, 0);
    stand(lunger, 170, true);
    placePlayerFrom(lunger, 40, 0, true);
    // Start the walk cycle from a known point, so a count of 1 later means exactly one update
    // advanced it.
    lunger.walkSprite.tickCounter = 0;
    lunger.walkSprite.currentFrame = 0;

    lunger.update();
    ASSERT_TRUE(lunger.lunging);
    EXPECT_EQ(lunger.walkSprite.tickCounter, 1) << "the walk cycle still advanced";
    EXPECT_EQ(lunger.activeSprite, &lunger.walkSprite);

    lunger.draw(target);
    EXPECT_EQ(lunger.activeSprite, &lunger.lungeSprite);
    EXPECT_EQ(lunger.lungeSprite.currentFrame, 0);

    // The draw has made the lunge sprite active, so this update advances that one instead.
    lunger.update();
    EXPECT_EQ(lunger.walkSprite.tickCounter, 1) << "the walk cycle stands still while lunging";
    EXPECT_EQ(lunger.lungeSprite.tickCounter, 1);
}

}  // namespace
