/*
 * Moves and separates the axis-aligned boxes that arena objects are made of. A step changes x and
 * y first and then calls resolveTileCollisions, which reads the level's grid, shifts the box out,
 * stops the velocity on a corrected axis and leaves what it found in the contact flags; walkStep
 * reads these at once to decide on a hop. Contact between two entities takes another path:
 * pushApart alters velocities only, so its effect shows at the next move.
 */
#include "Entity.h"

#include "Level.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Larger in magnitude than any finite distance, so the first real candidate replaces it; a value
// still equal to it means no candidate was found.
constexpr float kNoCorrection = std::numeric_limits<float>::infinity();
}

Entity::Entity(Level* level, int type, float x, float y, float width, float height)
    : level(level), type(type), x(x), y(y), width(width), height(height) {}

Entity::~Entity() = default;

void Entity::update() {}
void Entity::draw(sf::RenderTarget&) {}
void Entity::onCollision(Entity&) {}

void Entity::resolveTileCollisions() {
    const int lastColumn = static_cast<int>(level->width) - 1;
    const int lastRowOfGrid = static_cast<int>(level->height) - 1;

    // Multiplying by 0.0625 (1/16) turns pixels into grid indices: x = 40 gives column 2. The
    // clamps here and below keep the indices inside the tile arrays.
    int firstCol = static_cast<int>(x * 0.0625f);
    if (firstCol < 0) firstCol = 0;
    int lastCol = static_cast<int>((x + width) * 0.0625f);
    if (lastCol > lastColumn) lastCol = lastColumn;

    // Cleared before the early returns, so a box beyond the grid does not keep the last step's
    // contacts.
    onGround = false;
    hitCeiling = false;
    blockedLeft = false;
    blockedRight = false;

    if (lastCol < firstCol) return;
    int firstRow = static_cast<int>(y * 0.0625f);
    if (firstRow < 0) firstRow = 0;
    int lastRow = static_cast<int>((y + height) * 0.0625f);
    if (lastRow > lastRowOfGrid) lastRow = lastRowOfGrid;
    if (lastRow < firstRow) return;
    if (firstCol > lastColumn || firstRow > lastRowOfGrid) return;

    float bestH = kNoCorrection;
    float bestV = kNoCorrection;
    const float size = static_cast<float>(Level::kTileSize);
    for (int col = firstCol; col <= lastCol; ++col) {
        // Read straight from the grid: a 200x200 flash visits 169 tiles a frame.
        const Tile* column = level->tiles[col].data();
        for (int row = firstRow; row <= lastRow; ++row) {
            const Tile& t = column[row];
            if (!t.solid) continue;
            // A walled-in tile offers no way out.
            if (!t.openLeft && !t.openRight && !t.openTop && !t.openBottom) continue;

            // Each tile offers only its one smallest way out.
            float best = kNoCorrection;
            bool horizontal = false;
            // A negative distance moves the box left or up, a positive one right or down. With
            // 16-pixel tiles, a box at x = 8 of width 10 gets from column 1 the offers 16 - 18 =
            // -2 and 32 - 8 = 24, so -2 wins. The strict comparison lets the earlier offer keep a
            // tie.
            auto offer = [&](bool open, float distance, bool isHorizontal) {
                if (open && std::fabs(distance) < std::fabs(best)) {
                    best = distance;
                    horizontal = isHorizontal;
                }
            };
            offer(t.openLeft, size * col - (x + width), true);
            offer(t.openRight, size * (col + 1) - x, true);
            offer(t.openTop, size * row - (y + height), false);
            offer(t.openBottom, size * (row + 1) - y, false);

            if (best == kNoCorrection) continue;
            // Each axis keeps its smallest correction, not a sum: a box resting across two floor
            // tiles is lifted once.
            if (horizontal) {
                if (std::fabs(best) < std::fabs(bestH)) bestH = best;
            } else {
                if (std::fabs(best) < std::fabs(bestV)) bestV = best;
            }
        }
    }

    // Infinity fails this test, so an axis without a candidate is left alone.
    if (std::fabs(bestH) < 1000) {
        if (bestH < 0) {
            if (vx >= 0) {
                x += bestH;
                blockedRight = true;
                vx = 0;
            }
        } else if (vx <= 0) {
            x += bestH;
            blockedLeft = true;
            vx = 0;
        }
    }
    if (std::fabs(bestV) < 1000) {
        if (bestV < 0) {
            // A box already rising is not put back on the floor, so the hop from walkStep survives
            // the next step.
            if (vy >= 0) {
                y += bestV;
                onGround = true;
                vy = 0;
            }
        } else if (vy <= 0) {
            y += bestV;
            hitCeiling = true;
            vy = 0;
        }
    }
}

bool Entity::isOutsideLevel() const {
    const float size = static_cast<float>(Level::kTileSize);
    return x + width < 0 || y + height < 0 || x > size * level->width ||
           y > size * level->height;
}

bool Entity::overlaps(const Entity& other) const {
    if (!collidable || !other.collidable) return false;
    const bool separated = other.x > x + width || x > other.x + other.width ||
                           other.y > y + height || y > other.y + other.height;
    return !separated;
}

// Expects overlapping boxes. With x = 0 and other.x = 6, both 10 wide and level with each other,
// best is 6 - 10 = -4, so this vx loses 1 and the other's gains 1.
void Entity::pushApart(Entity& other) {
    float best = kNoCorrection;
    bool horizontal = true;
    if (other.x > x) best = other.x - (x + width);
    if (x + width > other.x + other.width) {
        const float d = (other.x + other.width) - x;
        if (std::fabs(d) < std::fabs(best)) best = d;
    }
    if (other.y > y) {
        const float d = other.y - (y + height);
        if (std::fabs(d) < std::fabs(best)) {
            best = d;
            horizontal = false;
        }
    }
    if (y + height > other.y + other.height) {
        const float d = (other.y + other.height) - y;
        if (std::fabs(d) < std::fabs(best)) {
            best = d;
            horizontal = false;
        }
    }
    // This box lies within the other on both axes, so there is no distance to
    // measure: nudge this one left and the other right as if they were one
    // pixel apart, so that a stacked pair still drifts apart.
    if (best == kNoCorrection) best = -1.0f;

    const float q = best * 0.25f;
    if (horizontal) {
        vx += q;
        other.vx -= q;
    } else {
        vy += q;
        other.vy -= q;
    }
}

void Entity::drawShieldMarker(sf::RenderTarget& target) {
    const float radius = height / 1.5f;
    sf::CircleShape shield(radius, 10);
    shield.setOrigin(radius, radius);
    shield.setFillColor(sf::Color(100, 100, 255, 50));
    shield.setPosition(x + width * 0.5f, y + height * 0.5f);
    target.draw(shield);
}

void Entity::walkTowards(bool right) {
    // The limit also cuts a faster speed at once; turning from full pace one way to the other
    // takes about 22 calls.
    if (right)
        vx = std::min(vx + 0.1f, 1.1f);
    else
        vx = std::max(vx - 0.1f, -1.1f);
}

bool Entity::walkStep() {
    // Gravity is added even on the ground: it presses the box into the floor, which is what sets
    // onGround again each step.
    vy += 0.15f;
    x += vx;
    y += vy;

    resolveTileCollisions();

    if (!blockedLeft && !blockedRight) return false;
    // With 0.15 lost per step, this lifts the walker about 32 pixels, two tiles, if nothing is in
    // the way.
    if (onGround) vy = -3.2f;
    return true;
}
