/*
 * Builds a Pedestal entity, handing the same 6 and 16 to Entity and to its sprite.
 */
#include "Pedestal.h"

#include "Assets.h"

// TODO(player)
Pedestal::Pedestal(Level* level, float x, float y)
    : Entity(level, EntityType::Pedestal, x, y, 6, 16),
      sprite(Assets::textureOrBlank("pedestal.png"), 6, 16, -1, 0, 0, 0, false) {}

void Pedestal::draw(sf::RenderTarget&) {}
