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

std::string describe(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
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
    auto taken = [&](const std::string& path) {
        struct stat info;
        return ::lstat(path.c_str(), &info) == 0 ||
               (!alsoFree.empty() && ::lstat((path + alsoFree).c_str(), &info) == 0);
    };
    std::string path = base + extension;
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

bool makeFolders(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no folder to make: neither the XDG variable nor HOME is set";
        return false;
    }
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        struct stat info;
        if (::stat(part.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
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

int makeTemporary(const std::string& path, std::string& temporary) {
    const std::string pattern = path + kPartial + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd >= 0) temporary = name.data();
    return fd;
}

std::string temporaryFor(const std::string& name) {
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
    const bool written = writeAll(fd, contents) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        errno = written ? errno : writeErrno;
        error = describe("cannot write", temporary);
        ::unlink(temporary.c_str());
        return false;
    }
    ::chmod(temporary.c_str(), 0644);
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
    if (!read) error = describe("cannot read", path);
    ::close(fd);
    return read;
}

}  // namespace UserFiles
