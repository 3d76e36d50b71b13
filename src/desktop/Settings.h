#pragma once

#include "PacingMode.h"

#include <string>
#include <vector>

// The player's settings, kept in `settings.ini` in UserFiles::configFolder():
// a plain text file of `key = value` lines, `#` comment lines and blank lines,
// which the player may edit by hand.
//
// Reading never fails: whatever it cannot read is reported on standard error,
// one line per problem (`quillmarsh: PATH line 4: unknown setting "colour"`),
// and the settings concerned keep their defaults. The rules:
// - Lines end in LF or CRLF; spaces and tabs around the line, the key and the
//   value are ignored; a UTF-8 byte-order mark at the start is skipped.
// - A comment is a whole line starting with `#`; `fullscreen = on # yes` is a
//   bad value, not a value and a comment.
// - Keys are lower case, as written below. The words on/off and full/reduced
//   are read in any case. Numbers are plain decimal digits.
// - Unknown keys, lines without `=`, bad words, numbers out of range and a key
//   given twice are problems. A key given twice keeps its default (the earlier
//   line does not count either), and so does a key with a bad value.
// - The game speed: one of GameSpeed's speeds (50, 60, ... 100).
// - The pacing: auto, vsync, vrr or off, in any case.
// - The window size: width 100 to 16384, height 75 to 12288. A pair within a
//   pixel of 4:3 is kept; any other pair is narrowed to the largest 4:3 size
//   inside it (1000x600 becomes 800x600, 800x1000 becomes 800x600), silently.
// - A missing file is normal (no message). A file or folder that cannot be
//   read gives one message, and the defaults.
// - At most kMaxReported problems are printed, then one line with the count of
//   the rest, so a file of binary junk cannot flood the terminal.
struct Settings {
    bool fullscreen = false;      ///< `fullscreen`: on/off, start in fullscreen (remembered)
    unsigned windowWidth = 800;   ///< `window_width`: the last windowed width, 100..16384 (remembered)
    unsigned windowHeight = 600;  ///< `window_height`: the last windowed height, 75..12288 (remembered)
    int musicVolume = 100;        ///< `music_volume`: 0..100, percent of the game's own music volume
    int effectsVolume = 100;      ///< `effects_volume`: 0..100, percent of the game's own effect volume
    bool screenShake = true;      ///< `screen_shake`: on/off, shake the arena on hits and explosions
    bool reducedFlashing = false; ///< `flashing`: full (false) or reduced (true)
    int gameSpeed = 100;          ///< `game_speed`: 50 to 100 in steps of 10, percent of the full speed
    PacingMode pacing = PacingMode::Auto;  ///< `pacing`: auto, vsync, vrr or off, when each pass is shown

    static constexpr unsigned kMinWidth = 100, kMaxWidth = 16384;
    static constexpr unsigned kMinHeight = 75, kMaxHeight = 12288;
    /// Problems printed by load(); the rest are counted in one more line.
    static constexpr int kMaxReported = 10;

    /// What load() found.
    struct Loaded;

    /// `UserFiles::configFolder() + "/settings.ini"`, or empty when neither
    /// XDG_CONFIG_HOME nor HOME says where that is.
    static std::string defaultPath();

    /// Reads the settings from `path`, printing each problem on standard error.
    /// An empty path gives the defaults without a message.
    static Loaded load(const std::string& path);

    /// Reads like load() but prints nothing: for tests and for checking a file.
    static Loaded parse(const std::string& path);

    /// Writes the remembered settings (fullscreen, window_width, window_height)
    /// of this object into `path`; the other keys in the file are left alone.
    /// - No file yet: writes the commented template, with these three values and
    ///   the defaults for the rest (options given on the command line and merged
    ///   into this object are not made permanent).
    /// - A file: re-reads it as it is now and changes only the value text of the
    ///   remembered keys' lines, keeping every other byte (comments, order, other
    ///   lines, spacing, CRLF); a missing remembered key is appended at the end.
    ///   Nothing is written when nothing would change.
    /// - A file with any problem, or one that cannot be read, is never rewritten:
    ///   save refuses, and says so on standard error once per path and process.
    /// The folder is made with UserFiles::makeFolders and the file replaced with
    /// UserFiles::writeAtomically, so a failed write leaves the old file whole; a
    /// failure is reported on standard error. Returns true when the file holds
    /// the values afterwards.
    bool save(const std::string& path) const;

    /// The template save() writes when there is no file yet, with these values.
    std::string templateText() const;

    bool operator==(const Settings& other) const;
    bool operator!=(const Settings& other) const { return !(*this == other); }
};

struct Settings::Loaded {
    Settings values;                    ///< the defaults, overridden by every good line
    /// One line per problem, printed after "quillmarsh: " (at most
    /// kMaxReported, then the count).
    std::vector<std::string> problems;
    int problemCount = 0;               ///< every problem found, printed or not
    bool found = false;                 ///< the file was there and could be read
    /// No problem at all: a missing file is clean, an unreadable one is not.
    bool clean() const { return problemCount == 0; }
};
