// Checks the generated files under gfx/ and sfx/ against what the game
// expects of them: sheet sizes, the font's coverage and pixel grid, sound
// levels and clean edges, and music that loops without a click.
// tools/make_assets.sh regenerates them.
#include "Assets.h"

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Picture {
    const char* name;
    unsigned cellW, cellH;
    unsigned minCells;
    bool exact;  // the game gives each cell a meaning, so no more, no fewer
};

// Cell sizes and counts the game's sprites are built with.
const Picture kPictures[] = {
    {"player_stand.png", 16, 16, 1, false},
    {"player_walk.png", 16, 16, 4, false},
    {"player_jumpfall.png", 16, 16, 2, true},
    {"player_dead.png", 16, 16, 2, true},
    {"ugly.png", 16, 16, 2, false},
    {"lunger.png", 16, 16, 2, false},
    {"lunger_attack.png", 16, 16, 2, false},
    {"eye.png", 16, 16, 2, false},
    {"bomber.png", 16, 16, 2, false},
    {"bouncy.png", 16, 16, 2, true},
    {"mute.png", 16, 16, 2, true},
    {"boss.png", 32, 32, 4, false},
    {"projectile.png", 6, 6, 1, true},
    {"pedestal.png", 6, 16, 1, true},
    {"heart.png", 5, 5, 1, true},
    {"powerup_health.png", 7, 7, 1, true},
    {"title.png", 200, 100, 1, true},
    {"keyboard.png", 98, 20, 1, true},
    {"gamepad.png", 98, 20, 1, true},
    {"left.png", 20, 20, 1, true},
    {"down.png", 20, 20, 1, true},
    {"right.png", 20, 20, 1, true},
    {"jump.png", 20, 20, 1, true},
    {"throw.png", 20, 20, 1, true},
    {"icon.png", 32, 32, 1, true},
};

TEST(AssetFiles, EveryPictureIsAWholeSheetOfDrawnCells) {
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.name);
        const sf::Texture* texture = Assets::getTexture(p.name);
        ASSERT_NE(texture, nullptr);
        const sf::Vector2u size = texture->getSize();
        ASSERT_EQ(size.x % p.cellW, 0u);
        ASSERT_EQ(size.y % p.cellH, 0u);
        const unsigned cols = size.x / p.cellW, rows = size.y / p.cellH;
        if (p.exact)
            EXPECT_EQ(cols * rows, p.minCells);
        else
            EXPECT_GE(cols * rows, p.minCells);

        // No cell may be blank: the game would show nothing for that frame.
        sf::Image image;
        ASSERT_TRUE(image.loadFromFile(std::string("gfx/") + p.name));
        ASSERT_EQ(image.getSize(), size);
        for (unsigned cy = 0; cy < rows; ++cy) {
            for (unsigned cx = 0; cx < cols; ++cx) {
                unsigned opaque = 0;
                for (unsigned y = 0; y < p.cellH; ++y)
                    for (unsigned x = 0; x < p.cellW; ++x)
                        opaque += image.getPixel(cx * p.cellW + x, cy * p.cellH + y).a > 0;
                EXPECT_GT(opaque, p.cellW * p.cellH / 20) << "cell " << cx << "," << cy;
            }
        }
    }
}

// Every text the game prints, in one place.
const char* const kTexts[] = {
    "Hold down the key to use for Left", "Using Gamepad 0", "BOUND",
    "WARNING: BOSS APPROACHING",         "Wave 9",          "Game Over",
    "You died on wave 3",                "Press SHOOT or JUMP to try again!",
    "You did it!",                       "Your score: 500", "Your time: 312 seconds.",
    "Press down over the pedestal to mute music",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 !:.,'-",
};

TEST(AssetFiles, FontCoversTheGamesTextOnAPixelGrid) {
    const sf::Font* font = Assets::getDefaultFont();
    ASSERT_NE(font, nullptr);
    // The font's .notdef is empty, so a character with ink is one it really has.
    for (const char* text : kTexts) {
        for (const char* c = text; *c; ++c) {
            if (*c == ' ') continue;
            const sf::Glyph& g = font->getGlyph(static_cast<unsigned char>(*c), 8, false);
            EXPECT_GT(g.bounds.width * g.bounds.height, 0.f) << "no glyph for '" << *c << "'";
        }
    }
    // The middle dot between the controls named in a caption.
    const sf::Glyph& dot = font->getGlyph(0xB7, 8, false);
    EXPECT_GT(dot.bounds.width * dot.bounds.height, 0.f) << "no glyph for the middle dot";
    // One font pixel per screen pixel at size 8, two at 16, three at 24: a
    // capital is 5 font pixels tall and sits on whole pixels.
    for (unsigned scale = 1; scale <= 3; ++scale) {
        SCOPED_TRACE(scale);
        const unsigned size = 8 * scale;
        const sf::Glyph& h = font->getGlyph('H', size, false);
        EXPECT_FLOAT_EQ(h.bounds.height, 5.f * scale);
        EXPECT_FLOAT_EQ(h.bounds.top, -5.f * scale);
        EXPECT_FLOAT_EQ(std::fmod(h.advance, static_cast<float>(scale)), 0.f);
        // Lines of text ("\n") neither overlap nor drift apart.
        EXPECT_GE(font->getLineSpacing(size), 7.f * scale);
        EXPECT_LE(font->getLineSpacing(size), 10.f * scale);
    }
}

