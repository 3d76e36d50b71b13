#include "Entity.h"
#include "Level.h"

#include <SFML/Graphics/RenderTexture.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A small arena drawn as text: '#' solid, anything else empty.
//   the floor (row 9) has its top face at y = 144, the ceiling (row 0) its
//   bottom face at y = 16, the right wall (column 11) its left face at x = 176;
//   columns 3 and 5 leave a one-tile gap (x 64 to 80) in rows 2 to 4;
//   the 3 x 3 block in columns 7 to 9 hides every face of tile (8, 4).
const std::vector<std::string> kArena = {
    "############",  // 0
    "#..........#",  // 1
    "#..#.#.....#",  // 2
    "#..#.#.###.#",  // 3
    "#..#.#.###.#",  // 4
    "#......###.#",  // 5
    "#..........#",  // 6
    "#..........#",  // 7
    "#..........#",  // 8
    "############",  // 9
};

void layOut(Level& level, const std::vector<std::string>& rows) {
    for (unsigned row = 0; row < rows.size(); ++row)
        for (unsigned col = 0; col < rows[row].size(); ++col)
            level.tile(col, row).kind = rows[row][col] == '#' ? 2 : 0;
    level.computeTileFaces();
}

struct Flags {
    bool onGround, blockedLeft, blockedRight, hitCeiling;
};

bool operator==(const Flags& a, const Flags& b) {
    return a.onGround == b.onGround && a.blockedLeft == b.blockedLeft &&
           a.blockedRight == b.blockedRight && a.hitCeiling == b.hitCeiling;
}

std::ostream& operator<<(std::ostream& out, const Flags& f) {
    return out << "{ground " << f.onGround << ", left " << f.blockedLeft << ", right "
               << f.blockedRight << ", ceiling " << f.hitCeiling << "}";
}

Flags flagsOf(const Entity& e) {
    return {e.onGround, e.blockedLeft, e.blockedRight, e.hitCeiling};
}

}  // namespace

TEST(Entity, StartsStillWithEveryFlagClearButCollidable) {
    Level level(25, 19);
    Entity e(&level, 3, 1.5f, 2.5f, 6, 13);
    EXPECT_EQ(e.level, &level);
    EXPECT_EQ(e.type, 3);
    EXPECT_EQ(e.vx, 0);
    EXPECT_EQ(e.vy, 0);
    EXPECT_EQ(flagsOf(e), (Flags{false, false, false, false}));
    EXPECT_FALSE(e.shielded);
    EXPECT_FALSE(e.isEnemy);
    EXPECT_TRUE(e.collidable);
    EXPECT_FALSE(e.removed);
}

