/*
 * Steers an enemy towards the player's centre until it is within 20 pixels, then holds it still
 * while update() runs down the fuse. explode() only enlarges the box and adds fire; the entity
 * stays one more update before it is marked removed.
 */
#include "Suicider.h"

#include "Assets.h"
#include "Level.h"
#include "Particle.h"
#include "Player.h"
#include "Random.h"

#include <cmath>

Suicider::Suicider(Level* level, float x, float y)
    : Entity(level, EntityType::Suicider, x, y, 10, 10),
      sprite(Assets::sheet("bomber.png"), 16, 16, -1, 12, 0, 0, true) {
    isEnemy = true;
}

void Suicider::update() {
    if (!armed) {
        const Player* player = level->player();
        const float dx = (player->x + player->width / 2) - (x + width / 2);
        const float dy = (player->y + player->height / 2) - (y + height / 2);
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d <= 20) {
            // The countdown starts with the next update; this one still coasts.
            armed = true;
        } else {
            // d is above 20 here, so the division is never by zero.
            vx += dx / d * 0.02f;
            vy += dy / d * 0.02f;
            const float speed = std::sqrt(vx * vx + vy * vy);
            if (speed > 2) {
                vx *= 2 / speed;
                vy *= 2 / speed;
            }
        }
    } else {
        vx = vy = 0;
        if (fuse > 0) {
            // From 60, the 59th armed update reaches 1 and explodes; the 60th reaches 0 and
            // removes.
            --fuse;
            if (fuse == 1)
                explode();
            else if (fuse == 0)
                removed = true;
        }
    }

    x += vx;
    y += vy;
    resolveTileCollisions();
    sprite.animate();
}

void Suicider::explode() {
    Assets::playSound("explode.wav");
    // The swollen box, same centre, is the blast the overlap pass sees.
    x -= 11;
    // Half the growth from 10 to 32 is 11.
    y -= 11;
    width = 32;
    height = 32;
    for (int i = 0; i < 40; ++i) {
        const float fireX = x + Random::next() % 32;
        const float fireY = y + Random::next() % 32;
        level->addEntity(new Particle(level, fireX, fireY, 1));
    }
}

void Suicider::draw(sf::RenderTarget& target) {
    // Each armed draw takes a random number, so skipping one would shift the later ones.
    if (armed) sprite.setScale(1 + Random::next() / 32767.f);
    sprite.setPosition(x + width / 2, y + height / 2);
    sprite.draw(target);
}

void Suicider::onCollision(Entity& other) {
    if (other.type == EntityType::Flyer) pushApart(other);
}
