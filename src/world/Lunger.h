#pragma once

#include "AnimatedSprite.h"
#include "Entity.h"

// Walks like the zombie and leaps at a player standing close in front of it.
class Lunger : public Entity {
public:
    Lunger(Level* level, float x, float y);

    void update() override;
    void draw(sf::RenderTarget& target) override;
    void onCollision(Entity& other) override;
    /// Starts a lunge unless one is running.
    void lunge();

    AnimatedSprite walkSprite;
    AnimatedSprite lungeSprite;
    AnimatedSprite* activeSprite;
    bool lunging = false;
    bool headingRight = true;
    bool headingDecided = false;
};
