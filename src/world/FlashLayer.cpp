#include "FlashLayer.h"

#include "UnpaintedTarget.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kStride = FlashLayer::kWidth + 1;  // a row's cells and the mark past its end

// Light let through by the whitest square is never quite nothing, so its
// mark can be divided out again; a hundred of them stay within a double.
constexpr double kLeastThrough = 1.0 / 1024;

}  // namespace

// Touched for the first time on the explosion's first frame, these 1.6 MB
// took 1.6 ms of it.
FlashLayer::FlashLayer()
    : through(static_cast<std::size_t>(kStride) * kHeight, 1.0),
      alphas(static_cast<std::size_t>(kWidth) * kHeight, 0),
      pixels(alphas.size() * 4, 255) {  // white, so edges fade to white
    for (std::size_t i = 0; i < alphas.size(); ++i) pixels[4 * i + 3] = 0;
}

void FlashLayer::begin(const sf::View& view, bool composedNow) {
    composed = composedNow;
    if (!composed) return;
    origin = view.getCenter() - view.getSize() / 2.f;
    scale = sf::Vector2f(kWidth / view.getSize().x, kHeight / view.getSize().y);
    blended = false;
    through.assign(static_cast<std::size_t>(kStride) * kHeight, 1.0);
    alphas.assign(static_cast<std::size_t>(kWidth) * kHeight, 0);
}

void FlashLayer::toCells(float x, float y, float (&cell)[2]) const {
    cell[0] = (x - origin.x) * scale.x;
    cell[1] = (y - origin.y) * scale.y;
}

// A cell is covered when its centre is inside, as the renderer decides for
// pixels: left and top edges in, right and bottom edges out.
template <typename Cover>
void FlashLayer::rasterise(const float (&corners)[4][2], Cover cover) const {
    float top = corners[0][1], bottom = corners[0][1];
    for (const auto& c : corners) {
        top = std::min(top, c[1]);
        bottom = std::max(bottom, c[1]);
    }
    // Each edge's run per row, worked out once.
    float run[4];
    for (int k = 0; k < 4; ++k) {
        const float* p = corners[k];
        const float* q = corners[(k + 1) % 4];
        run[k] = q[1] != p[1] ? (q[0] - p[0]) / (q[1] - p[1]) : 0;
    }
    const int firstRow = static_cast<int>(std::clamp(std::ceil(top - 0.5f), 0.f, float(kHeight)));
    const int endRow = static_cast<int>(std::clamp(std::ceil(bottom - 0.5f), 0.f, float(kHeight)));
    for (int row = firstRow; row < endRow; ++row) {
        const float y = row + 0.5f;
        float left = INFINITY, right = -INFINITY;
        for (int k = 0; k < 4; ++k) {
            const float* p = corners[k];
            const float* q = corners[(k + 1) % 4];
            if ((p[1] <= y) == (q[1] <= y)) continue;  // the edge does not cross this row
            const float x = p[0] + (y - p[1]) * run[k];
            left = std::min(left, x);
            right = std::max(right, x);
        }
        if (!(left < right)) continue;  // a corner just touching the row
        const int first = static_cast<int>(std::clamp(std::ceil(left - 0.5f), 0.f, float(kWidth)));
        const int end = static_cast<int>(std::clamp(std::ceil(right - 0.5f), 0.f, float(kWidth)));
        if (first < end) cover(row, first, end);
    }
}

void FlashLayer::blend(float x, float y, float width, float height, float degrees,
                       std::uint8_t alpha) {
    if (!composed) return;
    blended = true;
    // Turned as the window library turns a shape: clockwise on the screen.
    const float angle = degrees * 3.141592654f / 180.f;
    const float c = std::cos(angle), s = std::sin(angle);
    const float local[4][2] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
    float corners[4][2];
    for (int k = 0; k < 4; ++k)
        toCells(x + local[k][0] * c - local[k][1] * s, y + local[k][0] * s + local[k][1] * c,
                corners[k]);
    const double passes = std::max(1.0 - alpha / 255.0, kLeastThrough);
    rasterise(corners, [&](int row, int first, int end) {
        double* cells = &through[static_cast<std::size_t>(row) * kStride];
        cells[first] *= passes;
        cells[end] /= passes;
    });
}

void FlashLayer::replace(float x, float y, float width, float height, std::uint8_t alpha) {
    if (!composed) return;
    float corners[4][2];
    toCells(x, y, corners[0]);
    toCells(x + width, y, corners[1]);
    toCells(x + width, y + height, corners[2]);
    toCells(x, y + height, corners[3]);
    rasterise(corners, [&](int row, int first, int end) {
        std::uint8_t* cells = &alphas[static_cast<std::size_t>(row) * kWidth];
        std::fill(cells + first, cells + end, alpha);
    });
}

