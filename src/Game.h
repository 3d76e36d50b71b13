#pragma once

#include "AnimatedSprite.h"
#include "Input.h"
#include "Level.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

#include <vector>

namespace sf {
class RenderTarget;
}
class Entity;
class Player;

// One play-through: the arena, the entity list, the player, the controls, the
// camera and the counters of the screens and waves. update() fixes the order of
// everything that moves in a frame; draw() shows the title, the ending or the
// arena. Timers count frames at 60 per second.
class Game {
public:
    Game();
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    /// One frame of the game.
    void update();
    /// Draws the frame into the window (any render target works).
    void draw(sf::RenderTarget& window);
    /// Discards the current run and starts a new one.
    void newRun();
    /// Turns the frame's control state into Player actions.
    void playerControl();

    // Waves
    /// Runs the script of waveIndex.
    void runWave();
    void wave0();
    void wave1();
    void wave2();
    void wave3();
    void wave4();
    void wave5();
    void wave6();
    void wave7();
    void wave8();
    void bossWave();
    void ascensionWave();
    /// Fades the wave music into the boss music during the countdown before wave 9.
    void bossMusicCrossfade();

    // Screens
    void updateTitle();
    void drawTitle(sf::RenderTarget& window, bool animated);
    void updateEnding();
    void drawEnding(sf::RenderTarget& window);
    /// The between-waves banner.
    void drawHud(sf::RenderTarget& window);
    void drawGameOver(sf::RenderTarget& window);

    int titleTicks = 0;
    int runClock = 0;
    AnimatedSprite downIcon, leftIcon, rightIcon, throwIcon, jumpIcon;
    AnimatedSprite titleSprite;
    AnimatedSprite gamepadIcon, keyboardIcon;
    AnimatedSprite* heroSprite = nullptr;
    Input input;
    sf::RenderTexture sceneTexture;
    sf::View view;
    Level level;
    Player* player = nullptr;
    std::vector<Entity*> entities;
    std::vector<sf::Vector2f> backdropPoints;
    std::vector<sf::Vector2f> spawnMarkers;
    int waveCountdown = 180;
    int waveFrame = 0;
    int waveIndex = 0;
    bool waveSpawnsDone = false;
    int endingTimer = 300;
    bool endingActive = false;
    bool endingNightPhase = false, endingSkyPhase = false;
    bool titleActive = true;
    int titleExitTimer = 0;
    bool runStarted = false;
    int musicFadeIn = 0;
    int deathTimer = 120;
    bool escapeWasDown = false, escapeDown = false;
    bool paused = false;
    bool bossDefeated = false;

    // Alternation state of the wave scripts, set on each wave's first frame.
    bool sideFlag = false;
    int kindIndex = 0;
};
