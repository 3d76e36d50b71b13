#include "WindowMessage.h"

#include "Assets.h"
#include "Console.h"
#include "PictureOverlay.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>

namespace {

// The font draws a line's capitals from 3 pixels below its place, its
// descenders to 8, and lines 8 pixels apart: with the first line's ink 2
// pixels down the strip, the last line's descenders end 2 pixels above its foot.
const float kLineHeight = 8, kMargin = 4, kInkOffset = 3, kTopGap = 2;

float widthOf(const sf::String& line, const sf::Font& font) {
    const sf::Text text(line, font, 8);
    return text.findCharacterPos(line.getSize()).x;
}

sf::String withoutTrailingBlanks(sf::String line) {
    while (!line.isEmpty() && line[line.getSize() - 1] == U' ') line.erase(line.getSize() - 1);
    return line;
}

// The text in pieces a line may break after: each ends in a blank, a slash
// or a line break, but the last.
std::vector<sf::String> piecesOf(const sf::String& text) {
    std::vector<sf::String> pieces(1);
    for (const sf::Uint32 c : text) {
        pieces.back() += c;
        if (c == U' ' || c == U'/' || c == U'\n') pieces.emplace_back();
    }
    if (pieces.back().isEmpty()) pieces.pop_back();
    return pieces;
}

}  // namespace

sf::FloatRect WindowMessage::stripArea(std::size_t lines) {
    return {0, 0, 400, kLineHeight * static_cast<float>(lines) + kTopGap};
}

void WindowMessage::show(const std::string& text) {
    shown = text;
    framesShown = 0;
    laidOut = false;
}

void WindowMessage::error(const std::string& line) {
    Console::error(line);
    show(line);
}

void WindowMessage::result(const std::string& line) {
    Console::result(line);
    show(line);
}

void WindowMessage::frameShown() {
    if (isShown()) ++framesShown;
}

bool WindowMessage::isShown() const {
    return !shown.empty() && framesShown < kSteadyFrames + kFadeFrames;
}

const std::string& WindowMessage::text() const {
    static const std::string none;
    return isShown() ? shown : none;
}

float WindowMessage::opacity() const {
    if (!isShown()) return 0;
    if (framesShown < kSteadyFrames) return 1;
    return 1 - static_cast<float>(framesShown - kSteadyFrames + 1) / (kFadeFrames + 1);
}

void WindowMessage::draw(sf::RenderTarget& window, const sf::FloatRect& viewport) {
    if (!isShown()) return;
    const sf::Font* font = Assets::getDefaultFont();
    if (!font) return;
    if (!laidOut) {
        lines = linesOf(shown, *font, kTextWidth);
        laidOut = true;
    }
    PictureOverlay::usePictureView(window, viewport);
    const auto faded = [this](int alpha) { return static_cast<sf::Uint8>(alpha * opacity() + 0.5f); };
    const sf::FloatRect area = stripArea(lines.size());
    PictureOverlay::fill(window, area.left, area.top, area.width, area.height, sf::Color(0, 0, 0, faded(190)));
    for (std::size_t i = 0; i < lines.size(); ++i)
        PictureOverlay::write(window, lines[i], kMargin,
                              area.top + kTopGap - kInkOffset + kLineHeight * static_cast<float>(i),
                              sf::Color(255, 255, 255, faded(255)));
}

std::vector<sf::String> WindowMessage::linesOf(const std::string& text, const sf::Font& font, float width) {
    const auto fits = [&](const sf::String& line) { return widthOf(withoutTrailingBlanks(line), font) <= width; };
    std::vector<sf::String> lines;
    sf::String line;
    const auto hasInk = [&] { return !withoutTrailingBlanks(line).isEmpty(); };
    const auto endLine = [&] {
        lines.push_back(withoutTrailingBlanks(line));
        line.clear();
    };
    // The lines name paths and files the game did not write: each line as
    // the font can draw it, the line breaks kept.
    std::string drawable;
    for (std::size_t begin = 0; begin <= text.size();) {
        const std::size_t end = std::min(text.find('\n', begin), text.size());
        drawable += Assets::drawableText(text.substr(begin, end - begin)) + (end < text.size() ? "\n" : "");
        begin = end + 1;
    }
    for (sf::String piece : piecesOf(sf::String::fromUtf8(drawable.begin(), drawable.end()))) {
        const bool breaks = piece[piece.getSize() - 1] == U'\n';
        if (breaks) piece.erase(piece.getSize() - 1);
        if (!fits(line + piece) && hasInk()) endLine();
        // A piece wider than a whole line, a long path for one, goes in as it fits.
        for (const sf::Uint32 c : piece) {
            if (!fits(line + c) && hasInk()) endLine();
            line += c;
        }
        if (breaks) endLine();
    }
    if (hasInk()) endLine();
    if (lines.size() > kMaxLines) {
        lines.resize(kMaxLines);
        sf::String& last = lines.back();
        while (!last.isEmpty() && !fits(last + "...")) last.erase(last.getSize() - 1);
        last = withoutTrailingBlanks(last) + "...";
    }
    return lines;
}
