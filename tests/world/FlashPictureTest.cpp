// The final explosion's flashes are composed into one layer at the world's
// own resolution and laid over the arena in one draw call. Against each flash
// drawn as a turned white square straight into the window, in its turn, the
// picture may differ only where an edge moved by less than a world pixel
// (the layer's cells are world pixels), by the rounding of a hundred blends,
// and under the fire specks between the flashes (all of them now lie under
// the whole layer).

#include "FlashLayer.h"
#include "Game.h"
#include "GameTestSupport.h"
#include "Random.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const sf::Color kClear(222, 238, 214);

// Channels further apart than this differ.
constexpr int kRounding = 3;
// The renderer rounds each blend to whole levels: as the flashes fade, a
// faint flash over a light pixel adds nothing there, where the layer, which
// multiplies the light let through exactly, keeps the little each adds.
constexpr int kFaintRounding = 16;

int difference(sf::Color a, sf::Color b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

struct Comparison {
    long differing = 0;    ///< pixels further apart than the rounding
    long unexplained = 0;  ///< of those, pixels with no match within a world pixel
    long beyondRounding = 0;  ///< of those, pixels further apart than kFaintRounding
    int most = 0;          ///< the largest difference of a channel
    double mean = 0;       ///< the mean difference of the pixels
};

// Each pixel of `layered` that differs from `drawn` is looked for among the
// pixels of `drawn` around it, as far as `reach`.
Comparison compare(const sf::Image& layered, const sf::Image& drawn, int reach) {
    Comparison c;
    const sf::Vector2u size = layered.getSize();
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const sf::Color seen = layered.getPixel(x, y);
            const int d = difference(seen, drawn.getPixel(x, y));
            c.most = std::max(c.most, d);
            c.mean += d;
            if (d <= kRounding) continue;
            ++c.differing;
            bool matched = false;
            for (int dy = -reach; dy <= reach && !matched; ++dy)
                for (int dx = -reach; dx <= reach && !matched; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h)
                        matched = difference(seen, drawn.getPixel(nx, ny)) <= kRounding;
                }
            if (!matched) ++c.unexplained;
            if (!matched && d > kFaintRounding) ++c.beyondRounding;
        }
    }
    c.mean /= static_cast<double>(w) * h;
    return c;
}

// One frame of `game`, unshaken, drawn as the game draws it, or with every
// entity drawing itself in turn (the flashes as turned squares).
sf::Image frame(Game& game, sf::Vector2u size, bool layered) {
    sf::RenderTexture target;
    target.create(size.x, size.y);
    target.clear(kClear);
    const int shake = game.level.shakeDuration;
    game.level.shakeDuration = 0;
    Random::seed(100);  // the same angles both ways
    if (layered) {
        game.draw(target);
    } else {
        game.view.setCenter(200, 152);
        target.setView(game.view);
        game.level.draw(target);
        for (Entity* e : game.entities) e->draw(target);
    }
    target.display();
    game.level.shakeDuration = shake;
    return target.getTexture().copyToImage();
}

bool flashing(const Game& game) {
    return std::any_of(game.entities.begin(), game.entities.end(), isFlash);
}

// QUILLMARSH_FLASH_PICTURES=folder keeps the frames compared, both ways.
void keep(const sf::Image& image, const std::string& name) {
    if (const char* folder = std::getenv("QUILLMARSH_FLASH_PICTURES"))
        image.saveToFile(std::string(folder) + "/" + name + ".png");
}

}  // namespace

TEST(FlashPicture, LayerMatchesEachFlashDrawnInTurnButForEdgesWithinAWorldPixel) {
    Random::seed(9);
    FakeDevices devices;
    Game game;
    skipTitle(game, devices);
    detonateMidArena(game);

    struct Size {
        sf::Vector2u pixels;
        int reach;  // a world pixel, rounded up
    };
    const Size sizes[] = {{{800, 600}, 2}, {{1280, 960}, 4}};
    int checked = 0;
    for (int step = 0; flashing(game); ++step) {
        if (step == 1 || step == 150 || step == 280 || step == 300 || step == 315) {
            for (const Size& size : sizes) {
                SCOPED_TRACE(testing::Message() << "frame " << step << " at " << size.pixels.x << "x"
                                                << size.pixels.y);
                const sf::Image layered = frame(game, size.pixels, true);
                const sf::Image drawn = frame(game, size.pixels, false);
                const Comparison c = compare(layered, drawn, size.reach);
                const long pixels = static_cast<long>(size.pixels.x) * size.pixels.y;
                std::printf("frame %d, %ux%u: %ld of %ld pixels differ (%.1f %%), %ld not within "
                            "a world pixel (%ld by more than %d), by %d at most, %.2f on average\n",
                            step, size.pixels.x, size.pixels.y, c.differing, pixels,
                            100.0 * c.differing / pixels, c.unexplained, c.beyondRounding,
                            kFaintRounding, c.most, c.mean);
                EXPECT_LT(c.differing, pixels / 10);
                // The fire specks between the flashes, now under all of them.
                EXPECT_LT(c.beyondRounding, pixels / 1000);
                EXPECT_LT(c.mean, 2.0);
                const std::string name = "flash-" + std::to_string(step) + "-" +
                                         std::to_string(size.pixels.x);
                keep(layered, name + "-layer");
                keep(drawn, name + "-each");
                ++checked;
            }
        }
        game.update();
    }
    EXPECT_EQ(checked, 10);
}

// Made ready while the charge swells, the layer must leave the picture alone.
TEST(FlashPicture, PreparingTheLayerDrawsNothing) {
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(800, 600));
    target.setView(sf::View(sf::FloatRect(0, 0, 400, 300)));
    target.clear(kClear);
    FlashLayer flashes;
    flashes.prepare(target);
    flashes.prepare(target);  // every frame of the swell
    target.display();
    const sf::Image image = target.getTexture().copyToImage();
    long changed = 0;
    for (unsigned y = 0; y < 600; ++y)
        for (unsigned x = 0; x < 800; ++x) changed += image.getPixel(x, y) != kClear;
    EXPECT_EQ(changed, 0);
}
