/*
 * Keeps the held state of five controls now and one step back, and tells presses and releases by
 * comparing the two. The constructor calls reset, which sizes the lists that the queries index.
 */
#include "Input.h"

#include "Devices.h"

// TODO(game): device choice, binding, polling.
Input::Input() : devices(&Devices::system()) { reset(); }

void Input::reset() {
    keyBinding.resize(5, 57);
    joyBinding.resize(5);
    bound.resize(5, false);
    current.resize(5, false);
    previous.resize(5, false);
}
void Input::update() {}
// No bounds check: control must be 0 to 4.
bool Input::isHeld(int control) const { return current[control]; }
bool Input::wasPressed(int control) const { return current[control] && !previous[control]; }
bool Input::wasReleased(int control) const { return previous[control] && !current[control]; }
void Input::chooseDevice() {}
void Input::bindNext() {}
void Input::bindKey(int) {}
void Input::bindJoystick(int) {}
void Input::poll() {}
