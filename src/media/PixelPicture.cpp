/*
 * Turns sprites, text and plain rectangles into coloured triangles that one draw call shows
 * together. The sprite and text forms of add() copy a texture back into an image and hand
 * addCell() one cell of it; addCell() groups the texels by colour, has cover() find the blocks for
 * each colour and sends their corners to addQuad(). The triangles share one vertex array in the
 * order added, so later ones lie on top. Beside it, `translucent` remembers whether a colour needs
 * blending, which decides how draw() paints the whole array.
 */
#include "PixelPicture.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>

namespace {

// A texel as the renderer colours it: each channel times the tint's, rounded.
sf::Color tinted(sf::Color texel, sf::Color tint) {
    auto times = [](sf::Uint8 a, sf::Uint8 b) {
        // Rounds a * b / 255 to the nearest whole number in integers: 100 and 150 give 30255 / 510
        // = 59, where 58.8 was exact. A tint of 255 leaves the channel as it was.
        return static_cast<sf::Uint8>((a * b * 2 + 255) / 510);
    };
    return sf::Color(times(texel.r, tint.r), times(texel.g, tint.g), times(texel.b, tint.b),
                     times(texel.a, tint.a));
}

}  // namespace

std::vector<PixelPicture::Block> PixelPicture::cover(unsigned width, unsigned height,
                                                     const std::vector<bool>& allows,
                                                     const std::vector<bool>& needs) {
    std::vector<Block> blocks;
    // Indices rather than pointers, since push_back may move the blocks.
    std::vector<std::size_t> growing;  // blocks that reach the previous row
    std::vector<std::size_t> grown;
    for (unsigned row = 0; row < height; ++row) {
        grown.clear();
        const std::size_t rowStart = static_cast<std::size_t>(row) * width;
        for (unsigned col = 0; col < width;) {
            if (!allows[rowStart + col]) {
                ++col;
                continue;
            }
            const unsigned first = col;
            bool needed = false;
            // A run goes on to the next cell that is not allowed, even past the last needed one.
            // With a row allowed in columns 0 to 2 and needed only in column 1, the block is [0,
            // 3).
            for (; col < width && allows[rowStart + col]; ++col) needed = needed || needs[rowStart + col];
            if (!needed) continue;
            // blocks.size() stands for no match. Only a block with exactly the same left and right
            // edges is extended down; a run of another width starts a new block.
            std::size_t match = blocks.size();
            for (std::size_t b : growing)
                if (blocks[b].left == first && blocks[b].right == col) match = b;
            if (match == blocks.size()) blocks.push_back(Block{first, row, col, row});
            blocks[match].bottom = row + 1;
            grown.push_back(match);
        }
        // A block not extended in this row drops out here, so the same run further down, after a
        // gap, starts afresh.
        growing.swap(grown);
    }
    return blocks;
}

void PixelPicture::add(const sf::Sprite& sprite) {
    if (!sprite.getTexture()) return;
    // The sprite's own colour is left out: white as the tint keeps the texels as they are.
    addCell(sprite.getTexture()->copyToImage(), sprite.getTextureRect(), sprite.getTransform(),
            sf::Color::White);
}

