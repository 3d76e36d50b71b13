/*
 * Builds an enemy entity with a walking and a lunging sprite. activeSprite starts at walkSprite,
 * inside the same object, so a memberwise copy would still point into the source.
 */
#include "Lunger.h"

#include "Assets.h"

// TODO(enemies)
Lunger::Lunger(Level* level, float x, float y)
    : Entity(level, EntityType::Lunger, x, y, 6, 13),
      walkSprite(Assets::textureOrBlank("lunger.png"), 16, 16, -1, 6, 0, 0, true),
      lungeSprite(Assets::textureOrBlank("lunger_attack.png"), 16, 16, -1, 11, 0, 0, false),
      activeSprite(&walkSprite) {
    isEnemy = true;
}

void Lunger::update() {}
void Lunger::draw(sf::RenderTarget&) {}
void Lunger::onCollision(Entity&) {}
void Lunger::lunge() {}
