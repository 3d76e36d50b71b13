#pragma once

#include "AnimatedSprite.h"
#include "Entity.h"

// The player's one reusable ball: resting on the pedestal, loose in the arena
// after a throw, or (not an entity at all) carried by the player.
class Projectile : public Entity {
public:
    Projectile(Level* level, float x, float y, float vx, float vy);

    void update() override;
    void draw(sf::RenderTarget& target) override;
    void onCollision(Entity& other) override;
    /// The final explosion after the boss's last hit.
    void detonate();

    bool spent = false;      ///< touched a tile or a foe; can be picked up
    bool resting = false;    ///< lying on the pedestal
    bool exploding = false;  ///< counting down to the final detonation
    int explodeDelay = 60;
    float explodeScale = 1.0f;
    AnimatedSprite sprite;
    float spin = 0;    ///< degrees
    int hitCount = 0;  ///< foes struck since it last rested on the ground
    bool homing = false;

private:
    /// Adds a particle of `kind` at a random point just under the box.
    void spawnUnder(int kind);
};
