#pragma once

#include "AnimatedSprite.h"
#include "Entity.h"

#include <deque>
#include <utility>

// The final enemy, driven by a queue of scripted actions. It flies through
// walls, takes eight counted hits and turns enraged at three health left.
class Boss : public Entity {
public:
    enum Action : int {
        Wait = 0,
        MoveRightOfPlayer = 1,
        MoveLeftOfPlayer = 2,
        MoveBelowPlayer = 3,
        MoveAbovePlayer = 4,
        AimCharge = 5,
        Charge = 6,
        Summon = 7,
    };

    Boss(Level* level, float x, float y);

    void update() override;
    void draw(sf::RenderTarget& target) override;
    void onCollision(Entity& other) override;
    /// A projectile struck; false when the hit does not count.
    bool takeHit();
    /// Fills the empty action queue for the current phase.
    void planActions();
    void pushAction(int kind, int parameter);
    void drawHealthBar(sf::RenderTarget& target);

    bool facingRight = false;
    bool enraged = false;
    int fadeInTimer = 90;
    int summonWindup = 0;
    bool summoning = false;
    int hitCooldown = 0;
    int health = 8;
    float displayedHealth = 0;
    float chargeAngle = 0;  ///< radians
    bool charging = false;
    float chargeStartX = 0, chargeStartY = 0;
    AnimatedSprite sprite;
    std::deque<std::pair<int, int>> actions;  ///< (kind, parameter); the front is current

private:
    /// Performs one step of the front action; true when it is done.
    bool stepAction(std::pair<int, int>& action);
};
