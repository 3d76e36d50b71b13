/*
 * Pins down how words on the command line become an action, settings or a one-line error, and what
 * the program's own texts say about them. Tables of words go through CommandLine::parse(), and
 * describe() flattens a good result into one string, so that a single comparison covers both what
 * was set and what was left alone. Bad lines are compared with their exact message, or with its
 * opening where two clashing options must be named. The later tests match --take-over against
 * --from, check the exit statuses, and search the usage, help, manual and README, the last two
 * read from disk relative to the working directory.
 */
#include "CommandLine.h"
#include "PlayTime.h"
#include "VideoExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

using CommandLine::Action;
using CommandLine::Options;

namespace {

// Parses the words as if they followed the program's name.
Options parseWords(std::initializer_list<const char*> words) {
    // Laid out as main() receives its arguments: the program's name, the words, then a null
    // pointer that the count leaves out. {"--speed", "50"} makes four entries and a count of 3.
    // The null must be pushed before the size is taken, because the call below subtracts one for
    // it.
    std::vector<const char*> argv = {"quillmarsh"};
    argv.insert(argv.end(), words.begin(), words.end());
    argv.push_back(nullptr);
    return CommandLine::parse(static_cast<int>(argv.size() - 1), argv.data());
}

// Writes the parts in a fixed order, whatever order the words came in, so the expected strings in
// the table follow this function and not the command line: --windowed --speed 60 --no-record gives
// "play fullscreen=no no-record speed=60". Parts that were not set are left out, except for
// fullscreen, which is always written. Changing the wording or the order here means changing each
// expected string that holds the part.
std::string describe(const Options& o) {
    // Indexed by the numeric value of Action, so the names must stand in the order in which the
    // enum declares its values. A value added in the middle of the enum would shift the names
    // after it, and one past the last name would read beyond the array.
    const char* actions[] = {"play", "help", "version", "error", "records", "rebuild-records", "export",
                             "list-replays"};
    std::string text = actions[static_cast<int>(o.action)];
    text += " fullscreen=";
    // Three states are told apart: an empty optional means that neither --fullscreen nor
    // --windowed was given, which must stay different from an explicit "no" so that the player's
    // settings can decide.
    text += o.fullscreen ? (*o.fullscreen ? "yes" : "no") : "settings";
    if (o.noShake) text += " no-shake";
    if (o.reduceFlashing) text += " reduce-flashing";
    if (!o.replayFile.empty()) text += " replay=" + o.replayFile;
    // The flag and the list are written separately, so a verify with an empty list would still
    // show as a bare " verify" and fail the comparison. The order of the files is kept as parsed,
    // which lets the table check that the one from --replay comes first.
    if (o.verify) {
        text += " verify";
        for (const std::string& file : o.verifyFiles) text += " " + file;
    }
    if (o.noRecord) text += " no-record";
    // Tested for presence and not for its value: --speed 100 shows as "speed=100", while no
    // --speed at all shows nothing.
    if (o.speedPercent) text += " speed=" + std::to_string(*o.speedPercent);
    // The scale and the times are written only beside a video file, because the scale has a value
    // (2) and the start has one (0) even when their options were not given. Without this condition
    // they would turn up in the text of each plain "play" case.
    if (!o.videoFile.empty()) {
        text += " video=" + o.videoFile + " scale=" + std::to_string(o.videoScale) +
                " from=" + std::to_string(o.fromMicroseconds) + "us";
        if (o.toMicroseconds) text += " to=" + std::to_string(*o.toMicroseconds) + "us";
        if (o.overwrite) text += " overwrite";
    }
    // Also an optional, since 0 is a valid moment: --take-over 0 must show as "take-over=0us" and
    // not vanish as if it had not been given. The practice stage below can use a plain 0 for
    // "none", because stages start at 1, with boss as 10.
    if (o.takeOverMicroseconds) text += " take-over=" + std::to_string(*o.takeOverMicroseconds) + "us";
    if (o.practiceStage) text += " practice=" + std::to_string(o.practiceStage);
    if (o.pacing) text += std::string(" pacing=") + Pacing::nameOf(*o.pacing);
    // No expected string in the table of good lines has brackets, so a line that is wrongly
    // refused fails its comparison and shows the parser's message in the output.
    if (!o.error.empty()) text += " [" + o.error + "]";
    return text;
}

// Returns an empty string when the file cannot be opened, since reading from an unopened stream
// ends at once. Callers therefore have to check for empty text before searching it. Binary mode
// keeps the bytes as they are on disk, without any translation of line ends.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Good lines only: each row gives the words and the describe() text they must lead to. A row also
// fails when an option sets something it should not, because the extra part appears in the text.
TEST(CommandLine, EachOptionAndItsCombinations) {
    struct Case {
        // An initializer_list does not own its words. It is valid here because the array behind it
        // lives as long as the local table it initializes; a Case copied out of this function
        // would be left pointing at nothing.
        std::initializer_list<const char*> words;
        const char* expected;
    };
    // Rules worth knowing before changing a row: the last of --fullscreen and --windowed wins;
    // --help wins over --version and over the listing actions even when it comes later; a value
    // starting with '-' is accepted only after '='. Times become whole microseconds: 1:35.75 is
    // 95.75 s, so 95750000us, and 1:02:03.5 is 3600 + 120 + 3.5 s, so 3723500000us. Leading zeros
    // are fine for --speed ("090" is 90), though not for --practice.
    const Case cases[] = {
        {{}, "play fullscreen=settings"},
        {{"--help"}, "help fullscreen=settings"},
        {{"-h"}, "help fullscreen=settings"},
        {{"--version"}, "version fullscreen=settings"},
        {{"--version", "--help"}, "help fullscreen=settings"},
        {{"--fullscreen"}, "play fullscreen=yes"},
        {{"--windowed"}, "play fullscreen=no"},
        {{"--pacing", "vsync"}, "play fullscreen=settings pacing=vsync"},
        {{"--pacing=VRR", "--no-record"}, "play fullscreen=settings no-record pacing=vrr"},
        {{"--replay", "a.qmr", "--pacing", "off"}, "play fullscreen=settings replay=a.qmr pacing=off"},
        {{"--practice", "boss", "--pacing", "auto"}, "play fullscreen=settings practice=10 pacing=auto"},
        {{"--replay", "a", "--take-over", "5", "--pacing", "off"},
         "play fullscreen=settings replay=a take-over=5000000us pacing=off"},
        {{"--fullscreen", "--windowed"}, "play fullscreen=no"},
        {{"--windowed", "--fullscreen"}, "play fullscreen=yes"},
        {{"--no-shake"}, "play fullscreen=settings no-shake"},
        {{"--reduce-flashing"}, "play fullscreen=settings reduce-flashing"},
        {{"--no-record"}, "play fullscreen=settings no-record"},
        {{"--replay", "run.qmr"}, "play fullscreen=settings replay=run.qmr"},
        {{"--replay=run.qmr"}, "play fullscreen=settings replay=run.qmr"},
        {{"--replay=-odd name.qmr"}, "play fullscreen=settings replay=-odd name.qmr"},
        {{"--replay", "./-odd.qmr"}, "play fullscreen=settings replay=./-odd.qmr"},
        {{"--replay", "a.qmr", "--verify"}, "play fullscreen=settings replay=a.qmr verify a.qmr"},
        {{"--verify", "--replay", "a.qmr"}, "play fullscreen=settings replay=a.qmr verify a.qmr"},
        // Words that are no option are the replays --verify checks, --replay's first.
        {{"--verify", "a.qmr", "-", "best"}, "play fullscreen=settings verify a.qmr - best"},
        {{"b.qmr", "--replay", "a.qmr", "--verify", "c.qmr"},
         "play fullscreen=settings replay=a.qmr verify a.qmr b.qmr c.qmr"},
        {{"--replay", "a.qmr", "--windowed", "--no-shake", "--reduce-flashing"},
         "play fullscreen=no no-shake reduce-flashing replay=a.qmr"},
        {{"--no-shake", "--reduce-flashing", "--fullscreen", "--no-record"},
         "play fullscreen=yes no-shake reduce-flashing no-record"},
        {{"--no-shake", "--no-shake"}, "play fullscreen=settings no-shake"},
        {{"--records"}, "records fullscreen=settings"},
        {{"--rebuild-records"}, "rebuild-records fullscreen=settings"},
        {{"--records", "--help"}, "help fullscreen=settings"},
        // The words best and last are left for the program to find; ./best is a file.
        {{"--replay", "best"}, "play fullscreen=settings replay=best"},
        {{"--replay=last", "--verify"}, "play fullscreen=settings replay=last verify last"},
        {{"--replay", "./best"}, "play fullscreen=settings replay=./best"},
        {{"--speed", "50"}, "play fullscreen=settings speed=50"},
        {{"--speed=70"}, "play fullscreen=settings speed=70"},
        {{"--speed", "100"}, "play fullscreen=settings speed=100"},
        {{"--speed", "090"}, "play fullscreen=settings speed=90"},
        {{"--windowed", "--speed", "60", "--no-record"}, "play fullscreen=no no-record speed=60"},
        {{"--replay", "best", "--export-video", "run.mp4"},
         "export fullscreen=settings replay=best video=run.mp4 scale=2 from=0us"},
        {{"--export-video=Run.WebM", "--replay=a.qmr", "--scale", "6", "--overwrite", "--no-shake"},
         "export fullscreen=settings no-shake replay=a.qmr video=Run.WebM scale=6 from=0us overwrite"},
        {{"--replay", "a.qmr", "--export-video", "videos", "--from", "95.5", "--to=1:35.75"},
         "export fullscreen=settings replay=a.qmr video=videos scale=2 from=95500000us to=95750000us"},
        {{"--replay", "a.qmr", "--export-video", "a.mp4", "--from", "0:00.000001", "--to", "99:59"},
         "export fullscreen=settings replay=a.qmr video=a.mp4 scale=2 from=1us to=5999000000us"},
        {{"--replay", "a.qmr", "--export-video", "a.mp4", "--scale=1", "--to", "1"},
         "export fullscreen=settings replay=a.qmr video=a.mp4 scale=1 from=0us to=1000000us"},
        // WHEN as --from takes it; the play options go with a run taken over.
        {{"--replay", "a.qmr", "--take-over", "95.5"}, "play fullscreen=settings replay=a.qmr take-over=95500000us"},
        // Past an hour, as the game shows a time there.
        {{"--replay", "a.qmr", "--take-over", "1:02:03.5"}, "play fullscreen=settings replay=a.qmr take-over=3723500000us"},
        {{"--take-over=1:35", "--replay=last", "--fullscreen", "--no-shake"},
         "play fullscreen=yes no-shake replay=last take-over=95000000us"},
        {{"--replay", "a.qmr", "--take-over", "0"}, "play fullscreen=settings replay=a.qmr take-over=0us"},
        {{"--replay", "a.qmr", "--take-over", "0:00.000001", "--reduce-flashing"},
         "play fullscreen=settings reduce-flashing replay=a.qmr take-over=1us"},
        {{"--practice", "1"}, "play fullscreen=settings practice=1"},
        {{"--practice=9"}, "play fullscreen=settings practice=9"},
        {{"--practice", "boss"}, "play fullscreen=settings practice=10"},
        {{"--windowed", "--practice", "7", "--reduce-flashing", "--no-shake"},
         "play fullscreen=no no-shake reduce-flashing practice=7"},
        // The video is drawn as the game is, with the comfort options.
        {{"--replay", "a.qmr", "--export-video", "a.mp4", "--reduce-flashing", "--no-shake"},
         "export fullscreen=settings no-shake reduce-flashing replay=a.qmr video=a.mp4 scale=2 from=0us"},
        {{"--list-replays"}, "list-replays fullscreen=settings"},
        {{"--list-replays", "--list-replays"}, "list-replays fullscreen=settings"},
        {{"--list-replays", "-h"}, "help fullscreen=settings"},
        {{"--version", "--list-replays"}, "version fullscreen=settings"},
    };
    // The checks are EXPECT and not ASSERT, so one failing row does not hide the rows after it.
    // The words are joined again only to say in the output which row failed.
    for (const Case& c : cases) {
        const Options options = parseWords(c.words);
        std::string words;
        for (const char* w : c.words) words += std::string(w) + " ";
        EXPECT_EQ(describe(options), c.expected) << words;
        EXPECT_TRUE(options.error.empty()) << words;
    }
}

// Bad lines only. The messages are compared whole, so any change to their wording in the parser
// has to be made here too. Where several things are wrong, the row also fixes which one is
// reported: of --bogus and --also-bogus, the first.
TEST(CommandLine, EachErrorSaysWhatIsWrongInOneLine) {
    struct Case {
        std::initializer_list<const char*> words;
        const char* message;
    };
    // An unknown option is named without its value, so --foo=bar is reported as '--foo'. A
    // following word that starts with '-' is not taken as a value: "--speed -50" is told that a
    // percentage is missing, while "--speed=" is told that '' is wrong. The speed
    // 18446744073709551676 is 2^64 + 60, which would wrap to the valid 60 in unsigned 64-bit
    // arithmetic, so it must be refused before or despite the overflow. --to has to be strictly
    // later than --from: 1:30 and 90 are the same moment and are refused.
    const Case cases[] = {
        {{"--foo"}, "quillmarsh: unknown option '--foo'"},
        {{"--foo=bar"}, "quillmarsh: unknown option '--foo'"},
        {{"-x"}, "quillmarsh: unknown option '-x'"},
        {{"-hv"}, "quillmarsh: unknown option '-hv'"},
        {{"--Help"}, "quillmarsh: unknown option '--Help'"},
        {{"--"}, "quillmarsh: unknown option '--'"},
        {{"--no-shake", "--bogus", "--also-bogus"}, "quillmarsh: unknown option '--bogus'"},
        {{"run.qmr"}, "quillmarsh: unexpected argument 'run.qmr' (to watch a replay: --replay FILE)"},
        {{"-"}, "quillmarsh: unexpected argument '-' (to watch a replay: --replay FILE)"},
        {{"--replay", "a.qmr", "b.qmr"},
         "quillmarsh: unexpected argument 'b.qmr' (to watch a replay: --replay FILE)"},
        {{"--replay"},
         "quillmarsh: option '--replay' needs a file name (one starting with '-' is given as --replay=FILE)"},
        {{"--replay", "--verify"},
         "quillmarsh: option '--replay' needs a file name (one starting with '-' is given as --replay=FILE)"},
        {{"--replay="}, "quillmarsh: option '--replay' needs a file name"},
        {{"--replay", ""}, "quillmarsh: option '--replay' needs a file name"},
        {{"--replay", "a", "--replay", "b"}, "quillmarsh: option '--replay' given twice"},
        {{"--verify"}, "quillmarsh: option '--verify' needs a replay: --verify FILE... or --replay FILE --verify"},
        {{"--verify", "--no-record"},
         "quillmarsh: option '--verify' needs a replay: --verify FILE... or --replay FILE --verify"},
        {{"--verify", "a.qmr", "--bogus"}, "quillmarsh: unknown option '--bogus'"},
        {{"--verify", "a.qmr", "--records"}, "quillmarsh: option '--records' does not go with --verify"},
        {{"--fullscreen=yes"}, "quillmarsh: option '--fullscreen' takes no value"},
        {{"--help=me"}, "quillmarsh: option '--help' takes no value"},
        {{"--records", "--rebuild-records"}, "quillmarsh: options '--records' and '--rebuild-records' go one at a time"},
        {{"--records", "--replay", "best"}, "quillmarsh: option '--records' does not go with --replay"},
        {{"--replay=a.qmr", "--rebuild-records"}, "quillmarsh: option '--rebuild-records' does not go with --replay"},
        {{"--list-replays", "--records"}, "quillmarsh: option '--list-replays' does not go with --records"},
        {{"--no-shake", "--list-replays", "--fullscreen"},
         "quillmarsh: option '--list-replays' does not go with --no-shake"},
        {{"--list-replays", "--replay=a.qmr"}, "quillmarsh: option '--list-replays' does not go with --replay"},
        {{"--list-replays", "--verify", "a.qmr"}, "quillmarsh: option '--list-replays' does not go with --verify"},
        {{"--speed", "50", "--list-replays"}, "quillmarsh: option '--list-replays' does not go with --speed"},
        {{"--list-replays=all"}, "quillmarsh: option '--list-replays' takes no value"},
        {{"--list-replays", "all"},
         "quillmarsh: unexpected argument 'all' (to watch a replay: --replay FILE)"},
        {{"--records=all"}, "quillmarsh: option '--records' takes no value"},
        {{"--speed"}, "quillmarsh: option '--speed' needs a percentage: 50, 60, 70, 80, 90 or 100"},
        {{"--pacing"}, "quillmarsh: option '--pacing' needs a mode: auto, vsync, vrr or off"},
        {{"--pacing", "bogus"}, "quillmarsh: option '--pacing' takes auto, vsync, vrr or off, not 'bogus'"},
        {{"--pacing=", "--windowed"}, "quillmarsh: option '--pacing' takes auto, vsync, vrr or off, not ''"},
        {{"--pacing", "off", "--pacing", "off"}, "quillmarsh: option '--pacing' given twice"},
        {{"--speed", "--windowed"}, "quillmarsh: option '--speed' needs a percentage: 50, 60, 70, 80, 90 or 100"},
        {{"--speed", "-50"}, "quillmarsh: option '--speed' needs a percentage: 50, 60, 70, 80, 90 or 100"},
        {{"--speed="},
         "quillmarsh: option '--speed' takes 50, 60, 70, 80, 90 or 100 (percent of the full speed), not ''"},
        {{"--speed", "40"},
         "quillmarsh: option '--speed' takes 50, 60, 70, 80, 90 or 100 (percent of the full speed), not '40'"},
        {{"--speed", "110"},
         "quillmarsh: option '--speed' takes 50, 60, 70, 80, 90 or 100 (percent of the full speed), not '110'"},
        {{"--speed", "75"},
         "quillmarsh: option '--speed' takes 50, 60, 70, 80, 90 or 100 (percent of the full speed), not '75'"},
        {{"--speed=0"},
         "quillmarsh: option '--speed' takes 50, 60, 70, 80, 90 or 100 (percent of the full speed), not '0'"},
        {{"--speed", "70%"},
         "quillmarsh: option '--speed' takes 50, 60, 70, 80, 90 or 100 (percent of the full speed), not '70%'"},
        {{"--speed", "0.5"},
         "quillmarsh: option '--speed' takes 50, 60, 70, 80, 90 or 100 (percent of the full speed), not '0.5'"},
        {{"--speed", "slow"},
         "quillmarsh: option '--speed' takes 50, 60, 70, 80, 90 or 100 (percent of the full speed), not 'slow'"},
        {{"--speed", "18446744073709551676"},
         "quillmarsh: option '--speed' takes 50, 60, 70, 80, 90 or 100 (percent of the full speed), "
         "not '18446744073709551676'"},
        {{"--speed", "50", "--speed=60"}, "quillmarsh: option '--speed' given twice"},
        {{"--replay", "a", "--export-video", "run.avi"},
         "quillmarsh: the video file must end in .mp4 or .webm, not 'run.avi'"},
        {{"--replay", "a", "--export-video", "mp4"}, "quillmarsh: the video file must end in .mp4 or .webm, not 'mp4'"},
        {{"--replay", "a", "--export-video", ".mp4.gif"},
         "quillmarsh: the video file must end in .mp4 or .webm, not '.mp4.gif'"},
        {{"--replay", "a", "--export-video"},
         "quillmarsh: option '--export-video' needs a file name ending in .mp4 or .webm"},
        {{"--export-video", "a.mp4"}, "quillmarsh: option '--export-video' needs --replay FILE"},
        {{"--replay", "a", "--export-video", "a.mp4", "--verify"},
         "quillmarsh: options '--export-video' and '--verify' go one at a time (an export verifies the replay too)"},
        {{"--replay", "a", "--from", "1"}, "quillmarsh: option '--from' goes with --export-video"},
        {{"--replay", "a", "--overwrite"}, "quillmarsh: option '--overwrite' goes with --export-video"},
        {{"--replay", "a", "--export-video", "a.mp4", "--from", "10", "--to", "9.5"},
         "quillmarsh: option '--to' must come after '--from'"},
        {{"--replay", "a", "--export-video", "a.mp4", "--from", "1:30", "--to", "90"},
         "quillmarsh: option '--to' must come after '--from'"},
        {{"--replay", "a", "--export-video", "a.mp4", "--scale", "7"},
         "quillmarsh: option '--scale' takes a whole number from 1 to 6, not '7'"},
        {{"--replay", "a", "--export-video", "a.mp4", "--scale", "0"},
         "quillmarsh: option '--scale' takes a whole number from 1 to 6, not '0'"},
        {{"--replay", "a", "--export-video", "a.mp4", "--scale", "2.5"},
         "quillmarsh: option '--scale' takes a whole number from 1 to 6, not '2.5'"},
        {{"--replay", "a", "--export-video", "a.mp4", "--from", "-5"},
         "quillmarsh: option '--from' needs a time: seconds (95, 95.5) or minutes and seconds (1:35)"},
        // A bad time, whatever is wrong with it.
        {{"--replay", "a", "--export-video", "a.mp4", "--to", "1:5"},
         "quillmarsh: option '--to' takes seconds (95, 95.5) or minutes and seconds (1:35), not '1:5'"},
        {{"--replay", "a", "--export-video", "a.mp4", "--to", "1:60"},
         "quillmarsh: option '--to' takes seconds (95, 95.5) or minutes and seconds (1:35), not '1:60'"},
        {{"--replay", "a", "--export-video", "a.mp4", "--to", "1e3"},
         "quillmarsh: option '--to' takes seconds (95, 95.5) or minutes and seconds (1:35), not '1e3'"},
        {{"--replay", "a", "--export-video", "a.mp4", "--to", "5."},
         "quillmarsh: option '--to' takes seconds (95, 95.5) or minutes and seconds (1:35), not '5.'"},
        {{"--replay", "a", "--export-video", "a.mp4", "--to", "0.1234567"},
         "quillmarsh: option '--to' takes seconds (95, 95.5) or minutes and seconds (1:35), not '0.1234567'"},
        {{"--replay", "a", "--export-video", "a.mp4", "--to", "1:2:03"},
         "quillmarsh: option '--to' takes seconds (95, 95.5) or minutes and seconds (1:35), not '1:2:03'"},
        {{"--replay", "a", "--export-video", "a.mp4", "--to", "1:60:00"},
         "quillmarsh: option '--to' takes seconds (95, 95.5) or minutes and seconds (1:35), not '1:60:00'"},
        {{"--replay", "a", "--export-video", "a.mp4", "--to", "1:02:03:04"},
         "quillmarsh: option '--to' takes seconds (95, 95.5) or minutes and seconds (1:35), not '1:02:03:04'"},
        {{"--replay", "a", "--export-video", "a.mp4", "--to", "nan"},
         "quillmarsh: option '--to' takes seconds (95, 95.5) or minutes and seconds (1:35), not 'nan'"},
        {{"--replay", "a", "--export-video", "a.mp4", "--to", "99999999"},
         "quillmarsh: option '--to' takes seconds (95, 95.5) or minutes and seconds (1:35), not '99999999'"},
        {{"--replay", "a", "--export-video", "a.mp4", "--to="},
         "quillmarsh: option '--to' takes seconds (95, 95.5) or minutes and seconds (1:35), not ''"},
        {{"--take-over", "5"}, "quillmarsh: option '--take-over' needs --replay FILE"},
        {{"--replay", "a", "--take-over"},
         "quillmarsh: option '--take-over' needs a time: seconds (95, 95.5) or minutes and seconds (1:35)"},
        {{"--replay", "a", "--take-over", "--windowed"},
         "quillmarsh: option '--take-over' needs a time: seconds (95, 95.5) or minutes and seconds (1:35)"},
        {{"--replay", "a", "--take-over=1:60"},
         "quillmarsh: option '--take-over' takes seconds (95, 95.5) or minutes and seconds (1:35), not '1:60'"},
        {{"--replay", "a", "--take-over", "wave3"},
         "quillmarsh: option '--take-over' takes seconds (95, 95.5) or minutes and seconds (1:35), not 'wave3'"},
        {{"--replay", "a", "--take-over", "5", "--take-over=6"}, "quillmarsh: option '--take-over' given twice"},
        {{"--replay", "a", "--take-over", "5", "--verify"}, "quillmarsh: option '--take-over' does not go with --verify"},
        {{"--replay", "a", "--take-over", "5", "--export-video", "a.mp4"},
         "quillmarsh: option '--take-over' does not go with --export-video"},
        {{"--take-over", "5", "--records"}, "quillmarsh: option '--take-over' does not go with --records"},
        {{"--rebuild-records", "--take-over", "5"},
         "quillmarsh: option '--take-over' does not go with --rebuild-records"},
        {{"--practice", "3", "--take-over", "5"}, "quillmarsh: option '--take-over' does not go with --practice"},
        {{"--replay", "a", "--take-over", "5", "--no-record"},
         "quillmarsh: option '--no-record' does not go with --take-over (a run taken over is always recorded)"},
        {{"--practice"}, "quillmarsh: option '--practice' needs a stage: a wave from 1 to 9, or boss"},
        {{"--practice", "--fullscreen"}, "quillmarsh: option '--practice' needs a stage: a wave from 1 to 9, or boss"},
        {{"--practice", "0"}, "quillmarsh: option '--practice' takes a wave from 1 to 9, or boss, not '0'"},
        {{"--practice", "10"}, "quillmarsh: option '--practice' takes a wave from 1 to 9, or boss, not '10'"},
        {{"--practice", "07"}, "quillmarsh: option '--practice' takes a wave from 1 to 9, or boss, not '07'"},
        {{"--practice", "Boss"}, "quillmarsh: option '--practice' takes a wave from 1 to 9, or boss, not 'Boss'"},
        {{"--practice="}, "quillmarsh: option '--practice' takes a wave from 1 to 9, or boss, not ''"},
        {{"--practice", "2", "--practice", "2"}, "quillmarsh: option '--practice' given twice"},
        {{"--practice", "2", "--replay", "a"}, "quillmarsh: option '--practice' does not go with --replay"},
        {{"--practice", "2", "--verify", "a"}, "quillmarsh: option '--practice' does not go with --verify"},
        {{"--practice", "2", "--export-video", "a.mp4"},
         "quillmarsh: option '--practice' does not go with --export-video"},
        {{"--practice", "boss", "--records"}, "quillmarsh: option '--practice' does not go with --records"},
        {{"--practice", "boss", "--rebuild-records"},
         "quillmarsh: option '--practice' does not go with --rebuild-records"},
        {{"--practice", "boss", "--no-record"},
         "quillmarsh: option '--no-record' does not go with --practice (a practice session is always recorded)"},
        // An error wins over --help and --version.
        {{"--help", "--foo"}, "quillmarsh: unknown option '--foo'"},
        {{"--version", "stray"}, "quillmarsh: unexpected argument 'stray' (to watch a replay: --replay FILE)"},
        // What cannot be shown is not printed as it is.
        {{"--bad\x1b[2J"}, "quillmarsh: unknown option '--bad?[2J'"},
    };
    // Each row is held to the same contract beside its own message: the action is UsageError, the
    // exit status is 2, and the message is a single line without a line end.
    for (const Case& c : cases) {
        const Options options = parseWords(c.words);
        std::string words;
        // Quotes around each word keep an empty one visible in the output, as in the row
        // {"--replay", ""}.
        for (const char* w : c.words) words += std::string("'") + w + "' ";
        EXPECT_EQ(options.action, Action::UsageError) << words;
        EXPECT_EQ(options.error, c.message) << words;
        EXPECT_EQ(CommandLine::exitStatus(options), 2) << words;
        EXPECT_EQ(options.error.find('\n'), std::string::npos);
        // Nothing else is set from a line with an error.
        EXPECT_FALSE(options.fullscreen.has_value()) << words;
        // This covers values that were read before the fault was met: in "--replay a --replay b"
        // the first file name was good, and "--speed 50 --speed=60" starts with a good speed, yet
        // both fields must come back unset.
        EXPECT_TRUE(options.replayFile.empty()) << words;
        EXPECT_FALSE(options.speedPercent.has_value()) << words;
    }
    // A long word is cut in the message. Of these 202 characters the first 60 are kept, the two
    // dashes and 58 of the x, and "..." marks the cut. The string is a named variable so that the
    // pointer handed to parseWords() stays valid during the call.
    const std::string longWord = "--" + std::string(200, 'x');
    const Options tooLong = parseWords({longWord.c_str()});
    EXPECT_EQ(tooLong.error, "quillmarsh: unknown option '--" + std::string(58, 'x') + "...'");
}

// An option that would do nothing for the action asked is refused, naming
// both options, in any order: the comfort options where no picture is
// shown, the window's where the window is not the player's, --speed where a
// replay keeps its own and --no-record where nothing is recorded.
struct Inapplicable {
    // A vector and not an initializer_list as in the tables above, because GoogleTest makes copies
    // of the parameters, and each copy then holds its own list of pointers. The words themselves
    // are string literals, which live as long as the program.
    std::vector<const char*> words;
    const char* option;  // the one refused
    const char* action;  // the option that asks for what it cannot apply to
};

// Empty because the test needs no setup; the class only ties the test to its parameter type, so
// that each row of kInapplicable runs and is reported as a test of its own.
class InapplicableOption : public testing::TestWithParam<Inapplicable> {};

// Builds the argument vector itself, in the same way as parseWords(), since a vector cannot be
// passed where that function takes an initializer_list. Unlike the table of errors, it fixes only
// the opening of the message and leaves the wording of the reason free.
TEST_P(InapplicableOption, IsAUsageErrorNamingBothOptions) {
    const Inapplicable& c = GetParam();
    std::vector<const char*> argv = {"quillmarsh"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    argv.push_back(nullptr);
    const Options options = CommandLine::parse(static_cast<int>(argv.size() - 1), argv.data());
    EXPECT_EQ(options.action, Action::UsageError);
    EXPECT_EQ(CommandLine::exitStatus(options), 2);
    // For the row with --speed 70 and --verify this is "quillmarsh: option '--speed' does not go
    // with --verify". The quotes stand around the refused option only, so swapping the two names
    // in a row makes it fail.
    const std::string refusal = std::string("quillmarsh: option '") + c.option + "' does not go with " + c.action;
    // Only as much of the message as the refusal is long is compared, so a reason may follow. The
    // remainder taken next starts at the smaller of both lengths, because substr() throws when its
    // start lies beyond the end; a message that is too short thus fails here and does not end the
    // test with an exception.
    EXPECT_EQ(options.error.substr(0, refusal.size()), refusal);
    // Nothing may follow but the reason, in brackets.
    const std::string rest = options.error.substr(std::min(refusal.size(), options.error.size()));
    // rfind() with position 0 can match only at the very start, which makes it a prefix test. It
    // accepts " (a practice session is always recorded)", but not a longer word or a second
    // sentence running on from the refusal.
    EXPECT_TRUE(rest.empty() || rest.rfind(" (", 0) == 0) << options.error;
}

// Where several options could be blamed, the row names the one that decides what the run does:
// --replay with --take-over and --speed is refused for --take-over, and --replay with --verify and
// --speed for --verify. Plain --replay is named only when nothing more specific was asked. Rows
// come in differing word orders on purpose, since the order must not change which option is
// refused.
const Inapplicable kInapplicable[] = {
    // Checks and the records show no picture and open no window.
    {{"--verify", "a.qmr", "--speed", "70"}, "--speed", "--verify"},
    {{"--speed", "70", "--verify", "a.qmr"}, "--speed", "--verify"},
    {{"--replay", "a.qmr", "--verify", "--speed=100"}, "--speed", "--verify"},
    {{"--verify", "a.qmr", "--no-record"}, "--no-record", "--verify"},
    {{"--verify", "a.qmr", "b.qmr", "--fullscreen"}, "--fullscreen", "--verify"},
    {{"--verify", "a.qmr", "--windowed"}, "--windowed", "--verify"},
    {{"--verify", "a.qmr", "--no-shake"}, "--no-shake", "--verify"},
    {{"--verify", "a.qmr", "--reduce-flashing"}, "--reduce-flashing", "--verify"},
    {{"--records", "--speed", "50"}, "--speed", "--records"},
    {{"--records", "--no-record"}, "--no-record", "--records"},
    {{"--fullscreen", "--records"}, "--fullscreen", "--records"},
    {{"--records", "--no-shake"}, "--no-shake", "--records"},
    {{"--records", "--reduce-flashing"}, "--reduce-flashing", "--records"},
    {{"--rebuild-records", "--windowed"}, "--windowed", "--rebuild-records"},
    {{"--rebuild-records", "--speed", "90"}, "--speed", "--rebuild-records"},
    {{"--rebuild-records", "--no-record"}, "--no-record", "--rebuild-records"},
    {{"--rebuild-records", "--no-shake"}, "--no-shake", "--rebuild-records"},
    {{"--rebuild-records", "--reduce-flashing"}, "--reduce-flashing", "--rebuild-records"},
    // A replay plays at its own speed, watched, taken over or practised too,
    // and a watched one is never recorded.
    {{"--replay", "a.qmr", "--speed", "80"}, "--speed", "--replay"},
    {{"--replay", "best", "--no-record"}, "--no-record", "--replay"},
    {{"--no-record", "--windowed", "--replay", "a.qmr"}, "--no-record", "--replay"},
    {{"--replay", "a.qmr", "--take-over", "5", "--speed", "50"}, "--speed", "--take-over"},
    {{"--practice", "boss", "--speed=60"}, "--speed", "--practice"},
    // An export draws the replay in a window of its own, at the replay's speed.
    {{"--replay", "a.qmr", "--export-video", "a.mp4", "--speed", "70"}, "--speed", "--export-video"},
    {{"--replay", "a.qmr", "--export-video", "a.mp4", "--no-record"}, "--no-record", "--export-video"},
    {{"--replay", "a.qmr", "--export-video", "videos", "--fullscreen"}, "--fullscreen", "--export-video"},
    {{"--replay", "a.qmr", "--export-video", "a.webm", "--windowed"}, "--windowed", "--export-video"},
    // The last of --fullscreen and --windowed is named; an error wins over --help.
    {{"--records", "--fullscreen", "--windowed"}, "--windowed", "--records"},
    {{"--help", "--verify", "a.qmr", "--speed", "70"}, "--speed", "--verify"},
    // Pacing is the window's: none where no window plays.
    {{"--verify", "a.qmr", "--pacing", "vsync"}, "--pacing", "--verify"},
    {{"--pacing", "off", "--records"}, "--pacing", "--records"},
    {{"--rebuild-records", "--pacing", "auto"}, "--pacing", "--rebuild-records"},
    {{"--replay", "a.qmr", "--export-video", "a.mp4", "--pacing", "vrr"}, "--pacing", "--export-video"},
};

// GoogleTest numbers these tests by their place in the table, from 0, so a row put in the middle
// changes the names of those after it, which matters to any filter that picks one by number.
INSTANTIATE_TEST_SUITE_P(CommandLine, InapplicableOption, testing::ValuesIn(kInapplicable));

// --take-over WHEN takes over at the pass a video exported --from WHEN begins
// with: the first pass that begins at WHEN or after it, at the replay's speed.
TEST(CommandLine, TakeOverAndFromMeanTheSamePass) {
    // Each row gives a moment as typed, the replay's speed in percent and the pass expected from
    // both routes, --take-over and --from.
    struct Case {
        const char* when;
        int speed;
        std::uint64_t pass;  // from 1
    };
    // At 100 % there are 60 passes a second and pass n begins at (n - 1) / 60 s, so the expected
    // number is the moment times the rate, rounded up, plus 1. 1:35.5 is 95.5 s, times 60 is 5730
    // exactly, so pass 5731. One microsecond past 1 s is just over 60 passes, rounded up to 61, so
    // pass 62. At 90 % the rate is 54: 0.01 s is 0.54 passes, rounded up to 1, so pass 2.
    const Case cases[] = {
        {"0", 100, 1},
        {"1", 100, 61},         // pass 61 begins at 1 s
        {"0:01.000001", 100, 62},
        {"1:35.5", 100, 5731},
        {"1", 90, 55},          // 54 passes a second at 90 %
        {"0.01", 90, 2},        // 0.54 passes in: the second pass is the first to begin after
        {"0.001", 100, 2},
        {"8:47.45", 100, 31648},  // past the victory's last pass, 31,647
    };
    // The speed never appears among the words, because --speed is refused beside --replay. It goes
    // straight to the two calculations instead, standing for the speed at which the replay was
    // played.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.when) + " at " + std::to_string(c.speed) + " %");
        const Options options = parseWords({"--replay", "a.qmr", "--take-over", c.when});
        // ASSERT here, because the optional is dereferenced next and that is undefined when it is
        // empty. A failure ends the whole test, the remaining rows included, and prints the
        // parser's message.
        ASSERT_TRUE(options.takeOverMicroseconds.has_value()) << options.error;
        const std::uint64_t pass = PlayTime::passShownAt(*options.takeOverMicroseconds, c.speed);
        EXPECT_EQ(pass, c.pass);
        const Options video = parseWords({"--replay", "a.qmr", "--export-video", "a.mp4", "--from", c.when});
        ASSERT_TRUE(video.error.empty()) << video.error;
        // The two sides count differently: the segment's first pass is counted from 0 and
        // passShownAt() from 1, hence the + 1. For "1" at 100 % the segment must start at 60 and
        // the take-over at 61. Dropping the + 1 would make every row fail by one.
        EXPECT_EQ(VideoExport::segmentOf(video.fromMicroseconds, std::nullopt, 1000000, c.speed).first + 1, pass);
    }
}

// Help and version give 0, a bad line gives 2, and playing, the records, their rebuilding and the
// list of replays give -1. A POSIX exit status lies between 0 and 255, so -1 cannot be taken for a
// real one. The last check passes a count of 0 with a null array: the parser must not read even
// the program's name without looking at the count first, and it then chooses to play.
TEST(CommandLine, ExitStatusesOfTheActions) {
    EXPECT_EQ(CommandLine::exitStatus(parseWords({})), -1);
    EXPECT_EQ(CommandLine::exitStatus(parseWords({"--help"})), 0);
    EXPECT_EQ(CommandLine::exitStatus(parseWords({"--version"})), 0);
    EXPECT_EQ(CommandLine::exitStatus(parseWords({"--nope"})), 2);
    EXPECT_EQ(CommandLine::exitStatus(parseWords({"--records"})), -1);
    EXPECT_EQ(CommandLine::exitStatus(parseWords({"--rebuild-records"})), -1);
    EXPECT_EQ(CommandLine::exitStatus(parseWords({"--list-replays"})), -1);
    // No arguments at all, not even the program's name.
    EXPECT_EQ(CommandLine::parse(0, nullptr).action, Action::Play);
}

// The first check compares the text with the version the build expects; the rest looks at its
// form, so that an expected version which is itself malformed does not pass merely because both
// sides agree.
TEST(CommandLine, TheVersionIsTheProjectVersion) {
    EXPECT_EQ(CommandLine::versionText(), std::string("quillmarsh ") + QUILLMARSH_EXPECTED_VERSION);
    // Three numbers with dots between them.
    const std::string version = CommandLine::versionText().substr(std::string("quillmarsh ").size());
    // Counts the dots while checking the characters: "1.2.3" has two dots and passes, "1.2" has
    // one and fails, and "1.2.3-rc" fails on the '-'. The ends are looked at separately, since
    // ".1.2" and "1.2." have two dots as well. Testing for empty comes first because front() and
    // back() need at least one character.
    int dots = 0;
    bool digitsAndDots = !version.empty() && version.front() != '.' && version.back() != '.';
    for (char c : version) {
        dots += c == '.';
        digitsAndDots = digitsAndDots && (c == '.' || (c >= '0' && c <= '9'));
    }
    EXPECT_TRUE(digitsAndDots && dots == 2) << version;
}

// The texts list every option; the help adds the controls and the files; the
// manual page and the README say the same.
TEST(CommandLine, TheTextsTheManualAndTheReadmeCoverEveryOption) {
    // The help must contain the usage word for word, so the checks made on the usage lines below
    // hold for the help too and are not repeated for it.
    const std::string usage = CommandLine::usage();
    const std::string help = CommandLine::helpText();
    EXPECT_EQ(usage.rfind("usage: quillmarsh", 0), 0u);
    EXPECT_EQ(usage.back(), '\n');
    EXPECT_EQ(help.back(), '\n');
    EXPECT_NE(help.find(usage), std::string::npos) << "the help holds the usage";

    // These paths are relative, so the test has to be started in the repository's root. Anywhere
    // else both texts come back empty, and the ASSERTs stop the test there instead of reporting
    // each option and setting as missing.
    const std::string manual = fileText("packaging/quillmarsh.6");
    const std::string readme = fileText("README.md");
    ASSERT_FALSE(manual.empty()) << "run from the repository root";
    ASSERT_FALSE(readme.empty());
    EXPECT_NE(manual.find(std::string("\"Quillmarsh ") + QUILLMARSH_EXPECTED_VERSION + "\""), std::string::npos)
        << "the manual's title line names the version";

    // Kept by hand. A new option needs an entry here as well as its usage line, its place in the
    // manual and its mention in the README; the count of usage lines below fails when only the
    // usage has grown.
    const char* const options[] = {"--help",      "--version",         "--fullscreen", "--windowed",
                                   "--no-shake",  "--reduce-flashing", "--replay",     "--verify",
                                   "--no-record", "--speed",           "--records",    "--rebuild-records",
                                   "--export-video", "--from",         "--to",         "--scale",
                                   "--overwrite", "--take-over",      "--practice",   "--list-replays",
                                   "--pacing"};
    int usageLines = 0;
    // Counts line ends, which equals the number of lines because the text ends with one. With the
    // 21 options listed above the result must be 22, the extra one being the "usage:" line at the
    // top. An option described over two lines would break this count.
    for (std::size_t at = usage.find('\n'); at != std::string::npos; at = usage.find('\n', at + 1)) ++usageLines;
    EXPECT_EQ(usageLines, 1 + static_cast<int>(std::size(options))) << "one line per option";
    for (const char* option : options) {
        SCOPED_TRACE(option);
        // An option has a line of its own in the usage, starting with it (after
        // "-h, " for --help) and followed by a space.
        bool ownLine = false;
        // Starts after the "usage:" line and steps from one line end to the next. It relies on the
        // text ending in a line end: the last step then lands on size() and the loop stops,
        // whereas a failed find() plus 1 would be 0 and begin again from the top.
        for (std::size_t begin = usage.find('\n') + 1; begin < usage.size(); begin = usage.find('\n', begin) + 1) {
            std::string line = usage.substr(begin, usage.find('\n', begin) - begin);
            // Drops the indentation. Each usage line must hold something other than spaces,
            // because for a blank one find_first_not_of() returns npos and substr() throws.
            line = line.substr(line.find_first_not_of(' '));
            if (line.rfind("-h, ", 0) == 0) line = line.substr(4);
            // The space after the name demands the whole word, so a longer option that merely
            // begins with the same letters does not count as this one's line.
            ownLine = ownLine || line.rfind(std::string(option) + " ", 0) == 0;
        }
        EXPECT_TRUE(ownLine);
        // In roff every '-' of an option is written \-.
        std::string roff;
        // Turns "--no-shake" into "\-\-no\-shake", the form to search for in the manual's source.
        // Searching for the plain name would miss an option that is written correctly there.
        for (const char* p = option; *p; ++p) roff += *p == '-' ? std::string("\\-") : std::string(1, *p);
        EXPECT_NE(manual.find(roff), std::string::npos) << "the manual lacks " << option;
        EXPECT_NE(readme.find(std::string("`") + option), std::string::npos) << "the README lacks " << option;
    }

    // Plain, case-sensitive searches in the help. A phrase must stand on one line there, because a
    // line break inside "hold it for a higher jump" would no longer match the space. Rewording the
    // help therefore means updating this list.
    for (const char* words :
         {"title screen", "Left, Right", "Jump", "hold it for a higher jump", "Shoot", "release to throw",
          "Down", "mute", "Escape", "pause", "F11, Alt+Enter", "fullscreen", "Tab", "4x speed",
          "$XDG_CONFIG_HOME/quillmarsh/settings.ini", "$XDG_DATA_HOME/quillmarsh/replays/", "newest 20",
          "$XDG_DATA_HOME/quillmarsh/records", "$XDG_DATA_HOME/quillmarsh/replay-facts", "--replay best", "--replay last", "./best", "F12",
          "XDG_PICTURES_DIR", "XDG_VIDEOS_DIR", "volume settings", "Space", "5 seconds back", "Page Up",
          "Page Down", "Home", "comma, period", "Enter", "take over", "F5", "try this wave again",
          "standard output", "standard error", "\"quillmarsh: \""})
        EXPECT_NE(help.find(words), std::string::npos) << "the help lacks " << words;
    EXPECT_NE(manual.find("\n.SH OUTPUT\n"), std::string::npos) << "the manual says where each line goes";

    // Each setting's key is looked for in the form its text uses: after the bold macro .B in the
    // manual, right after a backtick in the README, and bare in the help. A new setting is checked
    // only once its key is added to this list.
    for (const char* key : {"fullscreen", "window_width", "window_height", "music_volume", "effects_volume",
                            "screen_shake", "flashing", "game_speed"}) {
        EXPECT_NE(manual.find(std::string(".B ") + key), std::string::npos) << "the manual lacks " << key;
        EXPECT_NE(readme.find(std::string("`") + key), std::string::npos) << "the README lacks " << key;
        EXPECT_NE(help.find(key), std::string::npos) << "the help lacks " << key;
    }
}
