/*
 * Holds a grid of tiles together with pointers to an entity list and a player that are set after
 * construction.
 */
#include "Level.h"

#include "Entity.h"

// TODO(foundation): layout, faces, entrance, drawing.
Level::Level(unsigned width, unsigned height)
    : width(width), height(height), tiles(width, std::vector<Tile>(height, Tile(0))) {}
Level::~Level() = default;
// Column comes first: tile(3, 1) is row 1 of column 3. Neither index is checked.
Tile& Level::tile(int column, int row) { return tiles[column][row]; }
void Level::setEntities(std::vector<Entity*>* list) { entityList = list; }
void Level::setPlayer(Player* player) { currentPlayer = player; }
Player* Level::player() const { return currentPlayer; }
// Goes through the pointer given to setEntities, so that call must come first.
void Level::addEntity(Entity* e) { entityList->push_back(e); }
// A new shake replaces the running one; the two are not added up.
void Level::shake(int duration, int magnitude) {
    shakeDuration = duration;
    shakeMagnitude = magnitude;
}
void Level::build() {}
void Level::closeEntrance(bool) {}
void Level::openEntrance(bool) {}
void Level::computeTileFaces() {}
void Level::draw(sf::RenderTarget&) {}
void Level::spawnObjects() {}
