/*
 * Builds a Projectile entity at a position and gives it its starting velocity.
 */
#include "Projectile.h"

#include "Assets.h"

// TODO(player): the whole projectile.
Projectile::Projectile(Level* level, float x, float y, float vx, float vy)
    : Entity(level, EntityType::Projectile, x, y, 6, 6),
      sprite(Assets::textureOrBlank("projectile.png"), 6, 6, -1, 0, 0, 0, false) {
    // The parameters hide the members, so without this-> each would be assigned to itself.
    this->vx = vx;
    this->vy = vy;
}

void Projectile::update() {}
void Projectile::draw(sf::RenderTarget&) {}
void Projectile::onCollision(Entity&) {}
void Projectile::detonate() {}
void Projectile::spawnUnder(int) {}
