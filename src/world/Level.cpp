// The wiring check in addEntity stays on in every build type.
#undef NDEBUG
#include <cassert>

#include "Level.h"

#include "Assets.h"
#include "Bouncy.h"
#include "Entity.h"
#include "Pedestal.h"
#include "PixelPicture.h"
#include "Projectile.h"
#include "UnpaintedTarget.h"

#include <SFML/Graphics/RenderTarget.hpp>

namespace {
constexpr int kEmpty = 0;
constexpr int kPadMarker = 1;
constexpr int kSolid = 2;
// The two ceiling tiles the player drops in through and leaves by.
constexpr int kEntranceLeft = 9;
constexpr int kEntranceRight = 10;
}  // namespace

Level::Level(unsigned width, unsigned height)
    : width(width), height(height), tiles(width, std::vector<Tile>(height, Tile(kEmpty))) {}

Level::~Level() = default;

Tile& Level::tile(int column, int row) { return tiles[column][row]; }

void Level::setEntities(std::vector<Entity*>* list) { entities = list; }
void Level::setPlayer(Player* player) { currentPlayer = player; }
Player* Level::player() const { return currentPlayer; }

void Level::addEntity(Entity* e) {
    // Only a wiring error (no list handed over by the Game) can leave it null.
    assert(entities);
    entities->push_back(e);
}

void Level::shake(int duration, int magnitude) {
    shakeDuration = duration;
    shakeMagnitude = magnitude;
}

void Level::build() {
    const int W = static_cast<int>(width);
    const int H = static_cast<int>(height);

    // The left half is laid out by rule, then mirrored onto the right half.
    for (int col = 0; col < W; ++col) {
        for (int row = 0; row < H; ++row) {
            bool solid = false;
            if (col == 0 || row == 0 || col == W - 1 || row == H - 1) {
                solid = true;
            } else if (col % 10 > 5 && row > H - 4) {
                solid = true;  // low blocks
            } else if (col <= 4) {
                solid = row > H - 9 && row < H - 5;  // side ledges
            } else if (col <= 7) {
                solid = false;
            } else {
                solid = row == H - 12;  // the high platform
            }
            if (solid) tiles[col][row].kind = kSolid;
        }
    }

    tiles[6][15].kind = kPadMarker;
    tiles[4][10].kind = kPadMarker;
    tiles[12][17].kind = kPadMarker;

    const int half = W / 2;
    for (int k = 0; k < half; ++k)
        for (int row = 0; row < H; ++row) tiles[half + k][row].kind = tiles[half - k][row].kind;

    spawnObjects();
    computeTileFaces();
}

void Level::spawnObjects() {
    const int size = kTileSize;
    for (unsigned col = 0; col < width; ++col) {
        for (unsigned row = 0; row < height; ++row) {
            if (tiles[col][row].kind != kPadMarker) continue;
            tiles[col][row].kind = kEmpty;
            addEntity(new Bouncy(this, static_cast<float>(size * col),
                                 static_cast<float>(size * row)));
        }
    }

    const float middle = width * size * 0.5f - 3;
    addEntity(new Pedestal(this, middle, 96));
    auto* projectile = new Projectile(this, middle, 91, 0, 1);
    projectile->resting = true;
    addEntity(projectile);
}

void Level::closeEntrance(bool playSound) {
    tiles[kEntranceLeft][0].kind = kSolid;
    tiles[kEntranceRight][0].kind = kSolid;
    if (playSound) Assets::playSound("level_change.wav");
    computeTileFaces();
}

void Level::openEntrance(bool playSound) {
    tiles[kEntranceLeft][0].kind = kEmpty;
    tiles[kEntranceRight][0].kind = kEmpty;
    if (playSound) Assets::playSound("level_change.wav");
    computeTileFaces();
}

void Level::computeTileFaces() {
    const unsigned lastCol = width - 1;
    const unsigned lastRow = height - 1;
    for (unsigned col = 0; col < width; ++col) {
        for (unsigned row = 0; row < height; ++row) {
            Tile& t = tiles[col][row];
            const bool solid = t.kind == kSolid;
            t.solid = solid;
            t.openLeft = solid && col != 0 && tiles[col - 1][row].kind != kSolid;
            t.openTop = solid && row != 0 && tiles[col][row - 1].kind != kSolid;
            t.openRight = solid && col != lastCol && tiles[col + 1][row].kind != kSolid;
            t.openBottom = solid && row != lastRow && tiles[col][row + 1].kind != kSolid;
        }
    }
}

// The solid tiles are all one opaque colour, so the picture is the union of
// their squares whatever the order or the grouping: they go out as one draw
// call of a few large rectangles (runs of solid tiles in a row, stacked while
// the rows below repeat the same run) instead of one call per tile, with
// blending off (see PixelPicture).
void Level::draw(sf::RenderTarget& target) {
    if (UnpaintedTarget::is(target)) return;  // the tiles decide nothing
    std::vector<bool> solid(width * height);
    for (unsigned row = 0; row < height; ++row)
        for (unsigned col = 0; col < width; ++col) solid[row * width + col] = tiles[col][row].kind == kSolid;
    const float size = static_cast<float>(kTileSize);
    PixelPicture solidTiles;
    for (const PixelPicture::Block& b : PixelPicture::cover(width, height, solid, solid))
        solidTiles.addRectangle(size * b.left, size * b.top, size * (b.right - b.left),
                                size * (b.bottom - b.top), sf::Color(78, 74, 78, 255));
    solidTiles.draw(target);
}
