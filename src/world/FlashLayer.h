#pragma once

#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/Graphics/View.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace sf {
class RenderTarget;
}

// White light laid over the arena at once: the final explosion's hundred
// flash squares, composed a row at a time on the CPU at the world's own
// resolution (one cell a world pixel of the view), then drawn in three
// calls, scaled to the picture: solid white where the light is whole, one
// colour where a tile's cells are alike, a texture of the cells elsewhere,
// each as a few large rectangles. Squares the renderer would blend one over
// another are a few million pixels at the window's size; here they are a few
// hundred thousand cells, whatever the window's size, and the picture is
// touched once.
//
// A frame: begin(), then blend() or replace() for each square in drawing
// order (one or the other in a frame), then draw(). prepare() in the frames
// before the first.
class FlashLayer {
public:
    /// Cells across and down: the view's 400 by 300 world pixels.
    static constexpr int kWidth = 400, kHeight = 300;

    /// Takes the layer's memory now, not on the explosion's first frame.
    FlashLayer();

    /// Starts an empty layer over the area `view` shows; one not `composed`
    /// (an unpainted pass) takes no square and draws nothing.
    void begin(const sf::View& view, bool composed = true);
    /// White at `alpha` over a `width` by `height` rectangle whose top-left
    /// corner is at (x, y), turned by `degrees` about that corner, blended
    /// over what the layer holds as the renderer blends it.
    void blend(float x, float y, float width, float height, float degrees, std::uint8_t alpha);
    /// White at `alpha` over an unturned rectangle, taking the place of what
    /// the layer holds there (overlaps do not add up).
    void replace(float x, float y, float width, float height, std::uint8_t alpha);
    /// Makes the texture and draws nothing in each of draw()'s ways, so that
    /// the renderer has its memory and code ready before the explosion's
    /// first frame; nothing in `target` changes.
    void prepare(sf::RenderTarget& target);
    /// Lays the layer over the view's area of `target`, its light scaled by
    /// `strength` (255: as composed).
    void draw(sf::RenderTarget& target, std::uint8_t strength = 255);

private:
    /// The cells covered, row by row, by the convex polygon `corners` (in
    /// cells): calls cover(row, first, end) for each row it touches.
    template <typename Cover>
    void rasterise(const float (&corners)[4][2], Cover cover) const;
    /// Fills `solid`, `even` and `textured` with the tiles of the composed
    /// layer, neighbours of one look joined into rectangles.
    void layTiles(std::uint8_t strength);
    /// World point (x, y) in cells of the layer.
    void toCells(float x, float y, float (&cell)[2]) const;

    sf::Vector2f origin;  ///< the view's top-left corner, in world pixels
    sf::Vector2f scale;   ///< cells per world pixel
    bool blended = false;  ///< blend() was used this frame
    bool composed = true;  ///< the frame's squares are laid in
    /// For blend(), per cell and one past each row's end: at a square's
    /// first cell in a row the light let through is multiplied by 1 - alpha,
    /// past its last divided again; a row's running product is each cell's.
    std::vector<double> through;
    /// The alpha of each cell's white: written by replace(), or by draw()
    /// from `through`.
    std::vector<std::uint8_t> alphas;
    std::vector<std::uint8_t> pixels;  ///< the cells as white RGBA, for the texture
    /// The cells, a texel each; made when first painted.
    std::unique_ptr<sf::Texture> texture;
    /// Rectangles of tiles of kTile by kTile cells, as triangles in world
    /// pixels: those wholly white, those of one lighter colour (a rectangle's
    /// tiles all of one), and the others with light.
    sf::VertexArray solid{sf::Triangles}, even{sf::Triangles}, textured{sf::Triangles};
    static constexpr int kTile = 16;  ///< cells a side of a tile
};
