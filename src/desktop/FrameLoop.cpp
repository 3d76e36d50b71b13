#include "FrameLoop.h"

#include "Assets.h"
#include "SnapshotDevices.h"
#include "FramePacer.h"
#include "Game.h"
#include "GameWindow.h"
#include "PracticeMark.h"
#include "RecordingJournal.h"
#include "RecordingDevices.h"
#include "ReplayReport.h"
#include "ReplayViewer.h"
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
        const bool deadNow = game.playerDead();
        const bool reachedNow = (deadNow && !dead) || (game.endingActive && !ending);
        dead = deadNow;
        ending = game.endingActive;
        return reachedNow;
    }
};

// Where the pass under way stands, for Xlib's lost-display handler, which
// runs from inside whatever X call found the display gone.
enum class PassStep { BetweenPasses, Updating, Drawing };
PassStep step = PassStep::BetweenPasses;

// What follows a pass's picture, touching nothing of the display.
void notePass(const Session& session) {
    if (session.report) session.report->afterPass();
    Assets::musicPassed();
    if (session.journal) session.journal->afterPass();
    step = PassStep::BetweenPasses;
}

// F5 on the game-over screen, when no control is bound to it.
bool isTryAgainKey(const sf::Event::KeyEvent& key, const Game& game) {
    return game.playerDead() && GameWindow::isTryAgainKey(key, game.input, game.titleActive);
}

}  // namespace

int run(GameWindow& screen, Game& game) {
    Session session;
    return run(screen, &game, session);
}

// A close request ends the loop only at the next check, so the pass that
// received it still updates and draws once. Every pass is drawn, even those
// not shown: drawing takes random numbers, and a replay repeats them all.
int run(GameWindow& screen, Game* playedGame, Session& session) {
    sf::RenderWindow& window = screen.renderWindow();
    bool hasFocus = true;
    RunEnd runEnd;
    bool shotWanted = false;
    FramePacer pacer(FramePacer::Clock::system(), session.speedPercent);
    // The game of a watched replay is the viewer's, and a move back builds it anew.
    auto game = [&]() -> Game& { return session.viewer ? session.viewer->game() : *playedGame; };
    // A screenshot is of the pass the window shows, the last of the frame.
    auto drawPicture = [&](bool shown) {
        screen.clear();
        if (shown && shotWanted) {
            shotWanted = false;
            if (Screenshot::take(screen, game(), session.message)) return;
        }
        game().view.setViewport(screen.pictureViewport());
        game().draw(window);
    };
    while (window.isOpen()) {
        const bool watching = session.viewer && session.viewer->mode() == ReplayViewer::Mode::Watching;
        game().input.devices->beginFrame();
        if (watching) SnapshotDevices::instance().beginFrame();  // for Tab alone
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
                    if (session.viewer && session.viewer->onKeyPressed(event.key)) break;
                    if (!session.viewer && session.tryWaveAgain && isTryAgainKey(event.key, game())) {
                        session.tryWaveAgain();
                        break;
                    }
                    if (GameWindow::isFullscreenToggle(event.key, game().input, game().titleActive))
                        screen.toggleFullscreen();
                    if (GameWindow::isScreenshotKey(event.key, game().input, game().titleActive))
                        shotWanted = true;
                    break;
                default:
                    break;
            }
        }
        // A logout, a closed terminal or Ctrl+C ends the session as closing does.
        if (Shutdown::requested()) window.close();
        if (session.viewer && session.viewer->playsFrame()) {
            const bool fastForward = watching && !session.unpaced &&
                                     SnapshotDevices::instance().isKeyPressed(sf::Keyboard::Tab);
            session.viewer->playFrame(window, fastForward, drawPicture, session.replayEnded);
            if (shotWanted && session.viewer->holdsPicture()) {
                shotWanted = false;
                Screenshot::takeHeld(session.viewer->heldPicture(), screen.pictureViewport(), session.message);
            }
        } else {
            Game& played = game();
            const bool updates = hasFocus;
            step = PassStep::Updating;
            if (session.recorder) session.recorder->beginPass(updates);
            if (updates) played.update();
            step = PassStep::Drawing;
            drawPicture(true);
            notePass(session);
            if (session.viewer) session.viewer->afterLivePass();
            if (session.saveRecording && runEnd.reached(played)) session.saveRecording();
        }
        // Over the picture, onto the window alone: a screenshot has been taken of the game by now.
        const sf::FloatRect viewport = screen.pictureViewport();
        if (session.viewer) {
            session.viewer->drawPlace(window, viewport);
            if (session.viewer->takenOver()) PracticeMark::draw(window, viewport);
            if (session.viewer->offersWaveAgain()) PracticeMark::drawWaveAgain(window, game());
        }
        session.message.draw(window, viewport);
        if (session.frameDrawn) session.frameDrawn();
        window.display();
        session.message.frameShown();
        if (session.frameShown) session.frameShown();
        if (!session.unpaced) pacer.waitForNextFrame();
    }
    if (session.saveRecording) session.saveRecording();
    return 0;
}

bool closeCutPass(const Session& session) {
    if (step == PassStep::Updating) return false;
    if (step == PassStep::Drawing) notePass(session);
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
