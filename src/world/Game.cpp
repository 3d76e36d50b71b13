// Game (Game.h) is one class, its definitions split over files named for
// their job: this file the order of a frame and the screens' logic;
// WaveScripts the enemy waves' table; GameTitleDrawing.cpp,
// GameArenaDrawing.cpp and GameEndingDrawing.cpp the drawing of each screen.

#include "Game.h"

#include "Assets.h"
#include "Boss.h"
#include "Devices.h"
#include "Entity.h"
#include "Player.h"
#include "Projectile.h"
#include "Random.h"
#include "WaveScripts.h"

#include <SFML/Window/Keyboard.hpp>

#include <cmath>
#include <cstdio>

Game::Game()
    : downIcon(Assets::sheet("down.png"), 20, 20, -1, 0, 0, 0, false),
      leftIcon(Assets::sheet("left.png"), 20, 20, -1, 0, 0, 0, false),
      rightIcon(Assets::sheet("right.png"), 20, 20, -1, 0, 0, 0, false),
      throwIcon(Assets::sheet("throw.png"), 20, 20, -1, 0, 0, 0, false),
      jumpIcon(Assets::sheet("jump.png"), 20, 20, -1, 0, 0, 0, false),
      titleSprite(Assets::sheet("title.png"), 200, 100, -1, 0, 0, 0, false),
      gamepadIcon(Assets::sheet("gamepad.png"), 98, 20, -1, 0, 0, 0, false),
      keyboardIcon(Assets::sheet("keyboard.png"), 98, 20, -1, 0, 0, 0, false),
      view(sf::Vector2f(200, 152), sf::Vector2f(400, 300)),
      level(25, 19) {
    for (AnimatedSprite* sprite : {&downIcon, &leftIcon, &rightIcon, &throwIcon, &jumpIcon,
                                   &titleSprite, &gamepadIcon, &keyboardIcon})
        sprite->setOrigin(0, 0);
    buildTitleStill();
    for (int i = 0; i < 40; ++i) {
        const int r1 = Random::next();
        const int r2 = Random::next();
        backdropPoints.emplace_back(static_cast<float>(r2 % 18 + 144), static_cast<float>(r1 % 300));
    }
    newRun();
}

Game::~Game() {
    for (Entity* e : entities) delete e;
    delete heroSprite;
}

void Game::newRun() {
    Assets::stopMusic("static.ogg");
    deathTimer = kDeathFrames;
    runStarted = false;
    for (Entity* e : entities) delete e;
    entities.clear();

    player = new Player(&level, 150, -50);
    player->vy = 3;
    level.setEntities(&entities);
    level.build();
    level.setPlayer(player);
    level.addEntity(player);
    level.openEntrance(false);

    spawnMarkers.clear();
    waveSpawnsDone = false;
    waveIndex = 0;
    waveCountdown = kCountdownFrames;
    waveFrame = 0;
}

// ---------------------------------------------------------------------------
// One frame

void Game::update() {
    if (!bossDefeated) ++runClock;
    if (titleActive) {
        updateTitle();
        return;
    }
    if (endingActive) {
        updateEnding();
        return;
    }

    escapeWasDown = escapeDown;
    escapeDown = input.devices->isKeyPressed(sf::Keyboard::Escape);
    if (escapeDown && !escapeWasDown) paused = !paused;
    if (paused) return;

    advanceRun();
    if (playerDead() && deathTimer > 0) --deathTimer;
    playerControl();
    const int enemyCount = updateEntities();
    if (waveSpawnsDone && enemyCount == 0) endWave();
    deleteRemovedEntities();
}

// Music fade-in, then per wave: the countdown, the script, the wait for the last enemy.
void Game::advanceRun() {
    if (!runStarted) {
        if (player->hasProjectile) startRun();
        return;
    }
    if (musicFadeIn > 0) {
        --musicFadeIn;
        Assets::setMusicVolume("bgm.ogg", 50.f - musicFadeIn / 60.f * 50.f);
    } else if (waveCountdown > 0) {
        --waveCountdown;
        if (waveIndex == bossWaveIndex) bossMusicCrossfade();
    } else if (!waveSpawnsDone) {
        runWave();
        ++waveFrame;
    }
}

