#include "Assets.h"
#include "PixelPicture.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/View.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// A PixelPicture must give exactly the pixels the sprites it was made from
// draw, over a background, through the views the game uses.
namespace {

const sf::Color kBackground(78, 74, 78, 255);

// The first pixel where the two pictures differ, or a success.
::testing::AssertionResult samePixels(const sf::Image& a, const sf::Image& b) {
    const sf::Vector2u size = a.getSize();
    if (std::memcmp(a.getPixelsPtr(), b.getPixelsPtr(), size.x * size.y * 4) == 0)
        return ::testing::AssertionSuccess();
    for (unsigned y = 0; y < size.y; ++y) {
        for (unsigned x = 0; x < size.x; ++x) {
            const sf::Color p = a.getPixel(x, y), q = b.getPixel(x, y);
            if (p == q) continue;
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << "): picture (" << int(p.r) << "," << int(p.g)
                   << "," << int(p.b) << "," << int(p.a) << "), sprite (" << int(q.r) << ","
                   << int(q.g) << "," << int(q.b) << "," << int(q.a) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Draws `draw` into a fresh target of `scale` times the 400x300 world.
template <typename Draw>
sf::Image drawn(unsigned scale, Draw draw) {
    sf::RenderTexture target;
    target.create(400 * scale, 300 * scale);
    target.setView(sf::View(sf::FloatRect(0, 0, 400, 300)));
    target.clear(kBackground);
    draw(target);
    target.display();
    return target.getTexture().copyToImage();
}

TEST(PixelPicture, TitlePicturesMatchTheirSpritesAtWholeScales) {
    const char* sheets[] = {"title.png",   "keyboard.png", "gamepad.png", "left.png",
                            "down.png",    "right.png",    "jump.png",    "throw.png",
                            "player_jumpfall.png"};
    for (const char* sheet : sheets) {
        sf::Sprite sprite(Assets::textureOrBlank(sheet));
        ASSERT_GT(sprite.getTexture()->getSize().x, 0u) << sheet;
        sprite.setPosition(113, 57);
        PixelPicture picture;
        picture.add(sprite);
        for (unsigned scale : {1u, 2u, 3u}) {
            const sf::Image expected = drawn(scale, [&](sf::RenderTarget& t) { t.draw(sprite); });
            const sf::Image actual = drawn(scale, [&](sf::RenderTarget& t) { picture.draw(t); });
            EXPECT_TRUE(samePixels(actual, expected)) << sheet << " at scale " << scale;
        }
    }
}

// Translucent texels are blended as the sprite blends them, a cell of a sheet
// is taken from its own place, and a scaled, mirrored sprite lands where its
// transform puts it.
TEST(PixelPicture, TranslucentTexelsCellsAndTransforms) {
    sf::Image sheet;
    sheet.create(8, 4, sf::Color::Transparent);
    const sf::Color colours[] = {sf::Color(250, 10, 10, 255), sf::Color(10, 250, 10, 128),
                                 sf::Color(10, 10, 250, 1), sf::Color(200, 200, 0, 255)};
    for (unsigned i = 0; i < 16; ++i) sheet.setPixel(4 + i % 4, i / 4, colours[(i * 7) % 4]);
    sheet.setPixel(5, 1, sf::Color::Transparent);
    sheet.setPixel(0, 0, sf::Color::White);  // in the cell that is not drawn
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(sheet));

    sf::Sprite sprite(texture, sf::IntRect(4, 0, 4, 4));
    sprite.setPosition(30, 40);
    sprite.setScale(-3, 2);
    PixelPicture picture;
    picture.add(sprite);
    picture.addRectangle(0, 0, 5, 5, sf::Color(0, 0, 0, 100));
    const auto expected = drawn(2, [&](sf::RenderTarget& t) {
        t.draw(sprite);
        sf::RectangleShape shade(sf::Vector2f(5, 5));
        shade.setFillColor(sf::Color(0, 0, 0, 100));
        t.draw(shade);
    });
    EXPECT_TRUE(samePixels(drawn(2, [&](sf::RenderTarget& t) { picture.draw(t); }), expected));
}

// Texts as the game writes them: lines, spaces and tabs, in white, in a
// colour and see-through, at the sizes the game uses.
TEST(PixelPicture, TextsMatchTheirDrawingAtWholeScales) {
    const sf::Font* font = Assets::getDefaultFont();
    ASSERT_NE(font, nullptr);
    struct Case {
        const char* string;
        unsigned size;
        sf::Color colour;
    };
    const Case cases[] = {
        {"Using Gamepad 3", 8, sf::Color::White},
        {"Hold down the key to use for Shoot\nBOUND\tWave 9 of 9", 8, sf::Color(245, 105, 4)},
        {"Press down over the pedestal to mute music", 8, sf::Color(0, 0, 0, 40)},
        {"Game Over", 24, sf::Color(208, 70, 72, 200)},
    };
    for (const Case& c : cases) {
        sf::Text text(sf::String(c.string), *font, c.size);
        text.setPosition(19, 150);
        text.setFillColor(c.colour);
        PixelPicture picture;
        picture.add(text);
        for (unsigned scale : {1u, 2u, 3u}) {
            const sf::Image expected = drawn(scale, [&](sf::RenderTarget& t) { t.draw(text); });
            const sf::Image actual = drawn(scale, [&](sf::RenderTarget& t) { picture.draw(t); });
            EXPECT_TRUE(samePixels(actual, expected)) << c.string << " at scale " << scale;
        }
    }
}

TEST(PixelPicture, NothingAddedOrABlankTextureDrawsNothing) {
    const sf::Image background = drawn(1, [](sf::RenderTarget&) {});
    PixelPicture empty;
    sf::Texture blank;
    empty.add(sf::Sprite(blank));
    EXPECT_TRUE(samePixels(drawn(1, [&](sf::RenderTarget& t) { empty.draw(t); }), background));
}

// The cover of a grid: every needed cell ('x') in exactly one block, blocks
// only on allowed cells ('x' or 'o'), and a run repeated on the rows below
// stacked into one block.
TEST(PixelPicture, CoverStaysOnAllowedCellsAndCoversEachNeededCellOnce) {
    const std::string rows[] = {"xxo.x", "xxo.x", "oo..o", "xoxxx", "....."};
    std::vector<bool> allows, needs;
    for (const std::string& row : rows) {
        for (char c : row) {
            allows.push_back(c != '.');
            needs.push_back(c == 'x');
        }
    }
    const std::vector<PixelPicture::Block> blocks = PixelPicture::cover(5, 5, allows, needs);
    // xxo twice, x twice, xoxxx; the row "oo..o" needs nothing.
    EXPECT_EQ(blocks.size(), 3u);
    for (unsigned row = 0; row < 5; ++row) {
        for (unsigned col = 0; col < 5; ++col) {
            int covering = 0;
            for (const PixelPicture::Block& b : blocks)
                if (col >= b.left && col < b.right && row >= b.top && row < b.bottom) ++covering;
            const char cell = rows[row][col];
            if (cell != 'o') {
                EXPECT_EQ(covering, cell == 'x' ? 1 : 0) << col << ", " << row;
            }
        }
    }
}

}  // namespace
