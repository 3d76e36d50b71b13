#pragma once

#include <vector>

class Devices;

/// How one control is read from a gamepad.
struct JoyBinding {
    int button = 0;
    bool isAxis = false;
    int axis = 0;           ///< sf::Joystick::Axis order, 0..7
    bool positive = false;  ///< pushed beyond +50 (else beyond -50)
};

// The five logical controls (0 Left, 1 Down, 2 Right, 3 Jump, 4 Shoot) over the
// keyboard or one gamepad. update() runs one of three stages per frame: device
// choice by holding, binding each control by holding, then polling.
class Input {
public:
    static constexpr int kNone = -1;  ///< equals no key, button or axis number

    Input();

    /// Back to the device choice, keeping existing bindings.
    void reset();
    /// One frame: device choice, binding or polling.
    void update();
    bool isHeld(int control) const;
    bool wasPressed(int control) const;
    bool wasReleased(int control) const;

    std::vector<int> keyBinding;
    std::vector<JoyBinding> joyBinding;
    std::vector<bool> bound;
    std::vector<bool> current;
    std::vector<bool> previous;
    bool deviceChosen = false;
    bool binding = true;
    int bindHold = 0;
    int bindIndex = 0;
    int lastKey = kNone;
    int lastBoundKey = kNone;
    int lastButton = kNone;
    int lastAxis = kNone;
    bool lastAxisPositive = false;
    bool lastWasAxis = false;
    int lastBoundButton = kNone;
    int lastBoundAxis = kNone;
    bool waitRelease = false;
    std::vector<int> axes;
    bool joystickConnected = false;
    int deviceHold = 0;
    bool useJoystick = false;
    int joystickId = 0;
    int buttonCount = 0;

    /// Where keys, buttons and axes are read; tests point it at a fake.
    Devices* devices;

private:
    void chooseDevice();
    void bindNext();
    void bindKey(int control);
    void bindJoystick(int control);
    void poll();
};
