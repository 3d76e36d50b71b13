/*
 * Checks how AnimatedSprite cuts a sheet into cells, steps through them and places the current one
 * on screen. The tests build a sheet of known size and drive the sprite by hand: animate() is its
 * clock, and tickCounter, currentFrame and the texture rectangle are read back after the calls.
 * Random phases are checked by seeding the shared generator, noting its draws, then seeding it
 * again before the sprite draws. The flip test alone needs real pixels, so it renders to a canvas
 * and samples the result.
 */
#include "AnimatedSprite.h"
#include "Random.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The pixels stay undefined, which is enough for tests that look at sizes, rectangles and
// counters.
sf::Texture makeSheet(unsigned width, unsigned height) {
    sf::Texture sheet;
    sheet.create(width, height);
    return sheet;
}

sf::IntRect cell(int n) { return sf::IntRect(16 * n, 0, 16, 16); }

}  // namespace

TEST(AnimatedSprite, SheetOfFourCellsGivesFourColumnsOneRowFourFrames) {
    const sf::Texture sheet = makeSheet(64, 16);
    // After the cell size come the cell count (-1 takes every whole cell of the sheet), the ticks
    // per cell, the x and y offset and the loop flag. Here 64 / 16 gives 4 cells, the origin is
    // half a cell, and 4 cells of 4 ticks total 16.
    AnimatedSprite sprite(sheet, 16, 16, -1, 4, 0, 0, true);
    EXPECT_EQ(sprite.columns, 4);
    EXPECT_EQ(sprite.rows, 1);
    EXPECT_EQ(sprite.frameCount, 4);
    EXPECT_EQ(sprite.getOrigin(), sf::Vector2f(8, 8));
    EXPECT_EQ(sprite.getTextureRect(), cell(0));
    EXPECT_EQ(sprite.totalTicks(), 16);
}

