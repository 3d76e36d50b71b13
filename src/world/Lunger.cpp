/*
 * Picks a heading towards the player once and keeps walking it until walkStep() returns true or a
 * bump with a zombie or another lunger happens to clear headingDecided. When the player comes
 * close in front, update() calls lunge(), whose speed then decays in place of walking until it is
 * nearly spent. draw() selects the sprite that the next update() flips and animates.
 */
#include "Lunger.h"

#include "Assets.h"
#include "Level.h"
#include "Player.h"
#include "Random.h"

#include <cmath>

Lunger::Lunger(Level* level, float x, float y)
    : Entity(level, EntityType::Lunger, x, y, 6, 13),
      walkSprite(Assets::sheet("lunger.png"), 16, 16, -1, 6, 0, 0, true),
      lungeSprite(Assets::sheet("lunger_attack.png"), 16, 16, -1, 11, 0, 0, false),
      activeSprite(&walkSprite) {
    isEnemy = true;
    walkSprite.randomizePhase();
}

void Lunger::lunge() {
    if (lunging) return;
    lunging = true;
    lungeSprite.restart();
    vx = headingRight ? 3.f : -3.f;
    vy = -1.2f;
}

void Lunger::update() {
    const Player* player = level->player();
    const float playerCentreX = player->x + player->width / 2;
    const float playerCentreY = player->y + player->height / 2;
    const float centreX = x + width / 2;
    const float centreY = y + height / 2;

    // The heading is not corrected each frame, so a player who jumps over ends up behind the
    // lunger and is not lunged at.
    if (!headingDecided) {
        headingRight = playerCentreX > centreX;
        headingDecided = true;
    }

    // Only a player standing close in front, on the same floor, is lunged at.
    const bool playerInFront = (playerCentreX > centreX) == headingRight;
    if (onGround && player->onGround && playerInFront &&
        std::fabs(playerCentreY - centreY) < 16 && std::fabs(playerCentreX - centreX) < 48)
        lunge();

    if (lunging) {
        // The 3 given by lunge() falls below 0.1 on the 67th update if nothing else changes vx.
        vx = static_cast<float>(vx * 0.95);
        if (std::fabs(vx) < 0.1f) lunging = false;
    } else {
        walkTowards(headingRight);
    }
    if (walkStep()) headingDecided = false;

    activeSprite->setFlipped(!headingRight);
    activeSprite->animate();
}

void Lunger::draw(sf::RenderTarget& target) {
    // Choosing the sprite here means the lunge sheet shows from the draw after
    // the lunge starts, and the walk cycle stands still meanwhile.
    activeSprite = lunging ? &lungeSprite : &walkSprite;
    activeSprite->setPosition(x + width / 2, y + height / 2);
    activeSprite->draw(target);
}

void Lunger::onCollision(Entity& other) {
    if (other.type != EntityType::Zombie && other.type != EntityType::Lunger) return;
    pushApart(other);
    if (Random::next() % 20 == 0) headingDecided = false;
}
