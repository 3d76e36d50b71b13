/*
 * Steers a replay being watched and hands it over to the player. Key presses mostly leave requests
 * (a move target, a pause, a takeover) that playFrame() carries out once a pass has been played
 * and its picture can be held. A takeover goes from Watching through Countdown to Live, where the
 * frame loop plays the passes and afterLivePass() follows the run. tryAgain() ends the try and
 * goes back to Watching, with a move and a new takeover pending. drawPlace() only reads this state
 * and draws over the picture.
 */
#include "ReplayViewer.h"

#include "Assets.h"
#include "Console.h"
#include "Devices.h"
#include "Game.h"
#include "GameWindow.h"
#include "Input.h"
#include "PlayTime.h"
#include "PictureOverlay.h"
#include "Records.h"
#include "PlaybackDevices.h"
#include "SeekableReplay.h"
#include "WindowMessage.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <algorithm>
#include <cmath>

namespace {

// How far Left and Right move, in seconds of play; passesFor() turns it into passes at the
// replay's own speed.
const double kMoveSeconds = 5;

// The range tests rest on SFML numbering letters, digits, numpad digits and function keys without
// gaps: K::D is K::A + 3, which gives "D". Keys not named here fall back to their number.
std::string keyName(int key) {
    using K = sf::Keyboard;
    if (key >= K::A && key <= K::Z) return std::string(1, static_cast<char>('A' + key - K::A));
    if (key >= K::Num0 && key <= K::Num9) return std::string(1, static_cast<char>('0' + key - K::Num0));
    if (key >= K::Numpad0 && key <= K::Numpad9) return "Numpad " + std::to_string(key - K::Numpad0);
    if (key >= K::F1 && key <= K::F15) return "F" + std::to_string(key - K::F1 + 1);
    switch (key) {
        case K::Escape: return "Escape";
        case K::LControl: return "Left Ctrl";
        case K::LShift: return "Left Shift";
        case K::LAlt: return "Left Alt";
        case K::LSystem: return "Left Super";
        case K::RControl: return "Right Ctrl";
        case K::RShift: return "Right Shift";
        case K::RAlt: return "Right Alt";
        case K::RSystem: return "Right Super";
        case K::Menu: return "Menu";
        case K::LBracket: return "(";
        case K::RBracket: return ")";
        case K::Semicolon: return "Semicolon";
        case K::Comma: return ",";
        case K::Period: return ".";
        case K::Quote: return "'";
        case K::Slash: return "/";
        case K::Backslash: return "Backslash";
        case K::Tilde: return "Tilde";
        case K::Equal: return "Equal";
        case K::Hyphen: return "-";
        case K::Space: return "Space";
        case K::Enter: return "Enter";
        case K::Backspace: return "Backspace";
        case K::Tab: return "Tab";
        case K::PageUp: return "Page Up";
        case K::PageDown: return "Page Down";
        case K::End: return "End";
        case K::Home: return "Home";
        case K::Insert: return "Insert";
        case K::Delete: return "Delete";
        case K::Add: return "Numpad +";
        case K::Subtract: return "Numpad -";
        case K::Multiply: return "Numpad Multiply";
        case K::Divide: return "Numpad /";
        case K::Left: return "Left arrow";
        case K::Right: return "Right arrow";
        case K::Up: return "Up arrow";
        case K::Down: return "Down arrow";
        case K::Pause: return "Pause";
        default: return "key " + std::to_string(key);
    }
}

std::string gamepadName(const JoyBinding& binding) {
    // In the order of sf::Joystick::Axis, as the binding's axis number is the index. A number
    // outside the table is shown as it is.
    static const char* const axes[] = {"X", "Y", "Z", "R", "U", "V", "PovX", "PovY"};
    if (!binding.isAxis) return "button " + std::to_string(binding.button);
    const std::string axis = binding.axis >= 0 && binding.axis < 8 ? axes[binding.axis] : std::to_string(binding.axis);
    return "axis " + axis + (binding.positive ? "+" : "-");
}

using PictureOverlay::fill;
using PictureOverlay::write;

}  // namespace

ReplayViewer::ReplayViewer(SeekableReplay& watch, ReplayTimeline timeline, const Devices& devices,
                           WindowMessage& message, Tries tries)
    : watched(watch), moments(std::move(timeline)), devices(devices), message(message), tries(std::move(tries)) {}