// Lays out the glyphs as the text does: the pen starts on the first line's
// baseline and moves by each glyph's advance and the kerning between pairs.
void PixelPicture::add(const sf::Text& text) {
    const sf::Font* font = text.getFont();
    if (!font) return;
    const unsigned size = text.getCharacterSize();
    const bool bold = (text.getStyle() & sf::Text::Bold) != 0;
    const sf::String& string = text.getString();
    // Asking for a glyph makes the font put it on its page for this size, so this must come before
    // the page is copied.
    for (std::size_t i = 0; i < string.getSize(); ++i) font->getGlyph(string[i], size, bold);
    const sf::Image page = font->getTexture(size).copyToImage();  // holds every glyph now

    const float space = font->getGlyph(L' ', size, bold).advance;
    // A spacing factor of 1 adds nothing; a factor of 2 adds a third of a space's advance after
    // each character.
    const float letterSpacing = (space / 3.f) * (text.getLetterSpacing() - 1.f);
    const float lineSpacing = font->getLineSpacing(size) * text.getLineSpacing();
    float x = 0.f;
    float y = static_cast<float>(size);
    sf::Uint32 previous = 0;
    for (std::size_t i = 0; i < string.getSize(); ++i) {
        const sf::Uint32 current = string[i];
        x += font->getKerning(previous, current, size);
        previous = current;
        // Each `continue` goes on to the next character, as white space moves the pen but has no
        // texels to add.
        switch (current) {
        case L' ': x += space + letterSpacing; continue;
        case L'\t': x += (space + letterSpacing) * 4; continue;
        case L'\n': y += lineSpacing; x = 0; continue;
        default: break;
        }
        const sf::Glyph& glyph = font->getGlyph(current, size, bold);
        sf::Transform place = text.getTransform();
        // The glyph's offset is applied inside the text's transform, so it is scaled and rotated
        // with the text. bounds.top is negative for a glyph that rises above the baseline.
        place.translate(x + glyph.bounds.left, y + glyph.bounds.top);
        addCell(page, glyph.textureRect, place, text.getFillColor());
        x += glyph.advance + letterSpacing;
    }
}

