/*
 * Collects frame lines in memory and spills them to a temporary file, which the destructor
 * flushes, closes and renames onto the wanted path. A negative fd means logging is off, whether
 * never asked for or given up after a failure, and every later call then returns early.
 */
#include "PresentLog.h"

#include "Console.h"
#include "Platform.h"
#include "UserFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// About a minute of frames between writes.
constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

PresentLog::PresentLog(const std::string& path) : path(path) {
    if (path.empty()) return;
    fd = UserFiles::makeTemporary(path, temporary);
    if (fd < 0) {
        Console::error("Present log not written: cannot write in the folder of " + Platform::shownPath(path) +
                       ": " + std::strerror(errno));
        return;
    }
    Platform::readableByAll(fd);
    buffer.reserve(kBufferSize);
}

PresentLog::~PresentLog() {
    if (fd < 0) return;
    writeBuffer();
    // writeBuffer() may just have failed, closed fd and reported it, leaving nothing to put in
    // place.
    if (fd < 0) return;
    const bool flushed = Platform::flush(fd);
    // Closed even when the flush failed, so the descriptor never leaks.
    const bool closed = ::close(fd) == 0;
    fd = -1;
    if (!closed || !flushed)
        fail("cannot write", temporary);
    else if (!Platform::replace(temporary, path))
        fail("cannot rename the log to", path);
    else
        UserFiles::flushFolderOf(path);
}

std::string PresentLog::pathFromEnvironment() {
    const char* value = std::getenv("QUILLMARSH_PRESENT_LOG");
    return value ? value : "";
}

void PresentLog::frameShown(std::uint64_t pass, std::int64_t nanoseconds) {
    if (fd < 0) return;
    buffer += std::to_string(pass);
    buffer += ' ';
    buffer += std::to_string(nanoseconds);
    buffer += '\n';
    // Tested after appending, so a write holds whole lines and may slightly exceed kBufferSize.
    if (buffer.size() >= kBufferSize) writeBuffer();
}

void PresentLog::writeBuffer() {
    if (!UserFiles::writeAll(fd, buffer)) {
        ::close(fd);
        fd = -1;
        fail("cannot write", temporary);
    }
    buffer.clear();
}

// Called once fd is closed; drops the temporary file.
void PresentLog::fail(const std::string& what, const std::string& target) {
    Console::error("Present log not written: " + what + " " + Platform::shownPath(target) + ": " +
                   std::strerror(errno));
    Platform::remove(temporary);
}
