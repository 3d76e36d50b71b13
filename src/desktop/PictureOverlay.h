#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/String.hpp>

#include <string>

namespace sf {
class RenderTarget;
}  // namespace sf

// What the desktop draws over the game's picture onto the window alone (the
// viewer's band, the PRACTICE mark, the window's message), in the picture's
// own 400x300 pixels, in the game's font at size 8.
namespace PictureOverlay {

/// Makes `window` draw in the game's 400x300 pixels, shown in `viewport`.
void usePictureView(sf::RenderTarget& window, const sf::FloatRect& viewport);
/// A box of `colour` at (x, y), `w` by `h` pixels.
void fill(sf::RenderTarget& target, float x, float y, float w, float h, sf::Color colour);
/// `text` (UTF-8) in `colour`, placed at (x, y) as sf::Text places it.
void write(sf::RenderTarget& target, const std::string& text, float x, float y, sf::Color colour);
/// The same for a literal.
void write(sf::RenderTarget& target, const char* text, float x, float y, sf::Color colour);
/// The same for a text already decoded.
void write(sf::RenderTarget& target, const sf::String& text, float x, float y, sf::Color colour);

}  // namespace PictureOverlay
