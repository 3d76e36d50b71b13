/*
 * Checks the arena that build() makes: tile kinds, open faces, spawned entities, the entrance and
 * the drawn picture. The fixture attaches an entity list and then builds, so each of its tests
 * starts from a finished grid and a filled list. Grids are compared either as text against the map
 * or as a flat snapshot taken before and after an operation. The last tests use a bare Level that
 * was never built, to check the shake and the entity list alone.
 */
#include "Assets.h"
#include "Entity.h"
#include "Level.h"
#include "Projectile.h"

#include <SFML/Graphics/RenderTexture.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The arena after build(), entrance closed: '#' solid, '.' empty.
const std::vector<std::string> kBuiltMap = {
    "#########################",  //  0
    "#.......................#",  //  1
    "#.......................#",  //  2
    "#.......................#",  //  3
    "#.......................#",  //  4
    "#.......................#",  //  5
    "#.......................#",  //  6
    "#.......#########.......#",  //  7
    "#.......................#",  //  8
    "#.......................#",  //  9
    "#.......................#",  // 10
    "#####...............#####",  // 11
    "#####...............#####",  // 12
    "#####...............#####",  // 13
    "#.......................#",  // 14
    "#.......................#",  // 15
    "#.....####.....####.....#",  // 16
    "#.....####.....####.....#",  // 17
    "#########################",  // 18
};

// A built 25 x 19 level wired to its own entity list, which it cleans up.
class BuiltLevel : public ::testing::Test {
protected:
    // The list must be attached before build(), which puts the spawned entities into it.
    BuiltLevel() : level(25, 19) {
        level.setEntities(&entities);
        level.build();
    }
    // Entities belong to whoever owns the list. This body runs before the members are destroyed,
    // so the level still exists while its entities are deleted.
    ~BuiltLevel() override {
        for (Entity* e : entities) delete e;
    }

    std::string mapRow(unsigned row) {
        std::string text;
        for (unsigned col = 0; col < level.width; ++col) {
            const int kind = level.tile(col, row).kind;
            // The map contains no '?', so a tile of an unexpected kind makes the row comparison
            // fail.
            text += kind == 2 ? '#' : kind == 0 ? '.' : '?';
        }
        return text;
    }

    // Every tile's kind and face flags, to compare whole grids.
    std::vector<int> snapshot() {
        // Each tile adds six numbers, flags as 0 or 1, in column order. Two snapshots are equal
        // only if kinds and faces both match, so a stale face flag shows up even where the kinds
        // agree.
        std::vector<int> all;
        for (const auto& column : level.tiles)
            for (const Tile& t : column)
                all.insert(all.end(), {t.kind, t.solid, t.openLeft, t.openRight, t.openTop,
                                       t.openBottom});
        return all;
    }

    std::vector<Entity*> entities;
    Level level;
};

}  // namespace

TEST_F(BuiltLevel, LayoutMatchesTheMap) {
    ASSERT_EQ(level.tiles.size(), 25u);
    for (unsigned row = 0; row < 19; ++row) EXPECT_EQ(mapRow(row), kBuiltMap[row]) << "row " << row;
}

