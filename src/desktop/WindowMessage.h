#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/String.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace sf {
class Font;
class RenderTarget;
}  // namespace sf

// A line the program says on the terminal, said in the window too, for a
// player who started the game from the desktop and has no terminal to read:
// a takeover or a try refused, a watched replay's verdict, a screenshot saved
// or not. It shows in a dark strip along the top of the game's picture, in
// the game's font, for a few seconds, then fades out; a newer line takes its
// place at once.
//
// The frame loop owns it, draws it last, onto the window alone (a screenshot
// or a video never holds it), and counts the frames it has been shown: the
// time it stays is frames, not the clock, so that a test can step it.
class WindowMessage {
public:
    /// Frames a line stays whole: four seconds at 60 frames a second.
    static constexpr int kSteadyFrames = 240;
    /// Frames it then takes to fade out: one second.
    static constexpr int kFadeFrames = 60;
    /// Lines at most; a longer text is cut at the last, ending in "...".
    static constexpr std::size_t kMaxLines = 3;
    /// The width the lines may take, in the game's pixels.
    static constexpr float kTextWidth = 392;
    /// The strip's area in the game's 400x300 picture, for `lines` lines.
    static sf::FloatRect stripArea(std::size_t lines);

    /// Shows `text` (UTF-8) from this frame on, in place of any line shown.
    void show(const std::string& text);
    /// Prints `line` on the standard error (Console::error) and shows it.
    void error(const std::string& line);
    /// Prints `line` on the standard output (Console::result) and shows it.
    void result(const std::string& line);

    /// Counts a frame shown: called once the frame is presented.
    void frameShown();
    /// Whether a line is up.
    bool isShown() const;
    /// The line up, or empty.
    const std::string& text() const;
    /// How opaque the line is drawn: 1 while whole, then down towards 0 as it fades.
    float opacity() const;

    /// Draws the line up, if any, over the game's picture, whose area of the
    /// window is `viewport`, scaled as the game is.
    void draw(sf::RenderTarget& window, const sf::FloatRect& viewport);

    /// `text` laid out in lines at most `width` pixels wide in `font` at
    /// size 8: broken at blanks and after slashes, a word too long for a line
    /// where it must be, and at line breaks; past kMaxLines the last line is
    /// cut to end in "...".
    static std::vector<sf::String> linesOf(const std::string& text, const sf::Font& font, float width);

private:
    std::string shown;
    int framesShown = 0;
    /// The line laid out, once the font could be asked (a window is open).
    std::vector<sf::String> lines;
    bool laidOut = false;
};
