/*
 * Checks what the player sees and hears around dying, wave captions and the boss warning. Text
 * positions, captions and warning alpha are compared with tables of expected values. The music and
 * warning tests set the fields of a Game by hand and draw it off-screen, because here it is
 * drawing that moves volumes, starts sounds and shakes the level. Tracks and sound counts live in
 * Assets, outside any one Game, so the music test requires sound to be unmuted and stops its track
 * at the end.
 */
#include "Assets.h"
#include "Game.h"
#include "Player.h"

#include <SFML/Audio/Music.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(GameOver, TextsGoToTheQuarterAwayFromThePlayer) {
    struct Case {
        float playerX, playerY;
        sf::Vector2f expected;
    };
    // The x switches at 200 and the y at 152, and a player exactly on either line already counts
    // as past it. At (199.5, 152) the text is therefore still on the right, x 200, but already at
    // the top, y 50.
    const Case cases[] = {
        {100, 200, {200, 50}},
        {300, 40, {50, 160}},
        {200, 100, {50, 160}},  // exactly half the width counts as the far side
        {199.5f, 152, {200, 50}},
        {-20, 151.9f, {200, 160}},
    };
    Game game;
    for (const Case& c : cases) {
        game.player->x = c.playerX;
        game.player->y = c.playerY;
        EXPECT_EQ(game.gameOverTextPosition(), c.expected) << c.playerX << ", " << c.playerY;
    }
}

TEST(GameOver, MusicTurnsToStaticOverTwoSeconds) {
    sf::Music* bgm = Assets::findMusic("bgm.ogg");
    sf::Music* noise = Assets::findMusic("static.ogg");
    ASSERT_NE(bgm, nullptr);
    ASSERT_NE(noise, nullptr);
    ASSERT_FALSE(Assets::isMuted());

    Game game;
    game.titleActive = false;
    game.player->dead = true;
    Assets::playMusic("bgm.ogg");
    sf::RenderTexture target;
    target.create(800, 600);

    struct Case {
        int deathTimer;
        float musicVolume, staticVolume;
        bool staticPlaying;
    };
    // Both volumes add up to 50 in each row: at 119 they are about 49.58 and 0.42. The order of
    // rows matters, since the same game runs through them and the static must be silent before the
    // first step down from 120.
    const Case cases[] = {
        {120, 50, 0, false},
        {119, 50.f * 119 / 120, 50.f / 120, true},
        {60, 25, 25, true},
        {0, 0, 50, true},
    };
    for (const Case& c : cases) {
        game.deathTimer = c.deathTimer;
        game.draw(target);
        EXPECT_NEAR(bgm->getVolume(), c.musicVolume, 1e-3) << c.deathTimer;
        EXPECT_NEAR(noise->getVolume(), c.staticVolume, 1e-3) << c.deathTimer;
        EXPECT_EQ(noise->getStatus() == sf::Music::Playing, c.staticPlaying) << c.deathTimer;
    }
    EXPECT_EQ(Assets::currentMusic(), bgm) << "the static never becomes the current track";

    // A new run has to silence the static itself.
    game.newRun();
    EXPECT_EQ(noise->getStatus(), sf::Music::Stopped);
    Assets::stopMusic("bgm.ogg");
}

TEST(ScreenTexts, CaptionsReadAsTheGameWordsThem) {
    // Wave numbers come in counted from zero and are shown counted from one, so 3 reads as wave 4.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {Game::deviceCaption(false, 3), "Using Keyboard"},
        {Game::deviceCaption(true, 3), "Using Gamepad 3"},
        {Game::controlCaption(0), "Hold down the key to use for Left"},
        {Game::controlCaption(1), "Hold down the key to use for Down"},
        {Game::controlCaption(2), "Hold down the key to use for Right"},
        {Game::controlCaption(3), "Hold down the key to use for Jump"},
        {Game::controlCaption(4), "Hold down the key to use for Shoot"},
        {Game::waveCaption(0), "Wave 1"},
        {Game::waveCaption(8), "Wave 9"},
        {Game::gameOverCaption(3), "You died on wave 4\nPress SHOOT or JUMP to try again!"},
        {Game::resultsCaption(500, 312), "You did it!\nYour score: 500\nYour time: 312 seconds."},
    };
    for (const auto& [actual, expected] : texts) EXPECT_EQ(actual, expected);
}

TEST(BossWarning, PulsesOverTwoSecondsWithTwoHorns) {
    struct Case {
        int countdown;
        int alpha;
    };
    // One pulse lasts 120 frames, from 180 down to 60, with its peak halfway at 120.
    const Case cases[] = {{180, 1}, {120, 254}, {60, 1}};
    for (const Case& c : cases) EXPECT_EQ(Game::bossWarningAlpha(c.countdown), c.alpha) << c.countdown;

    Game game;
    game.titleActive = false;
    game.waveIndex = 9;
    sf::RenderTexture target;
    target.create(800, 600);
    std::vector<int> hornAt;
    for (int countdown = 180; countdown >= 1; --countdown) {
        game.waveCountdown = countdown;
        // Cleared on each pass, so the 10 checked below must come from this one drawHud() call.
        game.level.shakeDuration = 0;
        const std::size_t started = Assets::soundsStarted();
        game.drawHud(target);
        if (Assets::soundsStarted() > started) hornAt.push_back(countdown);
        EXPECT_EQ(game.level.shakeDuration, 10);
        EXPECT_EQ(game.level.shakeMagnitude, 2);
    }
    // The horns are 120 frames apart, one for each pulse.
    EXPECT_EQ(hornAt, (std::vector<int>{179, 59}));
}

}  // namespace
