#include "FrameLoop.h"

#include "Assets.h"
#include "ClockSchedule.h"
#include "Console.h"
#include "DisplayRefresh.h"
#include "FramePacing.h"
#include "Game.h"
#include "GameWindow.h"
#include "HeldPicture.h"
#include "PracticeMark.h"
#include "PresentLog.h"
#include "ReplayViewer.h"
#include "Screenshot.h"
#include "Shutdown.h"
#include "SnapshotDevices.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>

namespace FrameLoop {

namespace {

// F5 on the game-over screen, when no control is bound to it.
bool isTryAgainKey(const sf::Event::KeyEvent& key, const Game& game) {
    return game.playerDead() && GameWindow::isTryAgainKey(key, game.input, game.titleActive);
}

}  // namespace

int run(GameWindow& screen, Game& game) {
    Hooks hooks;
    return run(screen, &game, hooks);
}

// A close request ends the loop only at the next check, so the pass that
// received it still updates and draws once. Every pass is drawn, even those
// not shown: drawing takes random numbers, and a replay repeats them all.
int run(GameWindow& screen, Game* playedGame, Hooks& hooks) {
    sf::RenderWindow& window = screen.renderWindow();
    bool hasFocus = true;
    bool shotWanted = false;
    FramePacer::Clock& clock = hooks.clock ? *hooks.clock : FramePacer::Clock::system();
    // By the clock the loop runs as it always has; the display's own beat
    // only where its refresh is known and vertical sync holds.
    FramePacing::Choice pacing;
    FrameSchedule* schedule = hooks.schedule;
    if (!schedule) {
        const bool asksDisplay = !hooks.unpaced && hooks.pacing != PacingMode::Off;
        pacing = FramePacing::choose(hooks.pacing, asksDisplay ? DisplayRefresh::of(window) : 0.0,
                                     hooks.speedPercent, hooks.unpaced, clock);
        schedule = pacing.schedule.get();
    }
    screen.setVerticalSync(schedule->verticalSync());
    // Said once the pace is settled; the music then keeps to the passes.
    auto sayPacing = [&] {
        if (pacing.line.empty() && pacing.cannot.empty()) return;
        if (schedule->passRate() != Assets::currentMusicRate())
            Assets::setMusicRate(static_cast<float>(schedule->passRate()));
        if (hooks.sayPacing && !pacing.line.empty()) Console::result(pacing.line);
        if (!pacing.cannot.empty()) hooks.message.error(pacing.cannot);
        pacing.line.clear();
        pacing.cannot.clear();
    };
    if (!schedule->settling()) sayPacing();
    PresentLog presentLog(hooks.presentLogPath);
    HeldPicture kept;  // the last painted picture, for a refresh that plays no pass
    std::uint64_t passesPlayed = 0;
    // The game of a watched replay is the viewer's, and a move back builds it anew.
    auto game = [&]() -> Game& { return hooks.viewer ? hooks.viewer->game() : *playedGame; };
    // A screenshot is of the pass the window shows, the last of the frame.
    auto drawPicture = [&](bool shown) {
        screen.clear();
        if (shown && shotWanted) {
            shotWanted = false;
            if (Screenshot::take(screen, game(), hooks.message)) return;
        }
        game().view.setViewport(screen.pictureViewport());
        game().draw(window);
    };
    while (window.isOpen()) {
        const bool watching = hooks.viewer && hooks.viewer->mode() == ReplayViewer::Mode::Watching;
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
                    if (hooks.viewer && hooks.viewer->onKeyPressed(event.key)) break;
                    if (!hooks.viewer && hooks.tryWaveAgain && isTryAgainKey(event.key, game())) {
                        hooks.tryWaveAgain();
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
        // A refresh with no pass due shows the last picture again and runs
        // nothing of the game; one with several plays them all, painting the last.
        const int due = schedule->passesDue();
        if (due == 0) {
            if (kept.kept())
                kept.show(window);
            else
                screen.clear();
        } else if (hooks.viewer && hooks.viewer->playsFrame()) {
            const bool fastForward = watching && !hooks.unpaced &&
                                     SnapshotDevices::instance().isKeyPressed(sf::Keyboard::Tab);
            for (int frame = 0; frame < due && hooks.viewer->playsFrame(); ++frame)
                hooks.viewer->playFrame(window, fastForward, drawPicture, hooks.replayEnded);
            if (shotWanted && hooks.viewer->holdsPicture()) {
                shotWanted = false;
                Screenshot::takeHeld(hooks.viewer->heldPicture(), screen.pictureViewport(), hooks.message);
            }
        } else {
            for (int pass = 1; pass <= due; ++pass) {
                if (pass < due)
                    hooks.livePass.play(game(), hasFocus);
                else
                    hooks.livePass.play(game(), hasFocus, [&] { drawPicture(true); });
                ++passesPlayed;
                if (hooks.viewer) hooks.viewer->afterLivePass();
            }
        }
        if (due > 0 && schedule->keepsPicture()) kept.keep(window);
        // Over the picture, onto the window alone: a screenshot has been taken of the game by now.
        const sf::FloatRect viewport = screen.pictureViewport();
        if (hooks.viewer) {
            hooks.viewer->drawPlace(window, viewport);
            if (hooks.viewer->takenOver()) PracticeMark::draw(window, viewport);
            if (hooks.viewer->offersWaveAgain()) PracticeMark::drawWaveAgain(window, game());
        }
        hooks.message.draw(window, viewport);
        if (hooks.frameDrawn) hooks.frameDrawn();
        window.display();
        const std::int64_t shownAt = clock.now();
        presentLog.frameShown(hooks.viewer ? hooks.viewer->passShown() : passesPlayed, shownAt);
        // The message's time is counted in passes' frames, so that it stays as
        // long on a 144 Hz display as by the clock.
        if (due > 0) hooks.message.frameShown();
        if (hooks.frameShown) hooks.frameShown();
        schedule->frameShown(shownAt);
        if (schedule->givenUp()) {
            // Vertical sync not honoured: the clock paces from here on, as it always has.
            pacing = FramePacing::byTheClockInstead(hooks.pacing, pacing.refreshHz, hooks.speedPercent, clock);
            schedule = pacing.schedule.get();
            screen.setVerticalSync(false);
        }
        if (!schedule->settling()) sayPacing();
    }
    if (Assets::currentMusicRate() != 1) Assets::setMusicRate(1);
    if (hooks.saveRecording) hooks.saveRecording();
    return 0;
}

bool closeCutPass(Hooks& hooks) { return hooks.livePass.finishCutPass(); }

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
