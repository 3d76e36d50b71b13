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
