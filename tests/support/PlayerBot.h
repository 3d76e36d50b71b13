#pragma once

#include "Boss.h"
#include "Entity.h"
#include "FakeDevices.h"
#include "Game.h"
#include "GameTestSupport.h"
#include "Level.h"
#include "Player.h"
#include "Projectile.h"

#include <SFML/Window/Joystick.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// A small player for whole-game tests. It presses the five controls through a
// FakeDevices (the keyboard, or gamepad 0 with a stick and two buttons) and
// leaves the game's own code to do everything else, with one exception that
// the tests state where they use it: between frames it may move the player
// (to stand beside a target before a throw, or onto the spent projectile to
// pick it up) and keep it alive by topping up invulnerableTimer.
class PlayerBot {
public:
    enum Control { Left, Down, Right, Jump, Shoot };

    // Keyboard mode binds kTestKeys. Gamepad mode: Left and Right on the X
    // axis, Down on the Y axis, Jump and Shoot on buttons 0 and 1.
    static constexpr unsigned kPad = 0;

    // Frames a throw is charged: 30 gives (4, -0.57), fast and nearly level.
    static constexpr int kChargeFrames = 30;
    // Centre-to-centre distances tried when lining up a throw, nearest first.
    static constexpr float kThrowDistances[3] = {36, 24, 52};

    PlayerBot(Game& game, FakeDevices& fake, bool gamepad) : game(game), fake(fake), gamepad(gamepad) {
        game.input.devices = &fake;
        if (gamepad) {
            FakeDevices::Pad& pad = fake.pads[kPad];
            pad.connected = true;
            pad.buttonCount = 4;
            pad.hasAxis[sf::Joystick::X] = true;
            pad.hasAxis[sf::Joystick::Y] = true;
        }
    }

    // --- Controls ---------------------------------------------------------

    void set(int control, bool down) {
        held[control] = down;
        if (!gamepad) {
            if (down)
                fake.press(kTestKeys[control]);
            else
                fake.release(kTestKeys[control]);
            return;
        }
        FakeDevices::Pad& pad = fake.pads[kPad];
        switch (control) {
            case Left:
            case Right: {
                const bool left = held[Left], right = held[Right];
                pad.axis[sf::Joystick::X] = left == right ? 0.f : (left ? -100.f : 100.f);
                break;
            }
            case Down: pad.axis[sf::Joystick::Y] = down ? 100.f : 0.f; break;
            default: {
                const unsigned button = control == Jump ? 0 : 1;
                if (down)
                    pad.buttonsDown.insert(button);
                else
                    pad.buttonsDown.erase(button);
            }
        }
    }
    void releaseControls() {
        for (int c = 0; c < 5; ++c) set(c, false);
    }
    void setEscape(bool down) {
        if (down)
            fake.press(sf::Keyboard::Escape);
        else
            fake.release(sf::Keyboard::Escape);
    }

    // One update, counted, then the optional afterStep (a test that draws
    // every frame, as the frame loop does, draws there).
    void step() {
        game.update();
        ++frame;
        if (afterStep) afterStep();
    }
    std::function<void()> afterStep;

    // --- Title ------------------------------------------------------------

    // Frames of holding, counted by playTitle: the device choice, then each control.
    int deviceHoldFrames = 0;
    int bindHoldFrames[5] = {};
    int framesAfterBinding = 0;

    // Chooses the device by holding the input that Left will use (a key) or
    // button 0, binds the five controls one after another, releasing in
    // between, and waits for the title to end. False if a step overran.
    bool playTitle() {
        if (gamepad)
            fake.pads[kPad].buttonsDown.insert(0);
        else
            set(Left, true);
        while (!game.input.deviceChosen) {
            step();
            if (++deviceHoldFrames > 100) return false;
        }
        if (gamepad) fake.pads[kPad].buttonsDown.erase(0);
        for (int c = 0; c < 5; ++c) {
            if (c > 0 || gamepad) {
                releaseControls();  // one frame with nothing down
                step();
            }
            set(c, true);
            while (!game.input.bound[c]) {
                step();
                if (++bindHoldFrames[c] > 100) return false;
            }
            set(c, false);
        }
        releaseControls();
        while (game.titleActive) {
            step();
            if (++framesAfterBinding > 100) return false;
        }
        return true;
    }

    // --- Entry --------------------------------------------------------------

