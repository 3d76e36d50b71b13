#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

// What a piece of code prints on each stream, for the tests of which line
// goes where: results on the standard output, errors and warnings on the
// standard error.
struct Printed {
    std::string out;  ///< what went to the standard output
    std::string err;  ///< what went to the standard error
};

/// Runs `code` and returns what it printed on each stream. An ASSERT inside
/// `code` ends only `code`.
template <typename Code>
Printed printedBy(Code&& code) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::forward<Code>(code)();
    Printed printed;
    printed.out = testing::internal::GetCapturedStdout();
    printed.err = testing::internal::GetCapturedStderr();
    return printed;
}

/// `line` as the program prints an error or a warning: its name in front, a
/// line break after.
inline std::string errorLine(const std::string& line) { return "quillmarsh: " + line + "\n"; }