TEST_F(BuiltLevel, SpawnsFivePadsThenThePedestalThenTheRestingProjectile) {
    struct Expected {
        int type;
        float x, y;
    };
    // Positions are in pixels, 16 to a tile. The pads mirror each other around the middle: 64 and
    // 320, like 96 and 288, add up to 384, twice the 192 of the centre pad. The order is checked
    // too, as the entities are compared by index.
    const Expected expected[] = {
        {EntityType::Bouncy, 64, 168},  {EntityType::Bouncy, 96, 248},
        {EntityType::Bouncy, 192, 280}, {EntityType::Bouncy, 288, 248},
        {EntityType::Bouncy, 320, 168}, {EntityType::Pedestal, 197, 96},
        {EntityType::Projectile, 197, 91},
    };
    // A fatal check, because the loop below indexes the table by the size of the list.
    ASSERT_EQ(entities.size(), std::size(expected));
    for (std::size_t i = 0; i < entities.size(); ++i) {
        EXPECT_EQ(entities[i]->type, expected[i].type) << i;
        EXPECT_FLOAT_EQ(entities[i]->x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(entities[i]->y, expected[i].y) << i;
    }
    auto* projectile = static_cast<Projectile*>(entities.back());
    EXPECT_TRUE(projectile->resting);
    EXPECT_EQ(projectile->vx, 0);
    EXPECT_EQ(projectile->vy, 1);
}

TEST_F(BuiltLevel, FacesAreOpenOnlyTowardsEmptyTilesInsideTheGrid) {
    // The row-7 platform: tops and bottoms open, only its ends open sideways.
    for (int col = 8; col <= 16; ++col) {
        const Tile& t = level.tile(col, 7);
        SCOPED_TRACE("platform column " + std::to_string(col));
        EXPECT_TRUE(t.solid);
        EXPECT_TRUE(t.openTop);
        EXPECT_TRUE(t.openBottom);
        EXPECT_EQ(t.openLeft, col == 8);
        EXPECT_EQ(t.openRight, col == 16);
    }
    // Walled in on all four sides.
    const Tile& inner = level.tile(2, 12);
    // Column 2, row 12 is the middle row of the left block, which spans rows 11 to 13 and columns
    // 0 to 4.
    EXPECT_TRUE(inner.solid);
    EXPECT_FALSE(inner.openLeft || inner.openRight || inner.openTop || inner.openBottom);
    // Border faces never open outwards.
    const Tile& leftWall = level.tile(0, 5);
    EXPECT_TRUE(leftWall.openRight);
    EXPECT_FALSE(leftWall.openLeft || leftWall.openTop || leftWall.openBottom);
    const Tile& floor = level.tile(12, 18);
    EXPECT_TRUE(floor.openTop);
    EXPECT_FALSE(floor.openBottom || floor.openLeft || floor.openRight);
    // Empty tiles carry no flags.
    const Tile& air = level.tile(5, 5);
    EXPECT_FALSE(air.solid || air.openLeft || air.openRight || air.openTop || air.openBottom);
}

TEST_F(BuiltLevel, EntranceOpensAndClosesWithoutAnySoundWhenAskedSo) {
    const std::vector<int> closed = snapshot();
    const std::size_t voices = Assets::soundPoolSize();

    // The entrance is columns 9 and 10 of the top row. Opening it must also update the faces of
    // the solid tiles beside it, 8 and 11, while column 7 still borders a solid tile and stays
    // shut.
    level.openEntrance(false);
    EXPECT_EQ(level.tile(9, 0).kind, 0);
    EXPECT_EQ(level.tile(10, 0).kind, 0);
    EXPECT_FALSE(level.tile(9, 0).solid);
    EXPECT_TRUE(level.tile(8, 0).openRight);
    EXPECT_TRUE(level.tile(11, 0).openLeft);
    EXPECT_FALSE(level.tile(7, 0).openRight);

    level.closeEntrance(false);
    EXPECT_EQ(snapshot(), closed);
    EXPECT_FALSE(level.tile(8, 0).openRight);
    // An unchanged pool size shows that neither call added a voice.
    EXPECT_EQ(Assets::soundPoolSize(), voices);
}

TEST_F(BuiltLevel, BuildingAgainReproducesTheGridWithTheEntranceClosed) {
    const std::vector<int> first = snapshot();
    level.openEntrance(false);
    level.build();
    EXPECT_EQ(snapshot(), first);
    // The second build appends its seven entities and leaves the first seven in the list: 2 * 7 =
    // 14.
    EXPECT_EQ(entities.size(), 14u);
}

TEST_F(BuiltLevel, DrawsSolidTilesInStoneAndLeavesTheRestAlone) {
    sf::RenderTexture canvas;
    // 25 columns and 19 rows of 16 pixels give 400 by 304.
    ASSERT_TRUE(canvas.create(400, 304));
    const sf::Color background(222, 238, 214);
    canvas.clear(background);
    level.draw(canvas);
    // The texture holds the finished picture only after display(), so this must come before the
    // copy.
    canvas.display();
    const sf::Image shot = canvas.getTexture().copyToImage();
    const sf::Color stone(78, 74, 78);
    // Dividing a pixel by 16 gives its tile: (200, 120) is column 12, row 7, and (72, 168) is
    // column 4, row 10.
    EXPECT_EQ(shot.getPixel(8, 150), stone);      // left wall
    EXPECT_EQ(shot.getPixel(200, 120), stone);    // platform, row 7
    EXPECT_EQ(shot.getPixel(100, 270), stone);    // low block
    EXPECT_EQ(shot.getPixel(200, 200), background);
    EXPECT_EQ(shot.getPixel(72, 168), background);  // a spawned pad's marker is empty
}

TEST(Level, ShakeReplacesTheRunningShake) {
    Level level(25, 19);
    EXPECT_EQ(level.shakeDuration, 0);
    level.shake(340, 2);
    // The second shake is shorter but stronger, so keeping the larger value or adding the two
    // would fail one of the checks.
    level.shake(5, 9);
    EXPECT_EQ(level.shakeDuration, 5);
    EXPECT_EQ(level.shakeMagnitude, 9);
}

TEST(Level, AddEntityKeepsTheOrderOfArrival) {
    Level level(25, 19);
    std::vector<Entity*> list;
    level.setEntities(&list);
    // These entities live on the stack, so the list here must not be deleted through as the
    // fixture does.
    Entity a(&level, 8, 0, 0, 2, 2), b(&level, 8, 0, 0, 2, 2);
    level.addEntity(&a);
    level.addEntity(&b);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], &a);
    EXPECT_EQ(list[1], &b);
}

TEST(LevelDeathTest, AddEntityWithoutAListStopsOnTheAssertion) {
    // This style runs the test program afresh for the child process instead of carrying on from a
    // fork, which matters if other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Level level(25, 19);
    Entity e(&level, 8, 0, 0, 2, 2);
    // The second argument is a pattern that must match what the dying process writes to stderr.
    EXPECT_DEATH(level.addEntity(&e), "entities");
}
