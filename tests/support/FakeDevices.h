/*
 * Answers the Devices queries from plain members that a test edits directly or through press and
 * release, so input code runs without hardware and sees whatever was set last.
 */
#pragma once

#include "Devices.h"

#include <array>
#include <set>

// A keyboard and gamepads whose state a test sets before each update.
class FakeDevices : public Devices {
public:
    struct Pad {
        bool connected = false;
        unsigned buttonCount = 0;
        std::set<unsigned> buttonsDown;
        std::array<bool, 8> hasAxis{};
        std::array<float, 8> axis{};
    };

    bool isKeyPressed(int key) const override { return keys.count(key) > 0; }
    bool isJoystickConnected(unsigned id) const override { return id < 8 && pads[id].connected; }
    unsigned getButtonCount(unsigned id) const override {
        return id < 8 && pads[id].connected ? pads[id].buttonCount : 0;
    }
    bool isButtonPressed(unsigned id, unsigned button) const override {
        return id < 8 && pads[id].connected && pads[id].buttonsDown.count(button) > 0;
    }
    bool hasAxis(unsigned id, int axis) const override {
        // The range checks must come before the array lookups, since && stops at the first false.
        return id < 8 && axis >= 0 && axis < 8 && pads[id].connected && pads[id].hasAxis[axis];
    }
    float getAxisPosition(unsigned id, int axis) const override {
        return hasAxis(id, axis) ? pads[id].axis[axis] : 0.f;
    }

    void press(int key) { keys.insert(key); }
    void release(int key) { keys.erase(key); }
    // Lets go of keys, buttons and axes, but pads stay connected and keep their button count and
    // axes, so this does not look like unplugging.
    void releaseAll() {
        keys.clear();
        for (Pad& p : pads) {
            p.buttonsDown.clear();
            p.axis.fill(0.f);
        }
    }

    std::set<int> keys;
    std::array<Pad, 8> pads{};
};
