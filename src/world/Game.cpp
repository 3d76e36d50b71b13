#include "Game.h"

#include "Assets.h"
#include "Boss.h"
#include "Devices.h"
#include "Entity.h"
#include "Particle.h"
#include "Player.h"
#include "Projectile.h"
#include "Random.h"
#include "UnpaintedTarget.h"
#include "WaveScripts.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <cmath>
#include <cstdio>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kDeathFrames = 120;
constexpr float kRandMax = 32767.f;

const sf::Color kStone(78, 74, 78, 255);
const sf::Color kPaper(222, 238, 214, 255);
const sf::Color kNightBlue(50, 60, 100, 255);
const sf::Color kRowGrey(133, 149, 161, 255);
const sf::Color kShade(0, 0, 0, 100);

// An opaque colour gives the same pixels blended or not; unblended, the
// software renderer skips reading what is underneath, the larger part of the
// cost of a screen-sized fill.
void fillRect(sf::RenderTarget& target, float x, float y, float width, float height,
              sf::Color color) {
    sf::RectangleShape rect(sf::Vector2f(width, height));
    rect.setPosition(x, y);
    rect.setFillColor(color);
    target.draw(rect, color.a == 255 ? sf::RenderStates(sf::BlendNone) : sf::RenderStates::Default);
}

// Without a font the texts are left out. A text decides nothing: an unpainted
// pass leaves it out before looking for the font.
void drawText(sf::RenderTarget& target, const std::string& string, unsigned size, float x,
              float y, sf::Color color) {
    if (UnpaintedTarget::is(target)) return;
    const sf::Font* font = Assets::getDefaultFont();
    if (!font) return;
    sf::Text text(string, *font, size);
    text.setPosition(x, y);
    text.setFillColor(color);
    target.draw(text);
}

}  // namespace

Game::Game()
    : downIcon(Assets::sheet("down.png"), 20, 20, -1, 0, 0, 0, false),
      leftIcon(Assets::sheet("left.png"), 20, 20, -1, 0, 0, 0, false),
      rightIcon(Assets::sheet("right.png"), 20, 20, -1, 0, 0, 0, false),
      throwIcon(Assets::sheet("throw.png"), 20, 20, -1, 0, 0, 0, false),
      jumpIcon(Assets::sheet("jump.png"), 20, 20, -1, 0, 0, 0, false),
      titleSprite(Assets::sheet("title.png"), 200, 100, -1, 0, 0, 0, false),
      gamepadIcon(Assets::sheet("gamepad.png"), 98, 20, -1, 0, 0, 0, false),
      keyboardIcon(Assets::sheet("keyboard.png"), 98, 20, -1, 0, 0, 0, false),
      view(sf::Vector2f(200, 152), sf::Vector2f(400, 300)),
      level(25, 19) {
    for (AnimatedSprite* sprite : {&downIcon, &leftIcon, &rightIcon, &throwIcon, &jumpIcon,
                                   &titleSprite, &gamepadIcon, &keyboardIcon})
        sprite->setOrigin(0, 0);
    buildTitleStill();
    for (int i = 0; i < 40; ++i) {
        const int r1 = Random::next();
        const int r2 = Random::next();
        backdropPoints.emplace_back(static_cast<float>(r2 % 18 + 144), static_cast<float>(r1 % 300));
    }
    newRun();
}

Game::~Game() {
    for (Entity* e : entities) delete e;
    delete heroSprite;
}

void Game::newRun() {
    Assets::stopMusic("static.ogg");
    deathTimer = kDeathFrames;
    runStarted = false;
    for (Entity* e : entities) delete e;
    entities.clear();

    player = new Player(&level, 150, -50);
    player->vy = 3;
    level.setEntities(&entities);
    level.build();
    level.setPlayer(player);
    level.addEntity(player);
    level.openEntrance(false);

    spawnMarkers.clear();
    waveSpawnsDone = false;
    waveIndex = 0;
    waveCountdown = kCountdownFrames;
    waveFrame = 0;
}

