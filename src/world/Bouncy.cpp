#include "Bouncy.h"

#include "Assets.h"

Bouncy::Bouncy(Level* level, float x, float y)
    : Entity(level, EntityType::Bouncy, x, y + 8, 16, 8),
      sprite(Assets::sheet("bouncy.png"), 16, 16, -1, 0, 0, 8, false) {
    // The picture covers the whole tile; the box only its lower half.
    sprite.setOrigin(0, 0);
}

void Bouncy::update() {
    if (squashTimer > 0) squashTimer -= 1;
}

void Bouncy::draw(sf::RenderTarget& target) {
    sprite.setFrame(squashTimer > 0 ? 1 : 0);
    sprite.setPosition(x, y);
    sprite.draw(target);
}

void Bouncy::onCollision(Entity& other) {
    // Anything but the boss that is not already rising.
    if (other.type == EntityType::Boss || other.vy < 0) return;
    Assets::playSound("bounce.wav");
    other.vy = -6;
    squashTimer = 10;
}
