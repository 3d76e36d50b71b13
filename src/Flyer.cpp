/*
 * Builds an enemy with a 10 by 10 box, smaller than its 16 by 16 sprite frame.
 */
#include "Flyer.h"

#include "Assets.h"

// TODO(enemies)
Flyer::Flyer(Level* level, float x, float y)
    : Entity(level, EntityType::Flyer, x, y, 10, 10),
      sprite(Assets::textureOrBlank("eye.png"), 16, 16, -1, 12, 0, 0, true) {
    isEnemy = true;
}

void Flyer::update() {}
void Flyer::draw(sf::RenderTarget&) {}
void Flyer::onCollision(Entity&) {}
