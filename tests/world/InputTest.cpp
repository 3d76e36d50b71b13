#include "FakeDevices.h"
#include "Input.h"

#include <SFML/Window/Joystick.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

class InputTest : public ::testing::Test {
protected:
    InputTest() { input.devices = &fake; }

    // Steps until the device is chosen; returns the number of updates, or -1.
    int framesToChoose(int limit = 200) {
        for (int frame = 1; frame <= limit; ++frame) {
            input.update();
            if (input.deviceChosen) return frame;
        }
        return -1;
    }

    // Holds exactly `keys` (nothing else) for `frames` updates.
    void hold(std::set<int> keys, int frames) {
        fake.keys = keys;
        for (int i = 0; i < frames; ++i) input.update();
    }

    // Keyboard chosen with `key`, still held.
    void chooseKeyboardWith(int key) {
        fake.keys = {key};
        ASSERT_EQ(framesToChoose(), 40);
    }

    FakeDevices fake;
    Input input;
};

TEST_F(InputTest, DeviceChoiceCountsEveryInputDown) {
    struct Case {
        std::set<int> keys;
        std::set<unsigned> padButtons;  // on pad 0
        int expectedFrames;             // -1: never chosen
    };
    const Case cases[] = {
        {{}, {}, -1},
        {{sf::Keyboard::A}, {}, 40},
        {{sf::Keyboard::A, sf::Keyboard::B}, {}, 20},
        {{}, {2}, 40},
        {{}, {1, 2}, 20},
        // The button turns to the pad, the key back to the keyboard: never chosen.
        {{sf::Keyboard::A}, {2}, -1},
    };
    for (const Case& c : cases) {
        FakeDevices devices;
        devices.pads[0].connected = true;
        devices.pads[0].buttonCount = 8;
        devices.keys = c.keys;
        devices.pads[0].buttonsDown = c.padButtons;
        Input fresh;
        fresh.devices = &devices;
        int chosenAt = -1;
        for (int frame = 1; frame <= 200 && chosenAt < 0; ++frame) {
            fresh.update();
            if (fresh.deviceChosen) chosenAt = frame;
        }
        EXPECT_EQ(chosenAt, c.expectedFrames) << c.keys.size() << " keys, " << c.padButtons.size()
                                              << " buttons";
        if (chosenAt > 0) {
            EXPECT_EQ(fresh.deviceHold, 40);
            EXPECT_EQ(fresh.useJoystick, !c.padButtons.empty());
        }
        EXPECT_TRUE(fresh.joystickConnected);
    }
}

TEST_F(InputTest, LettingGoOrSwitchingPadStartsTheHoldAgain) {
    fake.pads[0] = {true, 4, {}, {}, {}};
    fake.pads[3] = {true, 4, {}, {}, {}};

    fake.pads[0].buttonsDown = {1};
    for (int i = 0; i < 30; ++i) input.update();
    EXPECT_EQ(input.deviceHold, 30);
    fake.pads[0].buttonsDown.clear();
    fake.pads[3].buttonsDown = {0};
    input.update();
    EXPECT_EQ(input.deviceHold, 1);
    EXPECT_EQ(input.joystickId, 3);

    fake.releaseAll();
    input.update();
    EXPECT_EQ(input.deviceHold, 0);
    EXPECT_FALSE(input.deviceChosen);
}

TEST_F(InputTest, KeyHeldFromTheDeviceChoiceBindsLeftOnThe41stFrame) {
    chooseKeyboardWith(sf::Keyboard::Q);
    for (int frame = 1; frame <= 40; ++frame) {
        input.update();
        ASSERT_FALSE(input.bound[0]) << "frame " << frame;
        EXPECT_EQ(input.bindHold, frame - 1);
    }
    input.update();
    EXPECT_TRUE(input.bound[0]);
    EXPECT_EQ(input.keyBinding[0], sf::Keyboard::Q);
    EXPECT_EQ(input.bindHold, 0);
    EXPECT_FALSE(input.waitRelease);
}

