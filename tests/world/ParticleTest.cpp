/*
 * Checks particles against a replay of the random generator: a test seeds it, builds a particle,
 * seeds it again with the same number and works out what the constructor must have drawn. Other
 * tests drive particles straight through update and draw to cover landing, wall contact, fading
 * colours and random numbers used while drawing. The generator is shared state, so the number and
 * order of draws matter as much as their values, and one extra draw would shift whatever follows
 * it.
 */
#include "Particle.h"
#include "PlayerArena.h"
#include "Random.h"
#include "Zombie.h"

#include <cstdlib>

namespace {

class ParticleTest : public PlayerArena {};

// Takes one draw from the shared generator, so a call also moves the replay on by one. Dividing by
// a float keeps the fractional part.
float fraction() { return Random::next() / 32767.0f; }

// Replays each kind's draws (lifetime, then vy, then vx) for several seeds.
TEST_F(ParticleTest, EachKindDrawsItsLifetimeAndSpeed) {
    struct Case {
        int kind;
        int lifeBase, lifeSpan;
        float vyScale, vyShift, vxScale, vxShift, gravity, width, height;
    };
    // Life is lifeBase + draw % lifeSpan, and a speed is scale * fraction + shift. Kind 0
    // therefore lives 120 to 139 frames, and a fraction of 0.5 gives it vy = -3 * 0.5 + 0 = -1.5
    // and vx = 2 * 0.5 - 1 = 0.
    const Case cases[] = {
        {0, 120, 20, -3, 0, 2, -1, 0.15f, 2, 2},         {1, 30, 50, 1, -0.5f, 2, -1, -0.01f, 3, 3},
        {2, 10, 30, 1, -0.5f, 1, -0.5f, 0, 2, 2},        {3, 10, 30, 1, -0.5f, 1, -0.5f, 0, 2, 2},
        {4, 10, 30, 1, -0.5f, 1, -0.5f, 0, 2, 2},        {5, 10, 30, 1, -0.5f, 1, -0.5f, 0, 2, 2},
        {6, 20, 30, 1, -0.5f, 1, -0.5f, 0, 3, 1},        {7, 300, 30, 1, -0.5f, 1, -0.5f, 0, 200, 200},
    };
    // Stands on the very spot where the particles are made, so the overlap checks below cannot
    // pass through mere distance.
    Zombie* zombie = add(new Zombie(&level, 100, 100));
    for (const Case& c : cases) {
        for (unsigned seed = 0; seed < 8; ++seed) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << " seed " << seed);
            Random::seed(seed);
            Particle* p = add(new Particle(&level, 100, 100, c.kind));
            // Rewinds to the state the constructor started from. The three draws that follow must
            // stay in separate statements in this order, because swapping vy and vx would hand
            // each the other's number.
            Random::seed(seed);
            int life = c.lifeBase + Random::next() % c.lifeSpan;
            float vy = c.vyScale * fraction() + c.vyShift;
            float vx = c.vxScale * fraction() + c.vxShift;
            EXPECT_EQ(p->life, life);
            EXPECT_EQ(p->maxLife, life);
            EXPECT_FLOAT_EQ(p->vy, vy);
            EXPECT_FLOAT_EQ(p->vx, vx);
            EXPECT_EQ(p->gravity, c.gravity);
            EXPECT_EQ(p->width, c.width);
            EXPECT_EQ(p->height, c.height);
            EXPECT_EQ(p->type, EntityType::Particle);
            EXPECT_FALSE(p->collidable);
            EXPECT_FALSE(p->overlaps(*zombie));
            EXPECT_FALSE(zombie->overlaps(*p));
        }
    }
}

TEST_F(ParticleTest, BloodFallsLandsAndLiesStillUntilItsEnd) {
    for (unsigned seed = 0; seed < 6; ++seed) {
        SCOPED_TRACE(seed);
        Random::seed(seed);
        Particle* blood = add(new Particle(&level, 200, 270, 0));
        int frame = 0;
        // The life limit ends the loop if the blood does not land, so a failure shows in the
        // assertion below and not as a hang.
        while (!blood->onGround && frame < blood->maxLife) {
            blood->update();
            ++frame;
        }
        ASSERT_TRUE(blood->onGround);
        float landedX = blood->x, landedY = blood->y;
        EXPECT_EQ(blood->vx, 0);
        EXPECT_EQ(blood->vy, 0);
        // Carries on with the same frame count, so both loops together make maxLife updates.
        // Checking removed before the update means the particle must outlast maxLife - 1 of them
        // and go on the last.
        for (; frame < blood->maxLife; ++frame) {
            EXPECT_FALSE(blood->removed);
            blood->update();
            ASSERT_EQ(blood->x, landedX);
            ASSERT_NEAR(blood->y, landedY, 1e-3);
        }
        EXPECT_TRUE(blood->removed);  // on its last frame of life, 120 to 139
        EXPECT_EQ(blood->life, 0);
    }
}