// Every printable ASCII character is in the font (a path or a file name can
// hold any of them), drawn on the font's own rows: no higher than a capital,
// no lower than a descender, on whole pixels, its ink filling its grid.
// The tests below open the font file apart from the game's registry: every
// character at size 24 outgrows the first page of glyphs, and the window
// library makes the larger page it moves them to smooth again, which would
// blur the game's own font for the tests after them.
const char* const kFontPath = "gfx/font/Tiny_04b.ttf";

TEST(AssetFiles, FontHasEveryPrintableAsciiCharacterOnItsPixelRows) {
    sf::Font font;
    ASSERT_TRUE(font.loadFromFile(kFontPath));
    for (unsigned scale = 1; scale <= 3; ++scale) {
        const float px = static_cast<float>(scale);
        const sf::Glyph& space = font.getGlyph(' ', 8 * scale, false);
        EXPECT_FLOAT_EQ(space.advance, 3 * px);
        for (char c = '!'; c <= '~'; ++c) {
            SCOPED_TRACE(testing::Message() << "'" << c << "' at size " << 8 * scale);
            const sf::Glyph& g = font.getGlyph(static_cast<unsigned char>(c), 8 * scale, false);
            if (!(g.bounds.width * g.bounds.height > 0)) {
                ADD_FAILURE() << "no glyph";
                continue;
            }
            EXPECT_GE(g.bounds.top, -5 * px);
            EXPECT_LE(g.bounds.top + g.bounds.height, 1 * px);
            EXPECT_FLOAT_EQ(std::fmod(g.bounds.top, px), 0.f);
            EXPECT_FLOAT_EQ(std::fmod(g.bounds.height, px), 0.f);
            EXPECT_FLOAT_EQ(g.bounds.left, 0.f);
            EXPECT_FLOAT_EQ(g.advance, g.bounds.width + px) << "one pixel between two characters";
        }
    }
}

// Drawn, strings of those characters show each one and no gap wider than the
// pixel between two characters, as a file name in the export window must.
TEST(AssetFiles, TextWithEveryCharacterDrawsWithNoGap) {
    sf::Font font;
    ASSERT_TRUE(font.loadFromFile(kFontPath));
    std::string everyCharacter;
    for (char c = '!'; c <= '~'; ++c) everyCharacter += c;
    const std::string strings[] = {
        everyCharacter,
        "\"#$&*;<=>@[\\]^_`{|}~",
        "2026-12-01_10-00-00.qmreplay",
        "C:\\Users\\Player\\Videos\\Quillmarsh\\2026-12-01_10-00-00.mp4",
        Assets::drawableText("/home/zo\xc3\xab/Vid\xc3\xa9os/\t\xe2\x82\xac.mp4"),
    };
    for (const std::string& string : strings) {
        for (unsigned scale = 1; scale <= 3; ++scale) {
            SCOPED_TRACE(testing::Message() << string << " at size " << 8 * scale);
            sf::Text text(string, font, 8 * scale);
            text.setPosition(static_cast<float>(4 * scale), static_cast<float>(4 * scale));
            sf::RenderTexture target;
            ASSERT_TRUE(target.create(static_cast<unsigned>(text.findCharacterPos(string.size()).x) + 8 * scale,
                                      16 * scale));
            target.clear(sf::Color::Black);
            target.draw(text);
            target.display();
            const sf::Image picture = target.getTexture().copyToImage();
            const auto inkIn = [&](unsigned column) {
                for (unsigned y = 0; y < picture.getSize().y; ++y)
                    if (picture.getPixel(column, y).r > 127) return true;
                return false;
            };
            for (std::size_t i = 0; i < string.size(); ++i) {
                const auto from = static_cast<unsigned>(text.findCharacterPos(i).x);
                const auto to = static_cast<unsigned>(text.findCharacterPos(i + 1).x);
                bool inked = false;
                for (unsigned x = from; x < to; ++x) inked = inked || inkIn(x);
                EXPECT_TRUE(inked) << "no ink for '" << string[i] << "'";
            }
            unsigned widestGap = 0, gap = 0;
            const auto first = static_cast<unsigned>(text.findCharacterPos(0).x);
            const auto last = static_cast<unsigned>(text.findCharacterPos(string.size()).x) - scale;
            for (unsigned x = first; x < last; ++x) {
                gap = inkIn(x) ? 0 : gap + 1;
                widestGap = std::max(widestGap, gap);
            }
            EXPECT_LE(widestGap, scale);
            EXPECT_TRUE(inkIn(first)) << "the first column is blank";
            EXPECT_TRUE(inkIn(last - 1)) << "the last column is blank";
        }
    }
}

