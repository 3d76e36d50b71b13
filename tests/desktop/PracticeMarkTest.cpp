// The PRACTICE mark and F5's hint: that they read over every screen, that
// the hint keeps clear of the game-over caption, and that a session of the
// player's own never shows either, through the real frame loop and window.

#include "FrameLoop.h"
#include "GameTestSupport.h"
#include "GameWindow.h"
#include "Player.h"
#include "PracticeMark.h"
#include "WindowPicture.h"

#include <SFML/Graphics/RenderTexture.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

namespace {

// The contrast ratio of two colours, from 1 (the same) to 21 (black and white).
double contrast(sf::Color a, sf::Color b) {
    const auto luminance = [](sf::Color c) {
        const auto linear = [](sf::Uint8 channel) {
            const double v = channel / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Kills the player of a game in the arena and lets the darkness close in.
void dieAndDarken(Game& game) {
    game.player->health = 1;
    game.player->hurt();
    for (int frame = 0; frame < 400 && !game.acceptsRestart(); ++frame) game.update();
}

struct Screen {
    const char* name;
    std::function<void(Game&, FakeDevices&)> enter;
};

const Screen kScreens[] = {
    {"Title", [](Game& game, FakeDevices& keys) { game.input.devices = &keys; }},
    {"Arena",
     [](Game& game, FakeDevices& keys) {
         skipTitle(game, keys);
         for (int frame = 0; frame < 90; ++frame) game.update();
     }},
    {"GameOver",
     [](Game& game, FakeDevices& keys) {
         skipTitle(game, keys);
         for (int frame = 0; frame < 90; ++frame) game.update();
         dieAndDarken(game);
         ASSERT_TRUE(game.acceptsRestart());
     }},
    {"EndingSky",
     [](Game& game, FakeDevices& keys) {
         game.input.devices = &keys;
         game.titleActive = false;
         game.bossDefeated = true;
         game.endingActive = true;
         for (int frame = 0; frame < 2000 && !game.endingSkyPhase; ++frame) game.update();
         ASSERT_TRUE(game.endingSkyPhase);
     }},
    {"EndingNight",
     [](Game& game, FakeDevices& keys) {
         game.input.devices = &keys;
         game.titleActive = false;
         game.bossDefeated = true;
         game.endingActive = true;
         for (int frame = 0; frame < 4000 && !game.endingNightPhase; ++frame) game.update();
         ASSERT_TRUE(game.endingNightPhase);
     }},
};

void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

// The game drawn whole into an 800x600 picture, and then `over` on it.
sf::Image drawn(Game& game, const std::function<void(sf::RenderTarget&)>& over) {
    sf::RenderTexture target;
    target.create(800, 600);
    target.clear(GameWindow::paper);
    game.view.setViewport(sf::FloatRect(0, 0, 1, 1));
    game.draw(target);
    if (over) over(target);
    target.display();
    return target.getTexture().copyToImage();
}

class MarkOverScreen : public ::testing::TestWithParam<Screen> {};

// Every pixel of the plate that is not the word's stands against its colour
// as well as body text must (4.5:1), whatever is under the plate.
TEST_P(MarkOverScreen, ReadsOverWhatIsUnderIt) {
    FakeDevices keys;
    Game game;
    GetParam().enter(game, keys);
    const sf::Image picture =
        drawn(game, [](sf::RenderTarget& target) { PracticeMark::draw(target, sf::FloatRect(0, 0, 1, 1)); });
    const sf::IntRect plate = scaledToWindow(PracticeMark::plateArea(), picture.getSize());
    int ink = 0;
    double worst = 21;
    for (int y = plate.top; y < plate.top + plate.height; ++y)
        for (int x = plate.left; x < plate.left + plate.width; ++x) {
            const sf::Color colour = picture.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
            if (colour == PracticeMark::kInk)
                ++ink;
            else
                worst = std::min(worst, contrast(colour, PracticeMark::kInk));
        }
    EXPECT_GT(ink, 200) << "the word is not drawn whole";
    EXPECT_GE(worst, 4.5);
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, MarkOverScreen, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

// The caption takes the quarter of the arena away from the body: for each,
// the hint leaves every pixel of the caption as it was, and reads on the
// darkness it is drawn over.
TEST(PracticeMark, TheWaveAgainHintKeepsClearOfTheGameOverCaption) {
    const sf::Vector2f bodies[] = {{60, 60}, {300, 60}, {60, 220}, {300, 220}};
    for (const sf::Vector2f body : bodies) {
        FakeDevices keys;
        Game game;
        skipTitle(game, keys);
        game.player->x = body.x;
        game.player->y = body.y;
        game.player->dead = true;
        game.deathTimer = 0;
        const sf::Image caption = drawn(game, {});
        const sf::Image withHint = drawn(game, [&](sf::RenderTarget& target) { PracticeMark::drawWaveAgain(target, game); });
        int captionPixels = 0, hintPixels = 0, covered = 0;
        double worst = 21;
        for (unsigned y = 0; y < 600; ++y)
            for (unsigned x = 0; x < 800; ++x) {
                const sf::Color before = caption.getPixel(x, y), after = withHint.getPixel(x, y);
                if (before == sf::Color::White) {
                    ++captionPixels;
                    covered += after != sf::Color::White;
                }
                if (after == before) continue;
                EXPECT_EQ(after, PracticeMark::kHintInk) << x << ", " << y;
                ++hintPixels;
                worst = std::min(worst, contrast(before, PracticeMark::kHintInk));
            }
        const std::string where = std::to_string(body.x) + ", " + std::to_string(body.y);
        EXPECT_GT(captionPixels, 500) << where << ": no caption";
        EXPECT_GT(hintPixels, 300) << where << ": the hint is not drawn whole";
        EXPECT_EQ(covered, 0) << where;
        EXPECT_GE(worst, 4.5) << where;
    }
}

// A session of the player's own, through the frame loop, in the arena and
// on its game-over screen once it takes a restart: neither the mark nor the
// hint on any frame. (The frame loop updates only while the window has the
// focus, which another test's window may take: the darkness is closed at once.)
TEST(PracticeMark, NeverShownInASessionOfThePlayersOwn) {
    sf::RenderWindow window(sf::VideoMode(800, 600, 32), "Quillmarsh");
    const sf::Image noIcon;
    GameWindow screen(window, noIcon);
    FakeDevices keys;
    Game game;
    skipTitle(game, keys);
    for (int frame = 0; frame < 90; ++frame) game.update();  // landed
    FrameLoop::Hooks session;
    session.unpaced = true;
    int frames = 0, marked = 0, hinted = 0, restartFrames = 0;
    session.frameDrawn = [&] {
        const sf::Image picture = windowPicture(window);
        marked += showsPracticeMark(picture);
        if (game.acceptsRestart()) {
            ++restartFrames;
            hinted += showsWaveAgain(picture, window, game);
        }
    };
    session.frameShown = [&] {
        if (++frames == 60) {
            game.player->health = 1;
            game.player->hurt();
            game.deathTimer = 0;
        }
        if (restartFrames == 200 || frames == 5000) window.close();
    };
    FrameLoop::run(screen, &game, session);
    EXPECT_EQ(restartFrames, 200) << "the game-over screen did not take a restart";
    EXPECT_EQ(marked, 0);
    EXPECT_EQ(hinted, 0);
}

}  // namespace