Game& ReplayViewer::game() { return watched.game(); }

bool ReplayViewer::onKeyPressed(const sf::Event::KeyEvent& key) {
    using K = sf::Keyboard;
    // Live, the try-again key is the only one taken; the rest go back to the caller for the game.
    // During the countdown no key is taken.
    if (where == Mode::Live) {
        if (!GameWindow::isTryAgainKey(key, game().input, false)) return false;
        tryAgain();
        return true;
    }
    if (where != Mode::Watching) return false;
    const std::uint64_t shown = passShown();
    switch (key.code) {
        case K::Space:
            if (isPaused) {
                isPaused = false;
                // At the replay's end there is no pass left to play, so the last picture stays
                // held even when the pause is lifted.
                if (!ended()) holding = false;
                // With a move pending the sound waits: playFrame() resumes it once the pass moved
                // to has been played.
                if (moveTarget == 0 && !holding) Assets::resumeSound(watched.secondsPerPass());
            } else if (holding) {
                isPaused = true;  // the replay is over: its last picture is held already
            } else {
                // Only asked for here: the pause begins after the next pass, whose picture
                // playFrame() then holds.
                pausing = true;
            }
            showPlace();
            return true;
        case K::Left:
            // The passes are unsigned, so a plain subtraction near the start would wrap to a huge
            // number. At pass 100 with a step of 300, this gives pass 1.
            moveTo(shown > passesFor(kMoveSeconds) ? shown - passesFor(kMoveSeconds) : 1);
            return true;
        case K::Right:
            moveTo(shown + passesFor(kMoveSeconds));
            return true;
        case K::PageUp: {
            std::uint64_t target = 1;
            // Relies on the starts being in ascending order: the last one before the shown pass
            // wins. With starts at 1, 900 and 2000, pass 1500 goes to 900, and pass 900 itself
            // goes on back to 1.
            for (const ReplayTimeline::WaveStart& start : moments.waveStarts)
                if (start.pass < shown) target = start.pass;
            moveTo(target);
            return true;
        }
        case K::PageDown:
            for (const ReplayTimeline::WaveStart& start : moments.waveStarts) {
                if (start.pass > shown) {
                    moveTo(start.pass);
                    break;
                }
            }
            return true;
        case K::Home:
            moveTo(1);
            return true;
        case K::Comma:
            // Single steps work only while paused, and stepping back from pass 1 does nothing.
            if (isPaused && shown > 1) moveTo(shown - 1);
            return true;
        case K::Period:
            if (isPaused) moveTo(shown + 1);
            return true;
        case K::Enter:
            if (key.alt) return false;
            // A replay playing is taken over at the next pass, whose picture
            // can then be held; a held one at the pass it shows.
            if (holding && moveTarget == 0)
                takeOver();
            else
                takingOver = true;
            return true;
        default:
            return false;
    }
}

void ReplayViewer::moveTo(std::uint64_t pass) {
    // The lower bound is 1 because a target of 0 means that no move is pending.
    moveTarget = std::clamp<std::uint64_t>(pass, 1, watched.data().passCount());
    showPlace();
}

bool ReplayViewer::takeOver() {
    // Cleared first, so that a refusal is said once and not tried again on each frame.
    takingOver = false;
    const Game& shownGame = watched.game();
    const Input& input = shownGame.input;
    bool begun = false;
    const std::string refused = "Take over refused: ";
    if (shownGame.titleActive) {
        message.error(refused + "the replay's controls are not bound yet at this pass.");
    } else if (input.useJoystick && !devices.isJoystickConnected(static_cast<unsigned>(input.joystickId))) {
        message.error(refused + "the replay's gamepad " + std::to_string(input.joystickId) + " is not connected.");
    } else if (watched.player().desynchronised()) {
        message.error(refused + "the game left the replay at this pass.");
    } else if (tries.begin && tries.begin(passShown())) {
        begun = true;
        takeoverPass = passShown();
        tryWave = shownGame.waveIndex;
        // When the run is already over at this pass, no death in its wave can follow, so the try
        // starts as Over and the wave is never offered again.
        const bool playing = !shownGame.runOver();
        tryRun = playing ? TryRun::Playing : TryRun::Over;
        watched.leave();
        where = Mode::Countdown;
        countdown = kCountdownFrames;
        isPaused = false;
        moveTarget = 0;
        // Silent through the countdown; playFrame() resumes the sound when the try goes live.
        Assets::holdSound();
    }
    return begun;
}

