#include "PracticeMark.h"

#include "Assets.h"
#include "Game.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/View.hpp>

namespace PracticeMark {

const char* const kWord = "PRACTICE";
const char* const kWaveAgain = "F5: try this wave again";
const sf::Color kInk(255, 200, 60);
const sf::Color kHintInk(0, 255, 255);

namespace {

// The font's capitals are drawn from 3 pixels below a text's place.
const float kInkOffset = 3;

void write(sf::RenderTarget& target, const char* words, sf::Vector2f at, sf::Color colour) {
    const sf::Font* font = Assets::getDefaultFont();
    if (!font) return;
    sf::Text text(words, *font, 8);
    text.setPosition(at.x, at.y - kInkOffset);
    text.setFillColor(colour);
    target.draw(text);
}

}  // namespace

// "PRACTICE" is 37 pixels wide and 5 tall: 2 pixels of plate around it.
sf::FloatRect plateArea() { return {2, 289, 41, 9}; }

void draw(sf::RenderTarget& window, const sf::FloatRect& viewport) {
    sf::View view(sf::FloatRect(0, 0, 400, 300));
    view.setViewport(viewport);
    window.setView(view);
    const sf::FloatRect plate = plateArea();
    sf::RectangleShape box({plate.width, plate.height});
    box.setPosition(plate.left, plate.top);
    box.setFillColor(sf::Color(0, 0, 0, 190));
    window.draw(box);
    write(window, kWord, {plate.left + 2, plate.top + 2}, kInk);
}

// The caption's two lines are placed 40 pixels below "Game Over", 8 apart,
// their ink from 3 pixels below each place: the hint 4 pixels under them.
sf::Vector2f waveAgainPosition(const Game& game) {
    const sf::Vector2f caption = game.gameOverTextPosition();
    return {caption.x, caption.y + 40 + kInkOffset + 2 * 8 + 4};
}

void drawWaveAgain(sf::RenderTarget& window, const Game& game) {
    window.setView(game.view);
    write(window, kWaveAgain, waveAgainPosition(game), kHintInk);
}

}  // namespace PracticeMark
