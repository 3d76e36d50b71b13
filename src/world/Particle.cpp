/*
 * Moves, ages and colours one speck, whose kind settles its life, speed, size and weight when it
 * is built. Each update spends one frame of life and moves the speck, and colour() turns the share
 * of life left into a shade. That shade serves several ways out: draw() straight to a target,
 * addTo() into a batch of rectangles, and the two flash methods into a flash layer. Random numbers
 * are drawn in a fixed order, so adding, dropping or moving a draw shifts the ones that follow.
 */
#include "Particle.h"

#include "FlashLayer.h"
#include "PixelPicture.h"
#include "Random.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

namespace {

/// A random fraction in [0, 1].
float unit() { return Random::next() / 32767.0f; }

}  // namespace

Particle::Particle(Level* level, float x, float y, int kind)
    : Entity(level, EntityType::Particle, x, y, 2, 2), kind(kind) {
    collidable = false;
    // Draw order: the lifetime, then vy, then vx.
    switch (kind) {
    case 0:
        life = 120 + Random::next() % 20;
        vy = -3 * unit();
        vx = 2 * unit() - 1;
        gravity = 0.15f;
        break;
    case 1:
        life = 30 + Random::next() % 50;
        vy = unit() - 0.5f;
        vx = 2 * unit() - 1;
        // Negative, so it lifts the speck a little more each frame.
        gravity = -0.01f;
        width = 3;
        height = 3;
        break;
    case 2:
    case 3:
    case 4:
    case 5:
        life = 10 + Random::next() % 30;
        vy = unit() - 0.5f;
        vx = unit() - 0.5f;
        break;
    case 6:
        life = 20 + Random::next() % 30;
        vy = unit() - 0.5f;
        vx = unit() - 0.5f;
        width = 3;
        height = 1;
        break;
    case 7:
        life = 300 + Random::next() % 30;
        vy = unit() - 0.5f;
        vx = unit() - 0.5f;
        width = 200;
        height = 200;
        break;
    }
    // Kept as the full span that colour() measures life against, so it has to follow the switch.
    maxLife = life;
}

void Particle::update() {
    if (life > 0) {
        life -= 1;
        if (life == 0) removed = true;
    }
    vy += gravity;
    x += vx;
    y += vy;
    // The trail's own colour drifts through walls; everything else sticks where it lands.
    if (kind != 2) resolveTileCollisions();
    // Gravity is added again on the next update, so the speeds are cleared each time while contact
    // lasts.
    if (onGround || blockedLeft || blockedRight) {
        vx = 0;
        vy = 0;
    }
}

bool Particle::colour(sf::Color& colour) const {
    // Full at birth and falling in step with life: 20 frames left of 40 give 127.
    sf::Uint8 fade = static_cast<sf::Uint8>(static_cast<int>(255 * (static_cast<float>(life) / maxLife)));
    switch (kind) {
    case 0: colour = sf::Color(208, 70, 72, 255); break;
    case 1: colour = sf::Color(255, fade, 0, fade); break;
    case 2: colour = sf::Color(109, 194, 202, fade); break;
    case 3: colour = sf::Color(89, 125, 206, fade); break;
    case 4: colour = sf::Color(245, 105, 4, fade); break;
    case 5: colour = sf::Color(208, 70, 72, fade); break;
    case 6: colour = sf::Color(255, 0, 0, fade); break;
    case 7: colour = sf::Color(255, 255, 255, fade); break;
    default: return false;
    }
    return true;
}

void Particle::draw(sf::RenderTarget& target) {
    sf::Color fill;
    if (!colour(fill)) return;
    sf::RectangleShape shape(sf::Vector2f(width, height));
    shape.setFillColor(fill);
    if (kind == 6) {
        // A small plus sign: the bar, then the post.
        shape.setPosition(x - 1, y);
        target.draw(shape);
        shape.setSize(sf::Vector2f(1, 3));
        shape.setPosition(x, y - 1);
        target.draw(shape);
        return;
    }
    // The shape turns about its origin, the top left corner, so the square swings round the point
    // instead of spinning on its middle.
    if (kind == 7) shape.setRotation(static_cast<float>(Random::next() % 360));
    shape.setPosition(x, y);
    target.draw(shape);
}

bool Particle::addTo(PixelPicture& batch) const {
    sf::Color fill;
    if (kind == 7 || !colour(fill)) return false;
    if (kind == 6) {
        batch.addRectangle(x - 1, y, width, height, fill);
        batch.addRectangle(x, y - 1, 1, 3, fill);
    } else {
        batch.addRectangle(x, y, width, height, fill);
    }
    return true;
}

void Particle::addFlashTo(FlashLayer& layer) const {
    sf::Color fill;
    colour(fill);
    layer.blend(x, y, width, height, static_cast<float>(Random::next() % 360), fill.a);
}

void Particle::addSteadyFlashTo(FlashLayer& layer) const {
    // Drawn so that the sequence advances as far as it does with a turned flash, and later draws
    // get the same values.
    Random::next();  // the angle draw() would turn it by
    sf::Color fill;
    colour(fill);
    layer.replace(x - width / 2, y - height / 2, width, height, fill.a);
}
