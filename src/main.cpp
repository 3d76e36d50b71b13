#include "Assets.h"
#include "FrameLoop.h"
#include "Game.h"
#include "GameWindow.h"
#include "Random.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <ctime>
#include <memory>

int main() {
    Random::seed(static_cast<unsigned>(std::time(nullptr)));
    Random::seed(static_cast<unsigned>(Random::next()));

    // Paced by the frame loop's own deadlines: the window library's limit
    // loses every oversleep and runs the game about 1 % slow.
    auto window = std::make_unique<sf::RenderWindow>();
    auto icon = std::make_unique<sf::Image>();
    GameWindow screen(*window, *icon);
    screen.open(false, {800, 600});

    Assets::loadAll();

    if (const sf::Texture* iconTexture = Assets::getTexture("icon.png")) {
        *icon = iconTexture->copyToImage();
        FrameLoop::setIcon(*window, *icon);
    }

    auto game = std::make_unique<Game>();
    const int status = FrameLoop::run(screen, *game);

    Assets::unloadAll();
    game.reset();
    icon.reset();
    window.reset();
    return status;
}
