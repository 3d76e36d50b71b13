#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/VideoMode.hpp>

#include <string>

namespace sf {
class Image;
class RenderWindow;
}  // namespace sf
class Input;

// The game's window in its two modes: a resizable window kept at 4:3, or a
// borderless window covering the desktop (no video-mode switch) with the 4:3
// picture at the largest size that fits, centred between black bars.
class GameWindow {
public:
    /// Works on `window`, owned by the caller; `icon` (may be empty) is set
    /// again each time the window is made anew.
    GameWindow(sf::RenderWindow& window, const sf::Image& icon);

    /// The window's title, "Quillmarsh" unless set; an open window takes it at once.
    void setTitle(const std::string& text);
    /// Opens the window, fullscreen or at `windowedSize` (kept at 4:3).
    void open(bool fullscreen, sf::Vector2u windowedSize);
    /// Switches modes; back in a window, the previous size and position return.
    void toggleFullscreen();
    bool isFullscreen() const { return fullscreen; }
    /// Presents with vertical sync or without (off unless set), now and in
    /// every window made anew.
    void setVerticalSync(bool on);
    bool hasVerticalSync() const { return verticalSync; }
    /// The window itself.
    sf::RenderWindow& renderWindow() { return window; }
    /// The size the window last had as a window.
    sf::Vector2u windowedSize() const { return lastWindowedSize; }

    /// Handles a Resized event: a window is kept at 4:3. True if the windowed
    /// size changed.
    bool onResized(unsigned width, unsigned height);
    /// Clears the frame: the picture's area to the game's paper colour, the
    /// bars (fullscreen only) to black.
    void clear();
    /// The picture's area as a fraction of the window, for the game's view.
    sf::FloatRect pictureViewport() const;

    /// Can a window be opened at all? False, for one, without a graphical
    /// display, where the window library would abort the process. Opens the
    /// game's own display connection, which stays open (DisplayConnection).
    static bool displayAvailable();
    /// The largest 4:3 area of a `screen`-sized window, centred, as fractions.
    static sf::FloatRect letterbox(sf::Vector2u screen);
    /// Does this key press toggle fullscreen (F11, or Alt+Enter)? Never on the
    /// title screen, where any held key is being bound, nor for a key bound
    /// as a control.
    static bool isFullscreenToggle(const sf::Event::KeyEvent& key, const Input& input,
                                   bool onTitleScreen);
    /// Does this key press take a screenshot (F12)? By the same rule.
    static bool isScreenshotKey(const sf::Event::KeyEvent& key, const Input& input,
                                bool onTitleScreen);
    /// Does this key press ask to try again (F5)? By the same rule.
    static bool isTryAgainKey(const sf::Event::KeyEvent& key, const Input& input,
                              bool onTitleScreen);

    /// The colour of the picture's area under what the game draws.
    static const sf::Color paper;

private:
    void create(sf::VideoMode mode, unsigned style);
    /// Is this key the window's own, neither a control nor pressed on the title screen?
    static bool isWindowKey(const sf::Event::KeyEvent& key, const Input& input, bool onTitleScreen);

    sf::RenderWindow& window;
    const sf::Image& icon;
    bool fullscreen = false;
    bool verticalSync = false;
    sf::Vector2u lastWindowedSize{800, 600};
    sf::Vector2i lastWindowedPosition{0, 0};
    bool hasWindowedPosition = false;
    std::string title = "Quillmarsh";
};
