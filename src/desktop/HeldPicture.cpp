/*
 * Copies the window's pixels into a texture and later draws them stretched to the window's current
 * size.
 */
#include "HeldPicture.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/View.hpp>

bool HeldPicture::keep(const sf::RenderWindow& window) {
    const sf::Vector2u size = window.getSize();
    // The texture is remade only when the size differs, as update() needs one large enough for the
    // window.
    if (texture.getSize() != size && !texture.create(size.x, size.y)) return false;
    texture.update(window);
    any = true;
    return true;
}

void HeldPicture::show(sf::RenderWindow& window) const {
    window.clear(sf::Color::Black);
    // An empty texture has size 0, which the scale below would divide by.
    if (!any) return;
    const sf::Vector2u size = window.getSize();
    window.setView(sf::View(sf::FloatRect(0, 0, static_cast<float>(size.x), static_cast<float>(size.y))));
    sf::Sprite picture(texture);
    picture.setScale(static_cast<float>(size.x) / texture.getSize().x,
                     static_cast<float>(size.y) / texture.getSize().y);
    window.draw(picture);
}
