#include "Entity.h"
#include "Level.h"
#include "Random.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/View.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Level::draw sends the solid tiles as one batch of rectangles. These tests
// draw the same level both ways, batched and one 16x16 rectangle per tile as
// the picture is defined, and require every pixel to be the same, over the
// views the game shows: at rest, shaken by every offset the camera can draw,
// and in windows of other sizes.
namespace {

const sf::Color kClear(222, 238, 214, 255);

// A built level wired to its own entity list, which it cleans up.
struct OwnedLevel {
    OwnedLevel() {
        level.setEntities(&entities);
        level.build();
    }
    ~OwnedLevel() {
        for (Entity* e : entities) delete e;
    }
    Level level{25, 19};
    std::vector<Entity*> entities;
};

// The tiles as the picture defines them: one rectangle each, column by column.
void drawTileByTile(Level& level, sf::RenderTarget& target) {
    sf::RectangleShape block(sf::Vector2f(16, 16));
    block.setFillColor(sf::Color(78, 74, 78, 255));
    for (unsigned col = 0; col < level.width; ++col) {
        for (unsigned row = 0; row < level.height; ++row) {
            if (level.tiles[col][row].kind != 2) continue;
            block.setPosition(16.f * col, 16.f * row);
            target.draw(block);
        }
    }
}

class Pictures {
public:
    Pictures(unsigned width, unsigned height) {
        batched.create(width, height);
        reference.create(width, height);
    }

    // Draws the level both ways through `view`; returns the first pixel that
    // differs, or a success.
    ::testing::AssertionResult same(Level& level, const sf::View& view) {
        batched.clear(kClear);
        batched.setView(view);
        level.draw(batched);
        batched.display();
        reference.clear(kClear);
        reference.setView(view);
        drawTileByTile(level, reference);
        reference.display();

        const sf::Image a = batched.getTexture().copyToImage();
        const sf::Image b = reference.getTexture().copyToImage();
        const sf::Vector2u size = a.getSize();
        if (std::memcmp(a.getPixelsPtr(), b.getPixelsPtr(), size.x * size.y * 4) == 0)
            return ::testing::AssertionSuccess();
        for (unsigned y = 0; y < size.y; ++y) {
            for (unsigned x = 0; x < size.x; ++x) {
                if (a.getPixel(x, y) == b.getPixel(x, y)) continue;
                const sf::Color p = a.getPixel(x, y), q = b.getPixel(x, y);
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") of " << size.x << "x" << size.y
                       << " with the view centred on (" << view.getCenter().x << ", "
                       << view.getCenter().y << "): batched (" << int(p.r) << "," << int(p.g)
                       << "," << int(p.b) << "," << int(p.a) << "), tile by tile (" << int(q.r)
                       << "," << int(q.g) << "," << int(q.b) << "," << int(q.a) << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }

private:
    sf::RenderTexture batched, reference;
};

// The game view centred as the camera places it: at rest, or shaken by a
// random offset of up to `magnitude` pixels on each axis.
sf::View gameView(int magnitude) {
    sf::View view(sf::Vector2f(200, 152), sf::Vector2f(400, 300));
    if (magnitude > 0) {
        const int r1 = Random::next();
        const float m = static_cast<float>(magnitude);
        const int r2 = Random::next();
        view.setCenter(200.f + m * 2.f * (r2 / 32767.f) - m, 152.f + m * 2.f * (r1 / 32767.f) - m);
    }
    return view;
}

TEST(DrawBatching, TilesMatchTileByTileAtRestAndInEveryShake) {
    OwnedLevel built;
    Pictures pictures(800, 600);
    Random::seed(7);
    // The magnitudes the game shakes with: 2 (landing, entrance, boss, final
    // explosion) and 3 + 3 x hits for projectile strikes.
    const int magnitudes[] = {0, 2, 3, 6, 9, 12};
    for (bool entranceOpen : {true, false}) {
        if (entranceOpen)
            built.level.openEntrance(false);
        else
            built.level.closeEntrance(false);
        for (int magnitude : magnitudes) {
            const int views = magnitude == 0 ? 1 : 16;
            for (int i = 0; i < views; ++i)
                ASSERT_TRUE(pictures.same(built.level, gameView(magnitude)))
                    << "entrance " << (entranceOpen ? "open" : "closed");
        }
    }
}

TEST(DrawBatching, TilesMatchTileByTileInResizedWindows) {
    OwnedLevel built;
    built.level.openEntrance(false);
    Random::seed(11);
    // Sizes the 4:3 rule gives a resized window, odd scales included.
    const sf::Vector2u sizes[] = {{640, 480}, {1024, 768}, {801, 600}, {333, 249}, {1280, 960}};
    for (const sf::Vector2u& size : sizes) {
        Pictures pictures(size.x, size.y);
        for (int i = 0; i < 8; ++i)
            ASSERT_TRUE(pictures.same(built.level, gameView(i == 0 ? 0 : 2 + i % 8)));
    }
}

TEST(DrawBatching, AGridWithoutSolidTilesDrawsNothing) {
    Level empty(25, 19);
    Pictures pictures(800, 600);
    EXPECT_TRUE(pictures.same(empty, gameView(0)));
}

}  // namespace
