#pragma once

#include "GameTestSupport.h"
#include "Player.h"
#include "Projectile.h"
#include "ReplayHarness.h"

#include <SFML/Window/Joystick.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <cmath>

// A player that acts only through the controls, as a person at the keyboard
// or gamepad would: everything it does reaches the game as device answers,
// so a recording of it plays back exactly.

/// The five controls (Left, Down, Right, Jump, Shoot) and Escape, for one pass.
struct Controls {
    enum { Left, Down, Right, Jump, Shoot };
    bool held[5] = {};
    bool escape = false;

    bool operator==(const Controls& o) const {
        for (int c = 0; c < 5; ++c)
            if (held[c] != o.held[c]) return false;
        return escape == o.escape;
    }
};

/// Sets `devices` to `controls`: the keyboard's kTestKeys, or gamepad 0 with
/// Left and Right on the X axis, Down on the Y axis, Jump and Shoot on buttons
/// 0 and 1 (a pad with four buttons and two axes).
inline void applyControls(BotDevices& devices, const Controls& controls, bool gamepad) {
    devices.keys.clear();
    if (controls.escape) devices.press(sf::Keyboard::Escape);
    if (!gamepad) {
        for (int c = 0; c < 5; ++c)
            if (controls.held[c]) devices.press(kTestKeys[c]);
        return;
    }
    FakeDevices::Pad& pad = devices.pads[0];
    pad.connected = true;
    pad.buttonCount = 4;
    pad.hasAxis[sf::Joystick::X] = true;
    pad.hasAxis[sf::Joystick::Y] = true;
    const bool left = controls.held[Controls::Left], right = controls.held[Controls::Right];
    pad.axis[sf::Joystick::X] = left == right ? 0.f : (left ? -100.f : 100.f);
    pad.axis[sf::Joystick::Y] = controls.held[Controls::Down] ? 100.f : 0.f;
    pad.buttonsDown.clear();
    if (controls.held[Controls::Jump]) pad.buttonsDown.insert(0);
    if (controls.held[Controls::Shoot]) pad.buttonsDown.insert(1);
}

/// The title screen: chooses the device by holding Left (keyboard) or Jump
/// (button 0 of the gamepad), then binds the five controls in turn, holding
/// each until it is bound, with one pass of nothing held between them (and
/// before Left on the gamepad, which waits for a release).
class TitlePlayer {
public:
    explicit TitlePlayer(bool gamepad) : gamepad(gamepad) {}

    /// The controls for the next pass; call while the title is showing.
    Controls next(const Game& game) {
        Controls c;
        const Input& in = game.input;
        if (!in.deviceChosen) {
            c.held[gamepad ? Controls::Jump : Controls::Left] = true;
            return c;
        }
        while (control < 5 && in.bound[control]) {
            ++control;
            gapDone = false;
        }
        if (control == 5) return c;
        if ((control > 0 || gamepad) && !gapDone) {
            gapDone = true;
            return c;
        }
        c.held[control] = true;
        return c;
    }

private:
    bool gamepad;
    int control = 0;
    bool gapDone = false;
};

/// The projectile, if it is in the list.
inline const Projectile* findProjectile(const Game& game) {
    for (const Entity* e : game.entities)
        if (e->type == EntityType::Projectile && !e->removed) return static_cast<const Projectile*>(e);
    return nullptr;
}

/// Walks along the central platform to the pedestal and jumps to take the
/// projectile resting on it: hold towards it, and press Jump (one pass held,
/// one released) once beneath it.
inline Controls walkToPedestal(const Game& game, const Controls& last) {
    Controls c;
    const Player& p = *game.player;
    const Projectile* ball = findProjectile(game);
    if (!ball) return c;
    const float dx = (ball->x + ball->width * 0.5f) - (p.x + p.width * 0.5f);
    c.held[Controls::Right] = dx > 2;
    c.held[Controls::Left] = dx < -2;
    c.held[Controls::Jump] = std::fabs(dx) < 5 && p.onGround && !last.held[Controls::Jump];
    return c;
}
