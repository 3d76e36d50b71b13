/*
 * Runs the thrown ball through rest, flight, return and final explosion. onCollision() counts
 * strikes in hitCount, which sets the trail and the shake and, on the next ground contact, whether
 * update() homes on the player; a removed boss sets exploding, after which update() only counts
 * down to detonate(). spent and resting are what let the player pick the ball up.
 */
#include "Projectile.h"

#include "Assets.h"
#include "Boss.h"
#include "Level.h"
#include "Particle.h"
#include "Player.h"
#include "Random.h"

Projectile::Projectile(Level* level, float x, float y, float vx, float vy)
    : Entity(level, EntityType::Projectile, x, y, 6, 6),
      sprite(Assets::sheet("projectile.png"), 6, 6, -1, 0, 0, 0, false) {
    this->vx = vx;
    this->vy = vy;
}

void Projectile::update() {
    // With the starting values this waits 60 updates, grows for 39 until the scale passes 40, and
    // bursts on the hundredth.
    if (exploding) {
        // Wait, swell, then burst; it no longer moves.
        if (explodeDelay > 0)
            explodeDelay -= 1;
        else if (explodeScale < 40)
            explodeScale *= 1.1f;
        else
            detonate();
        return;
    }

    if (resting) {
        if (Random::next() % 2 == 0) spawnUnder(2);
    } else {
        if (onGround) {
            // Three strikes in one flight: roll back to the thrower.
            if (hitCount > 2) homing = true;
            // Cleared only after the test above, which needs the finished flight's count.
            hitCount = 0;
            vx *= 0.85f;
        } else {
            // The trail's colours tell how many foes this flight has struck.
            if (Random::next() % 2 == 0) level->addEntity(new Particle(level, x, y, 2));
            if (hitCount > 0 && Random::next() % 2 == 0) spawnUnder(3);
            if (hitCount > 1 && Random::next() % 2 == 0) spawnUnder(4);
            if (hitCount > 2 && Random::next() % 2 == 0) spawnUnder(5);
        }

        if (homing) {
            if (const Player* player = level->player()) {
                float dx = player->x - x;
                float dy = player->y - y;
                // The pull goes into both speed and position, so 80 pixels away adds 2 to each.
                vx += dx / 40;
                x += dx / 40;
                vy += dy / 40;
                y += dy / 40;
            }
        }
        vy += 0.15f;
        x += vx;
        y += vy;
        spin += 12 * vx;
    }

    // Kept from before the tile step so that a wall returns the incoming speed: 6 becomes -5.4.
    float oldVx = vx;
    resolveTileCollisions();
    if (blockedLeft || blockedRight) {
        vx = -0.9f * oldVx;
        spent = true;
    } else if (onGround || hitCeiling) {
        spent = true;
    }
}

void Projectile::onCollision(Entity& other) {
    // Lying on the pedestal or rolling on the floor it harms nothing.
    if (resting || onGround || !other.isEnemy) return;

    // The foe takes the ball's speed before that is reversed; the shake uses the count before this
    // strike, giving 3, 6, 9.
    other.vx += vx;
    other.vy += vy;
    spent = true;
    vx = -vx;
    vy = -vy;
    level->shake(5, 3 * hitCount + 3);

    // A shield absorbs the strike whole, even the boss's, yet still counts towards the three; an
    // unshielded boss hit does not.
    if (other.shielded) {
        other.shielded = false;
        hitCount += 1;
        Assets::playSound("projectile_hit.wav");
    } else if (other.type == EntityType::Boss) {
        if (static_cast<Boss&>(other).takeHit()) {
            for (int i = 0; i < 20; ++i) level->addEntity(new Particle(level, x, y, 0));
            Assets::playSound("projectile_hit.wav");
        } else {
            vx = 0;
            vy = 0;
        }
        if (other.removed) exploding = true;
    } else {
        hitCount += 1;
        other.removed = true;
        for (int i = 0; i < 20; ++i) level->addEntity(new Particle(level, x, y, 0));
        Assets::playSound("projectile_hit.wav");
    }
}

void Projectile::draw(sf::RenderTarget& target) {
    if (exploding) sprite.setScale(explodeScale);
    sprite.setPosition(x + width * 0.5f, y + height * 0.5f);
    sprite.setRotation(spin);
    sprite.draw(target);
}

void Projectile::detonate() {
    Assets::playSound("big_explosion.wav");
    removed = true;
    level->shake(340, 2);
    for (int i = 0; i < 100; ++i) {
        // Each offset runs from -50 to 49, and the rounds leave 100 flashes and 100 fires.
        float flashX = x + Random::next() % 100 - 50;
        float flashY = y + Random::next() % 100 - 50;
        level->addEntity(new Particle(level, flashX, flashY, 7));
        float fireX = x + Random::next() % 100 - 50;
        float fireY = y + Random::next() % 100 - 50;
        level->addEntity(new Particle(level, fireX, fireY, 1));
    }
}

void Projectile::spawnUnder(int kind) {
    float underX = x + Random::next() % static_cast<int>(width);
    level->addEntity(new Particle(level, underX, y + height + 1, kind));
}