// The player took the projectile from the pedestal.
void Game::startRun() {
    Assets::playMusic("bgm.ogg");
    runStarted = true;
    musicFadeIn = 60;
    level.closeEntrance(true);
    level.shake(20, 2);
}

void Game::playerControl() {
    enum { Left, Down, Right, Jump, Shoot };
    input.update();
    if (!playerDead()) {
        if (input.isHeld(Left)) player->moveLeft();
        if (input.wasPressed(Down)) player->pressDown();
        if (input.isHeld(Right)) player->moveRight();
        if (input.isHeld(Jump)) player->jump();
        if (input.wasPressed(Shoot)) player->holdThrow();
        if (input.wasReleased(Shoot)) player->releaseThrow();
        return;
    }
    const bool restartPressed = input.wasPressed(Shoot) || input.wasPressed(Jump);
    if (restartPressed && acceptsRestart()) newRun();
}

bool Game::acceptsRestart() const {
    return playerDead() && player->onGround && deathTimer == 0;
}

bool Game::playerDead() const { return player && player->dead; }

bool Game::runOver() const { return playerDead() || endingActive; }

bool Game::waveCountdownAtStart() const {
    return runStarted && musicFadeIn == 0 && waveCountdown == kCountdownFrames && player && !player->dead;
}

// Any call into an entity may append to the list, so it is walked by index
// with its length read afresh. Returns the number of enemies seen.
int Game::updateEntities() {
    int enemyCount = 0;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        entities[i]->update();
        Entity* e = entities[i];
        if (e->isEnemy) {
            if (bossDefeated) e->removed = true;
            ++enemyCount;
        }
        if (e->type == EntityType::Projectile && static_cast<Projectile*>(e)->exploding)
            bossDefeated = true;
        if (e->isOutsideLevel() && e->isEnemy && e->type != EntityType::Boss) e->removed = true;

        // overlaps() is false whenever either side is not collidable, and
        // onCollision only follows an overlap: particles, hundreds of them in
        // an explosion, are passed over before any pair work.
        if (!entities[i]->collidable) continue;
        for (std::size_t k = 0; k < entities.size(); ++k) {
            if (k == i || !entities[k]->collidable) continue;
            if (entities[i]->overlaps(*entities[k])) entities[i]->onCollision(*entities[k]);
        }
    }
    return enemyCount;
}

void Game::endWave() {
    spawnMarkers.clear();
    waveSpawnsDone = false;
    waveCountdown = kCountdownFrames;
    waveFrame = 0;
    ++waveIndex;
}

void Game::deleteRemovedEntities() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (entities[i]->removed)
            delete entities[i];
        else
            entities[kept++] = entities[i];
    }
    entities.resize(kept);
}

// ---------------------------------------------------------------------------
// Waves: each script runs once per frame with n = waveFrame, spawns on fixed
// frames and reports waveSpawnsDone after its last one. The enemy waves are
// rows of a table (WaveScripts); the boss's wave and the ascension are here.

void Game::runWave() {
    switch (waveIndex) {
        case 0: wave0(); break;
        case 1: wave1(); break;
        case 2: wave2(); break;
        case 3: wave3(); break;
        case 4: wave4(); break;
        case 5: wave5(); break;
        case 6: wave6(); break;
        case 7: wave7(); break;
        case 8: wave8(); break;
        case bossWaveIndex: bossWave(); break;
        case 10: ascensionWave(); break;
        default: std::printf("No wave logic defined for %d\n", waveIndex); break;
    }
}

void Game::spawn(Entity* entity) { level.addEntity(entity); }

