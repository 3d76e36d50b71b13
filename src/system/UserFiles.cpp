/*
 * Finds, reads and writes the player's files, leaving to Platform what differs between systems. A
 * whole-file write goes through a uniquely named temporary file beside the target, which is
 * filled, flushed, closed and only then renamed into place. The low-level helpers leave the reason
 * for a failure in errno, and the functions with an `error` text turn it into a message through
 * describe(), so that must happen before another call can change errno.
 */
#include "UserFiles.h"

#include "Platform.h"

#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

namespace UserFiles {

namespace {

// Marks a temporary file apart from any a player might keep beside the real
// one (records.backup), so that those left by a killed game can be cleared.
const std::string kPartial = ".partial-";

// Reads errno as it stands, so call it straight after the failure or put the saved value back
// first.
std::string describe(const std::string& what, const std::string& path) {
    return what + " " + Platform::shownPath(path) + ": " + std::strerror(errno);
}

}  // namespace

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // One write may take only part of the bytes, so each round goes on from what is already
        // done.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of nothing sets no errno, and the caller's message would otherwise give a
            // stale reason.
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
        // What was read before the failure stays in `contents`, so only a true result means the
        // whole file.
        if (n < 0) return false;
        if (n == 0) return true;
        contents.append(buffer, static_cast<std::size_t>(n));
    }
}

void flushFolderOf(const std::string& path) { Platform::flushFolder(folderOf(path)); }

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        // Copied at once, because the next readdir may overwrite the entry.
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of(Platform::kSeparators);
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string unusedPath(const std::string& base, const std::string& extension,
                       const std::string& alsoFree) {
    auto taken = [&](const std::string& path) {
        // Links are not followed, so a link whose target is gone still counts as taken.
        return Platform::factsOf(path, false).kind != Platform::Kind::Missing ||
               (!alsoFree.empty() && Platform::factsOf(path + alsoFree, false).kind != Platform::Kind::Missing);
    };
    std::string path = base + extension;
    for (int suffix = 2; taken(path) && suffix < 1000000; ++suffix)
        path = base + "-" + std::to_string(suffix) + extension;
    return path;
}

std::string configFolder() { return Platform::configFolder(); }

std::string dataFolder() { return Platform::dataFolder(); }

std::string picturesFolder() { return Platform::picturesFolder(); }

std::string videosFolder() { return Platform::videosFolder(); }

bool makeFolders(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no folder to make: neither the XDG variable nor HOME is set";
        return false;
    }
    // Goes from the top folder down, as each parent must exist before its child. The search starts
    // at 1 to skip a leading slash: "/a/b" gives "/a", then "/a/b", where `end` is npos and the
    // loop returns.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        const Platform::Kind kind = Platform::factsOf(part, true).kind;
        if (kind != Platform::Kind::Missing) {
            if (kind != Platform::Kind::Folder) {
                // The lookup succeeded and left no error of its own, so describe() needs one set
                // here.
                errno = ENOTDIR;
                error = describe("cannot make the folder", part);
                return false;
            }
        } else if (!Platform::makeFolder(part) && errno != EEXIST) {
            // EEXIST does not come here: another program may have made the folder since the
            // lookup.
            error = describe("cannot make the folder", part);
            return false;
        }
        if (end == std::string::npos) return true;
    }
}

int makeTemporary(const std::string& path, std::string& temporary, const std::string& extension) {
    std::string name = path + kPartial + "XXXXXX" + extension;
    // The extension's length tells makeUnique() where the six X's end.
    const int fd = Platform::makeUnique(name, extension.size());
    if (fd >= 0) temporary = name;
    return fd;
}

std::string temporaryFor(const std::string& name) {
    // The infix and the six characters take 15 places: "records.partial-a1B2c3" has 22, so the
    // infix is looked for at 7 and "records" is returned. A name of 15 or fewer leaves nothing in
    // front and is refused.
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
    // The file is made private, and its mode stays with it through the rename.
    Platform::readableByAll(fd);
    const bool written = writeAll(fd, contents) && Platform::flush(fd);
    // Kept because close() may change errno before the message is made.
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        errno = written ? errno : writeErrno;
        error = describe("cannot write", temporary);
        Platform::remove(temporary);
        return false;
    }
    // Comes after the flush, so that a power cut cannot leave the real name on contents that never
    // reached the disk.
    if (!Platform::replace(temporary, path)) {
        error = describe("cannot rename the new file to", path);
        Platform::remove(temporary);
        return false;
    }
    // The rename itself is only durable once the folder is flushed too.
    flushFolderOf(path);
    return true;
}

bool readWhole(const std::string& path, std::string& contents, std::string& error) {
    const int fd = Platform::openToRead(path);
    if (fd < 0) {
        error = describe("cannot open", path);
        return false;
    }
    const bool read = readAll(fd, contents);
    // The message is made before close(), which could replace errno.
    if (!read) error = describe("cannot read", path);
    ::close(fd);
    return read;
}

}  // namespace UserFiles
