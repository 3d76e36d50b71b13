#include "Powerup.h"

#include "Assets.h"

#include <cmath>

Powerup::Powerup(Level* level, float x, float y)
    : Entity(level, EntityType::Powerup, x, y, 7, 7),
      sprite(Assets::sheet("powerup_health.png"), 7, 7, -1, 0, 0, 0, false) {}

void Powerup::update() {
    bobTimer += 1;
    age += 1;
    // Sixteen seconds, then it is gone.
    if (age > 959) removed = true;
    // No gravity: a heart floats where it was placed.
    x += vx;
    y += vy;
    resolveTileCollisions();
}

void Powerup::draw(sf::RenderTarget& target) {
    // Blinks through its last eight seconds.
    if (age > 480 && age % 30 <= 4) return;
    sprite.setPosition(x + width * 0.5f, y + height * 0.5f + 2 * std::cos(bobTimer / 20.0f) - 2);
    sprite.draw(target);
}
