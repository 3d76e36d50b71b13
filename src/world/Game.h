#pragma once

#include "AnimatedSprite.h"
#include "FlashLayer.h"
#include "Input.h"
#include "Level.h"
#include "PixelPicture.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sf {
class RenderTarget;
}
class Entity;
class Player;

// One play-through: the arena, the entity list, the player, the controls, the
// camera and the counters of the screens and waves. update() fixes the order of
// everything that moves in a frame; draw() shows the title, the ending or the
// arena. Timers count frames at 60 per second. The definitions are split by
// job: Game.cpp, and GameTitleDrawing.cpp, GameArenaDrawing.cpp and
// GameEndingDrawing.cpp for each screen's drawing.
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
    /// One frame of the enemy waves' scripts, the rows of WaveScripts' table
    /// (wave 0 also starts the run's clock).
    void wave0();
    void wave1();
    void wave2();
    void wave3();
    void wave4();
    void wave5();
    void wave6();
    void wave7();
    void wave8();
    /// One frame of the boss's wave: the boss, at once.
    void bossWave();
    /// One frame of the last wave: the entrance reopens and the player is lifted out.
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
    /// The title screen's still parts under everything that moves or changes:
    /// the shaft, the device icons, the row rectangles and the title picture.
    PixelPicture titleStill;
    /// The row icons, which lie over the rows' overlays.
    PixelPicture rowIcons;
    /// The title's captions as they were last laid out, and their picture.
    std::vector<std::pair<sf::Vector2f, std::string>> titleCaptionTexts;
    PixelPicture titleCaptions;
    /// The title's shades, and the dots, captions and row icons over them
    /// (kept to reuse their storage from frame to frame).
    PixelPicture titleShades;
    PixelPicture titleOverlay;
    /// The specks of the current run of particles, drawn together (kept to
    /// reuse its storage from frame to frame).
    PixelPicture specks;
    AnimatedSprite* heroSprite = nullptr;
    Input input;
    /// The darkness of the game-over screen, made on its first painted frame.
    std::unique_ptr<sf::RenderTexture> sceneTexture;
    /// The final explosion's flashes of one frame, laid over the arena at once.
    FlashLayer flashes;
    sf::View view;
    Level level;
    Player* player = nullptr;
    std::vector<Entity*> entities;
    std::vector<sf::Vector2f> backdropPoints;
    std::vector<sf::Vector2f> spawnMarkers;
    /// The frames of the countdown before each wave, and of its banner's bar.
    static constexpr int kCountdownFrames = 180;
    int waveCountdown = kCountdownFrames;
    int waveFrame = 0;
    int waveIndex = 0;
    /// The waveIndex of the boss's wave, the last of the ten. People count
    /// the waves from 1, so to them it is stage bossWaveIndex + 1, "the boss".
    static constexpr int bossWaveIndex = 9;
    bool waveSpawnsDone = false;
    int endingTimer = 300;
    bool endingActive = false;
    bool endingNightPhase = false, endingSkyPhase = false;
    bool titleActive = true;
    int titleExitTimer = 0;
    bool runStarted = false;
    int musicFadeIn = 0;
    /// The frames the game-over screen's darkness takes to close in.
    static constexpr int kDeathFrames = 120;
    int deathTimer = kDeathFrames;
    bool escapeWasDown = false, escapeDown = false;
    bool paused = false;
    bool bossDefeated = false;

    // Display options for the player's comfort (settings or command line). They
    // change only the picture: the draw takes the same random numbers and counts
    // the same timers down, so a run plays the same with them on or off.
    /// Draws the arena without the shake's offset (the shake still counts down).
    bool noScreenShake = false;
    /// Draws the final explosion's flash particles still (not turned each frame),
    /// centred on their points, and at most a quarter as bright: together they
    /// add white at alpha kReducedFlashAlpha at most over any pixel.
    bool reducedFlashing = false;
    static constexpr int kReducedFlashAlpha = 64;

    // Alternation state of the wave scripts, set on each wave's first frame.
    bool sideFlag = false;
    int kindIndex = 0;

    // Words and numbers the screens show, computed apart from drawing.
    /// Device caption of the title screen: the keyboard, or the gamepad and its number.
    static std::string deviceCaption(bool useJoystick, int joystickId);
    /// Row caption of the title screen while control `control` (0..4) is being bound.
    static std::string controlCaption(int control);
    /// Banner text before enemy wave `waveIndex` (shown counting from 1).
    static std::string waveCaption(int waveIndex);
    /// Alpha of the pulsing boss warning at the given countdown (180..1).
    static int bossWarningAlpha(int waveCountdown);
    /// The small lines of the game-over screen.
    static std::string gameOverCaption(int waveIndex);
    /// Top-left of the game-over texts: the quarter of the arena away from the player.
    sf::Vector2f gameOverTextPosition() const;
    /// Whether the game-over screen takes Shoot or Jump as a restart now: the
    /// player is dead and on the ground, and the darkness has closed in.
    bool acceptsRestart() const;
    /// Whether the player is dead (the game-over screen, or about to show it).
    bool playerDead() const;
    /// Whether the run has ended: the player is dead or the ending has begun.
    bool runOver() const;
    /// Whether a wave's countdown stands at its first frame with the player
    /// alive: the state in which a wave begins, as the viewer counts waves.
    /// A paused or unfocused pass repeats it.
    bool waveCountdownAtStart() const;
    /// 500, plus 100 per heart above the starting health (minus per heart below).
    int finalScore() const;
    /// The run's time in whole seconds.
    int finalSeconds() const;
    /// The victory screen's results.
    static std::string resultsCaption(int score, int seconds);

private:
    // One frame, in the order update() runs it.
    void advanceRun();
    void startRun();
    int updateEntities();
    void endWave();
    void deleteRemovedEntities();

    // Wave helpers.
    void spawn(Entity* entity);
    void pullPlayerToExit();

    // Drawing helpers.
    AnimatedSprite& hero();
    void placeCamera(sf::RenderTarget& window);
    void drawSpawnMarkers(sf::RenderTarget& window);
    void drawEntities(sf::RenderTarget& window);
    void drawBossWarning(sf::RenderTarget& window);
    void drawWaveBanner(sf::RenderTarget& window);
    /// Lays the still parts of the title screen into titleStill and rowIcons.
    void buildTitleStill();
    void shadeDeviceChoice(PixelPicture& shades) const;
    /// Whether title row `row` shows as bound, or as the one being bound.
    bool rowBound(int row) const;
    bool rowBinding(int row) const;
    void shadeControlRows(PixelPicture& shades) const;
    /// Lays the device caption and the rows' captions into titleCaptions,
    /// if they changed since the last frame and the pass is painted.
    void layTitleCaptions(const sf::RenderTarget& window);
    void drawSky(sf::RenderTarget& window);
    void drawNight(sf::RenderTarget& window);
};
