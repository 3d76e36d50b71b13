#include "Platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace Platform {

namespace {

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
    at = line.find_first_not_of(" \t", at + key.size());
    if (at == std::string::npos || line[at] != '=') return "";
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line[at] != '"') return "";
    const std::string homeMark = "$HOME";
    const bool fromHome = line.compare(at + 1, homeMark.size(), homeMark) == 0;
    if (fromHome) at += homeMark.size();
    std::string value;
    bool closed = false;
    for (++at; at < line.size() && !closed; ++at) {
        const char c = line[at];
        if (c == '"') {
            closed = true;
        } else if (c == '$' || c == '`') {
            return "";
        } else if (c == '\\' && at + 1 < line.size() && std::strchr("\"$`\\", line[at + 1])) {
            value += line[++at];
        } else {
            value += c;
        }
    }
    const std::size_t rest = line.find_first_not_of(" \t\r", at);
    if (!closed || (rest != std::string::npos && line[rest] != '#')) return "";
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
    std::string folder;
    if (!config.empty()) {
        std::ifstream in(config + "/user-dirs.dirs", std::ios::binary);
        for (std::string line; in && std::getline(in, line);) {
            const std::string given = userDirOnLine(line, key, home);
            if (!given.empty()) folder = given;
        }
    }
    if (folder == home) folder.clear();
    if (folder.empty() && !home.empty()) folder = joined(home, std::string("/") + fallback);
    return folder.empty() ? "" : joined(folder, "/Quillmarsh");
}

}  // namespace

const char* const kSeparators = "/";

Facts factsOf(const std::string& path, bool followLinks) {
    Facts facts;
    struct stat info;
    if ((followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) return facts;
    facts.kind = S_ISREG(info.st_mode) ? Kind::Regular : S_ISDIR(info.st_mode) ? Kind::Folder : Kind::Other;
    facts.size = static_cast<std::uint64_t>(info.st_size);
    facts.modified = info.st_mtime;
    return facts;
}

int openToRead(const std::string& path, bool followLinks) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
}

int makeUnique(std::string& pattern, std::size_t suffixLength) {
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemps(name.data(), static_cast<int>(suffixLength));
    if (fd >= 0) pattern = name.data();
    return fd;
}

bool flush(int fd) { return ::fsync(fd) == 0; }

bool flushContents(int fd) { return ::fdatasync(fd) == 0; }

void flushFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool truncate(int fd, std::uint64_t size) { return ::ftruncate(fd, static_cast<off_t>(size)) == 0; }

bool lock(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

bool isFileAt(int fd, const std::string& path) {
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
           held.st_dev == named.st_dev;
}

void readableByAll(int fd) { ::fchmod(fd, 0644); }

void sharedAsUmaskAllows(int fd) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
}

bool replace(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

// A link, unlike a rename, fails rather than replace a file that took the name.
bool moveWithoutReplacing(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

bool remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool makeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0; }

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

std::string programFolder() {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path = length > 0 ? std::string(self, static_cast<std::size_t>(length)) : "";
    return path.substr(0, path.rfind('/') + 1);
}

std::string assetsFolder() {
    // gfx/ or sfx/ in the folder, or one folder higher: where the loader looks.
    const auto holdsAssets = [](const std::string& folder) {
        for (const char* below : {"gfx", "sfx", "../gfx", "../sfx"})
            if (factsOf(folder + below, true).kind == Kind::Folder) return true;
        return false;
    };
    if (holdsAssets("")) return "";
    const std::string program = programFolder();
    if (program.empty()) return "";
    if (holdsAssets(program)) return program;
    const std::string installed = program + QUILLMARSH_DATA_FROM_GAME;
    if (holdsAssets(installed)) return installed;
    return "";
}

std::string shownPath(const std::string& path) { return path; }

bool outputIsTerminal() { return ::isatty(STDOUT_FILENO) != 0; }

void startProgram() {}

bool localTime(std::time_t when, std::tm& local) { return ::localtime_r(&when, &local) != nullptr; }

}  // namespace Platform
