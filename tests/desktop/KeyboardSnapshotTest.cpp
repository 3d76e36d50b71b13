#include "SnapshotDevices.h"

#include <SFML/Window/Keyboard.hpp>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <set>
#include <string>

// Presses every key code the X server has, one at a time, through XTEST, and
// checks that the one-request keyboard snapshot answers each of the 101 key
// queries as the window library's own per-key query does at that moment. The
// presses reach every client of the display, so this runs only on a display
// of its own (tests/e2e/keyboard_snapshot.sh starts one).
TEST(KeyboardSnapshot, AnswersEveryKeyAsTheWindowLibraryDoes) {
    if (!std::getenv("QUILLMARSH_OWN_DISPLAY"))
        GTEST_SKIP() << "presses real keys: run through tests/e2e/keyboard_snapshot.sh";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    int eventBase, errorBase, major, minor;
    ASSERT_TRUE(XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor));
    int minCode, maxCode;
    XDisplayKeycodes(display, &minCode, &maxCode);

    SnapshotDevices devices;
    std::set<int> keysSeenDown;
    for (int code = minCode; code <= maxCode; ++code) {
        XTestFakeKeyEvent(display, static_cast<unsigned>(code), True, CurrentTime);
        XSync(display, False);
        devices.beginFrame();
        for (int key = 0; key < Devices::keyCount; ++key) {
            const bool expected = sf::Keyboard::isKeyPressed(static_cast<sf::Keyboard::Key>(key));
            ASSERT_EQ(devices.isKeyPressed(key), expected)
                << "key " << key << " with X key code " << code << " held";
            if (expected) keysSeenDown.insert(key);
        }
        XTestFakeKeyEvent(display, static_cast<unsigned>(code), False, CurrentTime);
        XSync(display, False);
        devices.beginFrame();
        for (int key = 0; key < Devices::keyCount; ++key)
            ASSERT_FALSE(devices.isKeyPressed(key)) << "key " << key << " after releasing " << code;
    }
    // Not vacuous: every key was seen down, but for F13 to F15, which Xvfb's
    // keyboard map leaves out.
    std::string unseen;
    for (int key = 0; key < Devices::keyCount; ++key)
        if (!keysSeenDown.count(key) && key != sf::Keyboard::F13 && key != sf::Keyboard::F14 &&
            key != sf::Keyboard::F15)
            unseen += " " + std::to_string(key);
    EXPECT_EQ(unseen, "") << "never seen down";
    XCloseDisplay(display);
}