TEST_F(ParticleTest, OnlyThePlainTrailPassesThroughTiles) {
    // Both start inside the left wall, drifting further in.
    for (int kind : {2, 3}) {
        SCOPED_TRACE(kind);
        Particle* p = add(new Particle(&level, 8, 40, kind));
        // Replaces the random speeds so the path is known: in four frames a particle that ignores
        // tiles gets to x = 8 - 4 * 0.25 = 7 and y = 40 + 4 * 0.5 = 42.
        p->vx = -0.25f;
        p->vy = 0.5f;
        for (int i = 1; i <= 4; ++i) p->update();
        if (kind == 2) {
            EXPECT_FLOAT_EQ(p->x, 7);
            EXPECT_FLOAT_EQ(p->y, 42);
            EXPECT_EQ(p->vx, -0.25f);
        } else {
            EXPECT_EQ(p->x, 16);  // pushed out of the wall's face and stuck there
            EXPECT_EQ(p->vx, 0);
            EXPECT_EQ(p->vy, 0);
        }
    }
}

// Colours come out of the blend exactly: on a transparent target a pixel ends
// as (r * a / 255, g * a / 255, b * a / 255, a).
TEST_F(ParticleTest, ColoursFadeWithTheRemainingLife) {
    struct Case {
        int kind, life, maxLife;
        sf::Color colour;
    };
    // Alpha is 255 * life / maxLife cut to a whole number, so 15 of 60 gives 63 and 20 of 30 gives
    // 170. Kind 0 stays solid even at 10 of 130, and kind 1 loses green along with its alpha.
    const Case cases[] = {
        {0, 10, 130, sf::Color(208, 70, 72, 255)},   {1, 60, 60, sf::Color(255, 255, 0, 255)},
        {1, 15, 60, sf::Color(255, 63, 0, 63)},      {2, 10, 20, sf::Color(109, 194, 202, 127)},
        {3, 30, 30, sf::Color(89, 125, 206, 255)},   {4, 20, 30, sf::Color(245, 105, 4, 170)},
        {5, 1, 3, sf::Color(208, 70, 72, 85)},       {6, 40, 40, sf::Color(255, 0, 0, 255)},
    };
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(32, 32));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " life " << c.life);
        Particle* p = add(new Particle(&level, 10, 10, c.kind));
        p->life = c.life;
        p->maxLife = c.maxLife;
        // Wipes the previous case's pixels, which would otherwise blend with this one and upset
        // the sums.
        target.clear(sf::Color::Transparent);
        p->draw(target);
        sf::Image picture = pictureOf(target);
        // Kind 6 is a plus sign around (10, 10); the others a box from (10, 10).
        sf::Vector2u spot = c.kind == 6 ? sf::Vector2u(9, 10) : sf::Vector2u(10, 10);
        sf::Color seen = picture.getPixel(spot.x, spot.y);
        EXPECT_NEAR(seen.a, c.colour.a, 1);
        EXPECT_NEAR(seen.r, c.colour.r * c.colour.a / 255, 2);
        EXPECT_NEAR(seen.g, c.colour.g * c.colour.a / 255, 2);
        EXPECT_NEAR(seen.b, c.colour.b * c.colour.a / 255, 2);
        if (c.kind == 6) {
            EXPECT_NE(picture.getPixel(11, 10).a, 0);
            EXPECT_NE(picture.getPixel(10, 9).a, 0);
            EXPECT_NE(picture.getPixel(10, 11).a, 0);
            // The empty corners and the empty second pixel to the right pin the plus to arms one
            // pixel long.
            EXPECT_EQ(picture.getPixel(9, 9).a, 0);
            EXPECT_EQ(picture.getPixel(11, 11).a, 0);
            EXPECT_EQ(picture.getPixel(12, 10).a, 0);
        }
    }
}

TEST_F(ParticleTest, OnlyTheFlashDrawsARandomAngleEachFrame) {
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(32, 32));
    for (int kind = 0; kind <= 7; ++kind) {
        SCOPED_TRACE(kind);
        Particle* p = add(new Particle(&level, 10, 10, kind));
        // The test probes the generator's position, not the picture. After two draw calls the next
        // number must match a fresh replay, in which kind 7 skips two numbers, one per call, and
        // the other kinds skip none.
        Random::seed(21);
        p->draw(target);
        p->draw(target);
        int afterDrawing = Random::next();
        Random::seed(21);
        if (kind == 7) {
            Random::next();
            Random::next();
        }
        EXPECT_EQ(afterDrawing, Random::next());
    }
}

}  // namespace
