#pragma once

#include <vector>

namespace sf {
class RenderTarget;
}
class Entity;
class Player;

/// One 16x16 cell of the arena grid.
struct Tile {
    explicit Tile(int kind = 0) : kind(kind) {}

    int kind;  ///< 0 empty, 1 bounce-pad marker (only during build), 2 solid
    bool solid = false;
    bool openLeft = false;  ///< solid with an exposed left face (set by computeTileFaces)
    bool openRight = false;
    bool openTop = false;
    bool openBottom = false;
};

// The arena: a column-major grid of tiles plus the services every entity
// reaches through its level pointer (spawning, the player, the screen shake).
// Neither the entity list nor the player is owned.
class Level {
public:
    static constexpr int kTileSize = 16;

    Level(unsigned width, unsigned height);
    ~Level();

    /// tiles[column][row], unchecked: callers clamp.
    Tile& tile(int column, int row);

    void setEntities(std::vector<Entity*>* list);
    void setPlayer(Player* player);
    Player* player() const;
    /// Appends `e` to the Game's list, which then owns it.
    void addEntity(Entity* e);
    /// Replaces any running shake.
    void shake(int duration, int magnitude);

    /// Lays out the tiles, spawns the pads, the pedestal and the projectile.
    void build();
    /// Closes the two-tile entrance in the ceiling, with its sound if asked.
    void closeEntrance(bool playSound);
    /// Opens the entrance in the ceiling, with its sound if asked.
    void openEntrance(bool playSound);
    /// Recomputes every tile's derived face flags.
    void computeTileFaces();
    /// Draws the solid tiles.
    void draw(sf::RenderTarget& target);

    unsigned width;   ///< columns
    unsigned height;  ///< rows
    std::vector<std::vector<Tile>> tiles;
    int shakeDuration = 0;   ///< frames of shake still to show
    int shakeMagnitude = 0;  ///< largest offset in pixels

private:
    void spawnObjects();

    std::vector<Entity*>* entities = nullptr;  ///< the Game's list, not owned
    Player* currentPlayer = nullptr;  ///< not owned
};
