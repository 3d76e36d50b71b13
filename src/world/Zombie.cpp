#include "Zombie.h"

#include "Assets.h"
#include "Level.h"
#include "Player.h"
#include "Random.h"

Zombie::Zombie(Level* level, float x, float y)
    : Entity(level, EntityType::Zombie, x, y, 6, 13),
      sprite(Assets::sheet("ugly.png"), 16, 16, -1, 6, 0, 0, true) {
    isEnemy = true;
    sprite.randomizePhase();
}

void Zombie::update() {
    // The zombie commits to a side and keeps walking it, past the player if
    // need be, until a wall makes it choose again.
    if (!headingDecided) {
        const Player* player = level->player();
        headingRight = player->x + player->width / 2 > x + width / 2;
        headingDecided = true;
    }

    walkTowards(headingRight);
    if (walkStep()) headingDecided = false;

    // The sheet faces right.
    sprite.setFlipped(!headingRight);
    sprite.animate();
}

void Zombie::draw(sf::RenderTarget& target) {
    sprite.setPosition(x + width / 2, y + height / 2);
    sprite.draw(target);
}

void Zombie::onCollision(Entity& other) {
    if (other.type != EntityType::Zombie && other.type != EntityType::Lunger) return;
    pushApart(other);
    // Jostling now and then makes a walker change its mind.
    if (Random::next() % 20 == 0) headingDecided = false;
}
