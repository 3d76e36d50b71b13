/*
 * Turns the program's arguments into one Options value and holds the usage, help and version
 * texts. parse works in two steps: a loop reads the words left to right and checks each value by
 * itself, then a series of checks refuses combinations that contradict each other or would have no
 * effect. The first failure is the one reported, so the order of the checks decides which message
 * a user sees. Small helpers turn text into numbers and answer -1 or 0 for text they refuse, which
 * parse turns into a message. exitStatus then tells from the chosen action whether the program is
 * already finished.
 */
#include "CommandLine.h"

#include "Game.h"
#include "GameSpeed.h"
#include "PacingMode.h"

#include <initializer_list>
#include <utility>

#ifndef QUILLMARSH_VERSION
#error "QUILLMARSH_VERSION is set from the CMake project version"
#endif

namespace CommandLine {

namespace {

// Begins the error messages and the version text. usage and helpText spell the name out in their
// literals, so a new name has to be put there too.
const std::string kProgram = "quillmarsh";

// A text shorter than the prefix is compared as it is and comes out unequal, so no length check is
// needed: "-" does not start with "--".
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// An argument as an error message shows it: in single quotes, at most 60
// bytes, with control bytes as '?'.
std::string shown(const std::string& argument) {
    std::string out;
    for (std::size_t i = 0; i < argument.size() && i < 60; ++i) {
        // Plain char may be signed, and bytes from 0x80 up would then be negative and count as
        // below 0x20. As unsigned they pass through, so a UTF-8 name stays readable while a
        // newline or an escape byte becomes '?'.
        const unsigned char c = static_cast<unsigned char>(argument[i]);
        out += c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
    }
    // An argument of exactly 60 bytes is shown whole, without the dots.
    if (argument.size() > 60) out += "...";
    return "'" + out + "'";
}

// Plain decimal digits as a number, or -1 for anything else (a sign, a
// fraction, a percent sign, nothing at all).
int percentOf(const std::string& value) {
    // The loop below would leave an empty text at 0, which is a number; "--speed=" arrives here
    // with one.
    if (value.empty()) return -1;
    long number = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return -1;
        // The result stays at most ten times full plus 9 however many digits follow, and those are
        // still checked for being digits. Leading zeros change nothing: "080" is 80.
        if (number <= GameSpeed::full) number = number * 10 + (c - '0');  // past the range: stop growing
    }
    return static_cast<int>(number);
}

// Works on its own copy, so the caller keeps the spelling given. Shifting A to Z by hand makes the
// result independent of the locale and leaves the bytes of UTF-8 letters alone.
std::string lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The text must be strictly longer: a bare ".mp4" is an ending without a name and is refused.
// Testing the sizes first also keeps the subtraction from wrapping round.
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Up to `most` decimal digits, all of them digits, as a number; -1 otherwise.
std::int64_t digitsOf(const std::string& text, std::size_t most) {
    // The length limit is what keeps the sum in range; a limit above 18 digits could overflow 64
    // bits. Text that is too long is refused, not cut, so leading zeros count too: "007" fails
    // where `most` is 2.
    if (text.empty() || text.size() > most) return -1;
    std::int64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

// The stage --practice takes: 1 to 9 for those waves, 10 for the boss; 0 for
// anything else.
int stageOf(const std::string& stage) {
    // Stages count from 1 and wave indices from 0, hence the + 1.
    const int boss = Game::bossWaveIndex + 1;
    if (stage == "boss") return boss;
    // With one digit at most, the boss is reached by its word and not by "10", and "03" is
    // refused. Both "0" and digitsOf's -1 fail the range test and give 0.
    const std::int64_t wave = digitsOf(stage, 1);
    return wave >= 1 && wave < boss ? static_cast<int>(wave) : 0;
}

// Shared by the messages of --from, --to and --take-over, for a missing value and for an
// unreadable one. It describes what timeOf reads, so the two change together.
const std::string kTimeForm = "seconds (95, 95.5) or minutes and seconds (1:35)";

}  // namespace

// Taken by --export-video in place of a file name. It has no video ending, so it cannot be
// confused with a file name parse accepts; parse hands it on unchanged in videoFile.
const char* const kVideosFolderWord = "videos";

// Gives a time in whole microseconds, or -1 for text that is not one. The fraction is split off
// first, then the rest is read as seconds, minutes:seconds or hours:minutes:seconds. Integer
// arithmetic keeps it exact: "95.5" and "1:35.5" both give 95500000.
std::int64_t timeOf(const std::string& when) {
    std::string whole = when, fraction;
    const std::size_t dot = when.find('.');
    if (dot != std::string::npos) {
        whole = when.substr(0, dot);
        fraction = when.substr(dot + 1);
        // "95." is refused here, because further down an empty fraction means that there was no
        // dot. ".5" fails later, its whole part being empty, and a second dot fails as a non-digit
        // in the fraction.
        if (fraction.empty()) return -1;
    }
    std::int64_t seconds;
    const std::size_t colon = whole.find(':');
    if (colon == std::string::npos) {
        // Without a colon the seconds may pass 59: "3723" means the same as "1:02:03".
        seconds = digitsOf(whole, 7);
    } else {
        // Past an hour the game shows hours first (1:02:03): read back as shown.
        std::int64_t hours = 0;
        // Stays 0 for minutes:seconds, where the minutes begin the text.
        std::size_t minutesAt = 0;
        const std::size_t second = whole.find(':', colon + 1);
        if (second != std::string::npos) {
            hours = digitsOf(whole.substr(0, colon), 3);
            minutesAt = colon + 1;
            // The minutes between two colons need exactly two digits: "1:02:03" has its colons at
            // 1 and 4 and passes, "1:2:03" has them at 1 and 3 and is refused.
            if (hours < 0 || second != colon + 3) return -1;
        }
        const std::size_t minutesEnd = second != std::string::npos ? second : colon;
        const std::int64_t minutes = digitsOf(whole.substr(minutesAt, minutesEnd - minutesAt), 5);
        const std::int64_t secondsOfMinute = digitsOf(whole.substr(minutesEnd + 1), 2);
        // The size test demands two digits of seconds, so "1:5" is refused instead of being taken
        // for 1:05 or 1:50. Minutes are held below 60 only after hours: "90:00" is an hour and a
        // half, "1:90:00" is refused. A third colon ends up in the seconds text and fails there.
        if (minutes < 0 || secondsOfMinute < 0 || secondsOfMinute >= 60 || minutesEnd + 3 != whole.size() ||
            (second != std::string::npos && minutes >= 60))
            return -1;
        // For "1:02:03" this is (1 * 60 + 2) * 60 + 3 = 3723.
        seconds = (hours * 60 + minutes) * 60 + secondsOfMinute;
    }
    // Catches the form without a colon, whose result has not been tested yet.
    if (seconds < 0) return -1;
    std::int64_t micro = 0;
    if (!fraction.empty()) {
        // More than six decimals are refused, not rounded.
        micro = digitsOf(fraction, 6);
        if (micro < 0) return -1;
        // A digit's weight depends on its place, so a shorter fraction is scaled up to six places:
        // "5" becomes 500000 in five steps, "05" becomes 50000 in four.
        for (std::size_t i = fraction.size(); i < 6; ++i) micro *= 10;
    }
    return seconds * 1000000 + micro;
}

// Reads the words, judges them together, and last picks the action. The caller has to look at
// action first: on Action::UsageError the message in error is what counts. argv[0] is skipped.
Options parse(int argc, const char* const* argv) {
    Options options;
    // Whether an option was given is kept apart from its value, for the repeat check in takeValue
    // and the combination checks after the loop: --speed beside a replay is refused even where the
    // value equals the default.
    bool help = false, version = false, replayGiven = false, speedGiven = false;
    bool showRecords = false, rebuildRecords = false;
    bool videoGiven = false, fromGiven = false, toGiven = false, scaleGiven = false;
    bool takeOverGiven = false, practiceGiven = false, pacingGiven = false;
    // --list-replays and the first other option given beside it, for its refusal.
    bool listReplays = false;
    std::string besideList;
    std::string screenOption;  // the last of --fullscreen and --windowed, for a refusal
    std::vector<std::string> others;
    std::string error;
    // A second call changes nothing, so the earliest complaint survives. The program's name is
    // added here; callers pass their text without it.
    auto fail = [&](const std::string& what) {
        if (error.empty()) error = kProgram + ": " + what;
    };

    // takeValue moves i on as well, when it uses up the following word as a value.
    for (int i = 1; i < argc && error.empty(); ++i) {
        // A null pointer reads as an empty word, which is no option and so lands in others.
        const std::string argument = argv[i] ? argv[i] : "";
        // --replay=FILE and --speed=PERCENT are the options with a value in the same word.
        std::string name = argument, inlineValue;
        bool hasInlineValue = false;
        // The split is at the first '=', so a value may contain more of them: "--replay=a=b" names
        // the file "a=b". Words that do not begin with "--" are left whole, which keeps a plain
        // file name with '=' intact.
        const std::size_t equals = argument.find('=');
        if (startsWith(argument, "--") && equals != std::string::npos) {
            name = argument.substr(0, equals);
            inlineValue = argument.substr(equals + 1);
            hasInlineValue = true;
        }
        // Has to be kept in step with the chain of branches below. A name missing here is refused
        // as unknown; a name added here without a branch of its own would fall into the last else
        // and be read as --replay. One with a value belongs in takesValue too.
        const bool known = name == "--help" || name == "-h" || name == "--version" ||
                           name == "--fullscreen" || name == "--windowed" || name == "--no-shake" ||
                           name == "--reduce-flashing" || name == "--verify" ||
                           name == "--no-record" || name == "--replay" || name == "--speed" ||
                           name == "--records" || name == "--rebuild-records" ||
                           name == "--export-video" || name == "--from" || name == "--to" ||
                           name == "--scale" || name == "--overwrite" || name == "--take-over" ||
                           name == "--practice" || name == "--list-replays" || name == "--pacing";
        if (!known) {
            // A single "-" counts as a plain argument. "--" has no special meaning and is refused
            // as an unknown option.
            if (startsWith(argument, "-") && argument != "-") {
                fail("unknown option " + shown(name));
                break;
            }
            others.push_back(argument);  // replays to verify, if --verify comes
            continue;
        }
        const bool takesValue = name == "--replay" || name == "--speed" || name == "--export-video" ||
                                name == "--from" || name == "--to" || name == "--scale" ||
                                name == "--take-over" || name == "--practice" || name == "--pacing";
        // --help and --version are not remembered, so either may stand beside --list-replays and
        // then wins when the action is picked.
        if (name == "--list-replays")
            listReplays = true;
        else if (besideList.empty() && name != "--help" && name != "-h" && name != "--version")
            besideList = name;
        // "--verify=FILE" is refused here: the files to verify are plain arguments, not a value.
        if (hasInlineValue && !takesValue) {
            fail("option " + shown(name) + " takes no value");
            break;
        }
        // The value of an option that takes one, once: after '=', or the next
        // argument unless it starts with '-'. False, the error said, if not.
        auto takeValue = [&](bool& given, const std::string& missing, std::string& value) {
            // `given` is the caller's flag and outlives this turn of the loop, so a repeat is
            // refused even with the same value.
            if (given) {
                fail("option " + shown(name) + " given twice");
                return false;
            }
            given = true;
            // The value after '=' is not tested for a leading '-', which is how a file named "-a"
            // can be given. It may also be empty, as in "--replay=", and the option's own check
            // has to deal with that.
            if (hasInlineValue) {
                value = inlineValue;
            } else if (i + 1 < argc && argv[i + 1] && !startsWith(argv[i + 1], "-")) {
                // Moving i on keeps the loop from reading the value again as a plain argument.
                value = argv[++i];
            } else {
                fail("option " + shown(name) + " " + missing);
                return false;
            }
            return true;
        };

        if (name == "--help" || name == "-h") {
            help = true;
        } else if (name == "--version") {
            version = true;
        } else if (name == "--fullscreen" || name == "--windowed") {
            // A later word overwrites an earlier one. The field also tells whether either was
            // given, which the table of uses asks through has_value().
            options.fullscreen = name == "--fullscreen";
            screenOption = name;
        } else if (name == "--no-shake") {
            options.noShake = true;
        } else if (name == "--reduce-flashing") {
            options.reduceFlashing = true;
        } else if (name == "--verify") {
            options.verify = true;
        } else if (name == "--no-record") {
            options.noRecord = true;
        } else if (name == "--records") {
            showRecords = true;
        } else if (name == "--rebuild-records") {
            rebuildRecords = true;
        } else if (name == "--overwrite") {
            options.overwrite = true;
        } else if (name == "--list-replays") {
            // Taken above: it only lists.
        } else if (name == "--export-video") {
            std::string file;
            if (!takeValue(videoGiven, "needs a file name ending in .mp4 or .webm", file)) break;
            // The lowered copy serves the ending test alone: "Run.MP4" passes and videoFile keeps
            // its capitals. The folder word is compared as typed, so "Videos" is refused.
            const std::string extension = lowered(file);
            if (file != kVideosFolderWord && !endsWith(extension, ".mp4") && !endsWith(extension, ".webm")) {
                fail("the video file must end in .mp4 or .webm, not " + shown(file));
                break;
            }
            options.videoFile = file;
        } else if (name == "--from" || name == "--to" || name == "--take-over") {
            std::string value;
            // Being a reference, it lets takeValue mark the right one of three flags: --from and
            // --to may stand together, but neither may come twice.
            bool& given = name == "--from" ? fromGiven : name == "--to" ? toGiven : takeOverGiven;
            if (!takeValue(given, "needs a time: " + kTimeForm, value)) break;
            const std::int64_t time = timeOf(value);
            if (time < 0) {
                fail("option " + shown(name) + " takes " + kTimeForm + ", not " + shown(value));
                break;
            }
            if (name == "--from") options.fromMicroseconds = time;
            else if (name == "--to") options.toMicroseconds = time;
            else options.takeOverMicroseconds = time;
        } else if (name == "--practice") {
            std::string value;
            if (!takeValue(practiceGiven, "needs a stage: a wave from 1 to 9, or boss", value)) break;
            options.practiceStage = stageOf(value);
            // 0 is stageOf's refusal and not a stage. It has been stored already, but a failure
            // discards these options.
            if (options.practiceStage == 0) {
                fail("option '--practice' takes a wave from 1 to 9, or boss, not " + shown(value));
                break;
            }
        } else if (name == "--pacing") {
            std::string value;
            if (!takeValue(pacingGiven, std::string("needs a mode: ") + Pacing::offeredList(), value)) break;
            PacingMode mode = PacingMode::Auto;
            if (!Pacing::read(value, mode)) {
                fail(std::string("option '--pacing' takes ") + Pacing::offeredList() + ", not " + shown(value));
                break;
            }
            options.pacing = mode;
        } else if (name == "--scale") {
            std::string value;
            if (!takeValue(scaleGiven, "needs a whole number from 1 to 6", value)) break;
            // One digit at most, so "10" and "02" are refused by their length.
            const std::int64_t scale = digitsOf(value, 1);
            if (scale < 1 || scale > 6) {
                fail("option '--scale' takes a whole number from 1 to 6, not " + shown(value));
                break;
            }
            options.videoScale = static_cast<int>(scale);
        } else if (name == "--speed") {
            const std::string speeds = GameSpeed::offeredList();
            std::string value;
            if (!takeValue(speedGiven, "needs a percentage: " + speeds, value)) break;
            // The -1 for text such as "80%" goes through the same test as a number that is not on
            // offer, so both share one message.
            const int percent = percentOf(value);
            if (!GameSpeed::offered(percent)) {
                fail("option '--speed' takes " + speeds + " (percent of the full speed), not " + shown(value));
                break;
            }
            options.speedPercent = percent;
        } else {  // --replay
            // The list of known names lets nothing else through to this last branch.
            std::string file;
            if (!takeValue(replayGiven,
                           "needs a file name (one starting with '-' is given as --replay=FILE)", file))
                break;
            // An empty value gets past takeValue, both as "--replay=" and as an empty next word.
            if (file.empty()) {
                fail("option '--replay' needs a file name");
                break;
            }
            options.replayFile = file;
        }
    }
    // From here on the options are judged together. Since these checks look at error first, a
    // later one can count on the earlier ones having passed.
    if (error.empty() && listReplays && !besideList.empty())
        fail("option '--list-replays' does not go with " + besideList);
    if (error.empty() && !others.empty() && !options.verify)
        fail("unexpected argument " + shown(others.front()) + " (to watch a replay: --replay FILE)");
    // One source of files is enough: plain arguments, or the file of --replay.
    if (error.empty() && options.verify && !replayGiven && others.empty())
        fail("option '--verify' needs a replay: --verify FILE... or --replay FILE --verify");
    // A run taken over goes on as a session of its own: never a check, a
    // video or the records' business, and always recorded.
    auto firstGiven = [](std::initializer_list<std::pair<bool, const char*>> given) {
        // The order of the list decides which option is named when several were given. An empty
        // result means that none was, so there is nothing to refuse.
        for (const auto& option : given)
            if (option.first) return std::string(option.second);
        return std::string();
    };
    const std::string besideTakeOver =
        firstGiven({{options.verify, "--verify"}, {videoGiven, "--export-video"}, {showRecords, "--records"},
                    {rebuildRecords, "--rebuild-records"}, {practiceGiven, "--practice"}});
    if (error.empty() && takeOverGiven && !besideTakeOver.empty())
        fail("option '--take-over' does not go with " + besideTakeOver);
    // The run to take over comes from --replay, which is why that option is missing from the list
    // above.
    if (error.empty() && takeOverGiven && !replayGiven) fail("option '--take-over' needs --replay FILE");
    // --replay is in this list because practice picks a kept run by itself.
    const std::string besidePractice =
        firstGiven({{replayGiven, "--replay"}, {options.verify, "--verify"}, {videoGiven, "--export-video"},
                    {showRecords, "--records"}, {rebuildRecords, "--rebuild-records"}});
    if (error.empty() && practiceGiven && !besidePractice.empty())
        fail("option '--practice' does not go with " + besidePractice);
    // Stands before the table of uses, which would refuse --no-record here as well, but without
    // giving the reason.
    if (error.empty() && options.noRecord && (takeOverGiven || practiceGiven))
        fail(takeOverGiven ? "option '--no-record' does not go with --take-over (a run taken over is always recorded)"
                           : "option '--no-record' does not go with --practice (a practice session is always recorded)");
    if (error.empty() && videoGiven && !replayGiven)
        fail("option '--export-video' needs --replay FILE");
    if (error.empty() && videoGiven && options.verify)
        fail("options '--export-video' and '--verify' go one at a time (an export verifies the replay too)");
    // Names the first in this fixed order, whatever the order typed: "--scale 2 --from 5"
    // complains of --from.
    if (error.empty() && !videoGiven && (fromGiven || toGiven || scaleGiven || options.overwrite))
        fail(std::string("option '") +
             (fromGiven ? "--from" : toGiven ? "--to" : scaleGiven ? "--scale" : "--overwrite") +
             "' goes with --export-video");
    // The video ends before --to, so equal times would leave nothing in it: "--from 95 --to 1:35"
    // compares 95000000 with itself and is refused.
    if (error.empty() && options.toMicroseconds && *options.toMicroseconds <= options.fromMicroseconds)
        fail("option '--to' must come after '--from'");
    if (error.empty() && showRecords && rebuildRecords)
        fail("options '--records' and '--rebuild-records' go one at a time");
    // An export has been made to need --replay by now, so the records beside an export are caught
    // here too.
    if (error.empty() && (showRecords || rebuildRecords) && (replayGiven || options.verify))
        fail(std::string("option '") + (showRecords ? "--records" : "--rebuild-records") +
             "' does not go with " + (replayGiven ? "--replay" : "--verify"));

    // An option that would do nothing for what is asked is refused rather
    // than left aside, so that nobody believes it did something.
    const std::string asked = showRecords       ? "--records"
                              : rebuildRecords  ? "--rebuild-records"
                              : options.verify  ? "--verify"
                              : videoGiven      ? "--export-video"
                              : takeOverGiven   ? "--take-over"
                              : practiceGiven   ? "--practice"
                              : replayGiven     ? "--replay"
                                                : "";
    // --help, --version and --list-replays are not in the chain above and count as playing here,
    // so "--help --speed 80" passes and shows the help. --replay comes last in that chain because
    // verifying, exporting and taking over can be given along with it.
    const bool playing = asked.empty();
    // From here to the end of the function this flag hides the function shown() that quotes
    // arguments, so the messages below cannot call it.
    const bool shown = !showRecords && !rebuildRecords && !options.verify;  // the game is drawn to be seen
    struct Use {
        bool given;
        std::string option;
        bool applies;
    };
    // Holds the options whose use depends on what is asked. With "--replay a --speed 80" the last
    // row is given but playing is false, so it is refused; "--replay a --no-shake" passes because
    // a watched replay is drawn. The first failing row supplies the message.
    const Use uses[] = {
        {options.fullscreen.has_value(), screenOption, shown && !videoGiven},  // an export is always windowed
        {pacingGiven, "--pacing", shown && !videoGiven},  // an export is written unseen, as fast as it goes
        {options.noShake, "--no-shake", shown},
        {options.reduceFlashing, "--reduce-flashing", shown},
        {options.noRecord, "--no-record", playing},
        {speedGiven, "--speed", playing},
    };
    // Printing the records plays no replay, so the explanation is left out there.
    const std::string ownSpeed = showRecords ? "" : " (a replay plays at the speed it was recorded at)";
    for (const Use& use : uses)
        if (error.empty() && use.given && !use.applies)
            fail("option '" + use.option + "' does not go with " + asked + (use.option == "--speed" ? ownSpeed : ""));

    // An error outranks --help: "--help --bogus" is a usage error. Returning a fresh Options keeps
    // values that were read before the failure from reaching the caller.
    if (!error.empty()) {
        Options failed;
        failed.action = Action::UsageError;
        failed.error = error;
        return failed;
    }
    if (options.verify) {
        // The file of --replay goes first wherever it stood: "--verify a b --replay c" checks c,
        // a, b. A file named twice stays in the list twice.
        if (replayGiven) options.verifyFiles.push_back(options.replayFile);
        options.verifyFiles.insert(options.verifyFiles.end(), others.begin(), others.end());
    }
    // The order is a ranking, with help above version and both above the rest. Verifying, taking
    // over, practice and watching set no action here; their own fields tell them apart.
    // --list-replays can come last because the checks left nothing but help or version beside it.
    if (help)
        options.action = Action::ShowHelp;
    else if (version)
        options.action = Action::ShowVersion;
    else if (showRecords)
        options.action = Action::ShowRecords;
    else if (rebuildRecords)
        options.action = Action::RebuildRecords;
    else if (videoGiven)
        options.action = Action::ExportVideo;
    else if (listReplays)
        options.action = Action::ListReplays;
    return options;
}

// Gives the status to exit with when the options alone settle it, or -1 when the action still has
// work to do and its outcome decides.
int exitStatus(const Options& options) {
    switch (options.action) {
        case Action::ShowHelp:
        case Action::ShowVersion: return 0;
        case Action::UsageError: return 2;
        // Naming the remaining actions without a default lets a compiler that warns about
        // unhandled enum values point here when an action is added.
        case Action::Play:
        case Action::ShowRecords:
        case Action::RebuildRecords:
        case Action::ExportVideo:
        case Action::ListReplays: break;
    }
    return -1;
}

// Written by hand, while parse's messages take the speeds and pacing modes from GameSpeed and
// Pacing. A change to either offer, to the scale's range or to the list of options has to be
// carried over here.
std::string usage() {
    return "usage: quillmarsh [OPTION]... [--verify FILE...]\n"
           "  -h, --help             show this help and exit\n"
           "      --version          show the version and exit\n"
           "      --fullscreen       start in fullscreen (the last of this and --windowed wins)\n"
           "      --windowed         start in a window, whatever the settings say\n"
           "      --no-shake         do not shake the screen\n"
           "      --reduce-flashing  draw the explosion's flashes dim and still\n"
           "      --replay FILE      watch the recorded session FILE instead of playing\n"
           "      --verify FILE...   check that the replays play back as recorded, then exit\n"
           "      --no-record        do not record this session in the replays folder\n"
           "      --speed PERCENT    play the whole game at 50, 60, 70, 80, 90 or 100 % of its speed\n"
           "      --records          print your records and exit (no display needed)\n"
           "      --rebuild-records  write the records again from what the kept replays prove\n"
           "      --list-replays     list the kept replays, newest first, and exit (no display needed)\n"
           "      --export-video OUT with --replay: write the replay as a video, OUT.mp4 or OUT.webm\n"
           "      --from WHEN        with --export-video: begin at WHEN (95, 95.5 or 1:35)\n"
           "      --to WHEN          with --export-video: end before WHEN\n"
           "      --scale N          with --export-video: N video pixels a game pixel, 1 to 6 (2)\n"
           "      --overwrite        with --export-video: replace OUT if it is there\n"
           "      --take-over WHEN   with --replay: take the run over at WHEN (95, 95.5 or 1:35)\n"
           "      --practice STAGE   take over your furthest run where STAGE begins: 1 to 9, or boss\n"
           "      --pacing MODE      when each pass is shown: auto, vsync, vrr or off (see below)\n";
}

// The pieces join with + because usage() returns a std::string; two bare literals could not be
// added that way. The text repeats rules that parse enforces, such as which options go together,
// and has to change with them. The last literal ends in a newline, so systemHelpText() begins on a
// line of its own.
std::string helpText() {
    return "Quillmarsh: a single-screen arena action game.\n"
           "\n" +
           usage() +
           "\n"
           "Controls: there is no fixed key map. On the title screen, hold any key (or a\n"
           "gamepad button) to choose the keyboard (or that gamepad), then hold the key\n"
           "or button for each of Left, Down, Right, Jump and Shoot in turn.\n"
           "  Left, Right        run\n"
           "  Jump               jump; hold it for a higher jump\n"
           "  Shoot              hold to charge a throw, release to throw\n"
           "  Down               on the pedestal, standing still: mute or unmute the music\n"
           "  Escape             pause and resume\n"
           "  F11, Alt+Enter     switch between fullscreen and a window\n"
           "  F12                save a screenshot (not on the title screen, nor when bound)\n"
           "While watching a replay:\n"
           "  Space              pause and resume\n"
           "  Left, Right        5 seconds back, 5 seconds forward\n"
           "  Page Up, Page Down to where the previous, or the next, wave's countdown begins\n"
           "  Home               back to the first pass\n"
           "  comma, period      while paused: one pass back, one pass forward\n"
           "  Tab                hold for 4x speed\n"
           "  Enter              take over: play on yourself from the pass shown\n"
           "On the game-over screen of a session of your own:\n"
           "  F5                 try this wave again from its countdown (practice)\n"
           "After taking over (Enter, --take-over, --practice, or F5 as above), with\n"
           "PRACTICE in the picture's corner:\n"
           "  F5                 try again from the moment you took over\n"
           "When F5 is bound as a control, it is that control and nothing else.\n"
           "\n"
           "Replays: --replay best watches the replay of your best victory (or, with no\n"
           "victory yet, of your furthest run), --replay last the newest replay; a file\n"
           "named best or last is given as ./best or ./last. --verify FILE... (and --replay\n"
           "FILE --verify) and --rebuild-records play the replays through the game's rules\n"
           "alone: no display needed, unseen and unheard, many times faster than real time\n"
           "and several at once; --verify says a line a replay when there are several.\n"
           "--list-replays lists the kept replays, newest first: when each began, its\n"
           "length, the furthest stage it reached, the game speed, and whether it was\n"
           "interrupted or taken over. The game remembers what each replay it saves holds;\n"
           "a replay it did not save itself (one copied in) is checked once.\n"
           "\n"
           "Taking over a run: --replay FILE --take-over WHEN puts the game where the\n"
           "replay is at WHEN, counted in the replay's own time as --from counts it, and\n"
           "you play on from there. --practice STAGE (a wave from 1 to 9, or boss) takes\n"
           "over the kept run that got furthest of those that reached STAGE, where its\n"
           "countdown begins.\n"
           "A session taken over is recorded, and kept out of your records.\n"
           "\n"
           "Output: results (verdicts, facts, records, where a screenshot or a video went)\n"
           "go to standard output; errors and warnings go to standard error, each line\n"
           "beginning with \"quillmarsh: \". So quillmarsh --verify *.qmreplay >report.txt\n"
           "keeps the report and still shows what went wrong. An option that would do\n"
           "nothing for what is asked is a usage error: --speed beside a replay (which\n"
           "plays at its own speed), --no-record with anything but playing, --fullscreen\n"
           "and --windowed with --verify, the records or an export, and --no-shake and\n"
           "--reduce-flashing with --verify or the records.\n"
           "\n"
           "Pacing: the game plays 60 passes a second (fewer at a slower speed).\n"
           "--pacing auto (the default, or the pacing setting) shows them on the\n"
           "display's beat, with vertical sync, where the driver honours it and the\n"
           "refresh rate is known, else by the clock as --pacing off does; --pacing vsync\n"
           "does the same but says when it cannot; --pacing vrr presents each pass at its\n"
           "own time with vertical sync on, for a variable-refresh display in fullscreen.\n"
           "At 60, 120 or 240 Hz every pass is shown evenly (1, 2 or 4 refreshes each),\n"
           "and at 59.94 Hz the game follows the display, 0.1 % slower, the music with it.\n"
           "75, 144 or 165 Hz cannot show 60 passes evenly (144 Hz shows them 2 or 3\n"
           "refreshes each): choose 120 Hz, or variable refresh with --pacing vrr. With\n"
           "--pacing given, one line at the start says what the game found and chose.\n"
           "QUILLMARSH_PRESENT_LOG=FILE writes one line per frame shown into FILE: the\n"
           "pass shown and the time its frame was presented, in nanoseconds.\n"
           "\n"
           "Sharing a run: --replay FILE --export-video run.mp4 writes the replay as a\n"
           "video, one frame a pass, with the game's own sound: H.264 and AAC in .mp4,\n"
           "VP9 and Opus in .webm, at 800x600 (--scale 2). The whole replay is played\n"
           "unseen, faster than real time, and must verify; --from and --to keep a part of\n"
           "it, counted in the replay's own time. The sound is the game's own mix: your\n"
           "volume settings do not apply to a video, mute and the game's fades do. With\n"
           "--export-video videos and no terminal to print on (the desktop's action),\n"
           "the window says where the video went until a key is pressed.\n"
           + systemHelpText();
}

// kProgram being a std::string makes the additions work with the macro's text. A build without the
// macro stops at the #error above.
std::string versionText() { return kProgram + " " + QUILLMARSH_VERSION; }

}  // namespace CommandLine
