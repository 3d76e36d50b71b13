#pragma once

#include <string>

// The command-line actions on the player's records: --records,
// --rebuild-records, and the names --replay takes for a kept replay.
namespace RecordsCommands {

/// --records: prints the records as an aligned table, or why there are none
/// (and that --rebuild-records recovers them). Needs no display. The exit
/// status: 0, or 1 when the records file cannot be read.
int show();

/// --replay best and --replay last: replaces `file` with the path of the kept
/// replay it names (the best victory, or with none the furthest run; the
/// newest replay). Any other file stays as given. False, with one line said,
/// when there is no such replay.
bool findNamedReplay(std::string& file);

/// --rebuild-records: checks every kept replay through the rules alone, as
/// --verify does, several at once and with no display, and writes the
/// records from those that verify, at the very end and atomically; a
/// taken-over replay is left out unchecked, as it counts in no record. Shows its
/// progress; Ctrl+C stops it with status 130 and the records file untouched.
/// The exit status: 0, or 1 when it could not write.
int rebuild();

}  // namespace RecordsCommands
