#pragma once

// Every key, gamepad button and axis the game reads goes through this seam, so
// that tests can play the game frame by frame with a fake subclass.
//
// The base class asks the window library about each key and gamepad as it is
// queried. The desktop shell's SnapshotDevices answers the keyboard from one
// snapshot a frame instead; replays record and play back through subclasses.
class Devices {
public:
    virtual ~Devices();

    /// Called once at the start of every pass, before the game updates (the
    /// live pass: after the window's events are polled). Does nothing here.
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

    /// The real keyboard and gamepads, each query asked of the window library.
    static Devices& system();

    /// Number of key codes the keyboard reports (sf::Keyboard::KeyCount).
    static constexpr int keyCount = 101;
};
