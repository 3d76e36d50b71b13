#pragma once

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/System/Vector2.hpp>

#include <ctime>
#include <string>

class Game;
class GameWindow;
class WindowMessage;

// The picture of one pass as a PNG in the player's pictures folder: the
// game's 400x300 at the window's whole-pixel scale, without the bars around
// it, nor anything the window shows over the game (the viewer's band, the
// PRACTICE mark, a message). The pass is drawn into the shot and the shot
// into the window, so the game is drawn once, as on every pass (drawing
// takes random numbers). Where the shot went, or why it did not, is said on
// the terminal and in the window.
class Screenshot {
public:
    /// Draws this pass of `game` through a shot, shows the shot in `screen`
    /// and saves it in UserFiles::picturesFolder(), saying through `message`
    /// in one line where, or why not. False, having said why and drawn
    /// nothing, if no shot that large can be made: the caller then draws the
    /// pass itself.
    static bool take(GameWindow& screen, Game& game, WindowMessage& message);
    /// Saves the game's picture out of `window`, a picture of the whole
    /// window whose game covers `viewport` of it, as take() does: a paused
    /// replay's held pass, which cannot be drawn again.
    static void takeHeld(const sf::Image& window, const sf::FloatRect& viewport, WindowMessage& message);
    /// The game's part of `window`, at the whole-pixel scale of the window's
    /// picture, each pixel the nearest of the window's.
    static sf::Image pictureOf(const sf::Image& window, const sf::FloatRect& viewport);

    /// Makes a shot of `scale` times the game's picture. False if it cannot be made.
    bool make(unsigned scale);
    /// Draws this pass of `game` into the shot, then the shot into `screen`'s
    /// picture area, which must have just been cleared.
    void drawPass(GameWindow& screen, Game& game);
    /// The shot as drawn.
    sf::Image image() const;

    /// The whole-pixel scale of the picture in a `window`-sized window whose
    /// picture covers `viewport` of it: at least 1.
    static unsigned scaleFor(sf::Vector2u window, const sf::FloatRect& viewport);
    /// The name of a shot taken at `when`, in local time: 2026-12-16_14-03-07.
    static std::string nameAt(std::time_t when);
    /// Saves `image` as `folder`/nameAt(`when`).png, making the folder if
    /// needed. A taken name gets -2, -3 and so on: no file is ever replaced,
    /// and the file appears whole or not at all. Returns its path, or empty
    /// with the reason in `error`.
    static std::string save(const sf::Image& image, const std::string& folder, std::time_t when,
                            std::string& error);

private:
    static void saveAndSay(const sf::Image& image, WindowMessage& message);

    /// The picture the pass is drawn into.
    sf::RenderTexture shot;
};
