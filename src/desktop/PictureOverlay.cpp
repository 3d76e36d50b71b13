/*
 * Draws plain boxes and size 8 text through whatever view the target has, so usePictureView() must
 * come first for coordinates to mean picture pixels.
 */
#include "PictureOverlay.h"

#include "Assets.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/View.hpp>

namespace PictureOverlay {

void usePictureView(sf::RenderTarget& window, const sf::FloatRect& viewport) {
    // The viewport is given in fractions of the window, as SFML takes it, and the view stays set
    // after the return.
    sf::View view(sf::FloatRect(0, 0, 400, 300));
    view.setViewport(viewport);
    window.setView(view);
}

void fill(sf::RenderTarget& target, float x, float y, float w, float h, sf::Color colour) {
    sf::RectangleShape box({w, h});
    box.setPosition(x, y);
    box.setFillColor(colour);
    target.draw(box);
}

void write(sf::RenderTarget& target, const std::string& text, float x, float y, sf::Color colour) {
    write(target, sf::String::fromUtf8(text.begin(), text.end()), x, y, colour);
}

void write(sf::RenderTarget& target, const char* text, float x, float y, sf::Color colour) {
    // The explicit std::string selects the UTF-8 overload; passing the pointer on would call this
    // function again.
    write(target, std::string(text), x, y, colour);
}

void write(sf::RenderTarget& target, const sf::String& text, float x, float y, sf::Color colour) {
    const sf::Font* font = Assets::getDefaultFont();
    // Without a font the text is silently skipped.
    if (!font) return;
    sf::Text line(text, *font, 8);
    line.setPosition(x, y);
    line.setFillColor(colour);
    target.draw(line);
}

}  // namespace PictureOverlay
