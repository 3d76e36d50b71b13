#include "FrameLoop.h"

#include "SystemDevices.h"
#include "FramePacer.h"
#include "Game.h"
#include "GameWindow.h"
#include "Player.h"
#include "RecordingJournal.h"
#include "ReplayPlayer.h"
#include "ReplayRecorder.h"
#include "ReplayReport.h"
#include "Screenshot.h"
#include "Shutdown.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>

namespace FrameLoop {

namespace {

// The end of a run, when the recording is kept: the player has just died, or
// the victory sequence has just begun.
struct RunEnd {
    bool dead = false, ending = false;
    bool reached(const Game& game) {
        const bool deadNow = game.player && game.player->dead;
        const bool reachedNow = (deadNow && !dead) || (game.endingActive && !ending);
        dead = deadNow;
        ending = game.endingActive;
        return reachedNow;
    }
};

// Where the pass under way stands, for Xlib's lost-display handler, which
// runs from inside whatever X call found the display gone.
enum class Stage { BetweenPasses, Updating, Drawing };
Stage stage = Stage::BetweenPasses;

// What follows a pass's picture, touching nothing of the display.
void notePass(const Session& session, const Game& game) {
    if (session.player) session.player->afterPass(game);
    if (session.report) session.report->afterPass();
    if (session.journal) session.journal->afterPass();
    stage = Stage::BetweenPasses;
}

}  // namespace

// A close request ends the loop only at the next check, so the pass that
// received it still updates and draws once. Every pass is drawn, even those
// not shown: drawing takes random numbers, and a replay repeats them all.
int run(GameWindow& screen, Game& game, const Session& session) {
    sf::RenderWindow& window = screen.renderWindow();
    bool hasFocus = true;
    bool replayOver = false;
    RunEnd runEnd;
    bool shotWanted = false;
    FramePacer pacer(FramePacer::Clock::system(), session.speedPercent);
    // A screenshot is of the pass the window shows, the last of the frame.
    auto drawPicture = [&](bool shown) {
        screen.clear();
        if (shown && shotWanted) {
            shotWanted = false;
            if (Screenshot::take(screen, game)) return;
        }
        game.view.setViewport(screen.pictureViewport());
        game.draw(window);
    };
    while (window.isOpen()) {
        game.input.devices->beginFrame();
        if (session.player) SystemDevices::instance().beginFrame();  // for Tab alone
        sf::Event event;
        while (window.isOpen() && window.pollEvent(event)) {
            switch (event.type) {
                case sf::Event::Closed:
                    window.close();
                    break;
                case sf::Event::LostFocus:
                    hasFocus = false;
                    break;
                case sf::Event::GainedFocus:
                    hasFocus = true;
                    break;
                case sf::Event::Resized:
                    screen.onResized(event.size.width, event.size.height);
                    break;
                case sf::Event::KeyPressed:
                    if (GameWindow::isFullscreenToggle(event.key, game.input, game.titleActive))
                        screen.toggleFullscreen();
                    if (GameWindow::isScreenshotKey(event.key, game.input, game.titleActive))
                        shotWanted = true;
                    break;
                default:
                    break;
            }
        }
        // A logout, a closed terminal or Ctrl+C ends the session as closing does.
        if (Shutdown::requested()) window.close();
        const bool fastForward = session.player && !session.unpaced &&
                                 SystemDevices::instance().isKeyPressed(sf::Keyboard::Tab);
        const int passes = fastForward ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            bool updates = hasFocus;
            if (session.player && !session.player->beginPass(updates)) {
                if (!replayOver && session.replayEnded) session.replayEnded();
                replayOver = true;
                break;
            }
            stage = Stage::Updating;
            if (session.recorder) session.recorder->beginPass(updates);
            if (updates) game.update();
            stage = Stage::Drawing;
            drawPicture(pass == passes - 1);
            notePass(session, game);
            if (session.saveRecording && runEnd.reached(game)) session.saveRecording();
        }
        if (replayOver) {
            if (!session.keepWindowAfterReplay) break;
            drawPicture(true);  // the recording's last picture, until the window closes
        }
        window.display();
        if (!session.unpaced) pacer.waitForNextFrame();
    }
    if (session.saveRecording) session.saveRecording();
    return 0;
}

bool closeCutPass(const Session& session, const Game& game) {
    if (stage == Stage::Updating) return false;
    if (stage == Stage::Drawing) notePass(session, game);
    return true;
}

sf::Vector2u keepAspect(unsigned width, unsigned height) {
    if (width == 0 || height == 0) return {width, height};
    // The float nearest 4/3: an exact 4:3 size reads as slightly too tall and
    // comes back unchanged from the first branch.
    const float k = 1.3333334f;
    const double ratio = static_cast<double>(width) / height;
    if (ratio < k) return {static_cast<unsigned>(height * static_cast<double>(k)), height};
    if (ratio > k) return {width, static_cast<unsigned>(width * 0.75)};
    return {width, height};
}

void setIcon(sf::RenderWindow& window, const sf::Image& icon) {
    const sf::Vector2u size = icon.getSize();
    if (size.x > 0 && size.y > 0) window.setIcon(size.x, size.y, icon.getPixelsPtr());
}

}  // namespace FrameLoop