// With ticks above 0 a cell stays for one call more than its tick count: at 4 ticks, cell 1 shows
// on calls 5 to 9 and cell 2 from call 10. The starting cell has only 4 such calls because it is
// already showing before the first. Call 20 wraps a looping sprite to cell 0; a sprite that plays
// once keeps cell 3 and reports finished from that same call.
TEST(AnimatedSprite, FrameSequences) {
    const sf::Texture sheet = makeSheet(64, 16);
    struct Case {
        const char* name;
        int ticksPerFrame;
        bool loop;
        std::vector<int> frames;  // frame shown after each call of animate()
        std::vector<bool> finished;
    };
    const std::vector<Case> cases = {
        {"looping, 4 ticks",
         4,
         true,
         {0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 0, 0},
         std::vector<bool>(21, false)},
        {"once, 4 ticks",
         4,
         false,
         {0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
         {false, false, false, false, false, false, false, false, false, false, false, false, false,
          false, false, false, false, false, false, true,  true,  true,  true,  true,  true,  true}},
        {"looping, 0 ticks", 0, true, {1, 2, 3, 0, 1}, std::vector<bool>(5, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimatedSprite sprite(sheet, 16, 16, -1, c.ticksPerFrame, 0, 0, c.loop);
        for (std::size_t call = 0; call < c.frames.size(); ++call) {
            sprite.animate();
            SCOPED_TRACE("call " + std::to_string(call + 1));
            // Assertions that stop the test are used because each call builds on the state left by
            // the one before, so one wrong step would make the later ones fail too.
            ASSERT_EQ(sprite.currentFrame, c.frames[call]);
            ASSERT_EQ(sprite.getTextureRect(), cell(c.frames[call]));
            ASSERT_EQ(sprite.isFinished(), c.finished[call]);
        }
    }
}

TEST(AnimatedSprite, PausedSpriteDoesNotTick) {
    const sf::Texture sheet = makeSheet(64, 16);
    // With 0 ticks each unpaused call would change the cell, so a single call that slipped through
    // the pause would show.
    AnimatedSprite sprite(sheet, 16, 16, -1, 0, 0, 0, true);
    sprite.setPaused(true);
    for (int i = 0; i < 3; ++i) sprite.animate();
    EXPECT_EQ(sprite.currentFrame, 0);
    EXPECT_EQ(sprite.tickCounter, 0);
}

TEST(AnimatedSprite, CellsWrapOntoTheNextRowAndPartialCellsAreUnused) {
    // 40 x 40 holds two whole 16 x 16 cells across and two down.
    const sf::Texture sheet = makeSheet(40, 40);
    AnimatedSprite sprite(sheet, 16, 16, -1, 0, 0, 0, true);
    EXPECT_EQ(sprite.columns, 2);
    EXPECT_EQ(sprite.rows, 2);
    EXPECT_EQ(sprite.frameCount, 4);
    // Cells are numbered along the rows: 3 is column 3 % 2 = 1, row 3 / 2 = 1, hence the corner at
    // (16, 16). It is also the last one, so the next call goes back to cell 0.
    sprite.setFrame(3);
    EXPECT_EQ(sprite.getTextureRect(), sf::IntRect(16, 16, 16, 16));
    sprite.animate();
    EXPECT_EQ(sprite.getTextureRect(), sf::IntRect(0, 0, 16, 16));
}

TEST(AnimatedSprite, CellLargerThanTheSheetIsClampedAfterTheOriginIsSet) {
    const sf::Texture sheet = makeSheet(1, 1);
    // The origin still comes from the requested 16 x 16, giving (8, 8), while the cell itself
    // shrinks to the sheet's 1 x 1.
    AnimatedSprite sprite(sheet, 16, 16, -1, 2, 0, 0, true);
    EXPECT_EQ(sprite.frameSize(), std::make_pair(1, 1));
    EXPECT_EQ(sprite.frameCount, 1);
    EXPECT_EQ(sprite.getOrigin(), sf::Vector2f(8, 8));
    // At 2 ticks a cell lasts 3 calls, so seven calls pass the wrap of this one-cell sprite twice.
    for (int i = 0; i < 7; ++i) sprite.animate();
    EXPECT_EQ(sprite.currentFrame, 0);
    EXPECT_EQ(sprite.getTextureRect(), sf::IntRect(0, 0, 1, 1));
}

TEST(AnimatedSprite, SetPositionTruncatesAndMirrorsTheOffset) {
    const sf::Texture sheet = makeSheet(64, 16);
    struct Case {
        float offsetX, offsetY;
        bool flipped;
        float x, y;
        sf::Vector2f expected;
    };
    const Case cases[] = {
        {0, 1, false, 10.7f, 20.9f, {10, 19}},
        {2, 1, false, 10.7f, 20.9f, {8, 19}},
        {2, 1, true, 10.7f, 20.9f, {12, 19}},
        {0, 0, false, -1.7f, -0.5f, {-1, 0}},  // towards zero, not down
    };
    for (const Case& c : cases) {
        AnimatedSprite sprite(sheet, 16, 16, -1, 0, c.offsetX, c.offsetY, true);
        sprite.setFlipped(c.flipped);
        sprite.setPosition(c.x, c.y);
        EXPECT_EQ(sprite.getPosition(), c.expected)
            << "offset " << c.offsetX << "," << c.offsetY << " flipped " << c.flipped;
    }
}

TEST(AnimatedSprite, RestartAndProgress) {
    const sf::Texture sheet = makeSheet(64, 16);
    AnimatedSprite sprite(sheet, 16, 16, -1, 1, 0, 0, false);
    // At 1 tick a cell lasts 2 calls, so calls 2 and 4 advance it and call 5 adds the tick.
    for (int i = 0; i < 5; ++i) sprite.animate();  // frame 2, one tick in
    EXPECT_EQ(sprite.currentFrame, 2);
    EXPECT_EQ(sprite.tickCounter, 1);
    // Progress counts the ticks of the cells already passed plus the current one over
    // totalTicks(): (2 cells * 1 tick + 1) / 4 = 0.75.
    EXPECT_DOUBLE_EQ(sprite.progress(), (1 * 2 + 1) / 4.0);
    for (int i = 0; i < 10; ++i) sprite.animate();
    ASSERT_TRUE(sprite.isFinished());
    sprite.restart();
    EXPECT_FALSE(sprite.isFinished());
    EXPECT_EQ(sprite.currentFrame, 0);
    EXPECT_EQ(sprite.tickCounter, 0);
    EXPECT_EQ(sprite.getTextureRect(), cell(0));
}

// The order of the two draws matters: swapping them would give other phases for the same seed and
// break anything that replays a seeded sequence.
TEST(AnimatedSprite, RandomizePhaseDrawsFrameThenTick) {
    const sf::Texture sheet = makeSheet(64, 16);
    AnimatedSprite sprite(sheet, 16, 16, -1, 7, 0, 0, true);
    for (unsigned seed : {1u, 2u, 99u}) {
        Random::seed(seed);
        const int frame = Random::next() % 4;
        const int tick = Random::next() % 7;
        Random::seed(seed);
        sprite.randomizePhase();
        EXPECT_EQ(sprite.currentFrame, frame);
        EXPECT_EQ(sprite.tickCounter, tick);
    }
}

// A sprite with 0 ticks per frame (a new cell every call) or no cells at all
// must neither divide by zero nor report a progress that is not a number, and
// still draws both numbers so the random sequence goes on as for any sprite.
TEST(AnimatedSprite, ZeroTicksOrCellsNeitherCrashNorGiveNonFiniteProgress) {
    const sf::Texture sheet = makeSheet(64, 16);
    struct Case {
        int frames, ticks;
        double progressAfterTwoCalls;
    };
    // With 0 ticks progress falls back to counting cells, so two calls reach cell 2 of 4, or 0.5.
    // Without cells it stays at 0 whatever the ticks.
    const Case cases[] = {{-1, 0, 2 / 4.0}, {0, 0, 0}, {0, 3, 0}};
    for (const Case& c : cases) {
        AnimatedSprite sprite(sheet, 16, 16, c.frames, c.ticks, 0, 0, true);
        Random::seed(5);
        const int frameDraw = Random::next();
        const int tickDraw = Random::next();
        const int after = Random::next();
        Random::seed(5);
        sprite.randomizePhase();
        // The draw that follows must be the third of the sequence, which proves that exactly two
        // were taken.
        EXPECT_EQ(Random::next(), after) << c.frames << " cells, " << c.ticks << " ticks";
        EXPECT_EQ(sprite.currentFrame, sprite.frameCount > 0 ? frameDraw % sprite.frameCount : 0);
        EXPECT_EQ(sprite.tickCounter, c.ticks > 0 ? tickDraw % c.ticks : 0);
        sprite.restart();
        sprite.animate();
        sprite.animate();
        EXPECT_TRUE(std::isfinite(sprite.progress()));
        EXPECT_DOUBLE_EQ(sprite.progress(), c.progressAfterTwoCalls)
            << c.frames << " cells, " << c.ticks << " ticks";
    }
}

// A flipped sprite mirrors in place about its origin: the same pixels are
// covered, with the halves of the cell swapped.
TEST(AnimatedSprite, FlipMirrorsAboutTheOrigin) {
    sf::Image picture;
    picture.create(16, 16, sf::Color::Red);
    for (unsigned x = 8; x < 16; ++x)
        for (unsigned y = 0; y < 16; ++y) picture.setPixel(x, y, sf::Color::Blue);
    sf::Texture sheet;
    ASSERT_TRUE(sheet.loadFromImage(picture));

    sf::RenderTexture canvas;
    ASSERT_TRUE(canvas.create(40, 40));
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "plain");
        AnimatedSprite sprite(sheet, 16, 16, -1, 0, 0, 0, true);
        // The uneven scale shows that flipping negates x only and keeps both magnitudes.
        sprite.setScale(1, 2);
        sprite.setFlipped(flipped);
        sprite.setPosition(20, 20);
        canvas.clear(sf::Color::Black);
        sprite.draw(canvas);
        canvas.display();
        EXPECT_EQ(sprite.getScale(), sf::Vector2f(flipped ? -1.f : 1.f, 2.f));
        const sf::Image shot = canvas.getTexture().copyToImage();
        // Origin (8, 8) at (20, 20) with scale (1, 2) covers x 12 to 28 and y 4 to 36. Columns 14
        // and 25 lie in opposite halves, row 6 is reached only through the doubled height, and
        // columns 10 and 29 fall just outside.
        EXPECT_EQ(shot.getPixel(14, 20), flipped ? sf::Color::Blue : sf::Color::Red);
        EXPECT_EQ(shot.getPixel(25, 20), flipped ? sf::Color::Red : sf::Color::Blue);
        EXPECT_EQ(shot.getPixel(20, 6), flipped ? sf::Color::Red : sf::Color::Blue);
        EXPECT_EQ(shot.getPixel(10, 20), sf::Color::Black);
        EXPECT_EQ(shot.getPixel(29, 20), sf::Color::Black);
    }
}