// ---------------------------------------------------------------------------
// One frame

void Game::update() {
    if (!bossDefeated) ++runClock;
    if (titleActive) {
        updateTitle();
        return;
    }
    if (endingActive) {
        updateEnding();
        return;
    }

    escapeWasDown = escapeDown;
    escapeDown = input.devices->isKeyPressed(sf::Keyboard::Escape);
    if (escapeDown && !escapeWasDown) paused = !paused;
    if (paused) return;

    advanceRun();
    if (player->dead && deathTimer > 0) --deathTimer;
    playerControl();
    const int enemyCount = updateEntities();
    if (waveSpawnsDone && enemyCount == 0) endWave();
    deleteRemovedEntities();
}

// Music fade-in, then per wave: the countdown, the script, the wait for the last enemy.
void Game::advanceRun() {
    if (!runStarted) {
        if (player->hasProjectile) startRun();
        return;
    }
    if (musicFadeIn > 0) {
        --musicFadeIn;
        Assets::setMusicVolume("bgm.ogg", 50.f - musicFadeIn / 60.f * 50.f);
    } else if (waveCountdown > 0) {
        --waveCountdown;
        if (waveIndex == bossWaveIndex) bossMusicCrossfade();
    } else if (!waveSpawnsDone) {
        runWave();
        ++waveFrame;
    }
}

// The player took the projectile from the pedestal.
void Game::startRun() {
    Assets::playMusic("bgm.ogg");
    runStarted = true;
    musicFadeIn = 60;
    level.closeEntrance(true);
    level.shake(20, 2);
}

void Game::playerControl() {
    enum { Left, Down, Right, Jump, Shoot };
    input.update();
    if (!player->dead) {
        if (input.isHeld(Left)) player->moveLeft();
        if (input.wasPressed(Down)) player->pressDown();
        if (input.isHeld(Right)) player->moveRight();
        if (input.isHeld(Jump)) player->jump();
        if (input.wasPressed(Shoot)) player->holdThrow();
        if (input.wasReleased(Shoot)) player->releaseThrow();
        return;
    }
    const bool restartPressed = input.wasPressed(Shoot) || input.wasPressed(Jump);
    if (restartPressed && acceptsRestart()) newRun();
}

bool Game::acceptsRestart() const {
    return player && player->dead && player->onGround && deathTimer == 0;
}

bool Game::playerDead() const { return player && player->dead; }

bool Game::runOver() const { return playerDead() || endingActive; }

bool Game::waveCountdownAtStart() const {
    return runStarted && musicFadeIn == 0 && waveCountdown == kCountdownFrames && player && !player->dead;
}

// Any call into an entity may append to the list, so it is walked by index
// with its length read afresh. Returns the number of enemies seen.
int Game::updateEntities() {
    int enemyCount = 0;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        entities[i]->update();
        Entity* e = entities[i];
        if (e->isEnemy) {
            if (bossDefeated) e->removed = true;
            ++enemyCount;
        }
        if (e->type == EntityType::Projectile && static_cast<Projectile*>(e)->exploding)
            bossDefeated = true;
        if (e->isOutsideLevel() && e->isEnemy && e->type != EntityType::Boss) e->removed = true;

        // overlaps() is false whenever either side is not collidable, and
        // onCollision only follows an overlap: particles, hundreds of them in
        // an explosion, are passed over before any pair work.
        if (!entities[i]->collidable) continue;
        for (std::size_t k = 0; k < entities.size(); ++k) {
            if (k == i || !entities[k]->collidable) continue;
            if (entities[i]->overlaps(*entities[k])) entities[i]->onCollision(*entities[k]);
        }
    }
    return enemyCount;
}

void Game::endWave() {
    spawnMarkers.clear();
    waveSpawnsDone = false;
    waveCountdown = kCountdownFrames;
    waveFrame = 0;
    ++waveIndex;
}