void ReplayViewer::tryAgain() {
    // The recording is closed before the replay moves back, so it ends with the try's own passes.
    if (tries.end) tries.end();
    where = Mode::Watching;
    takeOverAt(takeoverPass);
}

void ReplayViewer::takeOverAt(std::uint64_t pass) {
    // playFrame() plays the pass moved to, holds its picture and only then takes over, so the
    // countdown has the right picture to show.
    moveTo(pass);
    takingOver = true;
}

void ReplayViewer::afterLivePass() {
    const Game& played = watched.game();
    const bool dead = played.playerDead();
    // Taken over at wave index 3, a death at index 3 gives DiedInItsWave and one at index 4 gives
    // Over. Over is final until the next takeover.
    if (tryRun == TryRun::Playing && dead)
        tryRun = played.waveIndex == tryWave ? TryRun::DiedInItsWave : TryRun::Over;
    else if (tryRun == TryRun::DiedInItsWave && !dead)
        tryRun = TryRun::Over;  // a new run, from wave 1: F5 still goes back to the pass taken over at
}

bool ReplayViewer::offersWaveAgain() const {
    if (where != Mode::Live || tryRun != TryRun::DiedInItsWave) return false;
    const Game& played = watched.game();
    // A made-up F5 press, put to the same test as a real one, so the offer is not shown when F5 is
    // bound as a control.
    sf::Event::KeyEvent f5{};
    f5.code = sf::Keyboard::F5;
    return played.acceptsRestart() && GameWindow::isTryAgainKey(f5, played.input, false);
}

bool ReplayViewer::ended() const {
    // A replay the game has left counts as ended even with passes remaining.
    const PlaybackDevices& player = watched.player();
    return player.desynchronised() || player.pass() >= watched.data().passCount();
}

bool ReplayViewer::playPass(const std::function<void(bool)>& paintPass, bool shown) {
    return watched.playPass([&] { paintPass(shown); });
}

void ReplayViewer::playFrame(sf::RenderWindow& window, bool fastForward,
                             const std::function<void(bool)>& paintPass,
                             const std::function<void()>& replayEnded) {
    // While paused the count stands still, so the place stays up for its remaining frames after a
    // resume.
    if (placeFrames > 0 && !isPaused) --placeFrames;
    if (where == Mode::Countdown) {
        drawHeld(window);
        // The last countdown frame still shows the held picture; from the next frame playsFrame()
        // is false and the frame loop plays.
        if (--countdown == 0) {
            where = Mode::Live;
            holding = false;
            Assets::resumeSound(watched.secondsPerPass());
        }
        return;
    }
    bool played = false;
    // A move goes before the hold, so a paused replay can be moved too: one pass is played and
    // painted, and its picture then replaces the held one.
    if (moveTarget != 0) {
        watched.moveTo(moveTarget);
        moveTarget = 0;
        played = playPass(paintPass, true);
    } else if (holding) {
        drawHeld(window);
        return;
    } else {
        const int passes = fastForward ? 4 : 1;
        for (int pass = 0; pass < passes && !ended(); ++pass) {
            // Marks the pass to be shown, either the frame's fourth or the replay's last.
            // Fast-forwarding from pass 98 of 100 plays two passes, and the second is the one
            // marked.
            const bool last = pass == passes - 1 || watched.player().pass() + 1 >= watched.data().passCount();
            played = playPass(paintPass, last) || played;
        }
    }
    if (!played) {
        drawHeld(window);
        return;
    }
    // Turned into a pause only now, after a pass was played, so that there is a picture to hold
    // below.
    if (pausing) {
        pausing = false;
        isPaused = true;
    }
    if (isPaused || takingOver || ended()) {
        // Must come before takeOver(): the countdown draws this held picture.
        hold(window);
        Assets::holdSound();
    }
    // A takeover refused lets the replay play on.
    if (takingOver && takeOver()) return;
    // Reached when playing on, after a move without a pause, or after a refused takeover: the hold
    // is let go and held sound resumes.
    if (!isPaused && !ended()) {
        holding = false;
        if (Assets::soundHeld()) Assets::resumeSound(watched.secondsPerPass());
    }
    // Said once for the viewer's whole life: moving back and reaching the end again does not call
    // it a second time.
    if (ended() && !endSaid) {
        endSaid = true;
        if (replayEnded) replayEnded();
    }
}

