/*
 * Turns held keys, pad buttons and pad axes into five logical controls, one stage per call of
 * update(). A device is chosen by holding something down, then each unbound control takes the
 * input held for it, and after that the bindings are polled into current and previous.
 * deviceChosen and binding pick the stage, and the hold counters carry a choice from frame to
 * frame.
 */
#include "Input.h"

#include "Devices.h"

namespace {

constexpr int kControlCount = 5;
constexpr int kKeyCount = 101;      // sf::Keyboard::KeyCount
constexpr unsigned kPadCount = 8;   // sf::Joystick::Count
constexpr int kAxisCount = 8;       // sf::Joystick::AxisCount
constexpr int kHoldFrames = 40;     // frames an input is held to choose or bind
constexpr float kAxisThreshold = 50.f;
constexpr int kSpace = 57;          // sf::Keyboard::Space

}  // namespace

Input::Input() : devices(&Devices::system()) { reset(); }

// On a second call the vectors already have five elements, so resize() leaves their contents alone
// and the fill values count only the first time. Bound controls stay bound, and bindNext() then
// ends its stage on the first frame.
void Input::reset() {
    bindIndex = 0;
    joystickConnected = false;
    keyBinding.resize(kControlCount, kSpace);
    joyBinding.resize(kControlCount);
    bound.resize(kControlCount, false);
    current.resize(kControlCount, false);
    previous.resize(kControlCount, false);
    bindHold = 0;
    binding = true;
    useJoystick = false;
    deviceChosen = false;
    deviceHold = 0;
}

void Input::update() {
    if (!deviceChosen)
        chooseDevice();
    else if (binding)
        bindNext();
    else
        poll();
}

bool Input::isHeld(int control) const { return current[control]; }
bool Input::wasPressed(int control) const { return current[control] && !previous[control]; }
bool Input::wasReleased(int control) const { return previous[control] && !current[control]; }

// Every key or button down adds one to the hold; switching device starts it over.
void Input::chooseDevice() {
    bool nothingDown = true;
    for (unsigned pad = 0; pad < kPadCount; ++pad) {
        if (!devices->isJoystickConnected(pad)) continue;
        joystickConnected = true;
        buttonCount = static_cast<int>(devices->getButtonCount(pad));
        for (int button = 0; button < buttonCount; ++button) {
            if (!devices->isButtonPressed(pad, static_cast<unsigned>(button))) continue;
            // Moving to another pad, or from the keyboard to a pad, starts the count again, so
            // frames held on one device do not count for another.
            if (!useJoystick || joystickId != static_cast<int>(pad)) deviceHold = 0;
            joystickId = static_cast<int>(pad);
            useJoystick = true;
            ++deviceHold;
            nothingDown = false;
        }
    }
    for (int key = 0; key < kKeyCount; ++key) {
        if (!devices->isKeyPressed(key)) continue;
        if (useJoystick) deviceHold = 0;
        useJoystick = false;
        ++deviceHold;
        nothingDown = false;
    }

    if (nothingDown) {
        deviceHold = 0;
        return;
    }
    // The hold counts inputs as well as frames: one key needs 40 frames, two keys held together
    // need 20.
    if (deviceHold < kHoldFrames) return;

    deviceHold = kHoldFrames;
    deviceChosen = true;
    if (!useJoystick) return;

    axes.clear();
    for (int axis = 0; axis < kAxisCount; ++axis)
        if (devices->hasAxis(static_cast<unsigned>(joystickId), axis)) axes.push_back(axis);
    // The button that chose the pad must not bind Left.
    waitRelease = true;
}

// Serves the first unbound control, in index order. The frame that finds none left only ends the
// stage, so polling begins with the next update().
void Input::bindNext() {
    int control = 0;
    while (control < static_cast<int>(bound.size()) && bound[control]) ++control;
    if (control == static_cast<int>(bound.size())) {
        binding = false;
        return;
    }
    bindIndex = control;
    if (useJoystick)
        bindJoystick(control);
    else
        bindKey(control);
}

