/*
 * Gives SFML a 400x300 target: initialize() takes the default view from getSize(), and setActive()
 * refuses drawing.
 */
#include "UnpaintedTarget.h"

UnpaintedTarget::UnpaintedTarget() { initialize(); }

sf::Vector2u UnpaintedTarget::getSize() const { return {400, 300}; }

bool UnpaintedTarget::setActive(bool) { return false; }

bool UnpaintedTarget::is(const sf::RenderTarget& target) {
    return dynamic_cast<const UnpaintedTarget*>(&target) != nullptr;
}
