#pragma once

#include <cstddef>
#include <string>

// What becomes of finished sessions in the replays folder: a recording left
// unfinished (its game was killed, crashed or lost its power) is made into a
// kept replay and its runs are counted, and the replays no record needs are
// pruned. It uses both the replays folder (ReplayStore) and the records
// (RecordsFile), which know nothing of each other's upkeep.
namespace ReplayKeeper {

/// Replays kept beside those the records need: the newest, this many.
constexpr std::size_t kKept = 20;

/// Makes every unfinished recording in `folder` whose lock is free into a
/// replay that ends at its last whole chunk, marked as interrupted, counts
/// its runs not yet counted into the records file at `recordsPath`,
/// remembers what the replay holds from the facts the recording carries
/// (ReplayFactsFile), and deletes the recording; a session taken over from a
/// replay is made into its replay, marked so, and counts nothing: the records
/// file is left as it is, and its recording carries no facts to remember.
/// Says one line for each. A recording still written
/// by a running game is left alone; one that cannot be read is reported and
/// set aside, never deleted. Temporary files of the replays and the records
/// an hour old, left by a game killed in the middle of a write, are deleted.
/// Returns the number of recordings taken in.
int recoverUnfinished(const std::string& folder, const std::string& recordsPath);

/// Deletes the oldest replays in `folder` beyond kKept that hold no record
/// and no victory and have no recording beside them; `ownReplay` (a file
/// name, or empty) is kept and counts among the kKept. Only records beside
/// the folder that have counted every replay can tell which hold what:
/// without them nothing is deleted.
void prune(const std::string& folder, const std::string& ownReplay);

}  // namespace ReplayKeeper
