#pragma once

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>

// What a window shows over the game's picture, read back from its pixels.

/// What `window` holds now: drawn, not yet presented (FrameLoop's frameDrawn).
inline sf::Image windowPicture(sf::RenderWindow& window) {
    sf::Texture texture;
    texture.create(window.getSize().x, window.getSize().y);
    texture.update(window);
    return texture.copyToImage();
}

/// The pixels of `colour` in `area` of `picture` (clipped to it).
inline int pixelsOf(const sf::Image& picture, sf::IntRect area, sf::Color colour) {
    const sf::Vector2u size = picture.getSize();
    int found = 0;
    const int right = std::min<int>(area.left + area.width, static_cast<int>(size.x));
    const int bottom = std::min<int>(area.top + area.height, static_cast<int>(size.y));
    for (int y = std::max(area.top, 0); y < bottom; ++y)
        for (int x = std::max(area.left, 0); x < right; ++x)
            found += picture.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)) == colour;
    return found;
}

/// The area of `game` pixels `area` covers in a `window`-sized picture that
/// shows the game's 400x300 whole.
inline sf::IntRect scaledToWindow(const sf::FloatRect& area, sf::Vector2u window) {
    const float sx = window.x / 400.f, sy = window.y / 300.f;
    return {static_cast<int>(area.left * sx), static_cast<int>(area.top * sy), static_cast<int>(area.width * sx),
            static_cast<int>(area.height * sy)};
}
