// Game (Game.h) is one class, its definitions split over files named for
// their job: Game.cpp the order of a frame and the screens' logic, this file
// the arena's drawing: the camera, the spawn markers, the entities, the
// between-waves banners, the boss warning and the game-over screen.

#include "Game.h"

#include "Assets.h"
#include "Entity.h"
#include "Particle.h"
#include "Player.h"
#include "Projectile.h"
#include "Random.h"
#include "ScreenDrawing.h"
#include "UnpaintedTarget.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>

#include <cmath>

using ScreenDrawing::drawText;
using ScreenDrawing::fillRect;
using ScreenDrawing::kShade;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kRandMax = 32767.f;

}  // namespace

void Game::draw(sf::RenderTarget& window) {
    if (titleActive) {
        drawTitle(window, true);
        return;
    }
    if (endingActive) {
        drawEnding(window);
        return;
    }
    placeCamera(window);
    level.draw(window);
    drawSpawnMarkers(window);
    drawEntities(window);
    if (runStarted && waveCountdown > 0) drawHud(window);
    if (playerDead()) drawGameOver(window);
    if (paused) fillRect(window, 0, 0, 400, 300, kShade);
}

// The camera stays put but for the shake, drawn afresh every frame.
void Game::placeCamera(sf::RenderTarget& window) {
    if (level.shakeDuration > 0) {
        const int r1 = Random::next();
        const float m = static_cast<float>(level.shakeMagnitude);
        const int r2 = Random::next();
        if (noScreenShake)
            view.setCenter(200, 152);
        else
            view.setCenter(200.f + m * 2.f * (r2 / kRandMax) - m, 152.f + m * 2.f * (r1 / kRandMax) - m);
        --level.shakeDuration;
    } else {
        view.setCenter(200, 152);
    }
    window.setView(view);
}

// Flickering red squares, each a new angle and size every frame.
void Game::drawSpawnMarkers(sf::RenderTarget& window) {
    sf::RectangleShape marker(sf::Vector2f(16, 16));
    marker.setFillColor(sf::Color(255, 0, 0, 100));
    marker.setOrigin(8, 8);
    for (const sf::Vector2f& p : spawnMarkers) {
        marker.setRotation(static_cast<float>(Random::next() % 360));
        const int ra = Random::next();
        const int rb = Random::next();
        marker.setScale(0.5f + 0.5f * rb / kRandMax, 0.5f + 0.5f * ra / kRandMax);
        marker.setPosition(p.x + 8, p.y + 8);
        window.draw(marker);
    }
}

namespace {

bool isFlash(const Entity* e) {
    return e->type == EntityType::Particle && static_cast<const Particle*>(e)->kind == 7;
}

// The thrown charge swelling after the boss's defeat: the flashes come when it bursts.
bool isSwellingCharge(const Entity* e) {
    return e->type == EntityType::Projectile && static_cast<const Projectile*>(e)->exploding;
}

}  // namespace

// The flash particles go into one layer, in their turn, and the layer is laid
// over the arena where the last of them comes in the list. A hundred squares
// of white over the whole arena would cost the renderer every pixel of each,
// at the window's size; the layer is composed at the world's size and laid
// over the picture once.
void Game::drawEntities(sf::RenderTarget& window) {
    std::size_t lastFlash = entities.size();
    bool swelling = false;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (isFlash(entities[i])) lastFlash = i;
        swelling = swelling || isSwellingCharge(entities[i]);
    }
    if (lastFlash < entities.size())
        flashes.begin(window.getView(), !UnpaintedTarget::is(window));
    else if (swelling)
        flashes.prepare(window);
    // Each run of specks goes out in one draw call: a speck costs the renderer
    // little, a draw call much more.
    specks.clear();
    auto laySpecks = [&] {
        specks.draw(window);
        specks.clear();
    };
    for (std::size_t i = 0; i < entities.size(); ++i) {
        Entity* e = entities[i];
        if (isFlash(e)) {
            auto* flash = static_cast<Particle*>(e);
            if (reducedFlashing)
                flash->addSteadyFlashTo(flashes);
            else
                flash->addFlashTo(flashes);
            if (i == lastFlash) {
                laySpecks();
                flashes.draw(window, reducedFlashing ? kReducedFlashAlpha : 255);
            }
            continue;
        }
        const bool speck = e->type == EntityType::Particle && !e->shielded;
        if (speck && static_cast<Particle*>(e)->addTo(specks)) continue;
        laySpecks();
        e->draw(window);
        if (e->shielded) e->drawShieldMarker(window);
    }
    laySpecks();
}

