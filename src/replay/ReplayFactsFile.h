#pragma once

#include "ReplayFile.h"
#include "ReplayReport.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What checking each kept replay through the rules found, remembered in
// `replay-facts` beside the replays folder, so that --list-replays plays no
// replay twice: a replay's file holds its seed and the answers of its passes,
// not the waves, deaths and victories they come to. Each replay's facts name
// the recording they were found in (its seed, passes and final digest), so a
// replay saved again as its session went on, or replaced, is checked again.
// A replay the game saves itself is remembered as it is saved, from what its
// session saw of every pass: the same facts a check finds, with no playback.
// The file is written whole and atomically; one that cannot be read is
// reported and never overwritten.
namespace ReplayFactsFile {

/// The format this program writes and reads.
constexpr int kFormat = 1;

/// What one replay came to when it was checked.
struct Facts {
    std::uint32_t seed = 0;    ///< the seed of the recording checked
    std::uint64_t passes = 0;  ///< its passes
    std::uint64_t digest = 0;  ///< its game's digest after the last pass
    bool verified = false;     ///< it played back as recorded
    std::string verdict;       ///< not verified: the check's verdict
    int furthestWave = 0;      ///< verified: the furthest wave a run began, as the screens count; 0 when none did
    bool won = false;          ///< verified: a run of it ended in the victory
    int score = 0;             ///< won: the best victory's score
    int seconds = 0;           ///< won: that victory's time

    bool operator==(const Facts& other) const {
        return seed == other.seed && passes == other.passes && digest == other.digest &&
               verified == other.verified && verdict == other.verdict && furthestWave == other.furthestWave &&
               won == other.won && score == other.score && seconds == other.seconds;
    }
    bool operator!=(const Facts& other) const { return !(*this == other); }
    /// Were these facts found in the recording of that seed, passes and digest?
    bool of(std::uint32_t seedOf, std::uint64_t passesOf, std::uint64_t digestOf) const {
        return seed == seedOf && passes == passesOf && digest == digestOf;
    }
};

/// Every replay's facts, by its file name.
using ByReplay = std::map<std::string, Facts>;

/// What reading found.
enum class State {
    Missing,     ///< no file: nothing is remembered yet
    Read,        ///< read whole
    Unreadable,  ///< there, but not readable; see `problem`
};

/// The outcome of read().
struct Loaded {
    State state = State::Missing;
    ByReplay facts;       ///< what was read; empty unless Read
    std::string problem;  ///< Unreadable: one sentence naming the file
};

/// The facts of a replay the check verified, from the facts it noted.
Facts verified(const std::vector<ReplayReport::Fact>& facts);

/// The facts of `replay`, whose every pass from the first was seen by the
/// ReplayReport that noted `facts`: what a check of it finds.
Facts ofRecording(const ReplayData& replay, const std::vector<ReplayReport::Fact>& facts);

/// The facts file that goes with a replays folder: "replay-facts" in its parent.
std::string besideReplays(const std::string& replaysFolder);

/// Reads the file at `path` without changing anything.
Loaded read(const std::string& path);
/// Writes `facts` to `path` atomically. False, with why in `error`, when it could not.
bool write(const std::string& path, const ByReplay& facts, std::string& error);

/// Remembers `found` as what the replay `name` in `folder` holds, in the
/// facts file beside the folder, dropping what is remembered of replays no
/// longer there; the file is written only when that changes it. A file that
/// cannot be read is left as it is and nothing is remembered. False, with
/// one sentence in `problem`, when nothing was.
bool remember(const std::string& folder, const std::string& name, const Facts& found, std::string& problem);
/// remember() for a replay the game has just saved, which goes on whatever
/// happens here: the first problem of the process is said on the standard
/// error, later ones are not.
void rememberSaved(const std::string& folder, const std::string& name, const Facts& found);

/// The file's contents.
std::string text(const ByReplay& facts);
/// Reads a facts file's contents. False with one sentence in `error` (naming
/// the line) when it is not a file of this format.
bool parse(const std::string& text, ByReplay& facts, std::string& error);

}  // namespace ReplayFactsFile
