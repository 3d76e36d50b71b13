#pragma once

#include <SFML/System/Vector2.hpp>

namespace sf {
class Image;
class RenderWindow;
}  // namespace sf

// Pieces of the program's frame loop that are worth testing on their own.
namespace FrameLoop {

/// The size a resized window is given to keep it at 4:3. A zero width or
/// height is returned unchanged (the caller ignores it).
sf::Vector2u keepAspect(unsigned width, unsigned height);

/// Sets the window icon from `icon`, using the image's real size.
void setIcon(sf::RenderWindow& window, const sf::Image& icon);

}  // namespace FrameLoop
