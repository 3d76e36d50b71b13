#pragma once

#include <functional>

// How the game is told to end from outside the window: a signal (SIGTERM at
// logout or shutdown, SIGHUP when its terminal closes, SIGINT for Ctrl+C), or
// the loss of its X display. A signal only raises a flag, which the frame
// loop reads once a frame and treats as a close request, so the session ends
// the way closing the window ends it. The lost display cannot wait for that:
// Xlib's I/O error handler runs the keeper given here and ends the process.
// On Windows the console's events take the signals' place: Ctrl+C as SIGINT,
// a closed console, a logoff or a shutdown as SIGTERM; there is no display
// to lose.
namespace Shutdown {

/// Catches SIGTERM, SIGHUP and SIGINT from now on.
void watchSignals();
/// Has a signal asked the game to end?
bool requested();
/// The exit status for a session a signal ended: 130 after SIGINT (as a
/// shell reports Ctrl+C), 0 after SIGTERM and SIGHUP; `otherwise` when no
/// signal came.
int exitStatus(int otherwise);

/// Status of a game whose X display went away.
constexpr int kLostDisplayStatus = 1;
/// Installs Xlib's I/O error handler: when the display is lost it prints one
/// line, runs `keep` (which saves what must be saved, touching nothing of
/// the display) and exits with kLostDisplayStatus. `keep` may be empty.
void onLostDisplay(std::function<void()> keep);

}  // namespace Shutdown
