#pragma once

#include "ReplayFile.h"

#include <cstdint>
#include <string>
#include <vector>

// The kept replays as --list-replays lists them: every file of the replays
// folder's naming (ReplayStore), newest first by the start time its name
// gives (a replay's file holds no date of its own), each with what its file
// says without playing a pass: how long it is, the game speed, whether it
// was interrupted or taken over. A file the game will not read comes with the
// one line ReplayFile::load says of it.
namespace ReplayList {

/// One kept replay.
struct Entry {
    std::string name;          ///< the file's name, without its folder
    std::string problem;       ///< why the game will not read it, in ReplayFile::load's words; empty when it reads
    std::uint64_t passes = 0;  ///< the passes it holds
    int speedPercent = 100;    ///< the game speed it was played at
    bool interrupted = false;  ///< recovered from a session cut short
    ReplayTakeover takeover;   ///< where it was taken over from another replay; pass 0 when it was not
    std::uint32_t seed = 0;    ///< the seed its game was built from
    std::uint64_t digest = 0;  ///< the game's digest after its last pass

    /// Did the game read it?
    bool readable() const { return problem.empty(); }
    /// Its length in seconds of play: its passes at its own speed.
    double seconds() const;
};

/// The replays in `folder`, newest first; none when it holds none or is not there.
std::vector<Entry> read(const std::string& folder);

/// The start time a replay's name gives, as "2026-12-15 17:30:05".
std::string dateOf(const std::string& name);

}  // namespace ReplayList
