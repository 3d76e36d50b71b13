/*
 * Builds a Particle entity that keeps its kind and takes no part in collisions.
 */
#include "Particle.h"

// TODO(player): the whole particle.
Particle::Particle(Level* level, float x, float y, int kind)
    : Entity(level, EntityType::Particle, x, y, 2, 2), kind(kind) {
    // An inherited member, which the initialiser list cannot name.
    collidable = false;
}

void Particle::update() {}
void Particle::draw(sf::RenderTarget&) {}
