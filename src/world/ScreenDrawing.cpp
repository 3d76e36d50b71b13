#include "ScreenDrawing.h"

#include "Assets.h"
#include "UnpaintedTarget.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Vertex.hpp>

// An opaque colour gives the same pixels blended or not; unblended, the
// software renderer skips reading what is underneath, the larger part of the
// cost of a screen-sized fill.
void ScreenDrawing::fillRect(sf::RenderTarget& target, float x, float y, float width,
                             float height, sf::Color color) {
    sf::RectangleShape rect(sf::Vector2f(width, height));
    rect.setPosition(x, y);
    rect.setFillColor(color);
    target.draw(rect, color.a == 255 ? sf::RenderStates(sf::BlendNone) : sf::RenderStates::Default);
}

void ScreenDrawing::fillFromBlack(sf::RenderTarget& target, float width, float height, sf::Color bottom) {
    const sf::Vertex gradient[] = {
        sf::Vertex(sf::Vector2f(0, 0), sf::Color::Black),
        sf::Vertex(sf::Vector2f(width, 0), sf::Color::Black),
        sf::Vertex(sf::Vector2f(width, height), bottom),
        sf::Vertex(sf::Vector2f(0, height), bottom),
    };
    target.draw(gradient, 4, sf::Quads);
}

// Without a font the texts are left out. A text decides nothing: an unpainted
// pass leaves it out before looking for the font.
void ScreenDrawing::drawText(sf::RenderTarget& target, const std::string& string, unsigned size,
                             float x, float y, sf::Color color) {
    if (UnpaintedTarget::is(target)) return;
    const sf::Font* font = Assets::getDefaultFont();
    if (!font) return;
    sf::Text text(string, *font, size);
    text.setPosition(x, y);
    text.setFillColor(color);
    target.draw(text);
}
