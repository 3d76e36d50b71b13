#pragma once

#include "Assets.h"
#include "Game.h"
#include "PracticeMark.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Text.hpp>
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

/// Whether `picture`, of a window showing the game whole, shows the PRACTICE mark.
inline bool showsPracticeMark(const sf::Image& picture) {
    return pixelsOf(picture, scaledToWindow(PracticeMark::plateArea(), picture.getSize()), PracticeMark::kInk) > 50;
}

/// Whether `picture`, of `window` as it is drawn for the game-over screen of
/// `game`, shows F5's hint where PracticeMark puts it.
inline bool showsWaveAgain(const sf::Image& picture, const sf::RenderWindow& window, const Game& game) {
    const sf::Text text(PracticeMark::kWaveAgain, *Assets::getDefaultFont(), 8);
    const sf::Vector2f at = PracticeMark::waveAgainPosition(game);
    const sf::Vector2i from = window.mapCoordsToPixel(at, game.view);
    const sf::Vector2i to = window.mapCoordsToPixel(at + sf::Vector2f(text.getLocalBounds().width, 6), game.view);
    return pixelsOf(picture, {from.x, from.y, to.x - from.x, to.y - from.y}, PracticeMark::kHintInk) > 50;
}
