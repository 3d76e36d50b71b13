#pragma once

#include "AnimatedSprite.h"
#include "Entity.h"

// A flying bomb: homes in, arms within 20 pixels, and explodes 59 updates later.
class Suicider : public Entity {
public:
    Suicider(Level* level, float x, float y);

    void update() override;
    void draw(sf::RenderTarget& target) override;
    void onCollision(Entity& other) override;
    /// Swells the box to 32x32 about its centre and throws out fire.
    void explode();

    AnimatedSprite sprite;
    bool armed = false;
    int fuse = 60;
};
