#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <cstdint>
#include <vector>

namespace sf {
class Image;
class RenderTarget;
class Sprite;
class Text;
class Transform;
}  // namespace sf

// Pictures drawn as solid-coloured rectangles, all in one draw call.
// A software renderer spends several times as long on a textured pixel as on
// a plain one, and a textured quad pays for its transparent pixels too; these
// rectangles cover only the opaque texels. What a small rectangle costs there
// is mostly its setting up, so a picture is laid in as few as it can: each
// colour's rectangles may run on under the colours laid after it. The pixels
// are the sprites' but where a texel's edge runs exactly through pixel
// centres (at 2.5 times, say): a sprite's sampling and a rectangle's edge may
// give those pixels to different sides.
class PixelPicture {
public:
    /// Columns [left, right) and rows [top, bottom) of a grid.
    struct Block {
        unsigned left, top, right, bottom;
    };
    /// Covers the cells a grid `needs` with few blocks: runs along a row of
    /// cells it `allows`, each holding a needed cell, stacked while the rows
    /// below repeat the same run. Both grids are width x height, row by row.
    static std::vector<Block> cover(unsigned width, unsigned height, const std::vector<bool>& allows,
                                    const std::vector<bool>& needs);

    /// Adds the sprite's current cell where its transform puts it, as the
    /// sprite would draw with a white colour.
    void add(const sf::Sprite& sprite);
    /// Adds the text's glyphs where the text draws them, in its fill colour
    /// (upright, without outline, underline or strike-through).
    void add(const sf::Text& text);
    /// Adds a rectangle of one colour; one without area adds nothing.
    void addRectangle(float x, float y, float width, float height, sf::Color color);
    /// Adds another picture's rectangles, over those added so far.
    void add(const PixelPicture& picture);
    /// Draws everything added in the order added; blending only if a colour is
    /// not opaque.
    void draw(sf::RenderTarget& target) const;
    /// Removes everything added, keeping the storage for the next picture.
    void clear();

private:
    /// Adds the `cell` of a sheet, placed by `place`, its texels times `tint`.
    void addCell(const sf::Image& sheet, const sf::IntRect& cell, const sf::Transform& place,
                 sf::Color tint);
    void addQuad(const sf::Vector2f (&corners)[4], sf::Color color);

    sf::VertexArray triangles{sf::Triangles};
    bool translucent = false;
};
