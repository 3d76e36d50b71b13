#pragma once

#include "AnimatedSprite.h"
#include "Entity.h"

// The stand in the middle of the arena: holds the projectile at the start of a
// run and doubles as the music mute switch (the player does the work).
class Pedestal : public Entity {
public:
    Pedestal(Level* level, float x, float y);

    void draw(sf::RenderTarget& target) override;

    AnimatedSprite sprite;
};
