#pragma once

#include "HeldPicture.h"
#include "ReplayTimeline.h"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Window/Event.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace sf {
class RenderTarget;
class RenderWindow;
}  // namespace sf
class Devices;
class Game;
class Input;
class SeekableReplay;
class WindowMessage;

// What a player does with a replay being watched: pause and resume it, move
// it back and forth, step it pass by pass, and take it over to play on from
// the pass shown. While paused or moved, and for two seconds after, it shows
// where the replay is: its time and length, the wave, and a bar with the
// waves marked.
//
// A taken-over replay holds its picture for a short countdown that names the
// replay's controls, then plays live from that pass; F5 goes back to the same
// pass for another try. The session's recording is begun and ended through
// Tries, which the program sets. A takeover refused is said on the terminal
// and in the window, through the WindowMessage it is given.
//
// The frame loop, each frame: onKeyPressed() for each key event, then, while
// the viewer plays the frame (playsFrame()), playFrame(); then drawPlace()
// over the picture. Once live, the frame loop plays the passes itself, and
// calls afterLivePass() after each.
class ReplayViewer {
public:
    /// How a try begins and ends.
    struct Tries {
        /// Makes the session live from the game as it stands after the pass
        /// shown (its recording, its devices). False, having said why, when
        /// it cannot be.
        std::function<bool(std::uint64_t pass)> begin;
        /// Keeps the try's recording: the try is over.
        std::function<void()> end;
    };
    /// Where the viewer stands.
    enum class Mode { Watching, Countdown, Live };

    /// Frames the picture holds before a taken-over replay plays live.
    static constexpr int kCountdownFrames = 90;
    /// Frames the replay's place stays up after a move or a resume.
    static constexpr int kPlaceFrames = 120;

    /// Watches `watch` (which must outlive the viewer, as must `message`)
    /// with `timeline` found for its replay; `devices` answers whether a
    /// gamepad is connected; `message` says a refusal in the window.
    ReplayViewer(SeekableReplay& watch, ReplayTimeline timeline, const Devices& devices, WindowMessage& message,
                 Tries tries);

    /// The game watched or played.
    Game& game();
    const ReplayTimeline& timeline() const { return moments; }
    Mode mode() const { return where; }
    /// Whether the replay is taken over (counting down or live): a practice.
    bool takenOver() const { return where != Mode::Watching; }

    /// A key pressed in the window. While watching: Space, Left, Right, Page
    /// Up, Page Down, Home, comma, period and Enter (not with Alt, which is
    /// the fullscreen key's). Live: F5, unless it is bound as a control.
    /// True when the key was the viewer's.
    bool onKeyPressed(const sf::Event::KeyEvent& key);

    /// Moves to pass `pass` (clamped to the replay), shown on the next frame.
    void moveTo(std::uint64_t pass);
    /// Takes over at the pass shown, or refuses with one line, printed and
    /// shown (before the controls are bound, when the replay's gamepad is not
    /// connected, or where the game left the replay). True when the countdown
    /// has begun.
    bool takeOver();
    /// Back to the pass taken over at, for another try.
    void tryAgain();
    /// Moves to `pass` and takes over there (as Enter would once it shows).
    void takeOverAt(std::uint64_t pass);

    /// After each pass the frame loop plays live: follows the run taken over
    /// to its end.
    void afterLivePass();
    /// Whether F5 now tries again the wave the player has just died in: live,
    /// F5 not bound as a control, on the game-over screen of the run taken
    /// over (not of a run begun since), dead in the wave taken over at, once
    /// the screen takes a restart.
    bool offersWaveAgain() const;

    /// Whether the viewer plays this frame's passes (watching, or counting
    /// down), rather than the frame loop.
    bool playsFrame() const { return where != Mode::Live; }
    /// Plays the frame: the pass moved to, or none while paused or counting
    /// down, or one (four when `fastForward`) of the replay; each pass
    /// painted through `paintPass(shown)` (true for the frame's last),
    /// which clears the window and draws the game into it. While the
    /// picture holds, draws it again instead. `ended` is called once when
    /// the replay has played its last pass or the game has left it.
    void playFrame(sf::RenderWindow& window, bool fastForward,
                   const std::function<void(bool shown)>& paintPass, const std::function<void()>& ended);

    /// Whether the window shows a held picture this frame (paused, counting
    /// down, or the replay over): a screenshot is then of that picture.
    bool holdsPicture() const;
    /// The held picture, the bars around the game's picture included.
    sf::Image heldPicture() const;

    /// Draws where the replay is (and the countdown), when it should show,
    /// over the picture of the game, whose area of the window is `viewport`.
    void drawPlace(sf::RenderTarget& window, const sf::FloatRect& viewport);

    /// The pass the window shows: the last played.
    std::uint64_t passShown() const;
    /// The pass taken over at; 0 before a takeover.
    std::uint64_t takenOverAt() const { return takeoverPass; }

    /// "Left A · Right D · Jump W · Shoot J · Down S": the controls `input`
    /// binds, named, in UTF-8; the gamepad's buttons and axes as "button 3",
    /// "axis X+".
    static std::string controlsCaption(const Input& input);

private:
    bool ended() const;
    bool playPass(const std::function<void(bool)>& paintPass, bool shown);
    void hold(sf::RenderWindow& window);
    void drawHeld(sf::RenderWindow& window);
    void showPlace() { placeFrames = kPlaceFrames; }
    std::uint64_t passesFor(double seconds) const;
    int waveShown() const;

    SeekableReplay& watched;
    ReplayTimeline moments;
    const Devices& devices;
    WindowMessage& message;
    Tries tries;
    Mode where = Mode::Watching;
    bool isPaused = false;
    std::uint64_t moveTarget = 0;  ///< the pass to show next frame; 0 for none
    std::uint64_t takeoverPass = 0;
    int countdown = 0;
    int placeFrames = 0;
    bool pausing = false;     ///< pause once the next pass is shown
    bool takingOver = false;  ///< take over once the next pass is shown
    bool endSaid = false;
    HeldPicture held;
    bool holding = false;  ///< whether the window shows `held` this frame
    /// The run taken over, as far as F5 goes: played on, ended in the wave
    /// taken over at, or ended elsewhere (or followed by another).
    enum class TryRun { Playing, DiedInItsWave, Over };
    TryRun tryRun = TryRun::Over;
    int tryWave = 0;  ///< the wave taken over at (Game::waveIndex)
};
