#include "FrameLoop.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

namespace FrameLoop {

// TODO(foundation)
sf::Vector2u keepAspect(unsigned width, unsigned height) { return {width, height}; }

void setIcon(sf::RenderWindow& window, const sf::Image& icon) {
    const sf::Vector2u size = icon.getSize();
    if (size.x > 0 && size.y > 0) window.setIcon(size.x, size.y, icon.getPixelsPtr());
}

}  // namespace FrameLoop
