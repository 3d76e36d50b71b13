#pragma once

#include "PacingMode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The program's options, read from argv by a plain loop. The rules:
// - Every option is spelled out in full (`-h` is the one short form); options
//   may come in any order.
// - --fullscreen and --windowed may both be given: the last one wins.
// - --replay takes the next argument as its file (or --replay=FILE). A next
//   argument that starts with '-' is taken for a forgotten file name, not as
//   the file: such a file is given as --replay=FILE or ./FILE. --replay may be
//   given once. The words `best` and `last` name the best run's and the
//   newest replay (resolved by the program); files so named are ./best, ./last.
// - --records and --rebuild-records go with no --replay, --verify or each other.
// - --verify checks the replays named after it, and --replay's file first if
//   given: it needs one at least. Words that are no option are those files,
//   and go only with --verify.
// - --speed takes the next argument as its percentage (or --speed=PERCENT):
//   one of GameSpeed's speeds, given once.
// - --pacing takes the next argument as its mode (or --pacing=MODE): auto,
//   vsync, vrr or off in any case, given once.
// - Anything else, a missing value, or a word that is no option is an error.
//   An error wins over --help and --version; --help wins over --version.
// - --export-video OUT needs --replay and does not go with --verify. OUT ends
//   in .mp4 or .webm (any case), or is the word `videos`: the Quillmarsh
//   folder of the player's videos folder (a file so named has no extension
//   and could not be a video). --from, --to, --scale and --overwrite go only
//   with it. WHEN is seconds (`95`, `95.5`) or minutes and seconds (`1:35`,
//   `1:35.5`), or hours, minutes and seconds as the game shows a time past an
//   hour (`1:02:03`), at most six decimals; --to must come after --from.
// - --take-over WHEN (or --take-over=WHEN) needs --replay, WHEN as for
//   --from, given once; it does not go with --verify, --export-video,
//   --records or --rebuild-records.
// - --practice STAGE (or --practice=STAGE): a wave from 1 to 9 or the word
//   `boss`, given once; it does not go with --replay (nor so --take-over),
//   --verify, --export-video, --records or --rebuild-records.
// - --no-record goes with neither --take-over nor --practice: a session that
//   takes over a run is always recorded.
// - --list-replays goes with no other option but --help and --version (which
//   win, as over any action).
// - An option that would do nothing for what is asked is an error naming
//   both ("option '--speed' does not go with --verify"). What is asked is,
//   first found: --records, --rebuild-records, --verify, --export-video,
//   --take-over, --practice, --replay (watching), else playing.
//     --fullscreen, --windowed,  play, watch, take over, practise (an export's
//     --pacing                   window is always a window, written unseen)
//     --no-shake,                play, watch, take over, practise, export
//     --reduce-flashing          (none of the records' actions nor --verify
//                                shows a picture)
//     --no-record, --speed       play only: a watched replay is never
//                                recorded, and a replay (taken over, practised,
//                                verified or exported too) plays at the speed
//                                it was recorded at
namespace CommandLine {

/// What the program is to do.
enum class Action {
    Play,         ///< run the game (or watch the replay) with the options below
    ShowHelp,     ///< print helpText() on standard output, exit 0
    ShowVersion,  ///< print versionText() on standard output, exit 0
    UsageError,   ///< print `error`, then usage(), on standard error, exit 2
    ShowRecords,     ///< --records: print the records table, no window needed
    RebuildRecords,  ///< --rebuild-records: write the records from the kept replays
    ExportVideo,     ///< --export-video: write the replay as a video file
    ListReplays,     ///< --list-replays: print the kept replays, no window needed
};

struct Options {
    Action action = Action::Play;  ///< what to do; the fields below matter for Play
    std::string error;             ///< UsageError: one line, no newline, e.g. "quillmarsh: unknown option '--foo'"
    std::optional<bool> fullscreen;  ///< --fullscreen (true) or --windowed (false), the last given; unset: the settings decide
    bool noShake = false;          ///< --no-shake: draw the arena without the screen shake
    bool reduceFlashing = false;   ///< --reduce-flashing: draw the explosion's flashes dim and still
    std::string replayFile;        ///< --replay FILE: watch FILE instead of playing; empty when not given
    bool verify = false;           ///< --verify: check the replays and exit 0 (all play back the same), 1 (one desynchronised) or 2 (one unreadable)
    std::vector<std::string> verifyFiles;  ///< --verify's replays in the order given, --replay's file first
    bool noRecord = false;         ///< --no-record: do not record this session
    std::optional<int> speedPercent;  ///< --speed PERCENT: 50 to 100 in steps of 10; unset: the settings decide
    std::string videoFile;         ///< --export-video OUT: a .mp4 or .webm path, or `videos`
    std::int64_t fromMicroseconds = 0;                ///< --from WHEN, in the replay's own time
    std::optional<std::int64_t> toMicroseconds;       ///< --to WHEN; unset: the replay's end
    int videoScale = 2;            ///< --scale N: 1 to 6 whole pixels a pixel of the game
    bool overwrite = false;        ///< --overwrite: an existing OUT may be replaced
    /// --take-over WHEN, in the replay's own time: play on from the pass the
    /// replay shows then; unset: watch it.
    std::optional<std::int64_t> takeOverMicroseconds;
    /// --practice STAGE: 1 to 9 a wave, 10 the boss, where the kept run that
    /// got furthest is taken over; 0 when not given.
    int practiceStage = 0;
    /// --pacing MODE: when each pass is shown; unset: the settings decide.
    std::optional<PacingMode> pacing;
};

/// WHEN read as a time: microseconds, or -1 for anything that is not one.
std::int64_t timeOf(const std::string& when);
/// The word --export-video takes for the player's videos folder.
extern const char* const kVideosFolderWord;

/// Reads argv[1] .. argv[argc - 1]; argv[0] is not looked at.
Options parse(int argc, const char* const* argv);

/// The exit status for an action that ends the program before it runs: 0 for
/// help and version, 2 for a usage error; -1 for Play and the records actions.
int exitStatus(const Options& options);

/// The synopsis and every option, one line each; ends in a newline.
std::string usage();
/// usage(), then the controls and the files the game keeps; ends in a newline.
std::string helpText();
/// The part of helpText() that differs by system: the player's folders, the
/// endings from outside the window, the files and the exit status.
std::string systemHelpText();
/// "quillmarsh 1.0.0": the project version from CMake. No newline.
std::string versionText();

}  // namespace CommandLine
