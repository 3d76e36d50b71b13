#include "Scenes.h"

#include "Boss.h"
#include "Flyer.h"
#include "GameTestSupport.h"
#include "Lunger.h"
#include "Projectile.h"
#include "Random.h"
#include "Suicider.h"
#include "Zombie.h"

namespace Scenes {

std::unique_ptr<Game> arena(FakeDevices& devices, unsigned seed) {
    Random::seed(seed);
    auto game = std::make_unique<Game>();
    skipTitle(*game, devices);
    for (int i = 0; i < 60; ++i) game->update();
    return game;
}

void bossEntrance(Game& game) {
    // Two rows of twelve in the open air above the low blocks and the platform.
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 12; ++i)
            game.level.addEntity(new Suicider(&game.level, 24.f + 30.f * i, 40.f + 150.f * row));
    game.level.addEntity(new Boss(&game.level, 192, 32));
}

void detonation(Game& game) {
    auto* projectile = new Projectile(&game.level, 197, 150, 0, 0);
    game.level.addEntity(projectile);
    projectile->detonate();
}

void ordinaryWave(Game& game) {
    game.runStarted = true;
    game.waveIndex = 3;
    game.waveCountdown = 0;
    game.waveFrame = 0;
    game.runWave();  // markers, two zombies and a bomber
    game.waveFrame = 1;
    Level* level = &game.level;
    for (float x : {60.f, 120.f, 260.f, 320.f}) level->addEntity(new Zombie(level, x, 272));
    level->addEntity(new Lunger(level, 16, 160));
    level->addEntity(new Lunger(level, 368, 160));
    level->addEntity(new Flyer(level, 100, 60));
    level->addEntity(new Flyer(level, 300, 60));
    level->addEntity(new Suicider(level, 368, 16));
    // The projectile leaves the pedestal as if thrown up and to the right.
    for (Entity* e : game.entities) {
        if (e->type != EntityType::Projectile) continue;
        auto* projectile = static_cast<Projectile*>(e);
        projectile->resting = false;
        projectile->x = 120;
        projectile->y = 200;
        projectile->vx = 3;
        projectile->vy = -3;
    }
    for (int i = 0; i < 20; ++i) game.update();
}

}  // namespace Scenes
