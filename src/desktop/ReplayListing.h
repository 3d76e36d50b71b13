#pragma once

#include <string>

// --list-replays: the kept replays, a line each, newest first, in columns
// aligned as the records table's: the file's name, the date and time its
// session began, its length in time of play, the furthest stage (a victory
// with its score and time), the game speed, and whether it was interrupted
// or taken over; a file the game will not read has its reason on its line;
// the folder comes last. What each replay's file says is read without
// playing a pass (ReplayList). What its passes came to is remembered
// (ReplayFactsFile): a replay not checked before is checked once, through the
// rules alone, side by side with the others (ReplayCheckPool), and remembered.
// Needs no display.
namespace ReplayListing {

/// Prints the list of the replays folder, or the one line that says it holds
/// none. The exit status: 0, or that of ReplayCheckPool::stoppedStatus() when a
/// signal stopped the checks (nothing is then listed or remembered).
int show();

/// The list of the replays in `folder` with the facts remembered at
/// `factsPath`, which it updates with those of the replays it had to check;
/// its last line names the folder. Empty when a signal stopped the checks.
/// A facts file that cannot be read is said on the standard error, once, and
/// left as it is.
std::string text(const std::string& folder, const std::string& factsPath);

}  // namespace ReplayListing
