// Game (Game.h) is one class, its definitions split over files named for
// their job: Game.cpp the order of a frame and the screens' logic, this file
// the title screen's drawing, and the figure the title and the ending share.

#include "Game.h"

#include "Assets.h"
#include "ScreenDrawing.h"
#include "UnpaintedTarget.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <cmath>

using ScreenDrawing::fillRect;
using ScreenDrawing::kShade;
using ScreenDrawing::kStone;

namespace {

const sf::Color kPaper(222, 238, 214, 255);
const sf::Color kNightBlue(50, 60, 100, 255);
const sf::Color kRowGrey(133, 149, 161, 255);

}  // namespace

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
