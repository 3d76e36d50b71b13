#pragma once

#include "Assets.h"
#include "Entity.h"
#include "Level.h"

#include <SFML/Graphics/RenderTexture.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

// The real 25x19 arena as the game builds it (pads, pedestal, resting
// projectile), owning whatever the code under test hands to the level.
class PlayerArena : public ::testing::Test {
protected:
    void SetUp() override {
        level.setEntities(&entities);
        level.build();
    }

    void TearDown() override {
        for (Entity* e : entities) delete e;
        entities.clear();
    }

    /// Hands `e` to the level, as the game does, and returns it.
    template <class T>
    T* add(T* e) {
        level.addEntity(e);
        return e;
    }

    /// The entities of `type` from index `from` of the list on.
    std::vector<Entity*> ofType(int type, std::size_t from = 0) const {
        std::vector<Entity*> found;
        for (std::size_t i = from; i < entities.size(); ++i)
            if (entities[i]->type == type) found.push_back(entities[i]);
        return found;
    }

    Level level{25, 19};
    std::vector<Entity*> entities;
};

/// Number of voices `action` starts.
template <class Action>
long voicesStartedBy(Action action) {
    const long before = static_cast<long>(Assets::soundsStarted());
    action();
    return static_cast<long>(Assets::soundsStarted()) - before;
}

/// Reads back what has been drawn on `target` so far.
inline sf::Image pictureOf(sf::RenderTexture& target) {
    target.display();
    return target.getTexture().copyToImage();
}