TEST_F(InputTest, ASecondKeyResetsTheHold) {
    chooseKeyboardWith(sf::Keyboard::B);
    hold({}, 1);
    hold({sf::Keyboard::B}, 11);  // seen, then 10 frames of hold
    EXPECT_EQ(input.bindHold, 10);

    hold({sf::Keyboard::B, sf::Keyboard::C}, 1);
    EXPECT_EQ(input.bindHold, 0);
    EXPECT_EQ(input.lastKey, sf::Keyboard::C);  // the highest code down

    // C was seen last: keeping only C counts from the first frame ...
    hold({sf::Keyboard::C}, 1);
    EXPECT_EQ(input.bindHold, 1);

    // ... while going back to B counts from the second.
    hold({sf::Keyboard::B, sf::Keyboard::C}, 1);
    hold({sf::Keyboard::B}, 1);
    EXPECT_EQ(input.bindHold, 0);
    hold({sf::Keyboard::B}, 1);
    EXPECT_EQ(input.bindHold, 1);
}

TEST_F(InputTest, TheKeyJustBoundIsRefusedForTheNextControlOnly) {
    chooseKeyboardWith(sf::Keyboard::Left);
    hold({sf::Keyboard::Left}, 41);
    ASSERT_TRUE(input.bound[0]);

    // Held on, or pressed again, it does not bind Down.
    hold({sf::Keyboard::Left}, 100);
    hold({}, 1);
    hold({sf::Keyboard::Left}, 100);
    EXPECT_FALSE(input.bound[1]);
    EXPECT_EQ(input.bindHold, 0);
    EXPECT_EQ(input.bindIndex, 1);

    hold({sf::Keyboard::Down}, 41);
    ASSERT_TRUE(input.bound[1]);
    hold({sf::Keyboard::Left}, 41);
    ASSERT_TRUE(input.bound[2]);
    EXPECT_EQ(input.keyBinding, (std::vector<int>{sf::Keyboard::Left, sf::Keyboard::Down,
                                                  sf::Keyboard::Left, 57, 57}));
}

TEST_F(InputTest, BoundKeysArePolledAsHeldPressedAndReleased) {
    const int keys[] = {sf::Keyboard::A, sf::Keyboard::S, sf::Keyboard::D, sf::Keyboard::W,
                        sf::Keyboard::J};
    chooseKeyboardWith(keys[0]);
    for (int key : keys) {
        EXPECT_TRUE(input.binding);
        hold({key}, 41);
        hold({}, 1);  // after the fifth: finds nothing left to bind
    }
    ASSERT_FALSE(input.binding);

    // One frame per step; J (Shoot) and W (Jump) go down and up in turn.
    const std::vector<std::set<int>> steps = {
        {sf::Keyboard::J}, {sf::Keyboard::J}, {sf::Keyboard::W}, {}, {sf::Keyboard::J}};
    const bool shootPressed[] = {true, false, false, false, true};
    const bool shootReleased[] = {false, false, true, false, false};
    const bool jumpHeld[] = {false, false, true, false, false};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        hold(steps[i], 1);
        EXPECT_EQ(input.wasPressed(4), shootPressed[i]) << "step " << i;
        EXPECT_EQ(input.wasReleased(4), shootReleased[i]) << "step " << i;
        EXPECT_EQ(input.isHeld(3), jumpHeld[i]) << "step " << i;
        for (int c = 0; c < 5; ++c) EXPECT_FALSE(input.wasPressed(c) && input.wasReleased(c));
    }
}

// Gamepad 1 chosen with button 0; a second pad with fewer buttons is connected after it.
class GamepadInputTest : public InputTest {
protected:
    void SetUp() override {
        fake.pads[1].connected = true;
        fake.pads[1].buttonCount = 12;
        fake.pads[1].hasAxis[sf::Joystick::X] = true;
        fake.pads[1].hasAxis[sf::Joystick::PovY] = true;
        fake.pads[5].connected = true;
        fake.pads[5].buttonCount = 2;
        fake.pads[1].buttonsDown = {0};
        ASSERT_EQ(framesToChoose(), 40);
        ASSERT_TRUE(input.useJoystick);
        ASSERT_EQ(input.joystickId, 1);
    }

