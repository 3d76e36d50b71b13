// Game (Game.h) is one class, its definitions split over files named for
// their job: Game.cpp the order of a frame and the screens' logic, this file
// the ending's drawing: up the shaft, out into the sky, then the night and the
// results.

#include "Game.h"

#include "ScreenDrawing.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <cmath>

using ScreenDrawing::drawText;
using ScreenDrawing::fillFromBlack;
using ScreenDrawing::fillRect;
using ScreenDrawing::kStone;

void Game::drawEnding(sf::RenderTarget& window) {
    if (!endingSkyPhase) {
        drawTitle(window, false);
        AnimatedSprite& figure = hero();
        figure.setFrame(0);
        ++titleTicks;
        figure.setPosition(static_cast<float>(159 + 8 * std::cos(titleTicks / 9.0)),
                           static_cast<float>(endingTimer));
        figure.draw(window);
    } else if (!endingNightPhase) {
        drawSky(window);
    } else {
        drawNight(window);
    }
}

void Game::drawSky(sf::RenderTarget& window) {
    window.setView(view);
    fillFromBlack(window, 800, 584, sf::Color(109, 194, 202, 255));
    // The gap between the two halves is where the figure comes out.
    fillRect(window, 0, 584, 384, 16, kStone);
    fillRect(window, 416, 584, 384, 16, kStone);

    AnimatedSprite& figure = hero();
    figure.setFrame(0);
    ++titleTicks;
    figure.setPosition(static_cast<float>(400 + 3 * std::cos(titleTicks / 9.0)),
                       static_cast<float>(endingTimer));
    figure.draw(window);
}

void Game::drawNight(sf::RenderTarget& window) {
    view.setSize(800, 600);
    view.setCenter(400, 300);
    window.setView(view);
    fillFromBlack(window, 800, 600, sf::Color(0, 0, 10, 255));
    for (const sf::Vector2f& star : backdropPoints) fillRect(window, star.x, star.y, 2, 2, kStone);

    sf::CircleShape globe(100, 50);
    globe.setFillColor(kStone);
    globe.setPosition(300, 200);
    window.draw(globe);
    fillRect(window, 400, 200.f - endingTimer, 1, 1, sf::Color::White);

    if (endingTimer > 200)
        drawText(window, resultsCaption(finalScore(), finalSeconds()), 16, 350, 40,
                 sf::Color::White);
}

std::string Game::resultsCaption(int score, int seconds) {
    return "You did it!\nYour score: " + std::to_string(score) + "\nYour time: " +
           std::to_string(seconds) + " seconds.";
}
