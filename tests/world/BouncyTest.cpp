/*
 * Checks the bounce pads: where the level puts them, what they launch, how long they look
 * squashed, and a real fall onto one. A launch goes through onCollision(), which sets the other
 * entity's vy to -6 and the pad's squashTimer to 10; update() counts that timer down and draw()
 * picks the picture from it. Most tests call onCollision() directly, so only the last one depends
 * on the overlap check.
 */
#include "Boss.h"
#include "Bouncy.h"
#include "Player.h"
#include "PlayerArena.h"
#include "Projectile.h"
#include "Zombie.h"

namespace {

class BouncyTest : public PlayerArena {
protected:
    /// The pad the level builds at tile (12, 17), between the low blocks.
    Bouncy* middlePad() {
        // The pads differ in position alone, and x 192 belongs to just one of them. Callers must
        // check for null before using the result.
        for (Entity* e : ofType(EntityType::Bouncy))
            if (e->x == 192) return static_cast<Bouncy*>(e);
        return nullptr;
    }
};

TEST_F(BouncyTest, TheLevelPlacesFivePadsOnTheLowerHalfOfTheirTiles) {
    const sf::Vector2f tiles[] = {{64, 160}, {96, 240}, {192, 272}, {288, 240}, {320, 160}};
    std::vector<Entity*> pads = ofType(EntityType::Bouncy);
    ASSERT_EQ(pads.size(), 5u);
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(400, 304));
    for (std::size_t i = 0; i < 5; ++i) {
        auto* pad = static_cast<Bouncy*>(pads[i]);
        EXPECT_EQ(pad->x, tiles[i].x);
        EXPECT_EQ(pad->y, tiles[i].y + 8);
        EXPECT_EQ(pad->width, 16);
        EXPECT_EQ(pad->height, 8);
        EXPECT_FALSE(pad->isEnemy);
        pad->draw(target);
        // The picture starts at the tile's top left corner although the box covers only the lower
        // 8 pixels. It is read after draw().
        EXPECT_EQ(pad->sprite.getTransform().transformPoint(0, 0), tiles[i]);
    }
}

TEST_F(BouncyTest, LaunchesAnythingButTheBossThatIsNotRising) {
    struct Case {
        const char* what;
        Entity* other;
        float vy;
        bool launched;
    };
    // The vy column brackets the rule: 0 still launches, -1 does not. The boss is falling, so only
    // its type can be the reason it stays down.
    const Case cases[] = {
        {"falling player", add(new Player(&level, 195, 270)), 2, true},
        {"zombie at rest", add(new Zombie(&level, 195, 270)), 0, true},
        {"projectile", add(new Projectile(&level, 195, 270, 0, 0)), 0.5f, true},
        {"rising player", add(new Player(&level, 195, 270)), -1, false},
        {"boss", add(new Boss(&level, 195, 270)), 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bouncy* pad = middlePad();
        ASSERT_NE(pad, nullptr);
        // Cleared because the pad is shared by all rows, and a value left by an earlier launch
        // would hide a refused one.
        pad->squashTimer = 0;
        c.other->vy = c.vy;
        EXPECT_EQ(voicesStartedBy([&] { pad->onCollision(*c.other); }), c.launched ? 1 : 0);
        EXPECT_EQ(c.other->vy, c.launched ? -6 : c.vy);
        EXPECT_EQ(pad->squashTimer, c.launched ? 10 : 0);
        EXPECT_EQ(pad->x, 192);
        EXPECT_EQ(pad->y, 280);
    }
}

TEST_F(BouncyTest, ShowsTheSquashedPictureForTenFramesAfterTheLastLaunch) {
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(400, 304));
    Bouncy* pad = middlePad();
    ASSERT_NE(pad, nullptr);
    Zombie* zombie = add(new Zombie(&level, 195, 270));
    pad->onCollision(*zombie);
    for (int frame = 1; frame <= 12; ++frame) {
        if (frame == 4) {
            // The first launch left the zombie rising at -6, and the pad ignores anything that
            // rises.
            zombie->vy = 0;
            pad->onCollision(*zombie);  // a relaunch starts the ten frames again
        }
        pad->update();
        pad->draw(target);
        EXPECT_EQ(pad->sprite.currentFrame, 1) << frame;
    }
    // Three updates take the timer from 10 to 7, the relaunch puts it back to 10, and frames 4 to
    // 12 bring it to 1. This 13th update reaches 0 and restores the plain picture.
    pad->update();
    pad->draw(target);
    EXPECT_EQ(pad->squashTimer, 0);
    EXPECT_EQ(pad->sprite.currentFrame, 0);
}

// As in the game's pass: the player falls, and the pad reacts to the overlap.
TEST_F(BouncyTest, APlayerFallingOntoThePadBouncesOffIt) {
    Bouncy* pad = middlePad();
    ASSERT_NE(pad, nullptr);
    Player* player = add(new Player(&level, 197, 240));
    player->firstLandingPending = false;
    int launches = 0;
    float highest = player->y;
    for (int frame = 0; frame < 40; ++frame) {
        player->update();
        pad->update();
        if (pad->overlaps(*player)) {
            pad->onCollision(*player);
            if (player->vy == -6) ++launches;
        }
        // Smaller y is higher. Heights count only after a launch, so the fall itself cannot
        // satisfy the check.
        if (launches > 0 && player->y < highest) highest = player->y;
    }
    EXPECT_EQ(launches, 1);
    EXPECT_LT(highest, 240);  // thrown higher than it fell from
}

}  // namespace
