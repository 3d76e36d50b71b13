#pragma once

#include <string>

// What the program says on the terminal. Results (verdicts, records, facts)
// go to the standard output, so that they can be kept in a file; errors and
// warnings go to the standard error, each line with the program's name in
// front, so that they still show when the results are sent elsewhere. The
// asset loader's own lines and the music's line are the game's design and stay
// where they have always been (Assets, Game).
namespace Console {

/// The prefix of every error and warning line: "quillmarsh: ".
extern const char* const kErrorPrefix;

/// Prints `line` and a line break on the standard output and flushes it.
void result(const std::string& line);

/// Prints kErrorPrefix, `line` (without the prefix) and a line break on the
/// standard error.
void error(const std::string& line);

}  // namespace Console
