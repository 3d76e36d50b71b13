/*
 * Steers an enemy through the air without gravity: each update adds a small pull towards the
 * player's centre, limits the speed, moves, and only then resolves tiles.
 */
#include "Flyer.h"

#include "Assets.h"
#include "Level.h"
#include "Player.h"

#include <cmath>

Flyer::Flyer(Level* level, float x, float y)
    : Entity(level, EntityType::Flyer, x, y, 10, 10),
      sprite(Assets::sheet("eye.png"), 16, 16, -1, 12, 0, 0, true) {
    isEnemy = true;
}

void Flyer::update() {
    const Player* player = level->player();
    const float dx = (player->x + player->width / 2) - (x + width / 2);
    const float dy = (player->y + player->height / 2) - (y + height / 2);
    const float d = std::sqrt(dx * dx + dy * dy);
    // Right on the player's centre there is no direction to steer in: coast.
    if (d > 0) {
        // Dividing by d leaves only the direction, so the pull is 0.01 a frame at any distance.
        vx += dx / d * 0.01f;
        vy += dy / d * 0.01f;
    }

    const float speed = std::sqrt(vx * vx + vy * vy);
    // Scaling both parts keeps the heading: (0.9, 1.2) has speed 1.5 and becomes (0.6, 0.8).
    if (speed > 1) {
        vx *= 1 / speed;
        vy *= 1 / speed;
    }

    x += vx;
    y += vy;
    resolveTileCollisions();
    sprite.animate();
}

void Flyer::draw(sf::RenderTarget& target) {
    sprite.setPosition(x + width / 2, y + height / 2);
    sprite.draw(target);
}

void Flyer::onCollision(Entity& other) {
    // Keeps a swarm from merging into one spot; other kinds get no nudge from here.
    if (other.type == EntityType::Flyer) pushApart(other);
}