    // Walks along the central platform to the pedestal and jumps to take the
    // projectile, with the controls only. Returns the frames taken, or -1.
    int takeProjectileFromPedestal(int maxFrames = 2000) {
        for (int n = 1; n <= maxFrames; ++n) {
            Player& p = *game.player;
            const Projectile* ball = findProjectile();
            if (!ball) return -1;
            const float dx = (ball->x + ball->width * 0.5f) - (p.x + p.width * 0.5f);
            set(Right, dx > 2);
            set(Left, dx < -2);
            // A fresh press each time: hold for a frame, release for a frame.
            set(Jump, std::fabs(dx) < 5 && p.onGround && !held[Jump]);
            step();
            if (game.player->hasProjectile) {
                releaseControls();
                return n;
            }
        }
        return -1;
    }

    // --- Fighting -----------------------------------------------------------

    // Keeps the player from dying: below this health it is made invulnerable
    // before each frame (0 leaves it mortal).
    int protectBelow = 3;
    int charge = 0;  // frames Shoot has been held with the projectile

    // Sets this frame's controls and, between frames, places the player: onto
    // the spent projectile when it has none, beside the nearest target it can
    // hit when it has one. Throws once the charge is full.
    void fight() {
        Player& p = *game.player;
        if (p.dead) {
            releaseControls();
            return;
        }
        if (p.health < protectBelow) p.invulnerableTimer = std::max(p.invulnerableTimer, 2);
        set(Left, false);
        set(Right, false);
        set(Jump, false);
        set(Down, false);

        if (!p.hasProjectile) {
            charge = 0;
            set(Shoot, false);
            const Projectile* ball = findProjectile();
            if (ball && !ball->exploding && (ball->spent || ball->resting)) {
                // Stand on it, bottoms level, so the overlap pass hands it over.
                moveTo(ball->x, ball->y + ball->height - p.height);
            }
            return;
        }

        float px = 0, py = 0;
        bool faceRight = true;
        const Entity* target = chooseTarget(px, py, faceRight);
        if (target) {
            moveTo(px, py);
            p.facingRight = faceRight;
        }
        if (!held[Shoot]) {
            set(Shoot, true);
            charge = 0;
            return;
        }
        ++charge;
        if (target && charge >= kChargeFrames) {
            set(Shoot, false);
            ++throws;
        }
    }

    int throws = 0;

    // Puts the player's hit box at (x, y) at rest.
    void moveTo(float x, float y) {
        Player& p = *game.player;
        p.x = x;
        p.y = y;
        p.vx = 0;
        p.vy = 0;
    }

    // --- What the bot looks at ---------------------------------------------

    const Projectile* findProjectile() const {
        for (Entity* e : game.entities)
            if (e->type == EntityType::Projectile && !e->removed) return static_cast<Projectile*>(e);
        return nullptr;
    }

    static bool hittable(const Entity& e) {
        if (!e.isEnemy || e.removed) return false;
        if (e.type != EntityType::Boss) return true;
        const Boss& boss = static_cast<const Boss&>(e);
        return boss.fadeInTimer == 0 && boss.hitCooldown == 0 && !boss.charging;
    }

    // No solid tile under the rectangle, and the rectangle inside the walls.
    bool clear(float x, float y, float w, float h) const {
        const float ts = Level::kTileSize;
        if (x < ts || y < ts || x + w > (game.level.width - 1) * ts ||
            y + h > (game.level.height - 1) * ts)
            return false;
        for (int col = int(x / ts); col <= int((x + w) / ts); ++col)
            for (int row = int(y / ts); row <= int((y + h) / ts); ++row)
                if (game.level.tile(col, row).solid) return false;
        return true;
    }

    // The nearest enemy that can be hit, and where to stand to throw at it:
    // level with its centre, a few tiles to one side, with a clear path.
    const Entity* chooseTarget(float& px, float& py, bool& faceRight) const {
        const Player& p = *game.player;
        std::vector<const Entity*> foes;
        for (Entity* e : game.entities)
            if (hittable(*e)) foes.push_back(e);
        auto distance = [&](const Entity* e) {
            return std::hypot(e->x - p.x, e->y - p.y);
        };
        std::sort(foes.begin(), foes.end(),
                  [&](const Entity* a, const Entity* b) { return distance(a) < distance(b); });
        for (const Entity* foe : foes) {
            const float cx = foe->x + foe->width * 0.5f;
            const float cy = foe->y + foe->height * 0.5f;
            const float y = cy - 3 - 1;  // the ball leaves from the top of the box and dips a little
            for (float d : kThrowDistances) {
                for (int side : {-1, 1}) {
                    const float standX = cx + side * d;
                    const float x = standX - p.width * 0.5f;
                    if (!clear(x, y, p.width, p.height)) continue;
                    if (!clear(std::min(standX, cx), y, d, 6)) continue;
                    px = x;
                    py = y;
                    faceRight = side < 0;
                    return foe;
                }
            }
        }
        return nullptr;
    }

    Game& game;
    FakeDevices& fake;
    bool gamepad;
    bool held[5] = {};
    long frame = 0;  // updates made through step()
};
