/*
 * Finds the player's folders from the environment and user-dirs.dirs, and wraps the POSIX calls
 * that read, write and name files there. Folder lookups return an empty string when nothing usable
 * is set, and makeFolders() turns that into an error message. writeAtomically() chains the pieces
 * for a save: makeTemporary(), writeAll(), a flush, a rename and flushFolderOf(). Failures travel
 * through errno, which describe() turns into text, so it has to be called before another system
 * call can change errno.
 */
#include "UserFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace UserFiles {

namespace {

// Marks a temporary file apart from any a player might keep beside the real
// one (records.backup), so that those left by a killed game can be cleared.
const std::string kPartial = ".partial-";

// The XDG rule: a relative or empty value is to be ignored.
std::string baseFolder(const char* variable, const char* belowHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/" + belowHome;
    return "";
}

// `folder` + `below` (empty or from a slash), without a trailing slash.
std::string joined(const std::string& folder, const std::string& below) {
    // A root folder is dropped before joining, so "/" and "/Pictures" give "/Pictures" rather than
    // two slashes; if nothing is left, the result is "/" again.
    std::string path = (folder == "/" ? "" : folder) + below;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path.empty() ? "/" : path;
}

// The folder a line of user-dirs.dirs gives `key`, as xdg-user-dirs writes
// them: `KEY="$HOME/below"` or `KEY="/absolute"`, blanks allowed around the
// `=`, a comment after, and a backslash before " $ ` or itself as in a shell.
// Empty for any other line: the file is a shell's, and what only a shell
// could expand (other variables, commands) is ignored.
std::string userDirOnLine(const std::string& line, const std::string& key, const std::string& home) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, key.size(), key) != 0) return "";
    // The next character that is not blank must be the `=`, which also refuses longer names: for
    // XDG_VIDEOS_DIR, a line starting XDG_VIDEOS_DIR_OLD stops at the underscore.
    at = line.find_first_not_of(" \t", at + key.size());
    if (at == std::string::npos || line[at] != '=') return "";
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line[at] != '"') return "";
    const std::string homeMark = "$HOME";
    const bool fromHome = line.compare(at + 1, homeMark.size(), homeMark) == 0;
    // Moves from the opening quote to the final E of $HOME; the ++at that starts the loop then
    // steps to the first character after it, just as it steps past the quote in the other case.
    if (fromHome) at += homeMark.size();
    std::string value;
    bool closed = false;
    for (++at; at < line.size() && !closed; ++at) {
        const char c = line[at];
        if (c == '"') {
            closed = true;
        } else if (c == '$' || c == '`') {
            // An unescaped $ or backquote would need a shell to expand it, so the whole line is
            // given up rather than taken literally.
            return "";
        } else if (c == '\\' && at + 1 < line.size() && std::strchr("\"$`\\", line[at + 1])) {
            // Takes the escaped character itself and steps over it, so an escaped quote does not
            // close the value. A backslash before any other character is kept as it stands.
            value += line[++at];
        } else {
            value += c;
        }
    }
    // The loop advances once more after the closing quote, so `at` is already past it. Allowing \r
    // here accepts lines that end in CR LF.
    const std::size_t rest = line.find_first_not_of(" \t\r", at);
    if (!closed || (rest != std::string::npos && line[rest] != '#')) return "";
    // "$HOME/Bilder" leaves "/Bilder" to add to the home folder and "$HOME" alone leaves nothing,
    // which gives the home folder itself. "$HOMEX" leaves "X", which does not start with a slash,
    // and is refused.
    if (fromHome) return home.empty() || (!value.empty() && value[0] != '/') ? "" : joined(home, value);
    return value.empty() || value[0] != '/' ? "" : joined("/", value);
}

// The `Quillmarsh` folder in a folder of the player's, `key` of user-dirs.dirs
// or `fallback` in the home folder. xdg-user-dirs sets a folder the player
// turned off to the home folder itself, which the game's files never fill.
std::string userDir(const std::string& key, const char* fallback) {
    const char* homeValue = std::getenv("HOME");
    const std::string home = homeValue && homeValue[0] == '/' ? joined(homeValue, "") : "";
    const std::string config = baseFolder("XDG_CONFIG_HOME", ".config");
    std::string contents, error, folder;
    // A file that cannot be read is no error here: `folder` stays empty and the fallback below
    // applies.
    if (!config.empty() && readWhole(config + "/user-dirs.dirs", contents, error)) {
        std::size_t start = 0;
        while (start < contents.size()) {
            std::size_t end = contents.find('\n', start);
            if (end == std::string::npos) end = contents.size();
            const std::string given = userDirOnLine(contents.substr(start, end - start), key, home);
            // The last usable line for the key wins, as with repeated assignments in a shell; an
            // ignored line does not undo an earlier one.
            if (!given.empty()) folder = given;
            start = end + 1;
        }
    }
    // Both sides went through joined(), so a trailing slash in HOME or in the file cannot hide
    // that they are equal.
    if (folder == home) folder.clear();
    if (folder.empty() && !home.empty()) folder = joined(home, std::string("/") + fallback);
    return folder.empty() ? "" : joined(folder, "/Quillmarsh");
}

