/*
 * Builds an enemy entity that hands 10 and 10 to Entity but 16 and 16 to its one sprite.
 */
#include "Suicider.h"

#include "Assets.h"

// TODO(enemies)
Suicider::Suicider(Level* level, float x, float y)
    : Entity(level, EntityType::Suicider, x, y, 10, 10),
      sprite(Assets::textureOrBlank("bomber.png"), 16, 16, -1, 12, 0, 0, true) {
    isEnemy = true;
}

void Suicider::update() {}
void Suicider::draw(sf::RenderTarget&) {}
void Suicider::onCollision(Entity&) {}
void Suicider::explode() {}
