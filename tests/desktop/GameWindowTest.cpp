/*
 * Checks, from tables of cases, where a 4:3 picture lies in a fullscreen window and which key
 * events the window takes for itself. The functions under test are called on the class, with a
 * size or with a key event, an Input and a title-screen flag, so no window is opened here. The key
 * test builds its Inputs first, as the table rows refer to them, and then puts each event to both
 * key functions.
 */
#include "GameWindow.h"
#include "Input.h"

#include <SFML/Window/Keyboard.hpp>

#include <gtest/gtest.h>

TEST(GameWindow, FullscreenKeepsTheLargest4By3PictureCentredBetweenBars) {
    struct Case {
        unsigned width, height;
        unsigned left, top, pictureWidth, pictureHeight;  // in pixels
    };
    const Case cases[] = {
        {1280, 1024, 0, 32, 1280, 960},  // bars above and below
        {1920, 1080, 240, 0, 1440, 1080},  // bars left and right
        {1024, 768, 0, 0, 1024, 768},    // exactly 4:3: no bars
        {1366, 768, 171, 0, 1024, 768},  // odd margin: the extra pixel goes right
        {801, 600, 0, 0, 800, 600},
    };
    for (const Case& c : cases) {
        // letterbox() answers in fractions of the window, so each is multiplied by the window's
        // size to compare pixels. At 1280x1024 the picture is 1280 * 3 / 4 = 960 high and the 64
        // rows left give 32 above it; at 801x600 the one spare column leaves the left margin at 0.
        const sf::FloatRect area = GameWindow::letterbox({c.width, c.height});
        EXPECT_FLOAT_EQ(area.left * c.width, static_cast<float>(c.left)) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(area.top * c.height, static_cast<float>(c.top)) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(area.width * c.width, static_cast<float>(c.pictureWidth));
        EXPECT_FLOAT_EQ(area.height * c.height, static_cast<float>(c.pictureHeight));
    }
    // A window without a size gets the whole area, not the result of a division by zero.
    EXPECT_EQ(GameWindow::letterbox({0, 0}), sf::FloatRect(0, 0, 1, 1));
}

// F11 and Alt+Enter switch fullscreen, F12 takes a screenshot: never a key
// bound as a control, nor on the title screen, where a held key is being bound.
TEST(GameWindow, WindowKeysNeverTakeABoundControlNorTheTitleScreen) {
    auto press = [](sf::Keyboard::Key code, bool alt) {
        sf::Event::KeyEvent key{};
        key.code = code;
        key.alt = alt;
        return key;
    };
    Input keyboard;
    keyboard.keyBinding = {sf::Keyboard::A, sf::Keyboard::S, sf::Keyboard::D, sf::Keyboard::W,
                           sf::Keyboard::J};
    Input f11AsJump = keyboard;
    f11AsJump.keyBinding[3] = sf::Keyboard::F11;
    Input f12AsLeft = keyboard;
    f12AsLeft.keyBinding[0] = sf::Keyboard::F12;
    Input altAsShoot = keyboard;
    altAsShoot.keyBinding[4] = sf::Keyboard::LAlt;
    // Copied from f11AsJump, so F11 stays bound in slot 3 and F12 joins it in slot 0: both would
    // be refused if the keyboard bindings still counted.
    Input gamepad = f11AsJump;
    gamepad.useJoystick = true;  // keyboard bindings left over from before count no more
    gamepad.keyBinding[0] = sf::Keyboard::F12;

    struct Case {
        const char* what;
        const Input& input;
        sf::Event::KeyEvent key;
        bool onTitle;
        bool toggles, shoots;
    };
    const Case cases[] = {
        {"F11", keyboard, press(sf::Keyboard::F11, false), false, true, false},
        {"Alt+Enter", keyboard, press(sf::Keyboard::Return, true), false, true, false},
        {"Enter alone", keyboard, press(sf::Keyboard::Return, false), false, false, false},
        {"another key", keyboard, press(sf::Keyboard::F10, false), false, false, false},
        {"F11 on the title screen", keyboard, press(sf::Keyboard::F11, false), true, false, false},
        {"F11 bound as Jump", f11AsJump, press(sf::Keyboard::F11, false), false, false, false},
        {"Alt+Enter with Alt bound", altAsShoot, press(sf::Keyboard::Return, true), false, false, false},
        {"F11 with a gamepad", gamepad, press(sf::Keyboard::F11, false), false, true, false},
        {"F12", keyboard, press(sf::Keyboard::F12, false), false, false, true},
        {"F12 with F11 bound", f11AsJump, press(sf::Keyboard::F12, false), false, false, true},
        {"Alt+F12 with Alt bound", altAsShoot, press(sf::Keyboard::F12, true), false, false, true},
        {"F12 on the title screen", keyboard, press(sf::Keyboard::F12, false), true, false, false},
        {"F12 bound as Left", f12AsLeft, press(sf::Keyboard::F12, false), false, false, false},
        {"F12 with a gamepad", gamepad, press(sf::Keyboard::F12, false), false, false, true},
    };
    for (const Case& c : cases) {
        // Both functions see every event, so a row for one key also shows that the other function
        // does not take it.
        EXPECT_EQ(GameWindow::isFullscreenToggle(c.key, c.input, c.onTitle), c.toggles) << c.what;
        EXPECT_EQ(GameWindow::isScreenshotKey(c.key, c.input, c.onTitle), c.shoots) << c.what;
    }
}
