#pragma once

#include "Entity.h"
#include "FakeDevices.h"
#include "Game.h"
#include "Particle.h"
#include "Projectile.h"

#include <SFML/Window/Keyboard.hpp>

#include <functional>
#include <string>
#include <vector>

// A world object for driving the Game's entity pass: it logs its updates,
// collisions and deletion, and runs an optional action on each update.
class Probe : public Entity {
public:
    Probe(Level* level, std::string name, std::vector<std::string>* log, float x = 60,
          float y = 40)
        : Entity(level, 99, x, y, 8, 8), name(std::move(name)), log(log) {}
    ~Probe() override { log->push_back("delete " + name); }

    void update() override {
        ++updates;
        log->push_back("update " + name);
        if (onUpdate) onUpdate(*this);
    }
    void onCollision(Entity& other) override {
        const Probe* probe = dynamic_cast<const Probe*>(&other);
        log->push_back(name + " hits " + (probe ? probe->name : "?"));
    }

    std::string name;
    std::vector<std::string>* log;
    int updates = 0;
    std::function<void(Probe&)> onUpdate;
};

// The keys the tests bind, in control order: Left, Down, Right, Jump, Shoot.
inline const int kTestKeys[5] = {sf::Keyboard::A, sf::Keyboard::S, sf::Keyboard::D,
                                 sf::Keyboard::W, sf::Keyboard::J};

// Leaves the title with the keyboard bound to kTestKeys, without playing it.
inline void skipTitle(Game& game, FakeDevices& devices) {
    game.input.devices = &devices;
    game.input.deviceChosen = true;
    game.input.binding = false;
    for (int i = 0; i < 5; ++i) {
        game.input.keyBinding[i] = kTestKeys[i];
        game.input.bound[i] = true;
    }
    game.titleActive = false;
}

/// Is `e` one of the final explosion's flashes (a kind-7 particle)?
inline bool isFlash(const Entity* e) {
    return e->type == EntityType::Particle && static_cast<const Particle*>(e)->kind == 7;
}

/// The final explosion over the arena: the projectile detonates at (190, 150),
/// 100 flashes and 100 fire specks.
inline void detonateMidArena(Game& game) {
    auto* ball = new Projectile(&game.level, 190, 150, 0, 0);
    game.level.addEntity(ball);
    ball->detonate();
}
