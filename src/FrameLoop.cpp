#include "FrameLoop.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

namespace FrameLoop {

sf::Vector2u keepAspect(unsigned width, unsigned height) {
    if (width == 0 || height == 0) return {width, height};
    // The float nearest 4/3: an exact 4:3 size reads as slightly too tall and
    // comes back unchanged from the first branch.
    const float k = 1.3333334f;
    const double ratio = static_cast<double>(width) / height;
    if (ratio < k) return {static_cast<unsigned>(height * static_cast<double>(k)), height};
    if (ratio > k) return {width, static_cast<unsigned>(width * 0.75)};
    return {width, height};
}

void setIcon(sf::RenderWindow& window, const sf::Image& icon) {
    const sf::Vector2u size = icon.getSize();
    if (size.x > 0 && size.y > 0) window.setIcon(size.x, size.y, icon.getPixelsPtr());
}

}  // namespace FrameLoop
