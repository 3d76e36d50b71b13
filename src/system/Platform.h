#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// The few calls on files, folders, the clock and the console whose form
// differs between a POSIX system and Windows: posix/Platform.cpp or windows/Platform.cpp is
// built, never both. Descriptors are the C library's (read, write, lseek and
// close work on them on both); a failure sets errno.
namespace Platform {

/// What is at a path.
enum class Kind { Missing, Regular, Folder, Other };

/// The facts of what is at a path.
struct Facts {
    Kind kind = Kind::Missing;  ///< Missing, with errno set, when nothing can be read there
    std::uint64_t size = 0;
    std::time_t modified = 0;
};

/// What is at `path`. With `followLinks` false, a symbolic link (on Windows,
/// any reparse point) is itself Kind::Other.
Facts factsOf(const std::string& path, bool followLinks);
/// Opens `path` to read, in binary; with `followLinks` false, not through a
/// symbolic link. -1 on failure.
int openToRead(const std::string& path, bool followLinks = true);
/// Makes a new file from `pattern`, whose six X's before its last
/// `suffixLength` characters become letters and digits chosen so that no file
/// has that name, and opens it to read and write, in binary, private to the
/// player. Sets `pattern` to the name made. -1 on failure.
int makeUnique(std::string& pattern, std::size_t suffixLength);

/// Flushes the file's contents and facts to the disk.
bool flush(int fd);
/// Flushes the file's contents to the disk (the facts only as far as reading
/// them back needs).
bool flushContents(int fd);
/// Flushes the folder itself, so that a name made, renamed or removed in it
/// stays so after a power cut. Best effort; nothing to do on Windows.
void flushFolder(const std::string& folder);
/// Cuts the file to `size` bytes.
bool truncate(int fd, std::uint64_t size);
/// Takes the exclusive lock of the open file, without waiting: false when
/// another open of it holds the lock. Readers are not kept out.
bool lock(int fd);
/// Is the file open as `fd` the one at `path` (not a link to it)?
bool isFileAt(int fd, const std::string& path);

/// Lets everyone read the file (mode 0644 on POSIX; nothing on Windows).
void readableByAll(int fd);
/// Lets others read and write the file as far as the player's umask allows
/// (nothing on Windows).
void sharedAsUmaskAllows(int fd);

/// Gives the file `from` the name `to`, replacing what is there.
bool replace(const std::string& from, const std::string& to);
/// Gives the file `from` the name `to` only if nothing has that name (errno
/// EEXIST if something has); `from` is gone once it succeeds.
bool moveWithoutReplacing(const std::string& from, const std::string& to);
/// Removes the file at `path`.
bool remove(const std::string& path);
/// Makes the folder `path`, private to the player. Its parent must exist.
bool makeFolder(const std::string& path);

/// The characters that end a folder's name in a path: "/", and on Windows
/// "\\" too.
extern const char* const kSeparators;

/// `path` as the system writes paths for the player to read: unchanged on
/// POSIX; on Windows with every "/" made "\\".
std::string shownPath(const std::string& path);
/// Whether the standard output is a terminal (on Windows, a console) that
/// someone started the program from and reads.
bool outputIsTerminal();

/// The player's settings folder: `$XDG_CONFIG_HOME/quillmarsh`, or
/// `$HOME/.config/quillmarsh` when the variable is unset, empty or not an
/// absolute path; on Windows `%APPDATA%/Quillmarsh`. Empty if none is known.
std::string configFolder();
/// The player's data folder (replays, records): `$XDG_DATA_HOME/quillmarsh`,
/// or `$HOME/.local/share/quillmarsh` by the same rule; on Windows
/// `%APPDATA%/Quillmarsh`.
std::string dataFolder();
/// The `Quillmarsh` folder in the player's pictures folder: XDG_PICTURES_DIR
/// of `user-dirs.dirs` in the XDG config folder, else `$HOME/Pictures`; on
/// Windows the Pictures known folder. Empty if none is known. Not made here.
std::string picturesFolder();
/// The `Quillmarsh` folder in the player's videos folder, by the same rule.
std::string videosFolder();
/// The folder the running program is in, ending in a separator; empty if it
/// cannot be told.
std::string programFolder();
/// The folder the game reads its gfx/ and sfx/ from, ending in a separator
/// (the loader tries each file there, then one folder higher). On POSIX the
/// first of three that holds a gfx/ or sfx/, there or one folder higher: the
/// working folder (returned empty); the program's own folder (in a build
/// tree, build/quillmarsh's parent holds the repository's); the installed
/// data folder, relative to the program's (libexec/quillmarsh/ to
/// share/games/quillmarsh/). Empty, the working folder, when none does. On
/// Windows the program's folder, where the release unpacks them.
std::string assetsFolder();

/// Sets up what the program needs of this system before anything else. On
/// Windows: a program built for the GUI has no console of its own, so when
/// started from one, what it prints goes to that console (unless it is sent
/// elsewhere already); and the system's timer is asked for milliseconds, so
/// that the frame pacer's waits end on time. Nothing to do on POSIX.
void startProgram();

/// The local time at `when`. False if it cannot be told.
bool localTime(std::time_t when, std::tm& local);

}  // namespace Platform