void PixelPicture::addCell(const sf::Image& sheet, const sf::IntRect& cell,
                           const sf::Transform& place, sf::Color tint) {
    const sf::Vector2u sheetSize = sheet.getSize();
    // A negative size counts as zero, so that it cannot wrap to a huge unsigned number.
    const unsigned width = static_cast<unsigned>(std::max(cell.width, 0));
    const unsigned height = static_cast<unsigned>(std::max(cell.height, 0));
    const std::size_t cells = static_cast<std::size_t>(width) * height;

    // The cell's texels as indices into its colours; -1 for a transparent one.
    std::vector<sf::Color> colors;
    std::vector<int> texels(cells, -1);
    for (unsigned row = 0; row < height; ++row) {
        for (unsigned col = 0; col < width; ++col) {
            const unsigned x = static_cast<unsigned>(cell.left) + col;
            const unsigned y = static_cast<unsigned>(cell.top) + row;
            // Texels outside the sheet stay transparent. A negative position wraps to a huge
            // number and is caught too: with left at -2, columns 0 and 1 are skipped and column 2
            // reads x = 0.
            if (x >= sheetSize.x || y >= sheetSize.y) continue;
            const sf::Color texel = tinted(sheet.getPixel(x, y), tint);
            if (texel.a == 0) continue;
            const auto known = std::find(colors.begin(), colors.end(), texel);
            // For a new colour this is colors.size(), the index it gets in the next line. It is
            // worked out first because push_back may invalidate `known`.
            texels[row * width + col] = static_cast<int>(known - colors.begin());
            if (known == colors.end()) colors.push_back(texel);
        }
    }
    // Which cells each colour has.
    std::vector<std::vector<bool>> own(colors.size(), std::vector<bool>(cells));
    for (std::size_t i = 0; i < cells; ++i)
        if (texels[i] >= 0) own[static_cast<std::size_t>(texels[i])][i] = true;

    // Opaque colours in painter's order: a colour's runs may cross the cells
    // of the colours still to come, which then paint over them. Each turn
    // takes the colour that saves most blocks by it over being laid alone.
    std::vector<std::size_t> laterOpaque;
    std::vector<bool> later(colors.size());
    std::vector<std::size_t> alone(colors.size());
    for (std::size_t c = 0; c < colors.size(); ++c) {
        if (colors[c].a < 255) continue;
        laterOpaque.push_back(c);
        // Translucent colours never enter `later`, so no opaque run may pass under them and show
        // through.
        later[c] = true;
        alone[c] = cover(width, height, own[c], own[c]).size();
    }
    std::vector<std::pair<std::size_t, std::vector<Block>>> layers;
    std::vector<bool> allowed(cells);
    // In a row A B A, colour A needs two blocks alone but one if it may run under B, a saving of
    // 1, while B saves nothing. So A is laid first over all three cells and B then covers the
    // middle one.
    while (!laterOpaque.empty()) {
        for (std::size_t i = 0; i < cells; ++i)
            allowed[i] = texels[i] >= 0 && later[static_cast<std::size_t>(texels[i])];
        std::size_t best = 0;
        std::vector<Block> bestBlocks;
        long bestSaving = 0;
        for (std::size_t i = 0; i < laterOpaque.size(); ++i) {
            const std::size_t c = laterOpaque[i];
            std::vector<Block> spread = cover(width, height, allowed, own[c]);
            const long saving = static_cast<long>(alone[c]) - static_cast<long>(spread.size());
            // The first candidate is taken whatever it saves, as a saving can be negative: a
            // column of three cells is one block alone, but three if only the middle row has an
            // allowed neighbour to run into. On a tie the earlier colour stays.
            if (i == 0 || saving > bestSaving) {
                best = i;
                bestSaving = saving;
                bestBlocks = std::move(spread);
            }
        }
        // From here on no other colour may run over these cells, since it would paint out what
        // this one has laid.
        later[laterOpaque[best]] = false;
        layers.emplace_back(laterOpaque[best], std::move(bestBlocks));
        laterOpaque.erase(laterOpaque.begin() + static_cast<std::ptrdiff_t>(best));
    }
    // Translucent texels blend with what is beneath, so each is laid only
    // where it is, after the opaque ones.
    for (std::size_t c = 0; c < colors.size(); ++c)
        if (colors[c].a < 255) layers.emplace_back(c, cover(width, height, own[c], own[c]));

    for (const auto& layer : layers) {
        for (const Block& b : layer.second) {
            // Blocks count from the cell's own top left corner, not the sheet's. All four corners
            // are transformed, so a rotated cell keeps its shape.
            const sf::Vector2f corners[4] = {
                place.transformPoint(static_cast<float>(b.left), static_cast<float>(b.top)),
                place.transformPoint(static_cast<float>(b.right), static_cast<float>(b.top)),
                place.transformPoint(static_cast<float>(b.right), static_cast<float>(b.bottom)),
                place.transformPoint(static_cast<float>(b.left), static_cast<float>(b.bottom))};
            addQuad(corners, colors[layer.first]);
        }
    }
}

void PixelPicture::addRectangle(float x, float y, float width, float height, sf::Color color) {
    if (width == 0 || height == 0) return;
    const sf::Vector2f corners[4] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    addQuad(corners, color);
}

void PixelPicture::add(const PixelPicture& picture) {
    for (std::size_t i = 0; i < picture.triangles.getVertexCount(); ++i)
        triangles.append(picture.triangles[i]);
    // One translucent colour is enough to have the joined picture blended.
    translucent = translucent || picture.translucent;
}

void PixelPicture::addQuad(const sf::Vector2f (&corners)[4], sf::Color color) {
    // Two triangles share the diagonal from corner 0 to corner 2, so the corners must come in
    // order around the quad.
    for (int corner : {0, 1, 2, 0, 2, 3}) triangles.append(sf::Vertex(corners[corner], color));
    translucent = translucent || color.a < 255;
}

void PixelPicture::draw(sf::RenderTarget& target) const {
    // An opaque colour gives the same pixels blended or not, and unblended the
    // renderer need not read what lies beneath.
    target.draw(triangles, translucent ? sf::RenderStates::Default : sf::RenderStates(sf::BlendNone));
}

void PixelPicture::clear() {
    triangles.clear();
    // Reset along with the triangles, or an opaque picture built next would still be blended.
    translucent = false;
}
