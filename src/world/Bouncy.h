#pragma once

#include "AnimatedSprite.h"
#include "Entity.h"

// A bounce pad fixed in the level: launches anything but the boss that lands or
// rests on it.
class Bouncy : public Entity {
public:
    /// (x, y) is the top-left of the pad's tile; the box is its lower half.
    Bouncy(Level* level, float x, float y);

    void update() override;
    void draw(sf::RenderTarget& target) override;
    void onCollision(Entity& other) override;

    AnimatedSprite sprite;  ///< cell 0 at rest, cell 1 squashed
    int squashTimer = 0;
};
