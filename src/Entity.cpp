/*
 * Holds the state that the concrete entities share and gives them default behaviour to override.
 */
#include "Entity.h"

// Stores the level pointer without adding the entity to it; the creator does that with addEntity.
Entity::Entity(Level* level, int type, float x, float y, float width, float height)
    : level(level), type(type), x(x), y(y), width(width), height(height) {}

Entity::~Entity() = default;

void Entity::update() {}
void Entity::draw(sf::RenderTarget&) {}
void Entity::onCollision(Entity&) {}

// TODO(foundation): tile step, overlap and bounds tests, shield marker.
void Entity::resolveTileCollisions() {}
bool Entity::isOutsideLevel() const { return false; }
bool Entity::overlaps(const Entity&) const { return false; }
void Entity::pushApart(Entity&) {}
void Entity::drawShieldMarker(sf::RenderTarget&) {}
