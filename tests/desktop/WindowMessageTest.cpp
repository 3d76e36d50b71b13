// The line said in the window: how long it stays (counted in frames shown,
// stepped here one by one), which line a newer one leaves, how it is laid
// out in the strip, and where it is drawn.

#include "Assets.h"
#include "WindowMessage.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Text.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const int kWhole = WindowMessage::kSteadyFrames, kGone = WindowMessage::kSteadyFrames + WindowMessage::kFadeFrames;

// The frames `message` stays up from now on, checking on each that it is
// whole, then ever fainter.
int framesUp(WindowMessage& message) {
    int frames = 0;
    float before = 1;
    while (message.isShown() && frames < 10 * kGone) {
        const float opacity = message.opacity();
        if (frames < kWhole) {
            EXPECT_EQ(opacity, 1.f) << "frame " << frames;
        } else {
            EXPECT_LT(opacity, before) << "frame " << frames;
            EXPECT_GT(opacity, 0.f) << "frame " << frames;
        }
        before = opacity;
        message.frameShown();
        ++frames;
    }
    return frames;
}

float widthOf(const sf::String& line) {
    const sf::Text text(line, *Assets::getDefaultFont(), 8);
    return text.findCharacterPos(line.getSize()).x;
}

std::vector<std::string> utf8(const std::vector<sf::String>& lines) {
    std::vector<std::string> out;
    for (const sf::String& line : lines) out.push_back(line.toAnsiString());
    return out;
}

}  // namespace

TEST(WindowMessage, StaysWholeForFourSecondsThenFadesOverOneAndGoes) {
    WindowMessage message;
    EXPECT_FALSE(message.isShown());
    for (int frame = 0; frame < 10; ++frame) message.frameShown();  // nothing up: nothing counted
    message.show("Take over refused: the replay's gamepad 0 is not connected.");
    EXPECT_EQ(message.text(), "Take over refused: the replay's gamepad 0 is not connected.");
    EXPECT_EQ(framesUp(message), kGone);
    EXPECT_FALSE(message.isShown());
    EXPECT_EQ(message.text(), "");
    EXPECT_EQ(message.opacity(), 0.f);
}

// Shown anew while whole, while fading, and once gone: each time the newer
// line is up, whole, for its own full time.
TEST(WindowMessage, ANewerLineTakesThePlaceOfTheOneShown) {
    for (const int after : {1, kWhole - 1, kWhole + kGone / 10, kGone - 1, kGone + 50}) {
        WindowMessage message;
        message.show("Screenshot saved: /tmp/first.png");
        for (int frame = 0; frame < after; ++frame) message.frameShown();
        message.show("Screenshot saved: /tmp/second.png");
        EXPECT_EQ(message.text(), "Screenshot saved: /tmp/second.png") << "after " << after;
        EXPECT_EQ(framesUp(message), kGone) << "after " << after;
    }
}

// Laid out 40 pixels wide, where every letter of these is 5 pixels wide with
// its spacing, a blank 3, a slash 4 and a full stop 2; and a real line.
TEST(WindowMessage, LinesBreakAtBlanksAndSlashesAndAreCutPastThree) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"fits to the pixel", "aaaa bbbb", {"aaaa bbbb"}},
        {"broken at a blank", "aaaa bbbb dddd", {"aaaa bbbb", "dddd"}},
        {"broken after a slash", "aa/bbbb/dd", {"aa/bbbb/", "dd"}},
        {"a word too long for a line", "aaaaaaaaaaaa", {"aaaaaaaa", "aaaa"}},
        {"a line break", "aa\nbb", {"aa", "bb"}},
        {"blanks before", "   aaaaaaaa", {"   aaaaaa", "aa"}},
        {"past three lines, cut", "aaaaaaaa bbbbbbbb dddddddd eeee", {"aaaaaaaa", "bbbbbbbb", "ddddddd..."}},
        {"past three lines, whole", "aaaa bbbb dddd eeee hhhh", {"aaaa bbbb", "dddd eeee", "hhhh"}},
        {"four lines", "aaaa bbbb dddd eeee hhhh kkkk nnnn", {"aaaa bbbb", "dddd eeee", "hhhh kk..."}},
        // A folder's name the font cannot draw still shows where each character is.
        {"a character outside the font", "a\xc3\xa9" "b\tc\nd", {"a?b?c", "d"}},
    };
    const sf::Font& font = *Assets::getDefaultFont();
    ASSERT_EQ(widthOf("aaaaaaaa"), 40.f) << "the font's letters are not 5 pixels wide";
    ASSERT_EQ(widthOf("aaaa bbbb"), 43.f);
    for (const Case& c : cases) {
        const std::vector<sf::String> lines = WindowMessage::linesOf(c.text, font, 43);
        EXPECT_EQ(utf8(lines), c.lines) << c.what;
        for (const sf::String& line : lines) EXPECT_LE(widthOf(line), 43.f) << c.what << ": " << line.toAnsiString();
    }
}

