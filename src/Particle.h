#pragma once

#include "Entity.h"

// A short-lived coloured speck. Kinds: 0 blood, 1 fire, 2 to 5 the projectile's
// trail by hit count, 6 heart sparkle, 7 the final explosion's flash.
class Particle : public Entity {
public:
    Particle(Level* level, float x, float y, int kind);

    void update() override;
    void draw(sf::RenderTarget& target) override;

    int kind;
    int life = 100;  ///< frames left
    int maxLife = 100;
    float gravity = 0;
};