std::string describe(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take part of the bytes: if 60 of 100 went out, the next turn starts at
        // offset 60 and asks for the other 40.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, std::string& contents) {
    // Old contents go first, and each block is appended as it comes, so after a failed read
    // `contents` holds what arrived before it.
    contents.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        contents.append(buffer, static_cast<std::size_t>(n));
    }
}

void flushFolderOf(const std::string& path) {
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    // Nothing is reported: callers have already made their change, and this affects only whether
    // it lasts through a power cut.
    if (folder < 0) return;
    ::fsync(folder);
    ::close(folder);
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string unusedPath(const std::string& base, const std::string& extension,
                       const std::string& alsoFree) {
    // lstat sees the entry itself, so a dangling link also makes a path taken.
    auto taken = [&](const std::string& path) {
        struct stat info;
        return ::lstat(path.c_str(), &info) == 0 ||
               (!alsoFree.empty() && ::lstat((path + alsoFree).c_str(), &info) == 0);
    };
    std::string path = base + extension;
    // With `base` and `base`-2 taken, the second turn builds `base`-3, finds it free and stops.
    // The bound ends the search at -999999, which is returned without being known to be free.
    for (int suffix = 2; taken(path) && suffix < 1000000; ++suffix)
        path = base + "-" + std::to_string(suffix) + extension;
    return path;
}

std::string configFolder() {
    const std::string base = baseFolder("XDG_CONFIG_HOME", ".config");
    return base.empty() ? base : base + "/quillmarsh";
}

std::string dataFolder() {
    const std::string base = baseFolder("XDG_DATA_HOME", ".local/share");
    return base.empty() ? base : base + "/quillmarsh";
}

std::string picturesFolder() { return userDir("XDG_PICTURES_DIR", "Pictures"); }

std::string videosFolder() { return userDir("XDG_VIDEOS_DIR", "Videos"); }

bool makeFolders(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no folder to make: neither the XDG variable nor HOME is set";
        return false;
    }
    // Starting at 1 skips the leading slash. "/a/b" is handled as "/a" and then "/a/b", the last
    // part being the whole path, since substr() with npos takes everything. An EEXIST from mkdir
    // is let through because another process may make the folder between the two calls.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        struct stat info;
        if (::stat(part.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
                // stat succeeded, so errno says nothing useful; it is set here for describe() to
                // read.
                errno = ENOTDIR;
                error = describe("cannot make the folder", part);
                return false;
            }
        } else if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = describe("cannot make the folder", part);
            return false;
        }
        if (end == std::string::npos) return true;
    }
}

int makeTemporary(const std::string& path, std::string& temporary, const std::string& extension) {
    const std::string pattern = path + kPartial + "XXXXXX" + extension;
    // mkstemps replaces the six X in place, so it needs a writable, terminated buffer, and the
    // length of what follows them.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemps(name.data(), static_cast<int>(extension.size()));
    if (fd >= 0) temporary = name.data();
    return fd;
}

std::string temporaryFor(const std::string& name) {
    // For "a.qmreplay.partial-Ab12Cd", 25 characters long, the mark of 9 and the 6 random
    // characters put infix at 10, and the result is "a.qmreplay". An infix of 0 means the name is
    // too short or has nothing before the mark.
    const std::size_t infix = name.size() >= kPartial.size() + 6 ? name.size() - kPartial.size() - 6 : 0;
    if (infix == 0 || name.compare(infix, kPartial.size(), kPartial) != 0) return "";
    for (std::size_t i = name.size() - 6; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return "";
    return name.substr(0, infix);
}

bool writeAtomically(const std::string& path, const std::string& contents, std::string& error) {
    std::string temporary;
    const int fd = makeTemporary(path, temporary);
    if (fd < 0) {
        error = describe("cannot write in the folder of", path);
        return false;
    }
    // The data is flushed before the rename below; otherwise a power cut could leave the final
    // name on a file whose contents never reached the disk.
    const bool written = writeAll(fd, contents) && ::fsync(fd) == 0;
    // close() may change errno, so the reason for a failed write or flush is put aside first.
    const int writeErrno = errno;
    // close() stands first in the condition so that it runs even when the write failed.
    if (::close(fd) != 0 || !written) {
        errno = written ? errno : writeErrno;
        error = describe("cannot write", temporary);
        ::unlink(temporary.c_str());
        return false;
    }
    ::chmod(temporary.c_str(), 0644);
    // The temporary file is in the same folder and so normally on the same file system, where
    // rename() replaces the old file in one step.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = describe("cannot rename the new file to", path);
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself is only durable once the folder is flushed too.
    flushFolderOf(path);
    return true;
}

bool readWhole(const std::string& path, std::string& contents, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        error = describe("cannot open", path);
        return false;
    }
    const bool read = readAll(fd, contents);
    // The message is built before close(), which could change errno.
    if (!read) error = describe("cannot read", path);
    ::close(fd);
    return read;
}

}  // namespace UserFiles