void ReplayViewer::hold(sf::RenderWindow& window) {
    // When no picture could be kept, `holding` stays as it was.
    if (held.keep(window)) holding = true;
}

// A hold let go keeps its texture for the next; the window is then black.
void ReplayViewer::drawHeld(sf::RenderWindow& window) {
    if (holding)
        held.show(window);
    else
        window.clear(sf::Color::Black);
}

bool ReplayViewer::holdsPicture() const { return holding; }

sf::Image ReplayViewer::heldPicture() const { return held.image(); }

std::uint64_t ReplayViewer::passShown() const { return watched.player().pass(); }

std::uint64_t ReplayViewer::passesFor(double seconds) const {
    return PlayTime::passesIn(seconds, watched.data().speedPercent);
}

int ReplayViewer::waveShown() const {
    // Stays 0 before the first wave start; otherwise the last start at or before the shown pass
    // gives the wave, which again needs ascending starts.
    int wave = 0;
    for (const ReplayTimeline::WaveStart& start : moments.waveStarts)
        if (start.pass <= passShown()) wave = start.wave;
    return wave;
}

// Over the game's picture, in its own 400x300: a band along the bottom with
// the time, the wave and the bar; the countdown's caption in the middle.
void ReplayViewer::drawPlace(sf::RenderTarget& window, const sf::FloatRect& viewport) {
    // A pending move counts as well, so the place does not flicker out before the move is carried
    // out.
    const bool placeShown = where == Mode::Watching && (isPaused || placeFrames > 0 || moveTarget != 0);
    if (!placeShown && where != Mode::Countdown) return;
    PictureOverlay::usePictureView(window, viewport);
    if (where == Mode::Countdown) {
        fill(window, 40, 118, 320, 46, sf::Color(0, 0, 0, 190));
        write(window, "Your turn from this pass. Your controls:", 50, 124, sf::Color::White);
        write(window, controlsCaption(game().input), 50, 136, sf::Color(0, 255, 255));
        // Shrinks as the countdown runs: 300 wide at 90 frames, 150 at 45.
        fill(window, 50, 152, 300.f * countdown / kCountdownFrames, 4, sf::Color(0, 255, 255));
        return;
    }
    // At least 1, as the bar and the wave marks divide by it.
    const std::uint64_t length = std::max<std::uint64_t>(watched.data().passCount(), 1);
    const int speed = watched.data().speedPercent;
    fill(window, 0, 272, 400, 28, sf::Color(0, 0, 0, 190));
    const int wave = waveShown();
    const std::string waveText = Records::stageName(wave, false);
    const std::string place = PlayTime::clock(PlayTime::secondsOf(passShown(), speed)) + " / " +
                              PlayTime::clock(PlayTime::secondsOf(length, speed));
    write(window, std::string(isPaused ? "Paused  " : "") + place + "   " + waveText,
          8, 275, sf::Color::White);
    const float left = 8, width = 384, top = 288;
    fill(window, left, top, width, 4, sf::Color(90, 90, 90));
    // Filled in proportion to the passes played: pass 500 of 1000 fills 192 of the 384.
    fill(window, left, top, width * static_cast<float>(passShown()) / length, 4, sf::Color(0, 255, 255));
    for (const ReplayTimeline::WaveStart& start : moments.waveStarts) {
        const float x = left + width * static_cast<float>(start.pass) / length;
        // Wave numbers in the timeline are one above the game's wave index, hence the + 1; the
        // boss wave's mark is red.
        fill(window, std::floor(x), top - 2, 1, 8, start.wave == Game::bossWaveIndex + 1 ? sf::Color(255, 0, 0) : sf::Color::White);
    }
}

std::string ReplayViewer::controlsCaption(const Input& input) {
    static const char* const names[] = {"Left", "Down", "Right", "Jump", "Shoot"};
    std::string caption;
    // The indices are those of the binding arrays and of `names`; this order only sets how the
    // caption reads, with Down last.
    for (int control : {0, 2, 3, 4, 1}) {
        if (!caption.empty()) caption += " \u00b7 ";
        caption += std::string(names[control]) + " ";
        if (input.useJoystick)
            caption += gamepadName(input.joyBinding[static_cast<std::size_t>(control)]);
        else
            caption += keyName(input.keyBinding[static_cast<std::size_t>(control)]);
    }
    return caption;
}