// ---------------------------------------------------------------------------
// Between-waves banner

void Game::drawHud(sf::RenderTarget& window) {
    if (waveIndex == bossWaveIndex)
        drawBossWarning(window);
    else if (waveIndex < bossWaveIndex)
        drawWaveBanner(window);
}

void Game::drawBossWarning(sf::RenderTarget& window) {
    const int h = kCountdownFrames - waveCountdown;
    if (h % 120 == 1) Assets::playSound("boss_horn.wav");
    const sf::Uint8 alpha = static_cast<sf::Uint8>(bossWarningAlpha(waveCountdown));
    drawText(window, "WARNING: BOSS APPROACHING", 24, 25, 40, sf::Color(255, 0, 0, alpha));
    level.shake(10, 2);
}

int Game::bossWarningAlpha(int waveCountdown) {
    const int h = kCountdownFrames - waveCountdown;
    // The angle is rounded to float before the sine, which keeps the peak at 254.
    const float a = static_cast<float>(kPi * h / 60 - kPi / 2);
    return static_cast<int>(127 * std::sin(static_cast<double>(a)) + 127 + 1);
}

void Game::drawWaveBanner(sf::RenderTarget& window) {
    fillRect(window, 100, 60, 200, 5, sf::Color::Black);
    const float barWidth = static_cast<float>(waveCountdown) / kCountdownFrames * 198;
    fillRect(window, 101, 61, barWidth, 3, sf::Color(0, 255, 255));
    drawText(window, waveCaption(waveIndex), 8, 186, 47, sf::Color::Black);
}

std::string Game::waveCaption(int waveIndex) { return "Wave " + std::to_string(waveIndex + 1); }

// ---------------------------------------------------------------------------
// Game over: darkness closes in on the body while the music turns to static.

void Game::drawGameOver(sf::RenderTarget& window) {
    const int g = deathTimer;
    const float f = g / static_cast<float>(kDeathFrames);
    const float radius = 300.f * g / kDeathFrames + 50.f;
    const float volume = 50.f * f;

    if (!UnpaintedTarget::is(window)) {
        if (!sceneTexture) {
            sceneTexture = std::make_unique<sf::RenderTexture>();
            sceneTexture->create(400, 300, sf::ContextSettings(0));  // no depth buffer
        }
        sceneTexture->clear(sf::Color::Black);
        sf::CircleShape hole(radius, 30);
        hole.setFillColor(sf::Color(0, 0, 0, 0));
        hole.setPosition(player->x + 0.5f * player->width - radius,
                         player->y + 0.5f * player->height - radius);
        // Without blending the hole replaces the black instead of vanishing over it.
        sceneTexture->draw(hole, sf::RenderStates(sf::BlendNone));
        sceneTexture->display();
        window.draw(sf::Sprite(sceneTexture->getTexture()));
    }

    const sf::Vector2f at = gameOverTextPosition();
    drawText(window, "Game Over", 24, at.x, at.y, sf::Color::White);
    drawText(window, gameOverCaption(waveIndex), 8, at.x, at.y + 40, sf::Color::White);

    if (g == kDeathFrames - 1) Assets::playMusic("static.ogg");
    Assets::setCurrentMusicVolume(volume);
    Assets::setMusicVolume("static.ogg", 50.f - volume);
}

sf::Vector2f Game::gameOverTextPosition() const {
    const float halfWidth = level.width * Level::kTileSize / 2.f;
    const float halfHeight = level.height * Level::kTileSize / 2.f;
    return {player->x < halfWidth ? 200.f : 50.f, player->y < halfHeight ? 160.f : 50.f};
}

std::string Game::gameOverCaption(int waveIndex) {
    return "You died on wave " + std::to_string(waveIndex + 1) +
           "\nPress SHOOT or JUMP to try again!";
}
