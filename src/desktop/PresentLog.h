#pragma once

#include <cstdint>
#include <string>

// The frames the window showed, one line each, `PASS NANOSECONDS`: the pass
// shown (passes played so far in the window) and the monotonic time the
// frame's swap returned. Written into a file beside the one named as it goes,
// buffered, and put in its place at the end, so a reader never sees half a
// log. Asked for with QUILLMARSH_PRESENT_LOG=FILE.
class PresentLog {
public:
    /// Logs into `path`; empty logs nothing. A file that cannot be made is said
    /// once (Console::error) and nothing is logged.
    explicit PresentLog(const std::string& path);
    /// Writes the rest and puts the file in its place.
    ~PresentLog();
    PresentLog(const PresentLog&) = delete;
    PresentLog& operator=(const PresentLog&) = delete;

    /// The path QUILLMARSH_PRESENT_LOG names; empty when unset.
    static std::string pathFromEnvironment();

    /// Whether frames are logged.
    bool logging() const { return fd >= 0; }
    /// One frame shown: `pass` shown, its swap returned at `nanoseconds`.
    void frameShown(std::uint64_t pass, std::int64_t nanoseconds);

private:
    /// Writes the buffer out; on failure says so once and logs no more.
    void writeBuffer();
    /// Stops logging, saying `what` failed on `target`.
    void fail(const std::string& what, const std::string& target);

    std::string path;
    std::string temporary;
    std::string buffer;
    int fd = -1;
};
