#pragma once

#include "AnimatedSprite.h"
#include "Entity.h"

// The character the user controls. The Game applies the controls through the
// operations below before the entity pass calls update().
class Player : public Entity {
public:
    Player(Level* level, float x, float y);

    /// Held left: accelerate left, capped at 1.8.
    void moveLeft();
    /// Held right: accelerate right, capped at 1.8.
    void moveRight();
    /// Held jump: takes off on a fresh press while on the ground.
    void jump();
    /// Pressed down: toggles the music while standing still on the pedestal.
    void pressDown();
    /// Throw control went down.
    void holdThrow();
    /// Throw control came up: throws the carried projectile with the charge.
    void releaseThrow();
    /// An enemy touched the player.
    void hurt();

    void update() override;
    void draw(sf::RenderTarget& target) override;
    void onCollision(Entity& other) override;

    int throwCharge = 0;
    bool throwHeld = false;
    bool hasProjectile = false;
    bool firstLandingPending = true;
    int landingFreeze = 0;
    bool facingRight = true;
    bool jumpHeldLastFrame = false;
    bool jumpHeld = false;
    bool jumping = false;
    bool onPedestal = false;
    int muteIconTimer = 0;
    int hintAlpha = 0;
    int jumpBoostFrames = 0;
    bool dead = false;
    int invulnerableTimer = 0;
    int heartsTimer = 0;
    int startingHealth = 5;
    int health = 5;
    AnimatedSprite muteIcon;
    AnimatedSprite heartIcon;
    AnimatedSprite carriedIcon;
    AnimatedSprite standSprite;
    AnimatedSprite walkSprite;
    AnimatedSprite jumpFallSprite;
    AnimatedSprite deadSprite;
    AnimatedSprite* currentSprite;

private:
    void drawHearts(sf::RenderTarget& target);
    void drawChargeMeter(sf::RenderTarget& target);
    /// Adds one particle of `kind` at a random point of the hit box.
    void spawnSparkle(int kind);
};
