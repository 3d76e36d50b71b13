/*
 * Places a 16 by 8 box 8 below the given y: for y 100 it spans 108 to 116.
 */
#include "Bouncy.h"

#include "Assets.h"

// TODO(player)
Bouncy::Bouncy(Level* level, float x, float y)
    : Entity(level, EntityType::Bouncy, x, y + 8, 16, 8),
      sprite(Assets::textureOrBlank("bouncy.png"), 16, 16, -1, 0, 0, 8, false) {}

void Bouncy::update() {}
void Bouncy::draw(sf::RenderTarget&) {}
void Bouncy::onCollision(Entity&) {}
