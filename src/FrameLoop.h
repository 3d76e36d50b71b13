#pragma once

#include <SFML/System/Vector2.hpp>

namespace sf {
class Image;
class RenderWindow;
}  // namespace sf
class Game;
class GameWindow;

// The program's frame loop and the pieces of it worth testing on their own.
namespace FrameLoop {

/// Runs frames until the window is closed: reads the devices, polls the
/// window's events (F11 and Alt+Enter switch fullscreen), updates the game
/// while the window has the focus, then clears, draws, presents and waits for
/// the frame's deadline (60 a second). Returns the program's exit status, 0.
int run(GameWindow& screen, Game& game);

/// The size a resized window is given to keep it at 4:3. A zero width or
/// height is returned unchanged (the caller ignores it).
sf::Vector2u keepAspect(unsigned width, unsigned height);

/// Sets the window icon from `icon`, using the image's real size.
void setIcon(sf::RenderWindow& window, const sf::Image& icon);

}  // namespace FrameLoop
