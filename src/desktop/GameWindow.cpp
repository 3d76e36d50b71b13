/*
 * Makes the game's window and remakes it whenever the mode changes, with create() as the one path
 * to a new window, so that title, key repeat, vertical sync and icon are set again each time. The
 * windowed size and position are kept in members, which lets them survive a spell in fullscreen.
 * Drawing goes through clear() and pictureViewport(), which agree on the picture's area because
 * both use letterbox(). The key tests hold no state and share isWindowKey().
 */
#include "GameWindow.h"

#include "DisplayConnection.h"
#include "FrameLoop.h"
#include "Input.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include <algorithm>

const sf::Color GameWindow::paper(222, 238, 214, 255);

GameWindow::GameWindow(sf::RenderWindow& window, const sf::Image& icon)
    : window(window), icon(icon) {}

void GameWindow::open(bool fullscreenAtStart, sf::Vector2u windowedSize) {
    // Set even for a fullscreen start, so the first toggle has a size to go back to.
    lastWindowedSize = FrameLoop::keepAspect(windowedSize.x, windowedSize.y);
    fullscreen = fullscreenAtStart;
    if (fullscreen)
        create(sf::VideoMode::getDesktopMode(), sf::Style::None);
    else
        create(sf::VideoMode(lastWindowedSize.x, lastWindowedSize.y, 32), sf::Style::Default);
}

void GameWindow::toggleFullscreen() {
    if (fullscreen) {
        fullscreen = false;
        create(sf::VideoMode(lastWindowedSize.x, lastWindowedSize.y, 32), sf::Style::Default);
        // After a fullscreen start no position has been read yet, and the new window stays where
        // it was placed.
        if (hasWindowedPosition) window.setPosition(lastWindowedPosition);
    } else {
        // Must be read before create() replaces the window it belongs to.
        lastWindowedPosition = window.getPosition();
        hasWindowedPosition = true;
        fullscreen = true;
        create(sf::VideoMode::getDesktopMode(), sf::Style::None);
    }
}

void GameWindow::create(sf::VideoMode mode, unsigned style) {
    window.create(mode, title, style, sf::ContextSettings());
    if (style == sf::Style::None) window.setPosition({0, 0});
    window.setKeyRepeatEnabled(false);
    // The window library turns vertical sync off on every window it makes.
    if (verticalSync) window.setVerticalSyncEnabled(true);
    FrameLoop::setIcon(window, icon);
}

// Only a change reaches the window: the window library complains on every
// call where the driver has no vertical sync, even to turn it off.
void GameWindow::setVerticalSync(bool on) {
    if (on == verticalSync) return;
    verticalSync = on;
    // A window not yet open needs no call: create() applies the stored flag.
    if (window.isOpen()) window.setVerticalSyncEnabled(on);
}

bool GameWindow::onResized(unsigned width, unsigned height) {
    // A fullscreen size must not overwrite the windowed one, and a side of 0 has no proportions to
    // keep.
    if (fullscreen || width == 0 || height == 0) return false;
    const sf::Vector2u kept = FrameLoop::keepAspect(width, height);
    window.setSize(kept);
    // Compares the corrected size, so an event that leads to the same 4:3 size again reports no
    // change.
    const bool changed = kept != lastWindowedSize;
    lastWindowedSize = kept;
    return changed;
}

void GameWindow::clear() {
    if (!fullscreen) {
        window.clear(paper);
        return;
    }
    window.clear(sf::Color::Black);
    const sf::FloatRect area = pictureViewport();
    const sf::Vector2u size = window.getSize();
    // The viewport is in fractions of the window; multiplying by its size gives pixels back.
    sf::RectangleShape picture(sf::Vector2f(area.width * size.x, area.height * size.y));
    picture.setPosition(area.left * size.x, area.top * size.y);
    picture.setFillColor(paper);
    // A view left set from earlier drawing would shift or scale the rectangle.
    window.setView(window.getDefaultView());
    window.draw(picture, sf::RenderStates(sf::BlendNone));
}

sf::FloatRect GameWindow::pictureViewport() const {
    if (!fullscreen) return {0, 0, 1, 1};
    return letterbox(window.getSize());
}

// Whole pixels, so the bars are sharp and the picture exactly centred.
sf::FloatRect GameWindow::letterbox(sf::Vector2u screen) {
    if (screen.x == 0 || screen.y == 0) return {0, 0, 1, 1};
    // The width is limited by the screen or by its height. 1920x1080 gives min(1920, 1440), so
    // 1440x1080 with 240 pixels left of it; 1280x1024 gives 1280x960 with 32 above.
    const unsigned width = std::min(screen.x, screen.y * 4 / 3);
    const unsigned height = width * 3 / 4;
    const unsigned left = (screen.x - width) / 2, top = (screen.y - height) / 2;
    return {static_cast<float>(left) / screen.x, static_cast<float>(top) / screen.y,
            static_cast<float>(width) / screen.x, static_cast<float>(height) / screen.y};
}

bool GameWindow::isFullscreenToggle(const sf::Event::KeyEvent& key, const Input& input,
                                    bool onTitleScreen) {
    const bool f11 = key.code == sf::Keyboard::F11;
    const bool altEnter = key.code == sf::Keyboard::Return && key.alt;
    if (!(f11 || altEnter) || !isWindowKey(key, input, onTitleScreen)) return false;
    // isWindowKey() has checked Enter alone. With Alt bound as a control, a player holding it and
    // pressing Enter would otherwise switch modes.
    if (altEnter && !input.useJoystick)
        for (int bound : input.keyBinding)
            if (bound == sf::Keyboard::LAlt || bound == sf::Keyboard::RAlt) return false;
    return true;
}

bool GameWindow::isScreenshotKey(const sf::Event::KeyEvent& key, const Input& input,
                                 bool onTitleScreen) {
    return key.code == sf::Keyboard::F12 && isWindowKey(key, input, onTitleScreen);
}

void GameWindow::setTitle(const std::string& text) {
    title = text;
    if (window.isOpen()) window.setTitle(title);
}

bool GameWindow::isTryAgainKey(const sf::Event::KeyEvent& key, const Input& input,
                               bool onTitleScreen) {
    return key.code == sf::Keyboard::F5 && isWindowKey(key, input, onTitleScreen);
}

bool GameWindow::isWindowKey(const sf::Event::KeyEvent& key, const Input& input, bool onTitleScreen) {
    if (onTitleScreen) return false;
    // Key bindings are out of use while a joystick plays, so they reserve no key.
    if (input.useJoystick) return true;
    for (int bound : input.keyBinding)
        if (bound == key.code) return false;
    return true;
}

bool GameWindow::displayAvailable() {
#ifdef QUILLMARSH_X11
    return DisplayConnection::get() != nullptr;
#else
    return true;
#endif
}
