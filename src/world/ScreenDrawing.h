#pragma once

#include <SFML/Graphics/Color.hpp>

#include <string>

namespace sf {
class RenderTarget;
}

// What every screen of the Game draws with: the colours they share, a filled
// rectangle and a line of text, each through the target's current view.
namespace ScreenDrawing {

/// The stone grey behind the title and under the ending's sky.
const sf::Color kStone(78, 74, 78, 255);
/// The shade over a chosen device, a bound row and a paused arena.
const sf::Color kShade(0, 0, 0, 100);

/// Fills the rectangle at (x, y) with `color`.
void fillRect(sf::RenderTarget& target, float x, float y, float width, float height,
              sf::Color color);
/// Fills the rectangle from (0, 0) to (width, height) with black at its top
/// shading down to `bottom` at its foot.
void fillFromBlack(sf::RenderTarget& target, float width, float height, sf::Color bottom);
/// Writes `string` at (x, y) in the game's font at character size `size`;
/// nothing in an unpainted pass or without a font.
void drawText(sf::RenderTarget& target, const std::string& string, unsigned size, float x,
              float y, sf::Color color);

}  // namespace ScreenDrawing
