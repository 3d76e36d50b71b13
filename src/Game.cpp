/*
 * Owns the entities of a run and rebuilds the arena around a new player. The constructor and later
 * restarts share newRun, which frees the old entities before it fills the level again. The level
 * works on this object's own entity list through a pointer.
 */
#include "Game.h"

#include "Assets.h"
#include "Entity.h"
#include "Player.h"

// TODO(game): everything.
Game::Game()
    : downIcon(Assets::textureOrBlank("down.png"), 20, 20, -1, 0, 0, 0, false),
      leftIcon(Assets::textureOrBlank("left.png"), 20, 20, -1, 0, 0, 0, false),
      rightIcon(Assets::textureOrBlank("right.png"), 20, 20, -1, 0, 0, 0, false),
      throwIcon(Assets::textureOrBlank("throw.png"), 20, 20, -1, 0, 0, 0, false),
      jumpIcon(Assets::textureOrBlank("jump.png"), 20, 20, -1, 0, 0, 0, false),
      titleSprite(Assets::textureOrBlank("title.png"), 200, 100, -1, 0, 0, 0, false),
      gamepadIcon(Assets::textureOrBlank("gamepad.png"), 98, 20, -1, 0, 0, 0, false),
      keyboardIcon(Assets::textureOrBlank("keyboard.png"), 98, 20, -1, 0, 0, 0, false),
      view(sf::Vector2f(200, 152), sf::Vector2f(400, 300)),
      level(25, 19) {
    // Runs after the members are built; the list is still empty, so nothing is deleted this first
    // time.
    newRun();
}

Game::~Game() {
    for (Entity* e : entities) delete e;
    // Not part of the entity list, so it is freed separately; deleting it while null does nothing.
    delete heroSprite;
}

void Game::update() {}
void Game::draw(sf::RenderTarget&) {}
void Game::newRun() {
    for (Entity* e : entities) delete e;
    // Drops the dangling pointers before the level is given the list again.
    entities.clear();
    // The view is centred on y 152 and 300 high, so its top is at 2 and the player starts above
    // it, moving down.
    player = new Player(&level, 150, -50);
    player->vy = 3;
    level.setEntities(&entities);
    level.build();
    level.setPlayer(player);
    level.addEntity(player);
}
void Game::playerControl() {}
void Game::runWave() {}
void Game::wave0() {}
void Game::wave1() {}
void Game::wave2() {}
void Game::wave3() {}
void Game::wave4() {}
void Game::wave5() {}
void Game::wave6() {}
void Game::wave7() {}
void Game::wave8() {}
void Game::bossWave() {}
void Game::ascensionWave() {}
void Game::bossMusicCrossfade() {}
void Game::updateTitle() {}
void Game::drawTitle(sf::RenderTarget&, bool) {}
void Game::updateEnding() {}
void Game::drawEnding(sf::RenderTarget&) {}
void Game::drawHud(sf::RenderTarget&) {}
void Game::drawGameOver(sf::RenderTarget&) {}
