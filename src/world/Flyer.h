#pragma once

#include "AnimatedSprite.h"
#include "Entity.h"

// A floating eye that steers towards the player through the air.
class Flyer : public Entity {
public:
    Flyer(Level* level, float x, float y);

    void update() override;
    void draw(sf::RenderTarget& target) override;
    void onCollision(Entity& other) override;

    AnimatedSprite sprite;
};