TEST(Entity, TileStep) {
    Level level(12, 10);
    layOut(level, kArena);

    struct Case {
        const char* name;
        float x, y, width, height, vx, vy;
        float endX, endY, endVx, endVy;
        Flags flags;
    };
    const Case cases[] = {
        {"sinking into a floor of two tiles is pushed straight up", 30, 131.25f, 6, 13, 0, 0.25f,
         30, 131, 0, 0, {true, false, false, false}},
        {"resting exactly on the floor while falling: nothing", 30, 131, 6, 13, 0, 1,
         30, 131, 0, 1, {false, false, false, false}},
        {"resting exactly on the floor, still: a zero push down", 30, 131, 6, 13, 0, 0,
         30, 131, 0, 0, {false, false, false, true}},
        {"rising into the ceiling is put just below it", 100, 15.5f, 6, 13, 0.5f, -2,
         100, 16, 0.5f, 0, {false, false, false, true}},
        {"falling out of the ceiling's bottom face is left alone", 100, 15.5f, 6, 13, 0, 1,
         100, 15.5f, 0, 1, {false, false, false, false}},
        {"touching a wall on the right, still: blocked on the left", 170, 100, 6, 13, 0, 0,
         170, 100, 0, 0, {false, true, false, false}},
        {"touching a wall on the right while moving right: nothing", 170, 100, 6, 13, 1, 0,
         170, 100, 1, 0, {false, false, false, false}},
        {"pressing into a wall is pushed back out sideways", 170.5f, 100, 6, 13, 1, 0,
         170, 100, 0, 0, {false, false, true, false}},
        {"leaving a wall is not pulled back onto it", 170.5f, 100, 6, 13, -1, 0,
         170.5f, 100, -1, 0, {false, false, false, false}},
        {"a whole tile above the grid has no contact", 100, -70, 6, 13, 0, 3,
         100, -70, 0, 3, {false, false, false, false}},
        {"a whole tile left of the grid has no contact", -23, 100, 6, 13, -2, 0,
         -23, 100, -2, 0, {false, false, false, false}},
        {"in a one-tile gap touching both walls, the smaller push wins", 63.5f, 40, 16.75f, 13, 0,
         0, 63.25f, 40, 0, 0, {false, false, true, false}},
        {"inside a thick wall: no face to push out of", 133, 69, 6, 6, 1, 1,
         133, 69, 1, 1, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity e(&level, 2, c.x, c.y, c.width, c.height);
        e.vx = c.vx;
        e.vy = c.vy;
        // The step clears whatever the last frame left behind.
        e.onGround = e.blockedLeft = e.blockedRight = e.hitCeiling = true;
        e.resolveTileCollisions();
        EXPECT_FLOAT_EQ(e.x, c.endX);
        EXPECT_FLOAT_EQ(e.y, c.endY);
        EXPECT_FLOAT_EQ(e.vx, c.endVx);
        EXPECT_FLOAT_EQ(e.vy, c.endVy);
        EXPECT_EQ(flagsOf(e), c.flags);
    }
}

TEST(Entity, StandingOnTheFloorUnderGravityLandsEveryFrame) {
    Level level(12, 10);
    layOut(level, kArena);
    Entity e(&level, 0, 50, 131, 6, 13);
    for (int frame = 0; frame < 5; ++frame) {
        e.vy += 0.15f;
        e.y += e.vy;
        e.resolveTileCollisions();
        ASSERT_TRUE(e.onGround) << "frame " << frame;
        ASSERT_FLOAT_EQ(e.y, 131);
        ASSERT_EQ(e.vy, 0);
    }
}

TEST(Entity, Overlaps) {
    Level level(25, 19);
    struct Case {
        float x2, y2;
        bool firstCollidable, secondCollidable;
        bool expected;
    };
    // A 6 x 13 box at (10, 10) against a 6 x 6 box.
    const Case cases[] = {
        {16, 23, true, true, true},       // corners touch
        {16.01f, 23, true, true, false},  // just apart
        {4, 4, true, true, true},         // opposite corner touches
        {3.99f, 10, true, true, false},
        {12, 12, false, true, false},
        {12, 12, true, false, false},
        {12, 12, false, false, false},
    };
    for (const Case& c : cases) {
        Entity a(&level, 2, 10, 10, 6, 13);
        Entity b(&level, 6, c.x2, c.y2, 6, 6);
        a.collidable = c.firstCollidable;
        b.collidable = c.secondCollidable;
        EXPECT_EQ(a.overlaps(b), c.expected) << c.x2 << "," << c.y2;
        EXPECT_EQ(b.overlaps(a), c.expected) << c.x2 << "," << c.y2;
    }
}

TEST(Entity, IsOutsideLevel) {
    Level level(25, 19);
    struct Case {
        float x, y;
        bool expected;
    };
    // A 6 x 6 box on the 400 x 304 arena.
    const Case cases[] = {
        {400, 304, false}, {400.5f, 100, true}, {-6.5f, 100, true}, {-6, 100, false},
        {100, -6, false},  {100, -6.5f, true},  {100, 304.5f, true}, {-5, -5, false},
    };
    for (const Case& c : cases) {
        Entity e(&level, 6, c.x, c.y, 6, 6);
        EXPECT_EQ(e.isOutsideLevel(), c.expected) << c.x << "," << c.y;
    }
}

TEST(Entity, PushApartNudgesAlongTheSmallestDistance) {
    Level level(25, 19);
    struct Case {
        float x2, y2;
        float vx1, vy1, vx2, vy2;
    };
    // This entity is a 6 x 13 box at (10, 0), moving at (1, 1); the other
    // is the same size, moving at (-1, -1).
    const Case cases[] = {
        {14, 0, 0.5f, 1, -0.5f, -1},        // right edge 2 pixels into the other
        {6, 0, 1.5f, 1, -1.5f, -1},         // the other overlaps from the left by 2
        {10.5f, 10, 1, 0.25f, -1, -0.25f},  // 3 pixels deep vertically beats 5.5 across
        {11, 8, -0.25f, 1, 0.25f, -1},      // 5 and 5: a tie goes to the horizontal distance
    };
    for (const Case& c : cases) {
        Entity a(&level, 2, 10, 0, 6, 13);
        Entity b(&level, 2, c.x2, c.y2, 6, 13);
        a.vx = a.vy = 1;
        b.vx = b.vy = -1;
        a.pushApart(b);
        SCOPED_TRACE(std::to_string(c.x2) + "," + std::to_string(c.y2));
        EXPECT_FLOAT_EQ(a.vx, c.vx1);
        EXPECT_FLOAT_EQ(a.vy, c.vy1);
        EXPECT_FLOAT_EQ(b.vx, c.vx2);
        EXPECT_FLOAT_EQ(b.vy, c.vy2);
    }
}

// Identical boxes on the same spot offer no distance: the pair is nudged a
// quarter pixel apart along x instead of getting infinite velocities.
TEST(Entity, PushApartOfABoxInsideTheOtherStaysFinite) {
    Level level(25, 19);
    Entity a(&level, 2, 10, 10, 6, 13);
    Entity b(&level, 2, 10, 10, 6, 13);
    Entity big(&level, 9, 0, 0, 20, 32);
    a.pushApart(b);
    EXPECT_FLOAT_EQ(a.vx, -0.25f);
    EXPECT_FLOAT_EQ(b.vx, 0.25f);
    EXPECT_EQ(a.vy, 0);
    EXPECT_EQ(b.vy, 0);
    a.pushApart(big);
    EXPECT_TRUE(std::isfinite(a.vx) && std::isfinite(a.vy));
    EXPECT_TRUE(std::isfinite(big.vx) && std::isfinite(big.vy));
}

TEST(Entity, ShieldMarkerIsABlueDiscOverTheBoxCentre) {
    Level level(25, 19);
    Entity e(&level, 2, 20, 20, 6, 13);
    sf::RenderTexture canvas;
    ASSERT_TRUE(canvas.create(50, 50));
    canvas.clear(sf::Color::Black);
    e.drawShieldMarker(canvas);
    canvas.display();
    const sf::Image shot = canvas.getTexture().copyToImage();
    // Radius 13 / 1.5 = 8.67 around (23, 26.5): blue at alpha 50 over black.
    const sf::Color centre = shot.getPixel(23, 26);
    EXPECT_NEAR(centre.r, 100 * 50 / 255.0, 1.0);
    EXPECT_NEAR(centre.g, 100 * 50 / 255.0, 1.0);
    EXPECT_NEAR(centre.b, 255 * 50 / 255.0, 1.0);
    EXPECT_EQ(shot.getPixel(23, 40), sf::Color::Black);
    EXPECT_EQ(shot.getPixel(10, 26), sf::Color::Black);
}
