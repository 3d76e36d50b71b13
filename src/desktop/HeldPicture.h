#pragma once

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>

namespace sf {
class RenderWindow;
}

// The window's picture kept in a texture and shown again as it was, scaled to
// the whole window: a paused or counting-down replay's, and a refresh's that
// plays no pass. The overlays are drawn over it anew each frame.
class HeldPicture {
public:
    /// Keeps what the window holds now. False, keeping nothing new, when no
    /// texture of the window's size can be made.
    bool keep(const sf::RenderWindow& window);
    /// Whether a picture has been kept.
    bool kept() const { return any; }
    /// Clears the window to black and draws the kept picture over all of it.
    void show(sf::RenderWindow& window) const;
    /// The kept picture's pixels.
    sf::Image image() const { return texture.copyToImage(); }

private:
    sf::Texture texture;
    bool any = false;
};
