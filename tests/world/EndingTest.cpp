/*
 * Puts a game straight into its victory sequence and checks when its phases change, when the
 * results appear and how score and time are worked out. The timing test steps the real update
 * loop, while the other two set the state they need and call the drawing or the final figures
 * directly.
 */
#include "Assets.h"
#include "FakeDevices.h"
#include "Game.h"
#include "Player.h"

#include <SFML/Audio/Music.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <gtest/gtest.h>

namespace {

// A game that has just entered the victory sequence.
class EndingTest : public ::testing::Test {
protected:
    EndingTest() {
        game.input.devices = &fake;
        game.titleActive = false;
        game.endingActive = true;
        game.bossDefeated = true;
    }

    // Updates until `done` holds; returns the number of updates, or -1.
    template <class Done>
    int updatesUntil(Done done) {
        // The count includes the update that made the condition true and starts afresh with each
        // call. The cap turns a condition that never holds into -1 instead of a hang.
        for (int n = 1; n <= 1000; ++n) {
            game.update();
            if (done()) return n;
        }
        return -1;
    }

    // White pixels where the results are printed.
    int whitePixelsOfTheResults() {
        sf::RenderTexture target;
        target.create(800, 600);
        target.clear(sf::Color(222, 238, 214));
        game.draw(target);
        target.display();
        const sf::Image image = target.getTexture().copyToImage();
        int white = 0;
        // Only exact white counts, so the clear colour and blended glyph edges add nothing.
        for (unsigned y = 30; y < 120; ++y)
            for (unsigned x = 340; x < 800; ++x) white += image.getPixel(x, y) == sf::Color::White;
        return white;
    }

    // Declared before the game, so it is destroyed after the game that points to it.
    FakeDevices fake;
    Game game;
};

TEST_F(EndingTest, ThreePhasesOnTheirFrames) {
    fake.press(sf::Keyboard::Escape);  // no longer read
    const int clock = game.runClock;

    EXPECT_EQ(updatesUntil([&] { return game.endingSkyPhase; }), 52);
    EXPECT_EQ(game.endingTimer, 600);
    EXPECT_EQ(game.view.getSize(), sf::Vector2f(800, 600));
    EXPECT_EQ(game.view.getCenter(), sf::Vector2f(400, 300));

    // Counted from the start of the sky phase, so night falls 204 updates into the sequence. The
    // timer goes from 600 to -8 meanwhile, 608 over 152 updates or 4 each on average.
    EXPECT_EQ(updatesUntil([&] { return game.endingNightPhase; }), 152);
    EXPECT_EQ(game.endingTimer, -8);
    EXPECT_TRUE(game.backdropPoints.empty()) << "no stars on the first night frame";
    sf::Music* ending = Assets::findMusic("ending.ogg");
    ASSERT_NE(ending, nullptr);
    EXPECT_EQ(ending->getStatus(), sf::Music::Playing);

    game.update();
    EXPECT_EQ(game.endingTimer, -7);
    ASSERT_EQ(game.backdropPoints.size(), 100u);
    for (const sf::Vector2f& star : game.backdropPoints) {
        EXPECT_GE(star.x, 0);
        EXPECT_LT(star.x, 800);
        EXPECT_GE(star.y, 0);
        EXPECT_LT(star.y, 600);
    }
    const std::vector<sf::Vector2f> stars = game.backdropPoints;
    game.update();
    EXPECT_EQ(game.backdropPoints, stars) << "the stars stay put";

    EXPECT_FALSE(game.paused);
    EXPECT_EQ(game.runClock, clock);
    Assets::stopMusic("ending.ogg");
}

TEST_F(EndingTest, ResultsShowFromTimer201) {
    // No update runs here, so the timer stays exactly where it is set, on either side of the
    // threshold.
    game.endingSkyPhase = game.endingNightPhase = true;
    game.endingTimer = 200;
    EXPECT_EQ(whitePixelsOfTheResults(), 0);
    game.endingTimer = 201;
    EXPECT_GT(whitePixelsOfTheResults(), 50);
}

TEST_F(EndingTest, ScoreCountsHeartsAndTimeCountsWholeSeconds) {
    struct Case {
        int health, runClock;
        int score, seconds;
    };
    // Health above the starting 5 still earns 100 a heart, so 7 gives 700. Seconds round down:
    // 18779 / 60 is 312.98, which counts as 312.
    const Case cases[] = {{5, 0, 500, 0}, {2, 59, 200, 0}, {7, 60, 700, 1}, {5, 18779, 500, 312}};
    for (const Case& c : cases) {
        game.player->startingHealth = 5;
        game.player->health = c.health;
        game.runClock = c.runClock;
        EXPECT_EQ(game.finalScore(), c.score) << c.health;
        EXPECT_EQ(game.finalSeconds(), c.seconds) << c.runClock;
    }
}

}  // namespace
