#pragma once

namespace sf {
class RenderTarget;
}
class Level;

/// Kind ids of every world object; the Game and several classes test them directly.
namespace EntityType {
enum : int {
    Player = 0,
    Pedestal = 1,
    Zombie = 2,
    Lunger = 3,
    Flyer = 4,
    Suicider = 5,
    Projectile = 6,
    Bouncy = 7,
    Particle = 8,
    Boss = 9,
    Powerup = 10,
};
}

// Root of every object in the arena. Units: pixels of the 400x304 arena with
// y growing downwards, velocities in pixels per frame, timers in frames.
// Entities are created with new, handed to Level::addEntity and from then on
// owned (and deleted, only between passes) by the Game.
class Entity {
public:
    Entity(Level* level, int type, float x, float y, float width, float height);
    virtual ~Entity();

    /// One simulation step. Base: nothing.
    virtual void update();
    /// Draws the entity into `target` (the Game sets the view). Base: nothing.
    virtual void draw(sf::RenderTarget& target);
    /// Called when this entity's box overlaps `other`'s. Base: nothing.
    virtual void onCollision(Entity& other);

    /// Pushes the box out of the level's solid tiles and sets the contact flags.
    void resolveTileCollisions();
    /// True when the box has left the level's area (strict comparisons).
    bool isOutsideLevel() const;
    /// True when both are collidable and the closed boxes touch or overlap.
    bool overlaps(const Entity& other) const;
    /// Nudges the two velocities apart along the smallest separating distance.
    void pushApart(Entity& other);
    /// Draws the translucent blue shield circle over the box.
    void drawShieldMarker(sf::RenderTarget& target);
    /// A ground walker's pace: gains 0.1 a frame towards its heading, up to 1.1.
    void walkTowards(bool right);
    /// A ground walker's step after its pace: falls, moves, is pushed out of the
    /// tiles and hops at a wall if on the ground. Returns whether a wall stopped it.
    bool walkStep();

    Level* level;  ///< not owned
    int type;      ///< an EntityType value
    float x, y;    ///< top-left corner of the hit box
    float vx = 0, vy = 0;
    float width, height;
    bool shielded = false;      ///< first projectile hit only strips the shield
    bool isEnemy = false;       ///< hostile, counted by the wave
    bool onGround = false;      ///< tile step: pushed up out of a floor
    bool blockedLeft = false;   ///< tile step: pushed right out of a wall
    bool blockedRight = false;  ///< tile step: pushed left out of a wall
    bool hitCeiling = false;    ///< tile step: pushed down out of a ceiling
    bool collidable = true;     ///< takes part in overlap tests
    bool removed = false;       ///< deleted by the Game after the current pass
};
