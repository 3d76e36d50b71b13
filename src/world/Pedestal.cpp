/*
 * Draws one picture whose origin is moved to its corner, so x and y place it directly.
 */
#include "Pedestal.h"

#include "Assets.h"

Pedestal::Pedestal(Level* level, float x, float y)
    : Entity(level, EntityType::Pedestal, x, y, 6, 16),
      sprite(Assets::sheet("pedestal.png"), 6, 16, -1, 0, 0, 0, false) {
    sprite.setOrigin(0, 0);
}

void Pedestal::draw(sf::RenderTarget& target) {
    sprite.setPosition(x, y);
    sprite.draw(target);
}