    void holdPad(std::set<unsigned> buttons, float x, float povY, int frames) {
        fake.pads[1].buttonsDown = buttons;
        fake.pads[1].axis[sf::Joystick::X] = x;
        fake.pads[1].axis[sf::Joystick::PovY] = povY;
        for (int i = 0; i < frames; ++i) input.update();
    }
};

TEST_F(GamepadInputTest, BindingWaitsUntilEverythingIsReleased) {
    EXPECT_EQ(input.axes, (std::vector<int>{sf::Joystick::X, sf::Joystick::PovY}));
    EXPECT_TRUE(input.waitRelease);
    holdPad({0}, 0, 0, 100);
    EXPECT_FALSE(input.bound[0]);
    EXPECT_EQ(input.bindHold, 0);

    holdPad({}, 0, 0, 1);
    EXPECT_FALSE(input.waitRelease);
    holdPad({0}, 0, 0, 40);
    EXPECT_TRUE(input.bound[0]);
    EXPECT_FALSE(input.joyBinding[0].isAxis);
    EXPECT_EQ(input.joyBinding[0].button, 0);
}

TEST_F(GamepadInputTest, ButtonsBeyondTheLastPadsCountBindOnTheChosenPad) {
    // The device-choice scan recorded pad 5's two buttons; pad 1 has twelve.
    EXPECT_EQ(input.buttonCount, 2);
    holdPad({}, 0, 0, 1);
    holdPad({9}, 0, 0, 41);
    EXPECT_TRUE(input.bound[0]);
    EXPECT_EQ(input.joyBinding[0].button, 9);
}

TEST_F(GamepadInputTest, AStickAtExactly50IsAtRest) {
    holdPad({}, 0, 0, 1);
    holdPad({}, 50.f, -50.f, 100);
    EXPECT_FALSE(input.bound[0]);
    EXPECT_FALSE(input.waitRelease);  // nothing counts as down

    holdPad({}, 0, -50.5f, 41);  // pad down on the PovY axis
    ASSERT_TRUE(input.bound[0]);
    EXPECT_TRUE(input.joyBinding[0].isAxis);
    EXPECT_EQ(input.joyBinding[0].axis, sf::Joystick::PovY);
    EXPECT_FALSE(input.joyBinding[0].positive);

    // The same direction is refused for Down; another axis is taken.
    holdPad({}, 0, -80.f, 100);
    EXPECT_FALSE(input.bound[1]);
    holdPad({}, 0, 0, 1);
    holdPad({}, 90.f, 0, 41);
    ASSERT_TRUE(input.bound[1]);
    EXPECT_EQ(input.joyBinding[1].axis, sf::Joystick::X);
    EXPECT_TRUE(input.joyBinding[1].positive);

    for (int control = 2; control < 5; ++control) {
        holdPad({}, 0, 0, 1);
        holdPad({static_cast<unsigned>(control)}, 0, 0, 41);
        ASSERT_TRUE(input.bound[control]);
    }
    holdPad({}, 0, 0, 1);
    ASSERT_FALSE(input.binding);

    // Polling: Left is down only below -50 on PovY, Down only above +50 on X.
    struct Case {
        float x, povY;
        bool left, down;
    };
    const Case cases[] = {{0.f, -50.f, false, false}, {0.f, -50.5f, true, false},
                          {50.f, 0.f, false, false},  {51.f, 0.f, false, true},
                          {-90.f, 90.f, false, false}};
    for (const Case& c : cases) {
        holdPad({}, c.x, c.povY, 1);
        EXPECT_EQ(input.isHeld(0), c.left) << c.x << ", " << c.povY;
        EXPECT_EQ(input.isHeld(1), c.down) << c.x << ", " << c.povY;
    }
}

}  // namespace