// The renderer makes machine code for each new kind of draw call when it
// first meets it, and takes a texture's memory at its first upload: a
// stutter at the climax, unless done while the charge swells.
void FlashLayer::prepare(sf::RenderTarget& target) {
    if (UnpaintedTarget::is(target)) return;
    if (!texture) {
        texture = std::make_unique<sf::Texture>();
        texture->create(kWidth, kHeight);
        texture->update(pixels.data());
    }
    const sf::Vertex nothing[3];  // three corners at one point: no pixel is touched
    target.draw(nothing, 3, sf::Triangles, sf::RenderStates(sf::BlendNone));
    target.draw(nothing, 3, sf::Triangles);
    target.draw(nothing, 3, sf::Triangles, sf::RenderStates(texture.get()));
}

void FlashLayer::draw(sf::RenderTarget& target, std::uint8_t strength) {
    if (!composed || UnpaintedTarget::is(target)) return;
    if (blended) {
        for (int row = 0; row < kHeight; ++row) {
            const double* cells = &through[static_cast<std::size_t>(row) * kStride];
            std::uint8_t* out = &alphas[static_cast<std::size_t>(row) * kWidth];
            double light = 1.0;
            for (int i = 0; i < kWidth; ++i) {
                light *= cells[i];
                out[i] = static_cast<std::uint8_t>(255 * std::clamp(1.0 - light, 0.0, 1.0) + 0.5);
            }
        }
    }
    layTiles(strength);
    // White over white stays white: a tile laid as solid white needs nothing
    // from the texture or beneath, and the renderer fills it at a third of
    // the cost of a textured tile; an even tile is plainly blended.
    target.draw(solid, sf::RenderStates(sf::BlendNone));
    target.draw(even);
    if (textured.getVertexCount() == 0) return;
    for (std::size_t i = 0; i < alphas.size(); ++i) pixels[4 * i + 3] = alphas[i];
    if (!texture) {
        texture = std::make_unique<sf::Texture>();
        texture->create(kWidth, kHeight);
    }
    texture->update(pixels.data());
    target.draw(textured, sf::RenderStates(texture.get()));
}

// Tiles of the layer: left out where no light falls, one colour where all
// its cells have the same light, textured elsewhere. Neighbouring tiles of one
// look go out as one rectangle: the renderer sets up every triangle and works
// the screen in squares of its own, so small triangles cost it far more than
// their pixels (white over the whole picture in tiles: three times the cost
// of one rectangle).
void FlashLayer::layTiles(std::uint8_t strength) {
    constexpr int kColumns = (kWidth + kTile - 1) / kTile, kRows = (kHeight + kTile - 1) / kTile;
    // Per tile: 0 for no light, the alpha of its one colour, or kTextured.
    constexpr int kTextured = 256;
    int looks[kRows][kColumns];
    for (int ty = 0; ty < kRows; ++ty) {
        for (int tx = 0; tx < kColumns; ++tx) {
            const int left = tx * kTile, right = std::min(kWidth, left + kTile);
            std::uint8_t least = 255, most = 0;
            for (int row = ty * kTile; row < std::min(kHeight, (ty + 1) * kTile); ++row) {
                const std::uint8_t* cells = &alphas[static_cast<std::size_t>(row) * kWidth];
                const auto [low, high] = std::minmax_element(cells + left, cells + right);
                least = std::min(least, *low);
                most = std::max(most, *high);
            }
            looks[ty][tx] = least == most ? (most * strength + 127) / 255 : kTextured;
            if (most == 0) looks[ty][tx] = 0;
        }
    }
    solid.clear();
    even.clear();
    textured.clear();
    for (int ty = 0; ty < kRows; ++ty) {
        for (int tx = 0; tx < kColumns; ++tx) {
            const int look = looks[ty][tx];
            if (look == 0) continue;
            // As wide as the row runs on alike, then as deep as the rows below
            // repeat that run.
            int across = 1, down = 1;
            while (tx + across < kColumns && looks[ty][tx + across] == look) ++across;
            for (; ty + down < kRows; ++down) {
                const int* below = &looks[ty + down][tx];
                if (std::any_of(below, below + across, [&](int l) { return l != look; })) break;
            }
            for (int y = ty; y < ty + down; ++y) std::fill(&looks[y][tx], &looks[y][tx] + across, 0);
            const int left = tx * kTile, right = std::min(kWidth, (tx + across) * kTile);
            const int top = ty * kTile, bottom = std::min(kHeight, (ty + down) * kTile);
            sf::Color colour(255, 255, 255, look == kTextured ? strength : look);
            sf::VertexArray& tiles = look == kTextured ? textured : look == 255 ? solid : even;
            const float x[2] = {origin.x + left / scale.x, origin.x + right / scale.x};
            const float y[2] = {origin.y + top / scale.y, origin.y + bottom / scale.y};
            const float u[2] = {static_cast<float>(left), static_cast<float>(right)};
            const float v[2] = {static_cast<float>(top), static_cast<float>(bottom)};
            // Two triangles: (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1).
            const int corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
            for (const auto& c : corners)
                tiles.append(sf::Vertex(sf::Vector2f(x[c[0]], y[c[1]]), colour,
                                        sf::Vector2f(u[c[0]], v[c[1]])));
        }
    }
}
