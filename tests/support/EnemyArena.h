#pragma once

#include "Level.h"
#include "Player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// A built 25x19 level with a player the enemies aim at, placed by centre.
// Entities the level spawns are deleted with the fixture.
class EnemyArena : public ::testing::Test {
protected:
    EnemyArena() : level(25, 19), player(&level, 0, 0) {
        level.setEntities(&list);
        level.build();
        level.setPlayer(&player);
    }
    ~EnemyArena() override {
        for (Entity* e : list) delete e;
    }

    void centrePlayerAt(float cx, float cy) { centreAt(player, cx, cy); }
    static void centreAt(Entity& e, float cx, float cy) {
        e.x = cx - e.width / 2;
        e.y = cy - e.height / 2;
    }
    static float speed(const Entity& e) { return std::sqrt(e.vx * e.vx + e.vy * e.vy); }

    Level level;
    std::vector<Entity*> list;
    Player player;
};