// A screenshot's path is one long word: broken after its slashes, each line
// within the strip, nothing lost.
TEST(WindowMessage, ALongPathIsBrokenAfterItsSlashesWithinTheStrip) {
    const std::string text =
        "Screenshot not saved: cannot write the picture whole in "
        "/home/player-with-a-long-name/Pictures/Screenshots of the games I play/Quillmarsh (is the disk full?)";
    const std::vector<sf::String> lines = WindowMessage::linesOf(text, *Assets::getDefaultFont(), WindowMessage::kTextWidth);
    ASSERT_EQ(lines.size(), 2u);
    std::string joined;
    for (const sf::String& line : lines) {
        EXPECT_LE(widthOf(line), WindowMessage::kTextWidth) << line.toAnsiString();
        joined += line.toAnsiString();
    }
    const std::string first = lines[0].toAnsiString();
    EXPECT_TRUE(first.back() == '/' || text[first.size()] == ' ') << first;
    // The break drops the blank it was made at, and nothing else.
    std::string blankless = text, joinedBlankless = joined;
    blankless.erase(std::remove(blankless.begin(), blankless.end(), ' '), blankless.end());
    joinedBlankless.erase(std::remove(joinedBlankless.begin(), joinedBlankless.end(), ' '), joinedBlankless.end());
    EXPECT_EQ(joinedBlankless, blankless);
}

// Over a game's picture of its own colour: the strip darkens the top of it,
// as many lines tall as the line takes, white letters in it, and fainter as
// the line fades; nothing below it, and nothing once the line is gone.
TEST(WindowMessage, DrawnAsADarkStripAlongTheTopOfThePicture) {
    const sf::Color paper(222, 238, 214);
    sf::RenderTexture window;
    ASSERT_TRUE(window.create(800, 600));
    const auto drawn = [&](WindowMessage& message) {
        window.clear(paper);
        message.draw(window, sf::FloatRect(0, 0, 1, 1));
        window.display();
        return window.getTexture().copyToImage();
    };
    const auto darkRows = [&](const sf::Image& picture, sf::Color& darkest) {
        unsigned rows = 0;
        darkest = paper;
        for (unsigned y = 0; y < 600; ++y) {
            const sf::Color left = picture.getPixel(1, y);
            if (left == paper) continue;
            ++rows;
            if (left.r < darkest.r) darkest = left;
        }
        return rows;
    };
    const auto whitePixels = [](const sf::Image& picture) {
        int white = 0;
        for (unsigned y = 0; y < 40; ++y)
            for (unsigned x = 0; x < 800; ++x) white += picture.getPixel(x, y) == sf::Color::White;
        return white;
    };

    WindowMessage message;
    message.show("Cannot try the wave again: this session is not recorded (--no-record).");
    sf::Color whole, faded, none;
    const sf::Image first = drawn(message);
    EXPECT_EQ(darkRows(first, whole), 2 * WindowMessage::stripArea(1).height);
    EXPECT_LT(whole.r, 80) << "the strip is not dark";
    EXPECT_GT(whitePixels(first), 100) << "no letters";
    for (unsigned x = 0; x < 800; x += 7) EXPECT_EQ(first.getPixel(x, 20), paper) << "below the strip, x " << x;

    for (int frame = 0; frame < kWhole + WindowMessage::kFadeFrames / 2; ++frame) message.frameShown();
    EXPECT_EQ(darkRows(drawn(message), faded), 2 * WindowMessage::stripArea(1).height);
    EXPECT_GT(faded.r, whole.r + 40) << "not fainter halfway through the fade";

    message.show(std::string(200, 'a'));  // three lines
    sf::Color dark;
    EXPECT_EQ(darkRows(drawn(message), dark), 2 * WindowMessage::stripArea(3).height);

    for (int frame = 0; frame < kGone; ++frame) message.frameShown();
    EXPECT_EQ(darkRows(drawn(message), none), 0u);
}
