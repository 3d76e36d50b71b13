#pragma once

#include <string>

// How the frame loop paces the passes it shows: the `pacing` setting and
// --pacing. Whatever the mode, each pass is the same pass; only when each is
// shown changes.
enum class PacingMode {
    /// The display's beat where vertical sync is honoured and the refresh
    /// rate is known, else the clock's.
    Auto,
    /// As Auto, but saying so when the display's beat cannot be followed.
    Vsync,
    /// Each pass presented at its own deadline with vertical sync on, for a
    /// variable-refresh display in fullscreen.
    Vrr,
    /// The clock's: each pass presented at once, vertical sync off.
    Off,
};

namespace Pacing {

/// The mode's word: auto, vsync, vrr or off.
const char* nameOf(PacingMode mode);
/// Reads a mode's word, in any case; false for anything else.
bool read(const std::string& word, PacingMode& mode);
/// "auto, vsync, vrr or off", for messages.
const char* offeredList();

}  // namespace Pacing