void Game::wave0() {
    if (waveFrame == 0) runClock = 0;  // the run's time counts from the first wave
    WaveScripts::runFrame(*this, 0);
}

void Game::wave1() { WaveScripts::runFrame(*this, 1); }
void Game::wave2() { WaveScripts::runFrame(*this, 2); }
void Game::wave3() { WaveScripts::runFrame(*this, 3); }
void Game::wave4() { WaveScripts::runFrame(*this, 4); }
void Game::wave5() { WaveScripts::runFrame(*this, 5); }
void Game::wave6() { WaveScripts::runFrame(*this, 6); }
void Game::wave7() { WaveScripts::runFrame(*this, 7); }
void Game::wave8() { WaveScripts::runFrame(*this, 8); }

void Game::bossWave() {
    if (waveFrame != 0) return;
    waveSpawnsDone = true;
    spawn(new Boss(&level, 192, 32));
}

// The last wave never reports done: it reopens the entrance and lifts the
// player out, which starts the ending.
void Game::ascensionWave() {
    const int n = waveFrame;
    if (n == 0) Assets::stopMusic("boss.ogg");
    if (n == 300) {
        level.openEntrance(true);
        level.shake(10, 2);
    }
    if (n > 400) {
        pullPlayerToExit();
        if (player->isOutsideLevel()) endingActive = true;
    }
}

// Accelerates the player by 0.3 towards the point just above the entrance.
void Game::pullPlayerToExit() {
    const float dx = 160.f - (player->x + player->width * 0.5f);
    const float dy = -16.f - (player->y + player->height * 0.5f);
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d == 0.f) return;  // already there: no direction to pull in
    player->vx += dx * 0.3f / d;
    player->vy += dy * 0.3f / d;
}

// r runs from 179 down to 0: the wave music fades out, stops at 90, and the
// boss music fades in from there.
void Game::bossMusicCrossfade() {
    const int r = waveCountdown;
    if (r == 90) {
        Assets::setMusicVolume("boss.ogg", 0);
        Assets::stopMusic("bgm.ogg");
        Assets::playMusic("boss.ogg");
    }
    if (r <= 90)
        Assets::setMusicVolume("boss.ogg", (1.f - r / 90.f) * 50.f);
    else
        Assets::setMusicVolume("bgm.ogg", (r - 90) / 90.f * 50.f);
}

// ---------------------------------------------------------------------------
// Title and control setup

void Game::updateTitle() {
    input.update();
    if (!input.binding) {
        ++titleExitTimer;
        if (titleExitTimer >= 60) titleActive = false;
    }
    const float rise = input.binding ? 4.f : 3.5f;
    for (std::size_t i = 0; i < backdropPoints.size();) {
        backdropPoints[i].y -= rise;
        if (backdropPoints[i].y < 0)
            backdropPoints.erase(backdropPoints.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    if (backdropPoints.size() < 40)
        backdropPoints.emplace_back(static_cast<float>(144 + Random::next() % 32), 300.f);
}

// ---------------------------------------------------------------------------
// Victory: up the shaft, out through the ground into the sky, then the night.

void Game::updateEnding() {
    if (!endingSkyPhase) {
        endingTimer -= 6;
        if (endingTimer < -10) {
            endingSkyPhase = true;
            view.setSize(800, 600);
            view.setCenter(400, 300);
            endingTimer = 600;
        }
    } else if (!endingNightPhase) {
        endingTimer -= 4;
        if (endingTimer < -4) {
            endingNightPhase = true;
            backdropPoints.clear();
            Assets::playMusic("ending.ogg");
        }
    } else {
        while (backdropPoints.size() < 100) {
            const int r1 = Random::next();
            const int r2 = Random::next();
            backdropPoints.emplace_back(static_cast<float>(r2 % 800), static_cast<float>(r1 % 600));
        }
        ++endingTimer;
    }
}

int Game::finalScore() const { return 500 + 100 * (player->health - player->startingHealth); }

int Game::finalSeconds() const { return runClock / 60; }
