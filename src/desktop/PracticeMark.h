#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>

namespace sf {
class RenderTarget;
}
class Game;

// What tells the player that a session is practice, drawn over the picture
// of a replay taken over (a try counts in no record): "PRACTICE" in the
// picture's bottom left corner on every pass, and, on the game-over screen
// of the run taken over, what F5 does there. Like the viewer's band, it is
// drawn onto the window alone: screenshots and videos never hold it.
namespace PracticeMark {

/// The mark's word.
extern const char* const kWord;
/// The hint on the game-over screen of the run taken over.
extern const char* const kWaveAgain;
/// The colour of the word, over a dark plate: it reads on the title, the
/// arena, the ending and the game-over darkness alike.
extern const sf::Color kInk;
/// The colour of the hint, over the game-over darkness.
extern const sf::Color kHintInk;

/// The plate under the word, in the game's 400x300 picture.
sf::FloatRect plateArea();
/// Draws the word on its plate over the game's picture, whose area of the
/// window is `viewport`, scaled as the game is.
void draw(sf::RenderTarget& window, const sf::FloatRect& viewport);
/// Draws kWaveAgain under the game-over caption of `game`, in the game's own
/// view (so it shakes with the caption), clear of the caption itself.
void drawWaveAgain(sf::RenderTarget& window, const Game& game);
/// Where drawWaveAgain() puts the hint's top left, in the game's world.
sf::Vector2f waveAgainPosition(const Game& game);

}  // namespace PracticeMark