// Counts up while exactly one key stays down, the same as last frame, and it
// is not the key just bound to the previous control.
void Input::bindKey(int control) {
    const int prevKey = lastKey;
    int count = 0;
    for (int key = 0; key < kKeyCount; ++key) {
        if (!devices->isKeyPressed(key)) continue;
        ++count;
        lastKey = key;
    }

    if (count == 0) {
        waitRelease = false;
        bindHold = 0;
        return;
    }
    // lastKey survives a release, so a new key spends its first frame becoming lastKey and binds
    // on its 41st. The key just bound is refused until another one has been seen, so holding it on
    // cannot fill the next control too.
    if (waitRelease || count != 1 || lastKey != prevKey || prevKey == lastBoundKey) {
        bindHold = 0;
        return;
    }
    if (bindHold >= kHoldFrames) return;
    if (++bindHold < kHoldFrames) return;

    bindHold = 0;
    keyBinding[control] = lastKey;
    bound[control] = true;
    lastBoundKey = lastKey;
}

// Like bindKey, over the chosen pad's buttons and its axes pushed past 50.
void Input::bindJoystick(int control) {
    const unsigned pad = static_cast<unsigned>(joystickId);
    // The chosen pad's own buttons: buttonCount belongs to whichever pad the
    // device choice scanned last.
    const unsigned padButtons = devices->getButtonCount(pad);

    const int prevButton = lastButton;
    int count = 0;
    for (unsigned button = 0; button < padButtons; ++button) {
        if (!devices->isButtonPressed(pad, button)) continue;
        ++count;
        lastButton = static_cast<int>(button);
        lastWasAxis = false;
    }

    const int prevAxis = lastAxis;
    const bool prevPositive = lastAxisPositive;
    for (int axis : axes) {
        const float position = devices->getAxisPosition(pad, axis);
        if (position > kAxisThreshold || position < -kAxisThreshold) {
            lastWasAxis = true;
            ++count;
            lastAxis = axis;
            lastAxisPositive = position > 0;
        }
    }

    if (count == 0) {
        waitRelease = false;
        bindHold = 0;
        return;
    }
    if (waitRelease || count != 1) {
        bindHold = 0;
        return;
    }
    // Axes are scanned after buttons, so with exactly one input down lastWasAxis tells its kind,
    // and only that kind's number is compared with last frame.
    if ((lastWasAxis && lastAxis != prevAxis) || (!lastWasAxis && lastButton != prevButton)) {
        bindHold = 0;
        return;
    }
    // After a bind, lastAxis and lastButton still equal the bound pair until a different button or
    // axis changes one of them, which keeps an input held too long from binding the next control.
    if (lastAxis == lastBoundAxis && lastButton == lastBoundButton &&
        lastAxisPositive == prevPositive) {
        bindHold = 0;
        return;
    }
    if (bindHold >= kHoldFrames) return;
    if (++bindHold < kHoldFrames) return;

    bindHold = 0;
    joyBinding[control] = JoyBinding{lastButton, lastWasAxis, lastAxis, lastAxisPositive};
    bound[control] = true;
    lastBoundButton = lastButton;
    lastBoundAxis = lastAxis;
}

void Input::poll() {
    const unsigned pad = static_cast<unsigned>(joystickId);
    for (int i = 0; i < kControlCount; ++i) {
        // Saved before the new reading, so wasPressed() and wasReleased() hold for one polled
        // frame per change. The other stages leave both arrays as they were.
        previous[i] = current[i];
        if (!useJoystick) {
            current[i] = devices->isKeyPressed(keyBinding[i]);
            continue;
        }
        const JoyBinding& b = joyBinding[i];
        if (b.isAxis) {
            const float position = devices->getAxisPosition(pad, b.axis);
            current[i] = b.positive ? position > kAxisThreshold : position < -kAxisThreshold;
        } else {
            current[i] = devices->isButtonPressed(pad, static_cast<unsigned>(b.button));
        }
    }
}
