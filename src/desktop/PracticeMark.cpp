#include "PracticeMark.h"

#include "Game.h"
#include "PictureOverlay.h"

#include <SFML/Graphics/RenderTarget.hpp>

namespace PracticeMark {

const char* const kWord = "PRACTICE";
const char* const kWaveAgain = "F5: try this wave again";
const sf::Color kInk(255, 200, 60);
const sf::Color kHintInk(0, 255, 255);

namespace {

// The font's capitals are drawn from 3 pixels below a text's place.
const float kInkOffset = 3;

void write(sf::RenderTarget& target, const char* words, sf::Vector2f at, sf::Color colour) {
    PictureOverlay::write(target, words, at.x, at.y - kInkOffset, colour);
}

}  // namespace

// "PRACTICE" is 37 pixels wide and 5 tall: 2 pixels of plate around it.
sf::FloatRect plateArea() { return {2, 289, 41, 9}; }

void draw(sf::RenderTarget& window, const sf::FloatRect& viewport) {
    PictureOverlay::usePictureView(window, viewport);
    const sf::FloatRect plate = plateArea();
    PictureOverlay::fill(window, plate.left, plate.top, plate.width, plate.height, sf::Color(0, 0, 0, 190));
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
