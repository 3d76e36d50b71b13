#include "Assets.h"
#include "FrameLoop.h"
#include "Game.h"
#include "Random.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/Event.hpp>

#include <ctime>
#include <memory>

int main() {
    Random::seed(static_cast<unsigned>(std::time(nullptr)));
    Random::seed(static_cast<unsigned>(Random::next()));

    auto window = std::make_unique<sf::RenderWindow>(sf::VideoMode(800, 600, 32), "Quillmarsh",
                                                     sf::Style::Default, sf::ContextSettings());
    window->setFramerateLimit(60);
    window->setKeyRepeatEnabled(false);

    Assets::loadAll();

    auto icon = std::make_unique<sf::Image>();
    if (const sf::Texture* iconTexture = Assets::getTexture("icon.png")) {
        *icon = iconTexture->copyToImage();
        FrameLoop::setIcon(*window, *icon);
    }

    auto game = std::make_unique<Game>();
    bool hasFocus = true;

    while (window->isOpen()) {
        sf::Event event;
        while (window->pollEvent(event)) {
            switch (event.type) {
                case sf::Event::Closed:
                    window->close();
                    break;
                case sf::Event::LostFocus:
                    hasFocus = false;
                    break;
                case sf::Event::GainedFocus:
                    hasFocus = true;
                    break;
                case sf::Event::Resized:
                    if (event.size.width > 0 && event.size.height > 0)
                        window->setSize(FrameLoop::keepAspect(event.size.width, event.size.height));
                    break;
                default:
                    break;
            }
        }
        if (hasFocus) game->update();
        window->clear(sf::Color(222, 238, 214, 255));
        game->draw(*window);
        window->display();
    }

    Assets::unloadAll();
    game.reset();
    icon.reset();
    window.reset();
    return 0;
}
