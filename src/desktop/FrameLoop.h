#pragma once

#include "FramePacer.h"
#include "GamePass.h"
#include "PacingMode.h"
#include "WindowMessage.h"

#include <SFML/System/Vector2.hpp>

#include <functional>
#include <string>

namespace sf {
class Image;
class RenderWindow;
}  // namespace sf
class FrameSchedule;
class Game;
class GameWindow;
class ReplayViewer;

// The program's frame loop and the pieces of it worth testing on their own.
namespace FrameLoop {

/// What a session hands the frame loop beside the game: the pass it plays
/// live, its callbacks and the viewer. With nothing set, it plays the real
/// devices at 60 frames a second.
struct Hooks {
    /// The pace in percent of 60 frames a second (GameSpeed's speeds). Each
    /// frame is still one pass, so a slower session is the same game, slower.
    int speedPercent = 100;
    /// The pass the loop plays live, with its recorder and what follows it
    /// (the report, the journal, the end of a run); no player.
    GamePass livePass;
    /// Called once the window has closed, to keep the recording.
    std::function<void()> saveRecording;
    /// Watches a recording: the viewer plays its passes (and the game is the
    /// viewer's) until it is taken over; then the loop plays them, as any
    /// session's. The window stays open after the recording's end.
    ReplayViewer* viewer = nullptr;
    /// No frame pacing: as fast as the machine allows.
    bool unpaced = false;
    /// When each pass is shown (FramePacing::choose); off: today's clock.
    PacingMode pacing = PacingMode::Off;
    /// Say on stdout, once settled, which pace was chosen and why.
    bool sayPacing = false;
    /// The pace itself, chosen by the caller (a test's); null: by `pacing`.
    FrameSchedule* schedule = nullptr;
    /// The clock the frames are paced and timed by; null: the machine's.
    FramePacer::Clock* clock = nullptr;
    /// Where the frames shown are logged (PresentLog); empty for nowhere.
    std::string presentLogPath;
    /// Called once, as soon as the watched recording has ended (its last pass
    /// played, or the game left it), while its last picture stays up.
    std::function<void()> replayEnded;
    /// Called once each frame is drawn whole, just before it is presented:
    /// the window then holds the picture it is about to show.
    std::function<void()> frameDrawn;
    /// Called after each frame is presented.
    std::function<void()> frameShown;
    /// F5 on the game-over screen of a session of the player's own (unless
    /// F5 is bound as a control): try the wave again.
    std::function<void()> tryWaveAgain;
    /// What the program says in the window as well as on the terminal: drawn
    /// over everything else each frame, onto the window alone.
    WindowMessage message;
};

/// Runs frames until the window is closed (or a replay ends; a signal caught by
/// Shutdown closes the window as a close request does): polls the window's
/// events (F11 and Alt+Enter switch fullscreen, F12 saves a screenshot),
/// plays the frame's passes (`hooks.livePass`, updating while the window has
/// the focus, the window cleared and the last pass drawn into it), then
/// presents and waits as the schedule says. By the clock, a frame is one pass
/// and waits for its deadline (60 a second at full speed); on the display's
/// beat, a frame is a refresh playing the passes due, and one with none due
/// shows the last painted picture again. Over the
/// game's picture come the viewer's place, then, in a replay taken over, the
/// PRACTICE mark (PracticeMark), and last the session's message.
/// While a recording is watched, holding Tab plays four passes a frame.
/// `game` is played unless the hooks have a viewer, whose game is played
/// (null then; the viewer may be given later, on the game-over screen).
/// Returns the program's exit status, 0.
int run(GameWindow& screen, Game* game, Hooks& hooks);
/// A session that plays the real devices at 60 frames a second.
int run(GameWindow& screen, Game& game);

/// For a handler that must end the process from inside an X call of run()
/// (the lost display): finishes the live pass cut short while it was drawn
/// (GamePass::finishCutPass). Says whether the session now stands between
/// passes, ready to be saved; false if an update itself was cut short.
bool closeCutPass(Hooks& hooks);

/// The size a resized window is given to keep it at 4:3. A zero width or
/// height is returned unchanged (the caller ignores it).
sf::Vector2u keepAspect(unsigned width, unsigned height);

/// Sets the window icon from `icon`, using the image's real size.
void setIcon(sf::RenderWindow& window, const sf::Image& icon);

}  // namespace FrameLoop
