/*
 * Answers each query by asking SFML's static keyboard and joystick functions on the spot, keeping
 * no state of its own between calls.
 */
#include "Devices.h"

#include <SFML/Window/Joystick.hpp>
#include <SFML/Window/Keyboard.hpp>

static_assert(sf::Keyboard::KeyCount == Devices::keyCount, "one answer per key code");

Devices::~Devices() = default;

void Devices::beginFrame() {}

bool Devices::isKeyPressed(int key) const {
    // SFML's unknown key is -1, so it reads as not pressed here instead of reaching the library.
    if (key < 0 || key >= keyCount) return false;
    return sf::Keyboard::isKeyPressed(static_cast<sf::Keyboard::Key>(key));
}

bool Devices::isJoystickConnected(unsigned id) const { return sf::Joystick::isConnected(id); }

unsigned Devices::getButtonCount(unsigned id) const { return sf::Joystick::getButtonCount(id); }

bool Devices::isButtonPressed(unsigned id, unsigned button) const {
    return sf::Joystick::isButtonPressed(id, button);
}

bool Devices::hasAxis(unsigned id, int axis) const {
    return sf::Joystick::hasAxis(id, static_cast<sf::Joystick::Axis>(axis));
}

float Devices::getAxisPosition(unsigned id, int axis) const {
    return sf::Joystick::getAxisPosition(id, static_cast<sf::Joystick::Axis>(axis));
}

Devices& Devices::system() {
    // Built on the first call and shared by every later one.
    static Devices real;
    return real;
}
