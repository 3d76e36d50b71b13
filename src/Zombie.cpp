/*
 * Builds an enemy entity with one sprite, handing 6 and 13 to Entity and 16 and 16 to the sprite.
 */
#include "Zombie.h"

#include "Assets.h"

// TODO(enemies)
Zombie::Zombie(Level* level, float x, float y)
    : Entity(level, EntityType::Zombie, x, y, 6, 13),
      sprite(Assets::textureOrBlank("ugly.png"), 16, 16, -1, 6, 0, 0, true) {
    isEnemy = true;
}

void Zombie::update() {}
void Zombie::draw(sf::RenderTarget&) {}
void Zombie::onCollision(Entity&) {}
