#pragma once

#include <SFML/Graphics/RenderTarget.hpp>

// The render target of a pass nobody sees: a replay verified, the passes an
// export leaves out of the video. The world draws into it exactly as into a
// window, so every decision a draw makes (its random numbers, the state it
// changes, the sounds it starts) is made the same; what would be painted is
// dropped. It needs no display and no OpenGL: the window library skips a
// draw into a target that cannot be made active, and this one never can.
// Work that only paints may ask is() and leave itself out.
class UnpaintedTarget : public sf::RenderTarget {
public:
    /// A target the size of the game's 400x300 picture.
    UnpaintedTarget();

    /// The game's picture size; the default view covers it.
    sf::Vector2u getSize() const override;
    /// Never succeeds: nothing is painted.
    bool setActive(bool active = true) override;

    /// Whether `target` is an unpainted one.
    static bool is(const sf::RenderTarget& target);
};
