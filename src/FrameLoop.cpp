#include "FrameLoop.h"

#include "Devices.h"
#include "FramePacer.h"
#include "Game.h"
#include "GameWindow.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Event.hpp>

namespace FrameLoop {

// A close request ends the loop only at the next check, so the pass that
// received it still updates and draws once.
int run(GameWindow& screen, Game& game) {
    sf::RenderWindow& window = screen.renderWindow();
    bool hasFocus = true;
    FramePacer pacer;
    while (window.isOpen()) {
        game.input.devices->beginFrame();
        sf::Event event;
        while (window.isOpen() && window.pollEvent(event)) {
            switch (event.type) {
                case sf::Event::Closed:
                    window.close();
                    break;
                case sf::Event::LostFocus:
                    hasFocus = false;
                    break;
                case sf::Event::GainedFocus:
                    hasFocus = true;
                    break;
                case sf::Event::Resized:
                    screen.onResized(event.size.width, event.size.height);
                    break;
                case sf::Event::KeyPressed:
                    if (GameWindow::isFullscreenToggle(event.key, game.input, game.titleActive))
                        screen.toggleFullscreen();
                    break;
                default:
                    break;
            }
        }
        if (hasFocus) game.update();
        screen.clear();
        game.view.setViewport(screen.pictureViewport());
        game.draw(window);
        window.display();
        pacer.waitForNextFrame();
    }
    return 0;
}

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
