#include "Assets.h"
#include "Bouncy.h"
#include "FlashLayer.h"
#include "Game.h"
#include "GameTestSupport.h"
#include "Particle.h"
#include "Player.h"
#include "Random.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Text.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <ostream>

namespace sf {
inline std::ostream& operator<<(std::ostream& out, const Color& c) {
    return out << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
}  // namespace sf

namespace {

const sf::Color kClear(222, 238, 214);
const sf::Color kStone(78, 74, 78);
const sf::Color kRowGrey(133, 149, 161);
const sf::Color kCyan(0, 255, 255);

// One frame as the frame loop makes it, in a window-sized target.
sf::Image render(Game& game) {
    sf::RenderTexture target;
    target.create(800, 600);
    target.clear(kClear);
    game.draw(target);
    target.display();
    return target.getTexture().copyToImage();
}

// `c` under the black 100-alpha shade of the pause and of the title's bars.
sf::Color shaded(sf::Color c) {
    auto shade = [](sf::Uint8 v) { return static_cast<sf::Uint8>(v * 155 / 255); };
    return sf::Color(shade(c.r), shade(c.g), shade(c.b));
}

::testing::AssertionResult near(sf::Color actual, sf::Color expected) {
    if (std::abs(actual.r - expected.r) <= 1 && std::abs(actual.g - expected.g) <= 1 &&
        std::abs(actual.b - expected.b) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " instead of " << expected;
}

// Pixels of the arena view at rest: world (x, y) lands at (2x, 2(y - 2)).
sf::Color arenaPixel(const sf::Image& image, float x, float y) {
    return image.getPixel(static_cast<unsigned>(2 * x), static_cast<unsigned>(2 * (y - 2)));
}

// The title view shows world (x, y) at (2x, 2y).
sf::Color titlePixel(const sf::Image& image, float x, float y) {
    return image.getPixel(static_cast<unsigned>(2 * x), static_cast<unsigned>(2 * y));
}

TEST(TitlePicture, StoneShaftAndControlRows) {
    Game game;
    game.backdropPoints.clear();
    const sf::Image image = render(game);
    EXPECT_TRUE(near(titlePixel(image, 50, 50), kStone));
    EXPECT_TRUE(near(titlePixel(image, 100, 290), kStone));
    EXPECT_TRUE(near(titlePixel(image, 172, 50), kClear)) << "the shaft";
    EXPECT_TRUE(near(titlePixel(image, 146, 290), kClear));
    for (int row = 0; row < 5; ++row)
        EXPECT_TRUE(near(titlePixel(image, 380, 185.f + 25 * row), kRowGrey)) << "row " << row;
}

TEST(TitlePicture, RowsShowTheBindingProgress) {
    Game game;
    game.backdropPoints.clear();
    game.input.deviceChosen = true;
    game.input.bindIndex = 2;
    game.input.bindHold = 10;
    const sf::Image image = render(game);

    EXPECT_TRUE(near(titlePixel(image, 380, 193), shaded(kRowGrey))) << "row 0 bound";
    EXPECT_TRUE(near(titlePixel(image, 380, 218), shaded(kRowGrey))) << "row 1 bound";
    EXPECT_TRUE(near(titlePixel(image, 380, 268), kRowGrey)) << "row 3 plain";
    // Row 2's overlay is 200 * (10/40)^1.5 = 25 wide: pixels 392 to 441 of the target.
    EXPECT_TRUE(near(image.getPixel(441, 486), shaded(kRowGrey)));
    EXPECT_TRUE(near(image.getPixel(442, 486), kRowGrey));
    EXPECT_TRUE(near(image.getPixel(600, 486), kRowGrey));
}

// The title screen as its layout defines it: each part drawn in turn with the
// default render states, the pictures as sprites. The player figure is drawn
// where the game's own frame just placed it.
void drawTitlePartByPart(Game& game, sf::RenderTarget& target) {
    const auto rect = [&](float x, float y, float width, float height, sf::Color color) {
        sf::RectangleShape shape(sf::Vector2f(width, height));
        shape.setPosition(x, y);
        shape.setFillColor(color);
        target.draw(shape);
    };
    const auto text = [&](const std::string& string, float x, float y) {
        sf::Text caption(string, *Assets::getDefaultFont(), 8);
        caption.setPosition(x, y);
        caption.setFillColor(sf::Color::White);
        target.draw(caption);
    };
    const sf::Color shade(0, 0, 0, 100);
    const Input& input = game.input;
    target.setView(game.view);
    rect(0, 0, 400, 300, kStone);
    rect(144, 0, 32, 300, kClear);
    for (const sf::Vector2f& p : game.backdropPoints) rect(p.x, p.y, 1, 1, sf::Color(50, 60, 100));
    game.heroSprite->draw(target);
    game.keyboardIcon.setPosition(196, 150);
    game.gamepadIcon.setPosition(298, 150);
    game.keyboardIcon.draw(target);
    game.gamepadIcon.draw(target);
    if (!input.joystickConnected) rect(298, 150, 98, 20, sf::Color(0, 0, 0, 120));
    const float bar = input.deviceChosen ? 98.f : 98.f * input.deviceHold / 40.f;
    rect(input.useJoystick ? 298.f : 196.f, 150, bar, 20, shade);
    text(Game::deviceCaption(input.useJoystick, input.joystickId), input.useJoystick ? 323.f : 224.f,
         150);
    AnimatedSprite* icons[] = {&game.leftIcon, &game.downIcon, &game.rightIcon, &game.jumpIcon,
                               &game.throwIcon};
    for (int i = 0; i < 5; ++i) {
        const float y = 175.f + 25.f * i;
        rect(196, y, 200, 20, kRowGrey);
        if (i < input.bindIndex || (!input.binding && input.deviceChosen)) {
            rect(196, y, 200, 20, shade);
            text("BOUND", 221, y);
        } else if (i == input.bindIndex && input.deviceChosen) {
            rect(196, y, static_cast<float>(200 * std::pow(input.bindHold / 40.0, 1.5)), 20, shade);
            text(Game::controlCaption(i), 221, y);
        }
        icons[i]->setPosition(196, y);
        icons[i]->draw(target);
    }
    game.titleSprite.setPosition(196, 20);
    game.titleSprite.draw(target);
}

// The title screen draws its still parts in one batch and the moving ones
// around it; the picture must be the one the layout defines, pixel for pixel,
// through its whole course and at the window scales the game shows.
TEST(TitlePicture, SameAsEachPartDrawnInTurn) {
    struct Stage {
        const char* name;
        void (*set)(Game&);
    };
    const Stage stages[] = {
        {"nothing held", [](Game&) {}},
        {"keyboard held", [](Game& g) { g.input.deviceHold = 20; }},
        {"gamepad 3 held",
         [](Game& g) {
             g.input.joystickConnected = true;
             g.input.useJoystick = true;
             g.input.joystickId = 3;
             g.input.deviceHold = 33;
         }},
        {"binding row 2",
         [](Game& g) {
             g.input.deviceChosen = true;
             g.input.bindIndex = 2;
             g.input.bindHold = 10;
         }},
        {"all bound, figure falling",
         [](Game& g) {
             g.input.deviceChosen = true;
             g.input.binding = false;
             g.input.bindIndex = 5;
             g.titleExitTimer = 30;
         }},
    };
    // At 2.5 times, every other texel edge runs through pixel centres, and
    // there a sprite's sampling and a rectangle's edge may give the pixel to
    // different sides: such a pixel must show the colour of a neighbour in
    // the part-by-part picture, as an edge moved by one pixel does (a corner
    // where both edges moved, the colour of a diagonal neighbour).
    for (float scale : {2.f, 3.f, 3.2f, 2.5f}) {
        const bool exact = scale != 2.5f;
        for (const Stage& stage : stages) {
            Game game;
            for (int frame = 0; frame < 3; ++frame) game.updateTitle();  // dots on the move
            stage.set(game);
            const sf::Vector2u size(static_cast<unsigned>(400 * scale),
                                    static_cast<unsigned>(300 * scale));
            sf::RenderTexture batched, partByPart;
            batched.create(size.x, size.y);
            partByPart.create(size.x, size.y);
            batched.clear(kClear);
            game.draw(batched);
            batched.display();
            partByPart.clear(kClear);
            drawTitlePartByPart(game, partByPart);
            partByPart.display();
            const sf::Image a = batched.getTexture().copyToImage();
            const sf::Image b = partByPart.getTexture().copyToImage();
            int moved = 0, wrong = 0;
            for (unsigned y = 1; y + 1 < size.y; ++y) {
                for (unsigned x = 1; x + 1 < size.x; ++x) {
                    const sf::Color p = a.getPixel(x, y);
                    if (p == b.getPixel(x, y)) continue;
                    ++moved;
                    bool neighbours = false;
                    for (unsigned ny = y - 1; ny <= y + 1; ++ny)
                        for (unsigned nx = x - 1; nx <= x + 1; ++nx)
                            neighbours = neighbours || p == b.getPixel(nx, ny);
                    if (!neighbours) ++wrong;
                }
            }
            const std::size_t bytes = static_cast<std::size_t>(size.x) * size.y * 4;
            if (exact) {
                EXPECT_EQ(std::memcmp(a.getPixelsPtr(), b.getPixelsPtr(), bytes), 0)
                    << stage.name << " at scale " << scale;
            }
            EXPECT_EQ(wrong, 0) << stage.name << " at scale " << scale;
            EXPECT_LT(moved, static_cast<int>(size.x * size.y / 200)) << stage.name << " at scale " << scale;
        }
    }
}

TEST(ArenaPicture, TilesOnTheClearColour) {
    Game game;
    game.titleActive = false;
    const sf::Image image = render(game);
    EXPECT_TRUE(near(arenaPixel(image, 8, 150), kStone)) << "left wall";
    EXPECT_TRUE(near(arenaPixel(image, 40, 184), kStone)) << "left ledge block";
    EXPECT_TRUE(near(arenaPixel(image, 300, 50), kClear)) << "open air";
    EXPECT_TRUE(near(arenaPixel(image, 100, 301), kStone)) << "floor";
}

// Runs of particles are drawn in one call each; the picture must be that of
// every entity drawing itself in turn, blending order included: translucent
// specks at fractional places, overlapping, with other entities breaking the
// runs and flashes among them (composed into one layer laid where the last
// flash comes; FlashPicture compares that layer with the flashes drawn one
// by one), at whole and odd scales.
TEST(ArenaPicture, SpecksSameAsEachEntityDrawnInTurn) {
    Game game;
    game.titleActive = false;
    Random::seed(5);
    auto unit = [] { return Random::next() / 32767.f; };
    for (int i = 0; i < 400; ++i) {
        const int kind = i % 97 == 96 ? 7 : Random::next() % 7;
        Particle* speck = new Particle(&game.level, 10 + 380 * unit(), 10 + 280 * unit(), kind);
        speck->life = 1 + Random::next() % speck->maxLife;
        game.level.addEntity(speck);
        if (i % 50 == 25) game.level.addEntity(new Bouncy(&game.level, 380 * unit(), 280 * unit()));
    }
    for (float scale : {2.f, 2.5f, 3.f, 0.8325f}) {
        const sf::Vector2u size(static_cast<unsigned>(400 * scale),
                                static_cast<unsigned>(300 * scale));
        sf::RenderTexture batched, oneByOne;
        batched.create(size.x, size.y);
        oneByOne.create(size.x, size.y);
        Random::seed(9);  // the same angles for the flashes both ways
        batched.clear(kClear);
        game.draw(batched);
        batched.display();
        Random::seed(9);
        oneByOne.clear(kClear);
        oneByOne.setView(game.view);
        game.level.draw(oneByOne);
        FlashLayer flashes;
        flashes.begin(game.view);
        std::size_t lastFlash = 0;
        for (std::size_t i = 0; i < game.entities.size(); ++i)
            if (isFlash(game.entities[i])) lastFlash = i;
        for (std::size_t i = 0; i < game.entities.size(); ++i) {
            Entity* e = game.entities[i];
            if (!isFlash(e)) {
                e->draw(oneByOne);
                continue;
            }
            static_cast<Particle*>(e)->addFlashTo(flashes);
            if (i == lastFlash) flashes.draw(oneByOne);
        }
        oneByOne.display();
        const sf::Image a = batched.getTexture().copyToImage();
        const sf::Image b = oneByOne.getTexture().copyToImage();
        const std::size_t bytes = static_cast<std::size_t>(size.x) * size.y * 4;
        EXPECT_EQ(std::memcmp(a.getPixelsPtr(), b.getPixelsPtr(), bytes), 0)
            << "at scale " << scale;
    }
}

TEST(ArenaPicture, PauseDimsAllButTheBottomTwoRows) {
    Game game;
    game.titleActive = false;
    game.paused = true;
    const sf::Image image = render(game);
    EXPECT_TRUE(near(arenaPixel(image, 8, 150), shaded(kStone)));
    EXPECT_TRUE(near(arenaPixel(image, 300, 50), shaded(kClear)));
    EXPECT_TRUE(near(arenaPixel(image, 100, 299.5f), shaded(kStone)));
    EXPECT_TRUE(near(arenaPixel(image, 100, 300.5f), kStone)) << "below the dimming";
}

// The banner's bar drains from 198 pixels with the countdown.
TEST(ArenaPicture, WaveBannerBarFollowsTheCountdown) {
    struct Case {
        bool runStarted;
        int waveIndex, countdown;
        int cyanPixels;  // along one row of the 800x600 target
    };
    const Case cases[] = {
        {true, 0, 180, 396}, {true, 0, 90, 198}, {true, 8, 1, 2}, {false, 0, 180, 0},
        {true, 0, 0, 0},     {true, 10, 90, 0},
    };
    for (const Case& c : cases) {
        Game game;
        game.titleActive = false;
        game.runStarted = c.runStarted;
        game.waveIndex = c.waveIndex;
        game.waveCountdown = c.countdown;
        const sf::Image image = render(game);
        int cyan = 0;
        for (unsigned x = 0; x < 800; ++x) cyan += image.getPixel(x, 120) == kCyan;
        EXPECT_NEAR(cyan, c.cyanPixels, 1) << "wave " << c.waveIndex << ", countdown "
                                           << c.countdown;
        if (c.cyanPixels > 0) {
            EXPECT_EQ(image.getPixel(202, 120), kCyan) << "the bar starts at x 101";
        }
    }
}

TEST(ArenaPicture, GameOverMaskClosesToRadius200AtDeathTimer60) {
    Game game;
    game.titleActive = false;
    game.player->x = 100;
    game.player->y = 140;
    const float cx = 100 + game.player->width / 2, cy = 140 + game.player->height / 2;
    const sf::Image alive = render(game);

    game.player->dead = true;
    game.deathTimer = 60;
    const sf::Image dead = render(game);
    EXPECT_EQ(arenaPixel(dead, cx + 190, cy), arenaPixel(alive, cx + 190, cy)) << "inside";
    EXPECT_EQ(arenaPixel(dead, cx + 210, cy), sf::Color::Black) << "outside";
    EXPECT_EQ(arenaPixel(dead, cx, cy - 100), arenaPixel(alive, cx, cy - 100));
    EXPECT_EQ(arenaPixel(dead, 390, 20), sf::Color::Black);
    EXPECT_TRUE(near(arenaPixel(dead, 390, 300.5f), kStone)) << "below the mask";
}

// The shake offsets the camera on exactly the requested number of drawn
// frames, by two fresh draws each (y first), also at magnitude 0.
TEST(ArenaCamera, ShakesForTheRequestedFramesOnly) {
    struct Case {
        int duration, magnitude;
    };
    const Case cases[] = {{3, 2}, {2, 0}};
    for (const Case& c : cases) {
        Game game;
        game.titleActive = false;
        sf::RenderTexture target;
        target.create(400, 300);

        Random::seed(11);
        std::vector<sf::Vector2f> expected;
        const float m = static_cast<float>(c.magnitude);
        for (int frame = 0; frame < c.duration; ++frame) {
            const int r1 = Random::next();
            const int r2 = Random::next();
            expected.emplace_back(200 + m * 2 * (r2 / 32767.f) - m, 152 + m * 2 * (r1 / 32767.f) - m);
        }
        expected.emplace_back(200, 152);
        const int nextDraw = Random::next();

        Random::seed(11);
        game.level.shake(c.duration, c.magnitude);
        for (const sf::Vector2f& centre : expected) {
            game.draw(target);
            EXPECT_EQ(game.view.getCenter(), centre) << c.duration << " frames of " << c.magnitude;
            EXPECT_EQ(target.getView().getCenter(), centre);
        }
        EXPECT_EQ(game.level.shakeDuration, 0);
        EXPECT_EQ(Random::next(), nextDraw) << "two draws per shaken frame, none after";
    }
}

}  // namespace
