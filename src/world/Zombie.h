#pragma once

#include "AnimatedSprite.h"
#include "Entity.h"

// The basic walker: commits to the player's side, walks until a wall, hops at
// walls when grounded, and re-aims.
class Zombie : public Entity {
public:
    Zombie(Level* level, float x, float y);

    void update() override;
    void draw(sf::RenderTarget& target) override;
    void onCollision(Entity& other) override;

    AnimatedSprite sprite;
    bool headingRight = true;
    bool headingDecided = false;
};
