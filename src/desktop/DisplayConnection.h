#pragma once

// Xlib's connection type, named without Xlib's header, whose macros (None
// among them) clash with the window library's names.
struct _XDisplay;

// The game's own connection to the X display, opened on first use, before the
// window, and kept until the process ends. While it is open the display server
// always has a client: one that resets when its last client leaves would
// refuse a connection made during the reset, and the window library aborts
// the process when its own connection is refused.
namespace DisplayConnection {

/// The connection; null where there is no display to connect to, or where the
/// game was built without X11.
_XDisplay* get();

}  // namespace DisplayConnection
