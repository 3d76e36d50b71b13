#pragma once

#include "ReplayCheck.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Replay files checked through the rules alone, side by side: one process a
// file, as many at once as the machine has cores (on Windows, which cannot
// fork, one after another in this process). A game's rules draw from
// one generator for the whole process, so two games never share one. Needs
// no display and no audio device; the pictures' sizes are loaded first
// (Assets::loadForRules()), once, for every check.
namespace ReplayCheckPool {

/// What checking one file came to.
struct Result {
    /// 0 verified, 1 desynchronised, 2 unreadable (or the check itself failed).
    int status = 2;
    /// Unreadable: the line that says why, naming the file.
    std::string error;
    /// Read and played: what the playback showed.
    ReplayCheck::Outcome outcome;
    /// The passes the file holds, and the speed it was played at; 0 and 100
    /// when unreadable.
    std::uint64_t passes = 0;
    int speedPercent = 100;
};

/// Checks each of `files`. `done(i, result)` is called for every file in the
/// order given, as soon as it and the files before it are checked;
/// `progress(passes)`, now and then, with the passes played so far by all
/// the checks together (either may be empty). Returns early, leaving the
/// rest unchecked, when Shutdown has been asked to end the program.
void run(const std::vector<std::string>& files,
         const std::function<void(std::size_t, const Result&)>& done,
         const std::function<void(std::uint64_t)>& progress = {});

/// The exit status of a program whose checks a signal stopped: 130 after
/// Ctrl+C, 1 after any other (never 0: not everything was checked).
int stoppedStatus();

/// Checks one file in this process, as each of run()'s processes does.
Result checkOne(const std::string& file, const std::function<void(std::uint64_t)>& progress = {});

}  // namespace ReplayCheckPool
