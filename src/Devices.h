#pragma once

#include <array>

// Every key, gamepad button and axis the game reads goes through this seam, so
// that tests can play the game frame by frame with a fake subclass.
//
// The real devices answer every key query of a pass from one snapshot of the
// whole keyboard, taken by beginFrame(): one round trip to the window system a
// frame instead of one for each of the 101 keys. Until the first snapshot, and
// where no snapshot can be taken, each query asks the keyboard itself.
class Devices {
public:
    virtual ~Devices();

    /// Called by the frame loop once at the start of every pass, before the
    /// window's events are polled.
    virtual void beginFrame();

    /// Is key `key` (an sf::Keyboard::Key, 0..100) down?
    virtual bool isKeyPressed(int key) const;
    /// Is gamepad `id` (0..7) connected?
    virtual bool isJoystickConnected(unsigned id) const;
    /// Number of buttons of gamepad `id`.
    virtual unsigned getButtonCount(unsigned id) const;
    /// Is button `button` of gamepad `id` down?
    virtual bool isButtonPressed(unsigned id, unsigned button) const;
    /// Does gamepad `id` have axis `axis` (an sf::Joystick::Axis, 0..7)?
    virtual bool hasAxis(unsigned id, int axis) const;
    /// Position of axis `axis` of gamepad `id`, -100..100.
    virtual float getAxisPosition(unsigned id, int axis) const;

    /// The real keyboard and gamepads.
    static Devices& system();

    /// Number of key codes the keyboard reports (sf::Keyboard::KeyCount).
    static constexpr int keyCount = 101;

private:
    std::array<bool, keyCount> keySnapshot{};
    bool hasSnapshot = false;
};