void Game::deleteRemovedEntities() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (entities[i]->removed)
            delete entities[i];
        else
            entities[kept++] = entities[i];
    }
    entities.resize(kept);
}

// ---------------------------------------------------------------------------
// Waves: each script runs once per frame with n = waveFrame, spawns on fixed
// frames and reports waveSpawnsDone after its last one. The enemy waves are
// rows of a table (WaveScripts); the boss's wave and the ascension are here.

void Game::runWave() {
    switch (waveIndex) {
        case 0: wave0(); break;
        case 1: wave1(); break;
        case 2: wave2(); break;
        case 3: wave3(); break;
        case 4: wave4(); break;
        case 5: wave5(); break;
        case 6: wave6(); break;
        case 7: wave7(); break;
        case 8: wave8(); break;
        case bossWaveIndex: bossWave(); break;
        case 10: ascensionWave(); break;
        default: std::printf("No wave logic defined for %d\n", waveIndex); break;
    }
}

void Game::spawn(Entity* entity) { level.addEntity(entity); }

void Game::wave0() {
    if (waveFrame == 0) runClock = 0;  // the run's time counts from the first wave
    WaveScripts::runFrame(*this, 0);
}

void Game::wave1() { WaveScripts::runFrame(*this, 1); }
void Game::wave2() { WaveScripts::runFrame(*this, 2); }
void Game::wave3() { WaveScripts::runFrame(*this, 3); }
void Game::wave4() { WaveScripts::runFrame(*this, 4); }
void Game::wave5() { WaveScripts::runFrame(*this, 5); }
void Game::wave6() { WaveScripts::runFrame(*this, 6); }
void Game::wave7() { WaveScripts::runFrame(*this, 7); }
void Game::wave8() { WaveScripts::runFrame(*this, 8); }

void Game::bossWave() {
    if (waveFrame != 0) return;
    waveSpawnsDone = true;
    spawn(new Boss(&level, 192, 32));
}

// The last wave never reports done: it reopens the entrance and lifts the
// player out, which starts the ending.
void Game::ascensionWave() {
    const int n = waveFrame;
    if (n == 0) Assets::stopMusic("boss.ogg");
    if (n == 300) {
        level.openEntrance(true);
        level.shake(10, 2);
    }
    if (n > 400) {
        pullPlayerToExit();
        if (player->isOutsideLevel()) endingActive = true;
    }
}

// Accelerates the player by 0.3 towards the point just above the entrance.
void Game::pullPlayerToExit() {
    const float dx = 160.f - (player->x + player->width * 0.5f);
    const float dy = -16.f - (player->y + player->height * 0.5f);
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d == 0.f) return;  // already there: no direction to pull in
    player->vx += dx * 0.3f / d;
    player->vy += dy * 0.3f / d;
}

// r runs from 179 down to 0: the wave music fades out, stops at 90, and the
// boss music fades in from there.
void Game::bossMusicCrossfade() {
    const int r = waveCountdown;
    if (r == 90) {
        Assets::setMusicVolume("boss.ogg", 0);
        Assets::stopMusic("bgm.ogg");
        Assets::playMusic("boss.ogg");
    }
    if (r <= 90)
        Assets::setMusicVolume("boss.ogg", (1.f - r / 90.f) * 50.f);
    else
        Assets::setMusicVolume("bgm.ogg", (r - 90) / 90.f * 50.f);
}

// ---------------------------------------------------------------------------
// The arena's frame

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
    if (player->dead) drawGameOver(window);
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
// Title and control setup

