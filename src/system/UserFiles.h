#pragma once

#include <string>
#include <vector>

// Where the game keeps what it writes for the player (settings, replays), and
// how it writes them: under the XDG base directories (on Windows, the Known
// Folders: Platform), never half-written.
namespace UserFiles {

/// `$XDG_CONFIG_HOME/quillmarsh`, or `$HOME/.config/quillmarsh` when the
/// variable is unset, empty or not an absolute path (`%APPDATA%/Quillmarsh`
/// on Windows). Empty if neither is known.
std::string configFolder();
/// `$XDG_DATA_HOME/quillmarsh`, or `$HOME/.local/share/quillmarsh`, by the same rule.
std::string dataFolder();
/// The `Quillmarsh` folder in the player's pictures folder: XDG_PICTURES_DIR
/// of `user-dirs.dirs` in the XDG config folder, else `$HOME/Pictures`. Empty
/// if neither is known. Not made here.
std::string picturesFolder();
/// The `Quillmarsh` folder in the player's videos folder: XDG_VIDEOS_DIR, else
/// `$HOME/Videos`, by the same rule.
std::string videosFolder();

/// The folder `path` is in: "." for a bare name, "/" for a name at the root.
std::string folderOf(const std::string& path);

/// `base` + `extension` if nothing is at that path yet, else the first free
/// one of `base`-2 + `extension`, -3 and so on (after a million, the last
/// tried). With `alsoFree`, that path with `alsoFree` appended must be free
/// too. A file may still appear there before it is written.
std::string unusedPath(const std::string& base, const std::string& extension = "",
                       const std::string& alsoFree = "");

/// Makes `path` and any missing parents (mode 0700 for new ones). On failure,
/// returns false and says why in `error`.
bool makeFolders(const std::string& path, std::string& error);

/// Makes and opens the temporary file a write of `path` goes through first,
/// beside it: `path` + ".partial-" and six letters and digits (mkstemp's),
/// then `extension` for writers that tell the format by the name.
/// Returns its descriptor and sets `temporary`, or -1 with errno set.
int makeTemporary(const std::string& path, std::string& temporary,
                  const std::string& extension = "");
/// The name of the file that `name` (without folder) is a temporary file
/// of, as makeTemporary() names them; empty when it is none.
std::string temporaryFor(const std::string& name);

/// Writes `contents` to `path` through a temporary file in the same folder,
/// flushed to disk and renamed over `path`: a reader sees the old file or the
/// new one, never a part. On failure, returns false, says why in `error` and
/// leaves `path` as it was.
bool writeAtomically(const std::string& path, const std::string& contents, std::string& error);

/// Writes all of `bytes` to `fd`, again after an interruption. False with
/// errno set when a write fails (ENOSPC when one writes nothing).
bool writeAll(int fd, const std::string& bytes);
/// Reads `fd` to its end into `contents`. False with errno set on failure.
bool readAll(int fd, std::string& contents);
/// Flushes the folder `path` is in to the disk, so that a file made, renamed
/// or deleted there stays so after a power cut. Best effort.
void flushFolderOf(const std::string& path);
/// The names in `folder` but "." and "..", in no order; none when it cannot be read.
std::vector<std::string> namesIn(const std::string& folder);

/// Reads the whole file. On failure, returns false and says why in `error`.
bool readWhole(const std::string& path, std::string& contents, std::string& error);

}  // namespace UserFiles
