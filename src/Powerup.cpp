/*
 * Builds a Powerup entity, handing the same 7 and 7 to Entity and to its sprite.
 */
#include "Powerup.h"

#include "Assets.h"

// TODO(player)
Powerup::Powerup(Level* level, float x, float y)
    : Entity(level, EntityType::Powerup, x, y, 7, 7),
      sprite(Assets::textureOrBlank("powerup_health.png"), 7, 7, -1, 0, 0, 0, false) {}

void Powerup::update() {}
void Powerup::draw(sf::RenderTarget&) {}