void Game::updateTitle() {
    input.update();
    if (!input.binding) {
        ++titleExitTimer;
        if (titleExitTimer >= 60) titleActive = false;
    }
    const float rise = input.binding ? 4.f : 3.5f;
    for (std::size_t i = 0; i < backdropPoints.size();) {
        backdropPoints[i].y -= rise;
        if (backdropPoints[i].y < 0)
            backdropPoints.erase(backdropPoints.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    if (backdropPoints.size() < 40)
        backdropPoints.emplace_back(static_cast<float>(144 + Random::next() % 32), 300.f);
}

// The player figure of the title and the ending, made on first use.
AnimatedSprite& Game::hero() {
    if (!heroSprite)
        heroSprite = new AnimatedSprite(Assets::sheet("player_jumpfall.png"), 16, 16, -1,
                                        0, 0, 1, false);
    return *heroSprite;
}

// None of the still parts overlaps anything drawn before it on the screen
// but the background, so they can all go first, in one draw call.
void Game::buildTitleStill() {
    titleStill.addRectangle(144, 0, 32, 300, kPaper);
    keyboardIcon.setPosition(196, 150);
    gamepadIcon.setPosition(298, 150);
    titleStill.add(keyboardIcon);
    titleStill.add(gamepadIcon);
    AnimatedSprite* icons[] = {&leftIcon, &downIcon, &rightIcon, &jumpIcon, &throwIcon};
    for (int i = 0; i < 5; ++i) {
        const float y = 175.f + 25.f * i;
        titleStill.addRectangle(196, y, 200, 20, kRowGrey);
        icons[i]->setPosition(196, y);
        rowIcons.add(*icons[i]);
    }
    titleSprite.setPosition(196, 20);
    titleStill.add(titleSprite);
}

// Drawn in layers that keep the order in which the parts overlap: the still
// parts; the shades over the device icons and the rows; then in one call the
// dots in the shaft, the captions and the row icons over the shades; the
// figure last, over the dots (it overlaps nothing else).
void Game::drawTitle(sf::RenderTarget& window, bool animated) {
    AnimatedSprite& figure = hero();
    ++titleTicks;
    view.setCenter(200, 150);
    window.setView(view);

    // The stone covers the whole view: where the view fills the target, as it
    // does but in fullscreen, clearing gives the same pixels far cheaper.
    if (view.getViewport() == sf::FloatRect(0, 0, 1, 1))
        window.clear(kStone);
    else
        fillRect(window, 0, 0, 400, 300, kStone);
    titleStill.draw(window);
    titleShades.clear();
    shadeDeviceChoice(titleShades);
    shadeControlRows(titleShades);
    titleShades.draw(window);

    titleOverlay.clear();
    if (animated)
        for (const sf::Vector2f& p : backdropPoints)
            titleOverlay.addRectangle(p.x, p.y, 1, 1, kNightBlue);
    layTitleCaptions(window);
    titleOverlay.add(titleCaptions);
    titleOverlay.add(rowIcons);
    titleOverlay.draw(window);

    if (animated) {
        // Sways in the shaft; once everything is bound it falls out of the screen.
        const double exit = titleExitTimer / 60.0;
        figure.setFrame(1);
        figure.setPosition(static_cast<float>(159 + 5 * std::cos(titleTicks / 40.0)),
                           static_cast<float>((250 + static_cast<int>(100 * exit * exit)) +
                                              4 * std::sin(titleTicks / 25.0)));
        figure.draw(window);
    }
}

void Game::shadeDeviceChoice(PixelPicture& shades) const {
    if (!input.joystickConnected) shades.addRectangle(298, 150, 98, 20, sf::Color(0, 0, 0, 120));
    const float barWidth = input.deviceChosen ? 98.f : 98.f * input.deviceHold / 40.f;
    shades.addRectangle(input.useJoystick ? 298.f : 196.f, 150, barWidth, 20, kShade);
}

bool Game::rowBound(int row) const {
    return row < input.bindIndex || (!input.binding && input.deviceChosen);
}

bool Game::rowBinding(int row) const {
    return !rowBound(row) && row == input.bindIndex && input.deviceChosen;
}

void Game::shadeControlRows(PixelPicture& shades) const {
    for (int i = 0; i < 5; ++i) {
        const float y = 175.f + 25.f * i;
        if (rowBound(i)) {
            shades.addRectangle(196, y, 200, 20, kShade);
        } else if (rowBinding(i)) {
            // Fills with growing speed while the candidate is held.
            const float width = static_cast<float>(200 * std::pow(input.bindHold / 40.0, 1.5));
            shades.addRectangle(196, y, width, 20, kShade);
        }
    }
}

// The captions change only when a device is picked or a row bound: they are
// laid into their picture only then.
void Game::layTitleCaptions(const sf::RenderTarget& window) {
    const sf::Vector2f deviceAt(input.useJoystick ? 323.f : 224.f, 150.f);
    std::vector<std::pair<sf::Vector2f, std::string>> captions = {
        {deviceAt, deviceCaption(input.useJoystick, input.joystickId)}};
    for (int i = 0; i < 5; ++i) {
        const sf::Vector2f at(221.f, 175.f + 25.f * i);
        if (rowBound(i))
            captions.emplace_back(at, "BOUND");
        else if (rowBinding(i))
            captions.emplace_back(at, controlCaption(i));
    }
    if (captions == titleCaptionTexts || UnpaintedTarget::is(window)) return;
    titleCaptionTexts = captions;
    titleCaptions.clear();
    const sf::Font* font = Assets::getDefaultFont();
    if (!font) return;
    for (const auto& caption : captions) {
        sf::Text text(caption.second, *font, 8);
        text.setPosition(caption.first);
        titleCaptions.add(text);
    }
}

std::string Game::deviceCaption(bool useJoystick, int joystickId) {
    return useJoystick ? "Using Gamepad " + std::to_string(joystickId) : "Using Keyboard";
}

std::string Game::controlCaption(int control) {
    static const char* const names[] = {"Left", "Down", "Right", "Jump", "Shoot"};
    return std::string("Hold down the key to use for ") + names[control];
}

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

// ---------------------------------------------------------------------------
// Victory: up the shaft, out through the ground into the sky, then the night.

void Game::updateEnding() {
    if (!endingSkyPhase) {
        endingTimer -= 6;
        if (endingTimer < -10) {
            endingSkyPhase = true;
            view.setSize(800, 600);
            view.setCenter(400, 300);
            endingTimer = 600;
        }
    } else if (!endingNightPhase) {
        endingTimer -= 4;
        if (endingTimer < -4) {
            endingNightPhase = true;
            backdropPoints.clear();
            Assets::playMusic("ending.ogg");
        }
    } else {
        while (backdropPoints.size() < 100) {
            const int r1 = Random::next();
            const int r2 = Random::next();
            backdropPoints.emplace_back(static_cast<float>(r2 % 800), static_cast<float>(r1 % 600));
        }
        ++endingTimer;
    }
}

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
    const sf::Color sky(109, 194, 202, 255);
    const sf::Vertex gradient[] = {
        sf::Vertex(sf::Vector2f(0, 0), sf::Color::Black),
        sf::Vertex(sf::Vector2f(800, 0), sf::Color::Black),
        sf::Vertex(sf::Vector2f(800, 584), sky),
        sf::Vertex(sf::Vector2f(0, 584), sky),
    };
    window.draw(gradient, 4, sf::Quads);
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
    const sf::Color deepNight(0, 0, 10, 255);
    const sf::Vertex gradient[] = {
        sf::Vertex(sf::Vector2f(0, 0), sf::Color::Black),
        sf::Vertex(sf::Vector2f(800, 0), sf::Color::Black),
        sf::Vertex(sf::Vector2f(800, 600), deepNight),
        sf::Vertex(sf::Vector2f(0, 600), deepNight),
    };
    window.draw(gradient, 4, sf::Quads);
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

int Game::finalScore() const { return 500 + 100 * (player->health - player->startingHealth); }

int Game::finalSeconds() const { return runClock / 60; }

std::string Game::resultsCaption(int score, int seconds) {
    return "You did it!\nYour score: " + std::to_string(score) + "\nYour time: " +
           std::to_string(seconds) + " seconds.";
}
