#pragma once

#include "AnimatedSprite.h"
#include "Entity.h"

// A floating heart worth one health; the player's collision handler picks it up.
class Powerup : public Entity {
public:
    Powerup(Level* level, float x, float y);

    void update() override;
    void draw(sf::RenderTarget& target) override;

    AnimatedSprite sprite;
    int bobTimer = 0;
    int age = 0;
};
