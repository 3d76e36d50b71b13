/*
 * Sets up the boss as an enemy with a 20 by 32 box and a queue of actions that already holds one
 * wait.
 */
#include "Boss.h"

#include "Assets.h"

// TODO(enemies)
Boss::Boss(Level* level, float x, float y)
    : Entity(level, EntityType::Boss, x, y, 20, 32),
      sprite(Assets::textureOrBlank("boss.png"), 32, 32, -1, 10, 6, 0, true) {
    isEnemy = true;
    pushAction(Wait, 120);
}

void Boss::update() {}
void Boss::draw(sf::RenderTarget&) {}
void Boss::onCollision(Entity&) {}
bool Boss::takeHit() { return false; }
void Boss::planActions() {}
// Appends at the back, so actions stay in the order they were pushed.
void Boss::pushAction(int kind, int parameter) { actions.emplace_back(kind, parameter); }
void Boss::drawHealthBar(sf::RenderTarget&) {}
bool Boss::stepAction(std::pair<int, int>&) { return true; }
