/*
 * Stands in for the game loop around a player: tests call the controls, then update, and deliver
 * touches by calling onCollision themselves, so nothing depends on entities really overlapping.
 * Jump pushes, throw charge and timers advance in update, which makes the number of update calls
 * the clock. Results are read from the player's fields, from entities appended to the arena's list
 * and from the count of sounds started. Where sparkles land at random, the generator is seeded
 * again and replayed to predict them.
 */
#include "Particle.h"
#include "Pedestal.h"
#include "Player.h"
#include "PlayerArena.h"
#include "Powerup.h"
#include "Projectile.h"
#include "Random.h"
#include "Zombie.h"

#include <algorithm>

namespace {

class PlayerTest : public PlayerArena {
protected:
    /// A player past its entry landing, standing on the floor at `x`.
    Player* standingPlayer(float x = 165) {
        Player* player = add(new Player(&level, x, 260));
        level.setPlayer(player);
        // Skips the entry landing. Left pending, it would freeze the player for 30 frames and add
        // a shake and a sound, upsetting the frame and sound counts of the tests that use this
        // helper.
        player->firstLandingPending = false;
        for (int i = 0; i < 100 && !player->onGround; ++i) player->update();
        // An ASSERT macro returns without a value and so cannot be used in a function that returns
        // a pointer; a failure here is recorded and the test goes on.
        EXPECT_TRUE(player->onGround);
        return player;
    }
};

// Controls come before update, so even a tap pushes once in the take-off frame.
TEST_F(PlayerTest, JumpPushesWhileHeldUpToTwelveFrames) {
    struct Case {
        int heldFrames;
        int pushes;
    };
    // The last two rows frame the limit: holding for 12 frames gives 12 pushes, and holding for 30
    // still gives 12.
    const Case cases[] = {{1, 1}, {5, 5}, {12, 12}, {30, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heldFrames);
        Player* player = standingPlayer();
        // Take-off starts at -2. A frame with a push adds -0.16 and then gravity's 0.15, so the
        // first frame ends at -2.01; after a one-frame tap the second ends at -1.86, while twelve
        // pushes end at -2 - 12 * 0.01 = -2.12.
        float expectedVy = -2.0f;
        for (int frame = 0; frame < 20; ++frame) {
            if (frame < c.heldFrames) player->jump();
            player->update();
            if (frame < c.pushes) expectedVy -= 0.16f;
            expectedVy += 0.15f;
            ASSERT_FLOAT_EQ(player->vy, expectedVy) << "frame " << frame;
        }
        EXPECT_EQ(player->jumpBoostFrames, c.pushes);
        // Retires this case's player before the next case adds another to the same level.
        player->removed = true;
    }
}

TEST_F(PlayerTest, HeldJumpTakesOffOncePerPress) {
    Player* player = standingPlayer();
    int takeOffs = 0;
    auto frame = [&](bool jumpHeld) {
        bool wasOnGround = player->onGround;
        if (jumpHeld) player->jump();
        player->update();
        // A take-off is a frame that began on the ground and ended with a clear upward speed. The
        // -1 threshold leaves out standing and landing frames, and a real take-off ends near -2.
        if (wasOnGround && player->vy < -1) ++takeOffs;
    };
    for (int i = 0; i < 120; ++i) frame(true);
    EXPECT_EQ(takeOffs, 1);
    EXPECT_TRUE(player->onGround);  // landed again long ago, jump still held

    // One frame without the button is enough to arm the jump again, so the next press counts as a
    // new one.
    frame(false);
    frame(true);
    EXPECT_EQ(takeOffs, 2);
}

TEST_F(PlayerTest, FirstLandingFreezesShakesAndSoundsOnce) {
    Player* player = add(new Player(&level, 165, 200));
    player->vy = 3;
    for (int i = 0; i < 100 && !player->onGround; ++i) player->update();
    ASSERT_TRUE(player->onGround);
    // Touching the ground and reacting to it are separate frames: the update that sets onGround
    // has no shake yet, and the next one brings the whole reaction.
    EXPECT_EQ(level.shakeDuration, 0);

    EXPECT_EQ(voicesStartedBy([&] { player->update(); }), 1);
    EXPECT_FALSE(player->firstLandingPending);
    EXPECT_EQ(player->landingFreeze, 30);
    // The timer is set to 60 and already counted down once within the same update.
    EXPECT_EQ(player->heartsTimer, 60 - 1);
    EXPECT_EQ(level.shakeDuration, 10);
    EXPECT_EQ(level.shakeMagnitude, 2);

    // Frozen for 30 frames whatever the controls say.
    float landedX = player->x;
    for (int i = 0; i < 30; ++i) {
        player->moveRight();
        player->update();
        ASSERT_EQ(player->x, landedX) << "frame " << i;
    }
    // The 30 frozen updates have used up the freeze, so this is the first frame in which the
    // control has an effect.
    player->moveRight();
    player->update();
    EXPECT_GT(player->x, landedX);

    // A later landing does none of it.
    level.shake(0, 0);
    player->jump();
    EXPECT_EQ(voicesStartedBy([&] {
                  // Sixty frames leave ample time to come down: a single-push jump starts near -2
                  // and gains 0.15 a frame, so it is back after about 27.
                  for (int i = 0; i < 60; ++i) player->update();
              }),
              0);
    EXPECT_TRUE(player->onGround);
    EXPECT_EQ(player->landingFreeze, 0);
    EXPECT_EQ(level.shakeDuration, 0);
}

TEST_F(PlayerTest, ThrowSpeedGrowsWithTheChargeUpTo45Frames) {
    struct Case {
        int heldFrames;
        bool facingRight;
        float offsetX, vx, vy;
    };
    // Speed is the full throw times charge / 45. Nine frames give 9 / 45 = 0.2, so vx = 6 * 0.2 =
    // 1.2 and vy = -0.85 * 0.2 = -0.17. Sixty frames count as 45, and zero frames still release a
    // ball, with no speed. Facing left flips vx and the 3-pixel offset but not vy.
    const Case cases[] = {
        {9, true, 3, 1.2f, -0.17f},  {9, false, -3, -1.2f, -0.17f}, {45, true, 3, 6, -0.85f},
        {60, false, -3, -6, -0.85f}, {0, true, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heldFrames << (c.facingRight ? " right" : " left"));
        Player* player = standingPlayer();
        player->facingRight = c.facingRight;
        player->hasProjectile = true;
        // One call is enough: the held state persists, and the updates below build the charge.
        player->holdThrow();
        for (int i = 0; i < c.heldFrames; ++i) player->update();
        EXPECT_EQ(player->throwCharge, std::min(c.heldFrames, 45));

        // Taken just before the release, so that exactly one new entity, the last in the list, can
        // be identified as the thrown ball.
        std::size_t before = entities.size();
        EXPECT_EQ(voicesStartedBy([&] { player->releaseThrow(); }), 1);
        ASSERT_EQ(entities.size(), before + 1);
        ASSERT_EQ(entities.back()->type, EntityType::Projectile);
        auto* thrown = static_cast<Projectile*>(entities.back());
        EXPECT_FLOAT_EQ(thrown->x, player->x + c.offsetX);
        EXPECT_FLOAT_EQ(thrown->y, player->y);
        EXPECT_FLOAT_EQ(thrown->vx, c.vx);
        EXPECT_FLOAT_EQ(thrown->vy, c.vy);
        EXPECT_FALSE(thrown->spent);
        EXPECT_FALSE(player->hasProjectile);
        EXPECT_FALSE(player->throwHeld);
        EXPECT_EQ(player->throwCharge, 0);
        player->removed = true;
    }
}

TEST_F(PlayerTest, ReleasingEmptyHandedThrowsNothing) {
    Player* player = standingPlayer();
    player->holdThrow();
    for (int i = 0; i < 20; ++i) player->update();
    // The button is held but there is nothing to throw, so no charge builds up. Releasing must
    // still clear the held flag.
    EXPECT_EQ(player->throwCharge, 0);
    std::size_t before = entities.size();
    EXPECT_EQ(voicesStartedBy([&] { player->releaseThrow(); }), 0);
    EXPECT_EQ(entities.size(), before);
    EXPECT_FALSE(player->throwHeld);
}

TEST_F(PlayerTest, HitsAreSpacedByInvulnerabilityAndTheFifthKills) {
    Player* player = standingPlayer();
    Zombie* zombie = add(new Zombie(&level, 165, 260));
    for (int hit = 1; hit <= 5; ++hit) {
        SCOPED_TRACE(hit);
        // Read again before each hit, because the updates of the previous round have changed the
        // speed and the knock-back is added to what is there.
        float vxBefore = player->vx, vyBefore = player->vy;
        EXPECT_EQ(voicesStartedBy([&] { player->onCollision(*zombie); }), 1);
        EXPECT_EQ(player->health, 5 - hit);
        EXPECT_EQ(player->invulnerableTimer, 90);
        EXPECT_EQ(player->heartsTimer, 120);
        // The push goes against the facing direction: a player facing right gets -1, one facing
        // left gets +1.
        EXPECT_FLOAT_EQ(player->vx, vxBefore + (player->facingRight ? -1.0f : 1.0f));
        EXPECT_FLOAT_EQ(player->vy, vyBefore - 2);
        EXPECT_EQ(player->dead, hit == 5);
        EXPECT_EQ(player->collidable, hit < 5);

        // Touches during the next 90 frames do nothing.
        EXPECT_EQ(voicesStartedBy([&] {
                      for (int i = 0; i < 90; ++i) {
                          // Touching before updating means the timer reads 90 at the first touch
                          // and 1 at the last, so the full span is covered. It reaches 0 on the
                          // 90th update, leaving the next round's hit free to count.
                          player->onCollision(*zombie);
                          player->update();
                      }
                  }),
                  0);
        EXPECT_EQ(player->health, 5 - hit);
        EXPECT_EQ(player->invulnerableTimer, 0);
        player->facingRight = !player->facingRight;  // knock-back goes both ways
    }
}

TEST_F(PlayerTest, CatchesTheProjectileOnlyWhenSpentOrResting) {
    struct Case {
        bool spent, resting, exploding, caught;
    };
    // A ball is caught when it is spent or resting, unless it is exploding; the last row shows
    // that exploding wins over spent.
    const Case cases[] = {
        {true, false, false, true},   // lying where it fell
        {false, true, false, true},   // on the pedestal
        {false, false, false, false}, // still flying from the throw
        {true, false, true, false},   // the boss's last hit, about to blow up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spent << c.resting << c.exploding);
        Player* player = standingPlayer();
        Projectile* ball = add(new Projectile(&level, player->x, player->y, 0, 0));
        ball->spent = c.spent;
        ball->resting = c.resting;
        ball->exploding = c.exploding;

        // Seeded just before the collision, and again before the replay, so both start from the
        // same number.
        Random::seed(11);
        std::size_t before = entities.size();
        player->onCollision(*ball);
        EXPECT_EQ(ball->removed, c.caught);
        EXPECT_EQ(player->hasProjectile, c.caught);
        if (!c.caught) {
            EXPECT_EQ(entities.size(), before);
            ball->removed = true;
        } else {
            // Ten pairs of sparkles at random points of the player's box.
            ASSERT_EQ(entities.size(), before + 20);
            Random::seed(11);
            for (std::size_t i = 0; i < 20; ++i) {
                auto* sparkle = static_cast<Particle*>(entities[before + i]);
                EXPECT_EQ(sparkle->kind, i % 2 == 0 ? 2 : 3);
                // The replay follows the order of creation: x offset 0 to 5, y offset 0 to 12,
                // then the three draws of the particle's constructor. Leaving those three out
                // would put the following sparkles' expected places wrong.
                float expectedX = player->x + Random::next() % 6;
                float expectedY = player->y + Random::next() % 13;
                for (int draw = 0; draw < 3; ++draw) Random::next();  // the particle's own
                EXPECT_FLOAT_EQ(sparkle->x, expectedX);
                EXPECT_FLOAT_EQ(sparkle->y, expectedY);
            }
        }
        player->removed = true;
    }
}

TEST_F(PlayerTest, HeartAddsHealthBeyondTheStart) {
    Player* player = standingPlayer();
    Powerup* heart = add(new Powerup(&level, player->x, player->y));
    std::size_t before = entities.size();
    EXPECT_EQ(voicesStartedBy([&] { player->onCollision(*heart); }), 1);
    // The player starts with 5, so 6 shows that the starting health is no upper limit.
    EXPECT_EQ(player->health, 6);
    EXPECT_TRUE(heart->removed);
    EXPECT_EQ(player->heartsTimer, 60);
    ASSERT_EQ(entities.size(), before + 10);
    for (std::size_t i = before; i < entities.size(); ++i) {
        auto* sparkle = static_cast<Particle*>(entities[i]);
        EXPECT_EQ(sparkle->kind, 6);
        // Kept within half-open ranges, since offsets run from 0 to 5 across and 0 to 12 down.
        EXPECT_GE(sparkle->x, player->x);
        EXPECT_LT(sparkle->x, player->x + 6);
        EXPECT_GE(sparkle->y, player->y);
        EXPECT_LT(sparkle->y, player->y + 13);
    }
}

TEST_F(PlayerTest, DownOnThePedestalTogglesTheMusicOnlyWhenStill) {
    Player* player = standingPlayer();
    Entity* pedestal = ofType(EntityType::Pedestal).at(0);
    bool mutedBefore = Assets::isMuted();

    player->onCollision(*pedestal);
    ASSERT_TRUE(player->onPedestal);
    // The two speeds lie on either side of what counts as still: at 0.5 the press is ignored, at
    // 0.05 it works.
    player->vx = 0.5f;
    player->pressDown();
    EXPECT_EQ(Assets::isMuted(), mutedBefore);
    EXPECT_EQ(player->muteIconTimer, 0);

    player->vx = 0.05f;
    player->pressDown();
    EXPECT_NE(Assets::isMuted(), mutedBefore);
    EXPECT_EQ(player->muteIconTimer, 60);
    // Puts the sound setting back. It belongs to Assets and not to this player, so it would
    // outlive the test, and the last check below compares with the starting value.
    Assets::toggleMute();

    // The flag lasts one frame: the next collision pass sets it again.
    player->update();
    EXPECT_FALSE(player->onPedestal);
    player->pressDown();
    EXPECT_EQ(Assets::isMuted(), mutedBefore);
}

TEST_F(PlayerTest, PedestalHintFadesInWhileStillAndOutWhenMoving) {
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(400, 304));
    Player* player = standingPlayer();
    // The at call throws if the arena has no pedestal, which fails the test instead of reading
    // past the list.
    Entity* pedestal = ofType(EntityType::Pedestal).at(0);
    for (int i = 1; i <= 50; ++i) {
        // No update runs here, so speed and timers stay as set and the fade moves by draw calls
        // alone: up one per draw, stopping at 40.
        player->onCollision(*pedestal);
        player->draw(target);
        ASSERT_EQ(player->hintAlpha, std::min(i, 40));
    }
    // While the mute icon shows, the hint holds.
    player->muteIconTimer = 20;
    player->onCollision(*pedestal);
    player->draw(target);
    EXPECT_EQ(player->hintAlpha, 40);

    player->muteIconTimer = 0;
    player->vx = 1;
    for (int i = 1; i <= 50; ++i) {
        player->onCollision(*pedestal);
        player->draw(target);
        // Falls by one per draw from 40, is gone at the 40th and stays at 0 for the last ten.
        ASSERT_EQ(player->hintAlpha, std::max(40 - i, 0));
    }
}

}  // namespace