struct Effect {
    const char* name;
    float maxSeconds;
};

const Effect kEffects[] = {
    {"player_hurt.wav", 1.f},   {"player_death.wav", 1.f},    {"player_shoot.wav", 1.f},
    {"projectile_hit.wav", 1.f}, {"explode.wav", 1.f},        {"big_explosion.wav", 3.f},
    {"bouncy.wav", 1.f},        {"bounce.wav", 1.f},          {"powerup.wav", 1.f},
    {"charge.wav", 1.f},        {"landing.wav", 1.f},         {"level_change.wav", 1.f},
    {"boss_horn.wav", 3.f},     {"boss_spawned.wav", 1.f},    {"boss_summon.wav", 1.f},
};

constexpr int kFullScale = 32767;
constexpr int kMinusOneDb = 29204;     // 10^(-1/20) of full scale
constexpr int kNearSilence = kFullScale / 100;

TEST(AssetFiles, EffectsAreShortUnclippedAndStartAndEndQuietly) {
    for (const Effect& e : kEffects) {
        SCOPED_TRACE(e.name);
        sf::SoundBuffer buffer;
        ASSERT_TRUE(buffer.loadFromFile(std::string("sfx/") + e.name));
        const float seconds = buffer.getDuration().asSeconds();
        EXPECT_GT(seconds, 0.05f);
        EXPECT_LE(seconds, e.maxSeconds);
        const sf::Int16* s = buffer.getSamples();
        const std::size_t n = buffer.getSampleCount();
        ASSERT_GT(n, 0u);
        int peak = 0;
        for (std::size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
        EXPECT_LE(peak, kMinusOneDb);
        EXPECT_GE(peak, kFullScale / 4) << "too quiet to hear over the music";
        EXPECT_LE(std::abs(s[0]), kNearSilence) << "clicks as it starts";
        EXPECT_LE(std::abs(s[n - 1]), kNearSilence) << "clicks as it stops";
    }
}

struct Track {
    const char* name;
    float minSeconds;
};

const Track kTracks[] = {
    {"bgm.ogg", 60.f},
    {"boss.ogg", 20.f},
    {"ending.ogg", 20.f},
    {"static.ogg", 1.f},
};

TEST(AssetFiles, MusicLoopsWithoutAJumpAtTheSeam) {
    for (const Track& t : kTracks) {
        SCOPED_TRACE(t.name);
        ASSERT_NE(Assets::findMusic(t.name), nullptr);

        sf::InputSoundFile file;
        ASSERT_TRUE(file.openFromFile(std::string("sfx/") + t.name));
        EXPECT_GE(file.getDuration().asSeconds(), t.minSeconds);
        std::vector<sf::Int16> samples(static_cast<std::size_t>(file.getSampleCount()));
        ASSERT_GT(samples.size(), 1000u);
        samples.resize(static_cast<std::size_t>(file.read(samples.data(), samples.size())));
        ASSERT_GT(samples.size(), 1000u);
        const unsigned ch = file.getChannelCount();

        // The step from the last sample back to the first must be an ordinary
        // step of this track, not a click: no larger than 99% of its steps.
        std::vector<int> steps;
        steps.reserve(samples.size());
        for (std::size_t i = ch; i < samples.size(); ++i)
            steps.push_back(std::abs(samples[i] - samples[i - ch]));
        std::sort(steps.begin(), steps.end());
        const int typical = steps[steps.size() * 99 / 100];
        ASSERT_GT(typical, 0) << "silent track";
        for (unsigned c = 0; c < ch; ++c) {
            const int seam = std::abs(samples[samples.size() - ch + c] - samples[c]);
            EXPECT_LE(seam, typical) << "channel " << c;
        }

        // Nor a hole: the track plays on right up to its end and from its
        // first moment, instead of fading out and back in at every repeat.
        auto rms = [&](std::size_t from, std::size_t count) {
            double sum = 0;
            for (std::size_t i = from; i < from + count; ++i) sum += double(samples[i]) * samples[i];
            return std::sqrt(sum / double(count));
        };
        const std::size_t edge = file.getSampleRate() * ch / 10;  // 100 ms
        const double whole = rms(0, samples.size());
        EXPECT_GT(rms(0, edge), whole / 10) << "silence at the start";
        EXPECT_GT(rms(samples.size() - edge, edge), whole / 10) << "silence at the end";
    }
}

}  // namespace
