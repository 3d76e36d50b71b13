/*
 * Tests reading, writing and refusing the game's settings file, all through real files in a
 * scratch folder. Table rows give a file's text or a way to set up the path; the loop puts it on
 * disk, runs Settings::load(), parse() or save() inside printedBy(), and compares the resulting
 * values, the problem list and the exact printed text. Reading comes first, then saving, then
 * refused and failed saves. The last two tests change process-wide state (standard error, a signal
 * handler, a file-size limit, an environment variable) and put it back, so the order of those
 * steps matters.
 */
#include "Printed.h"
#include "ScratchFolder.h"
#include "Settings.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete on return. Opening truncates what was there, which lets one path serve many cases.
// Binary mode keeps CR and LF bytes as given. The folder must already exist, since a stream does
// not make one.
void write(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

// Reads raw bytes, so line ends and NULs come back as they are on disk. A file that cannot be
// opened gives an empty string, the same as an empty file.
std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Standard error sent into a pipe while it lives; take() stops and returns it.
class PipedErrors {
public:
    // The flush comes first so that text already buffered goes to the old destination and not into
    // the pipe. The duplicate of descriptor 2 is what take() later puts back.
    PipedErrors() {
        std::fflush(stderr);
        saved = ::dup(2);
        if (::pipe(ends) == 0) ::dup2(ends[1], 2);
    }
    // Must be called exactly once, because it is what restores standard error and closes the
    // descriptors. The flush has to come while descriptor 2 is still the pipe. Restoring
    // descriptor 2 and closing ends[1] drop both write ends; with either left open, the read loop
    // would wait forever instead of seeing the end. Nothing drains the pipe before this call, so
    // the text must fit in the pipe's own buffer.
    std::string take() const {
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        ::close(ends[1]);
        std::string text;
        char buffer[4096];
        // Stops at 0, the end of the pipe, or at a negative result, an error. Appending by count
        // keeps NUL bytes.
        for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
        ::close(ends[0]);
        return text;
    }

private:
    // Duplicate of the original standard error; -1 until the constructor has run.
    int saved = -1;
    // ends[0] is the read end and ends[1] the write end, in the order pipe() fills them.
    int ends[2] = {-1, -1};
};

// Starts from the defaults, so a table row names just the fields that differ from them and can
// build its expected value inline.
Settings with(const std::function<void(Settings&)>& change) {
    Settings s;
    change(s);
    return s;
}

// Turns settings into text so that a failed comparison shows the numbers; the booleans print as 0
// or 1. Pacing is not in the text, so a difference there shows up only in the == check made beside
// it.
std::string describe(const Settings& s) {
    return "fullscreen " + std::to_string(s.fullscreen) + ", window " + std::to_string(s.windowWidth) +
           "x" + std::to_string(s.windowHeight) + ", music " + std::to_string(s.musicVolume) +
           ", effects " + std::to_string(s.effectsVolume) + ", shake " + std::to_string(s.screenShake) +
           ", reduced flashing " + std::to_string(s.reducedFlashing) + ", speed " + std::to_string(s.gameSpeed);
}

// Every "@" in a message stands for the file's path.
std::string withPath(std::string text, const std::string& path) {
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + path.size()))
        text.replace(at, 1, path);
    return text;
}

}  // namespace

// What a file holds, what load() makes of it and what it prints.
TEST(Settings, ReadsGoodLinesAndReportsEachBadOneOnceKeepingItsDefault) {
    // One file and its outcome. The problems are listed in the order of the lines they come from,
    // since the lists are compared element by element.
    struct Case {
        const char* name;
        std::string file;
        Settings expected;
        std::vector<std::string> problems;  // "@" is the path
    };
    const Case cases[] = {
        {"empty file", "", Settings(), {}},
        {"comments and blank lines only", "# nothing here\n\n   \n\t# indented comment\n", Settings(), {}},
        {"every key",
         "fullscreen = on\nwindow_width = 1024\nwindow_height = 768\nmusic_volume = 30\n"
         "effects_volume = 0\nscreen_shake = off\nflashing = reduced\n",
         with([](Settings& s) {
             // Values here differ from the defaults, or the row could pass without the line being
             // read. game_speed and pacing have rows of their own further down.
             s.fullscreen = true;
             s.windowWidth = 1024;
             s.windowHeight = 768;
             s.musicVolume = 30;
             s.effectsVolume = 0;
             s.screenShake = false;
             s.reducedFlashing = true;
         }),
         {}},
        {"spaces, tabs, no spaces, CRLF and a last line without its end",
         "  fullscreen\t=\ton  \r\nmusic_volume=55\r\n\r\n# c\r\n\teffects_volume =  7 \t\r\nflashing = full",
         with([](Settings& s) {
             // "flashing = full" ends the text without a newline and equals the default, so it
             // needs no field here; what it shows is that such a line causes no complaint.
             s.fullscreen = true;
             s.musicVolume = 55;
             s.effectsVolume = 7;
         }),
         {}},
        {"words in any case, numbers with leading zeros",
         "fullscreen = ON\nscreen_shake = Off\nflashing = REDUCED\nmusic_volume = 007\n",
         with([](Settings& s) {
             // Numbers are decimal whatever zeros they start with: a row below reads 070 as 70,
             // not as octal 56.
             s.fullscreen = true;
             s.screenShake = false;
             s.reducedFlashing = true;
             s.musicVolume = 7;
         }),
         {}},
        {"the slowest game speed", "game_speed = 50\n", with([](Settings& s) { s.gameSpeed = 50; }), {}},
        {"a game speed with a leading zero", "game_speed = 070\n", with([](Settings& s) { s.gameSpeed = 70; }), {}},
        {"full speed written out", "game_speed = 100\n", Settings(), {}},
        {"a game speed off the steps", "game_speed = 75\n", Settings(),
         {"@ line 1: game_speed must be 50, 60, 70, 80, 90 or 100, not \"75\"; using the default, 100"}},
        {"a game speed below the slowest", "game_speed = 40\n", Settings(),
         {"@ line 1: game_speed must be 50, 60, 70, 80, 90 or 100, not \"40\"; using the default, 100"}},
        {"a game speed above full", "game_speed = 110\n", Settings(),
         {"@ line 1: game_speed must be 50, 60, 70, 80, 90 or 100, not \"110\"; using the default, 100"}},
        {"a game speed as a fraction or with a percent sign", "game_speed = 0.5\nmusic_volume = 70%\n",
         Settings(),
         {"@ line 1: game_speed must be 50, 60, 70, 80, 90 or 100, not \"0.5\"; using the default, 100",
          "@ line 2: music_volume must be a whole number from 0 to 100, not \"70%\"; using the default, 100"}},
        {"a game speed given twice", "game_speed = 50\ngame_speed = 50\n", Settings(),
         {"@ line 2: game_speed is set again (first on line 1); using the default, 100"}},
        {"each pacing, in any case", "pacing = VRR\n", with([](Settings& s) { s.pacing = PacingMode::Vrr; }), {}},
        {"pacing by the clock", "pacing = off\n", with([](Settings& s) { s.pacing = PacingMode::Off; }), {}},
        {"pacing on the display's beat", "pacing = vsync\n",
         with([](Settings& s) { s.pacing = PacingMode::Vsync; }), {}},
        {"a pacing the game has not", "pacing = gsync\n", Settings(),
         {"@ line 1: pacing must be auto, vsync, vrr or off, not \"gsync\"; using the default, auto"}},
        {"a pacing given twice", "pacing = off\npacing = off\n", Settings(),
         {"@ line 2: pacing is set again (first on line 1); using the default, auto"}},
        {"a CR with no LF after it is no line end", "music_volume = 30\r", Settings(),
         {"@ line 1: music_volume must be a whole number from 0 to 100, not \"30\\x0d\"; using the default, 100"}},
        {"a byte-order mark before the first line", "\xEF\xBB\xBFmusic_volume = 12\n",
         with([](Settings& s) { s.musicVolume = 12; }), {}},
        {"the bounds themselves",
         "window_width = 16384\nwindow_height = 12288\nmusic_volume = 0\neffects_volume = 100\n",
         with([](Settings& s) {
             // 16384 * 3 / 4 is exactly 12288, so the largest size is already 4:3 and is not
             // narrowed. effects_volume = 100 is the default and so is not set here.
             s.windowWidth = 16384;
             s.windowHeight = 12288;
             s.musicVolume = 0;
         }),
         {}},
        {"the smallest window", "window_width = 100\nwindow_height = 75\n",
         with([](Settings& s) {
             // 100 * 3 / 4 = 75, so the two lower bounds also form a 4:3 window.
             s.windowWidth = 100;
             s.windowHeight = 75;
         }),
         {}},
        {"too wide a window narrows to 4:3 silently", "window_width = 1000\nwindow_height = 600\n",
         with([](Settings& s) {
             // The height limits this one: 600 * 4 / 3 = 800, so the width comes down from 1000
             // and the height stays.
             s.windowWidth = 800;
             s.windowHeight = 600;
         }),
         {}},
        {"too tall a window narrows to 4:3 silently", "window_width = 800\nwindow_height = 1000\n",
         with([](Settings& s) {
             // The width limits this one: 800 * 3 / 4 = 600, so the height comes down from 1000.
             // Fitting shrinks the side that is too long and does not grow the other.
             s.windowWidth = 800;
             s.windowHeight = 600;
         }),
         {}},
        {"within a pixel of 4:3 is kept", "window_width = 802\nwindow_height = 601\n",
         with([](Settings& s) {
             // 601 * 4 / 3 is about 801.3, so 802 is less than a pixel off. Without this tolerance
             // a size rounded to whole pixels would shift on being read back.
             s.windowWidth = 802;
             s.windowHeight = 601;
         }),
         {}},
        {"only a width: the default height narrows it", "window_width = 1280\n",
         with([](Settings& s) {
             // The height is not in the file, so the default 600 takes part in the fit and 1280
             // comes down to 800. The result equals the defaults, yet no problem is reported.
             s.windowWidth = 800;
             s.windowHeight = 600;
         }),
         {}},
        {"unknown setting", "colour = red\nmusic_volume = 40\n",
         with([](Settings& s) { s.musicVolume = 40; }), {"@ line 1: unknown setting \"colour\""}},
        {"keys are lower case", "Fullscreen = on\n", Settings(), {"@ line 1: unknown setting \"Fullscreen\""}},
        {"no equals sign", "\n\nfullscreen on\n", Settings(),
         {"@ line 3: not a \"key = value\" line: \"fullscreen on\""}},
        {"no key", " = on\n", Settings(), {"@ line 1: no setting name before \"=\""}},
        {"bad word", "fullscreen = yes\nscreen_shake = maybe\nflashing = none\n", Settings(),
         {"@ line 1: fullscreen must be on or off, not \"yes\"; using the default, off",
          "@ line 2: screen_shake must be on or off, not \"maybe\"; using the default, on",
          "@ line 3: flashing must be full or reduced, not \"none\"; using the default, full"}},
        {"a comment after a value is part of the value", "fullscreen = on # yes\n", Settings(),
         {"@ line 1: fullscreen must be on or off, not \"on # yes\"; using the default, off"}},
        {"empty value", "music_volume =\n", Settings(),
         {"@ line 1: music_volume must be a whole number from 0 to 100, not \"\"; using the default, 100"}},
        {"not a number", "music_volume = loud\neffects_volume = 5.5\nwindow_width = -800\n", Settings(),
         {"@ line 1: music_volume must be a whole number from 0 to 100, not \"loud\"; using the default, 100",
          "@ line 2: effects_volume must be a whole number from 0 to 100, not \"5.5\"; using the default, 100",
          "@ line 3: window_width must be a whole number from 100 to 16384, not \"-800\"; using the default, 800"}},
        {"out of range", "music_volume = 101\nwindow_width = 99\nwindow_height = 12289\n"
                         "effects_volume = 99999999999999999999999999\n",
         Settings(),
         {"@ line 1: music_volume must be a whole number from 0 to 100, not \"101\"; using the default, 100",
          "@ line 2: window_width must be a whole number from 100 to 16384, not \"99\"; using the default, 800",
          "@ line 3: window_height must be a whole number from 75 to 12288, not \"12289\"; using the default, 600",
          "@ line 4: effects_volume must be a whole number from 0 to 100, not \"99999999999999999999999999\"; "
          "using the default, 100"}},
        {"a bad width keeps the good height, narrowed", "window_width = 0\nwindow_height = 300\n",
         with([](Settings& s) {
             // The fit runs after bad values have been replaced: the width becomes the default
             // 800, then 300 * 4 / 3 = 400 narrows it.
             s.windowWidth = 400;
             s.windowHeight = 300;
         }),
         {"@ line 1: window_width must be a whole number from 100 to 16384, not \"0\"; using the default, 800"}},
        {"a key twice: the default, even for the first good value",
         "music_volume = 20\nfullscreen = on\nmusic_volume = 30\nmusic_volume = 40\n",
         with([](Settings& s) { s.fullscreen = true; }),
         {"@ line 3: music_volume is set again (first on line 1); using the default, 100",
          "@ line 4: music_volume is set again (first on line 1); using the default, 100"}},
        {"a bad value, then a good one: still twice", "flashing = dim\nflashing = reduced\n", Settings(),
         {"@ line 1: flashing must be full or reduced, not \"dim\"; using the default, full",
          "@ line 2: flashing is set again (first on line 1); using the default, full"}},
        {"binary junk is shown escaped", std::string("\x01\x02=\xff\x00\n", 6) + "music_volume = 9\n",
         with([](Settings& s) { s.musicVolume = 9; }), {"@ line 1: unknown setting \"\\x01\\x02\""}},
        {"quotes and backslashes are escaped", "fullscreen = \"on\\\"\n", Settings(),
         {"@ line 1: fullscreen must be on or off, not \"\\\"on\\\\\\\"\"; using the default, off"}},
    };
    // All rows share one path; each write() replaces the previous row's file.
    ScratchFolder scratch;
    const std::string path = scratch.path + "/settings.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(path, c.file);
        Settings::Loaded loaded;
        const Printed printed = printedBy([&] { loaded = Settings::load(path); });
        // The text comparison gives a readable failure; the == after it covers the whole of
        // Settings as its operator defines it.
        EXPECT_EQ(describe(loaded.values), describe(c.expected));
        EXPECT_TRUE(loaded.values == c.expected);
        EXPECT_TRUE(loaded.found);
        std::vector<std::string> expected;
        std::string expectedOutput;
        // load() must print each problem as one error line, in list order and with nothing
        // between, so the expected output is the plain concatenation.
        for (const std::string& problem : c.problems) {
            expected.push_back(withPath(problem, path));
            expectedOutput += errorLine(expected.back());
        }
        EXPECT_EQ(loaded.problems, expected);
        // problemCount goes on counting where the list is cut off, as the junk test below shows.
        // The two agree here because these rows have few problems.
        EXPECT_EQ(loaded.problemCount, static_cast<int>(expected.size()));
        EXPECT_EQ(loaded.clean(), expected.empty());
        EXPECT_EQ(printed.err, expectedOutput);
        EXPECT_EQ(printed.out, "");
        // parse() finds the same and prints nothing.
        Settings::Loaded quiet;
        const Printed nothing = printedBy([&] { quiet = Settings::parse(path); });
        EXPECT_EQ(nothing.out + nothing.err, "");
        EXPECT_EQ(quiet.problems, loaded.problems);
    }
}

TEST(Settings, MissingIsNormalAndUnreadableIsOneMessage) {
    ScratchFolder scratch;
    struct Case {
        const char* name;
        // A function rather than a string, so that whatever has to stand at the path is created
        // just before that row loads it.
        std::function<std::string()> make;  // returns the path to load
        // False in every row, even where a folder or a FIFO stands at the path. What tells a
        // missing file from an unreadable one is the message, and with it clean().
        bool found;
        std::string message;  // "@" is the path; empty for none
    };
    // The first three rows are a normal first start: defaults, silence and a clean result. The
    // other three have something in the way, which gives one message and a result that is not
    // clean.
    const Case cases[] = {
        {"no file", [&] { return scratch.path + "/settings.ini"; }, false, ""},
        {"no folder", [&] { return scratch.path + "/quillmarsh/settings.ini"; }, false, ""},
        {"no path (no HOME)", [] { return std::string(); }, false, ""},
        {"a folder where the file should be",
         [&] {
             const std::string path = scratch.path + "/folder.ini";
             ::mkdir(path.c_str(), 0700);
             return path;
         },
         false, "Settings not read, using the defaults: @ is a folder, not a file"},
        {"a file where the folder should be",
         [&] {
             // A regular file used as a parent folder fails with "Not a directory", a different
             // error from a folder that does not exist, and so it is reported where the missing
             // folder is not.
             write(scratch.path + "/blocker", "x");
             return scratch.path + "/blocker/settings.ini";
         },
         false, "Settings not read, using the defaults: cannot read @: Not a directory"},
        {"a FIFO is not opened (it would wait forever)",
         [&] {
             // Nothing opens the writing end, so a load() that opened this for reading would hang
             // the test rather than fail it. The kind of file has to be checked before opening.
             const std::string path = scratch.path + "/fifo.ini";
             ::mkfifo(path.c_str(), 0600);
             return path;
         },
         false, "Settings not read, using the defaults: @ is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.make();
        Settings::Loaded loaded;
        const Printed printed = printedBy([&] { loaded = Settings::load(path); });
        EXPECT_TRUE(loaded.values == Settings());
        EXPECT_EQ(loaded.found, c.found);
        EXPECT_EQ(printed.err, c.message.empty() ? "" : errorLine(withPath(c.message, path)));
        EXPECT_EQ(printed.out, "");
        EXPECT_EQ(loaded.clean(), c.message.empty());
    }
}

TEST(Settings, JunkAndHugeLinesAreReadWithoutTroubleAndReportedAtMostTenTimes) {
    ScratchFolder scratch;
    const std::string path = scratch.path + "/settings.ini";

    // A 20 MB line: its message shows 40 bytes of it.
    std::string huge = "music_volume = " + std::string(20 * 1024 * 1024, '7') + "\nfullscreen = on\n";
    write(path, huge);
    Settings::Loaded loaded;
    std::string printed = printedBy([&] { loaded = Settings::load(path); }).err;
    // The line after the huge one must still be read, so an overlong line may not end the parse.
    EXPECT_TRUE(loaded.values.fullscreen);
    EXPECT_EQ(loaded.values.musicVolume, 100);
    // The three dots stand outside the closing quote, which separates a shortened value from one
    // that really ends in dots.
    EXPECT_EQ(printed, errorLine(path + " line 1: music_volume must be a whole number from 0 to 100, not \"" +
                                 std::string(40, '7') + "\"...; using the default, 100"));

    // A huge key.
    write(path, std::string(5 * 1024 * 1024, 'k') + " = 1\n");
    printed = printedBy([&] { loaded = Settings::load(path); }).err;
    EXPECT_EQ(printed, errorLine(path + " line 1: unknown setting \"" + std::string(40, 'k') + "\"..."));

    // Binary junk: every byte value, many lines of it.
    std::string junk;
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    unsigned state = 12345;
    for (int i = 0; i < 2 * 1024 * 1024; ++i) {
        // Unsigned arithmetic wraps by definition, so the overflow here is harmless. The byte is
        // taken from bit 16 up because the low bits of such a generator repeat after very few
        // steps. Of 2097152 bytes, roughly one in 256 is a line end, which makes around 8000
        // lines.
        state = state * 1103515245 + 12345;
        junk += static_cast<char>(state >> 16);
    }
    write(path, junk);
    printed = printedBy([&] { loaded = Settings::load(path); }).err;
    EXPECT_TRUE(loaded.values == Settings());
    // There must be more problems than the limit, or the closing "not shown" line checked below
    // would have no reason to exist.
    EXPECT_GT(loaded.problemCount, Settings::kMaxReported);
    // An ASSERT, because back() on an empty list would be undefined. The extra entry is the
    // summary line that follows the reported problems.
    ASSERT_EQ(loaded.problems.size(), static_cast<std::size_t>(Settings::kMaxReported) + 1);
    EXPECT_EQ(loaded.problems.back(),
              path + ": " + std::to_string(loaded.problemCount - Settings::kMaxReported) +
                  " more problems not shown");
    int lines = 0;
    for (char c : printed) lines += c == '\n';
    // One line end per message also shows that no message carries a raw newline from the junk.
    EXPECT_EQ(lines, Settings::kMaxReported + 1);
    for (const std::string& problem : loaded.problems) {
        // The path is counted separately because its length depends on the scratch folder. The 200
        // has to hold the wording and the shortened excerpt, however long the junk line was.
        EXPECT_LT(problem.size(), path.size() + 200);
        // Holds whether char is signed or not: a byte from 0x80 up is either negative or above
        // 0x7f, and fails both ways.
        for (char c : problem) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "unprintable byte in a message";
    }
}

TEST(Settings, TheFirstSaveWritesTheCommentedTemplateWithTheRememberedValues) {
    ScratchFolder scratch;
    // Neither "config" nor "quillmarsh" exists yet, so save() has to make both folders.
    const std::string path = scratch.path + "/config/quillmarsh/settings.ini";
    Settings settings;
    settings.fullscreen = true;
    settings.windowWidth = 1024;
    settings.windowHeight = 768;
    // Options merged from the command line are not made permanent.
    settings.screenShake = false;
    // These fields are moved off their defaults on purpose: the file must still say music_volume =
    // 100 and game_speed = 100, because only fullscreen and the window size are remembered.
    settings.reducedFlashing = true;
    settings.musicVolume = 10;
    settings.gameSpeed = 50;
    bool saved = false;
    const Printed saying = printedBy([&] { saved = settings.save(path); });
    ASSERT_TRUE(saved);
    EXPECT_EQ(saying.out + saying.err, "");
    const std::string written = contentsOf(path);
    EXPECT_EQ(written, settings.templateText());
    // The newline on both sides makes each match a whole line, so a commented-out "# fullscreen =
    // on" would not count.
    for (const char* line : {"\nfullscreen = on\n", "\nwindow_width = 1024\n", "\nwindow_height = 768\n",
                             "\nmusic_volume = 100\n", "\neffects_volume = 100\n", "\nscreen_shake = on\n",
                             "\nflashing = full\n", "\ngame_speed = 100\n", "\npacing = auto\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line;
    struct stat info;
    ASSERT_EQ(::stat((scratch.path + "/config/quillmarsh").c_str(), &info), 0);
    // The mask drops the file-type bits and leaves the permissions: the owner alone may enter the
    // folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // It reads back clean, the three remembered values and the defaults.
    Settings::Loaded loaded;
    const Printed reading = printedBy([&] { loaded = Settings::load(path); });
    EXPECT_EQ(reading.out + reading.err, "");
    EXPECT_TRUE(loaded.clean());
    Settings expected;
    expected.fullscreen = true;
    expected.windowWidth = 1024;
    expected.windowHeight = 768;
    // 1024 by 768 is 4:3, so reading does not narrow it and the saved size comes back unchanged.
    EXPECT_TRUE(loaded.values == expected) << describe(loaded.values);

    // The default template reads back as the defaults, every line documented.
    EXPECT_TRUE(Settings::parse(path).clean());
    const std::string plain = Settings().templateText();
    write(path, plain);
    EXPECT_TRUE(Settings::parse(path).values == Settings());
    EXPECT_TRUE(Settings::parse(path).clean());
}

TEST(Settings, SavingChangesOnlyTheRememberedValuesAndKeepsEverythingElse) {
    ScratchFolder scratch;
    const std::string path = scratch.path + "/settings.ini";
    struct Case {
        const char* name;
        std::string before;
        std::function<void(Settings&)> change;
        std::string after;
    };
    // Only the value's own characters may change; the blanks around it, the key and the line end
    // stay. Values are compared as values, not as text, so the row with "ON" and "0800" is left
    // alone when the settings hold true and 800. Missing keys are appended in a fixed order:
    // fullscreen, width, height.
    const Case cases[] = {
        {"values change in place; comments, order, spacing and other keys stay",
         "# mine\nmusic_volume = 20\n\n  window_height\t=  600  \n# more\nfullscreen=off\nwindow_width = 800\n"
         "flashing = reduced\n",
         [](Settings& s) {
             s.fullscreen = true;
             s.windowWidth = 1280;
             s.windowHeight = 960;
         },
         "# mine\nmusic_volume = 20\n\n  window_height\t=  960  \n# more\nfullscreen=on\nwindow_width = 1280\n"
         "flashing = reduced\n"},
        {"CRLF stays CRLF, and missing keys are appended with it",
         "# windows\r\nfullscreen = off\r\nscreen_shake = off\r\n",
         [](Settings& s) {
             // The file ends its lines with CRLF, so the two appended lines do too. fullscreen is
             // already there with the right value and is not written again.
             s.windowWidth = 1024;
             s.windowHeight = 768;
         },
         "# windows\r\nfullscreen = off\r\nscreen_shake = off\r\nwindow_width = 1024\r\nwindow_height = 768\r\n"},
        {"a last line without its end gets one before the appended keys", "effects_volume = 50",
         [](Settings& s) { s.fullscreen = true; },
         "effects_volume = 50\nfullscreen = on\nwindow_width = 800\nwindow_height = 600\n"},
        {"an empty file gets the three keys", "", [](Settings&) {},
         "fullscreen = off\nwindow_width = 800\nwindow_height = 600\n"},
        {"a value written in another case stays when it does not change",
         "fullscreen = ON\nwindow_width = 0800\nwindow_height = 600\n", [](Settings& s) { s.fullscreen = true; },
         "fullscreen = ON\nwindow_width = 0800\nwindow_height = 600\n"},
        {"a size beyond the bounds is written at the bound",
         "window_width = 800\nwindow_height = 600\nfullscreen = off\n",
         [](Settings& s) {
             // Each side is brought to its own bound, 40000 to 16384 and 10 to 75. The pair is not
             // fitted to 4:3 on writing.
             s.windowWidth = 40000;
             s.windowHeight = 10;
         },
         "window_width = 16384\nwindow_height = 75\nfullscreen = off\n"},
        {"a byte-order mark stays", "\xEF\xBB\xBF" "fullscreen = off\nwindow_width = 800\nwindow_height = 600\n",
         [](Settings& s) { s.fullscreen = true; },
         "\xEF\xBB\xBF" "fullscreen = on\nwindow_width = 800\nwindow_height = 600\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(path, c.before);
        // Starting from the parsed file means the keys a row does not touch carry the file's own
        // values; starting from defaults would make save() change them as well.
        Settings settings = Settings::parse(path).values;
        c.change(settings);
        const Printed printed = printedBy([&] { EXPECT_TRUE(settings.save(path)); });
        EXPECT_EQ(printed.out + printed.err, "");
        EXPECT_EQ(contentsOf(path), c.after);
        // The settings file must be the folder's only entry after the save.
        EXPECT_EQ(scratch.entries(scratch.path).size(), 1u) << "a temporary was left behind";
    }
}

TEST(Settings, NothingIsWrittenWhenNothingChanges) {
    ScratchFolder scratch;
    const std::string path = scratch.path + "/settings.ini";
    // A 4:3 size, so parse() returns it unnarrowed and the settings equal the file. A size such as
    // 1000 by 600 would come back as 800 by 600 and give save() something to write.
    write(path, "fullscreen = on\nwindow_width = 1024\nwindow_height = 768\n");
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    Settings settings = Settings::parse(path).values;
    EXPECT_TRUE(settings.save(path));
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // Replacing the file with a new one would give the path another inode, even with identical
    // contents.
    EXPECT_EQ(before.st_ino, after.st_ino) << "the file was replaced";
}

TEST(Settings, AFileWithAnyProblemIsNeverRewrittenAndTheRefusalIsSaidOnce) {
    ScratchFolder scratch;
    struct Case {
        const char* name;
        std::string file;
        // Line of the first problem, counted from 1 with comments and blank lines included. For a
        // duplicate it is the second occurrence, since the first is good when read.
        int firstLine;
    };
    const Case cases[] = {
        {"unknown key", "fullscreen = off\ncolour = red\n", 2},
        {"bad value", "# x\n\nfullscreen = sometimes\n", 3},
        {"out of range", "window_width = 5\n", 1},
        {"duplicate", "window_width = 800\nwindow_width = 800\n", 2},
        {"bad syntax", "fullscreen off\n", 1},
        {"junk", std::string("\0\xff\x01", 3), 1},
        // Taken as a line end, the CR would be followed by the CRLF of the
        // keys appended, and the value read back as "on\r".
        {"a CR at the end with no LF", "# a\r\nfullscreen = on\r", 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has a path of its own: a refusal is said once, so a shared path could silence
        // the later rows. The name settings0.ini, the first row's file, is used again below.
        const std::string path = scratch.path + "/settings" + std::to_string(n++) + ".ini";
        write(path, c.file);
        Settings settings;
        settings.fullscreen = true;
        // The second attempt carries other values and is refused too, but adds nothing to the
        // output.
        const Printed printed = printedBy([&] {
            EXPECT_FALSE(settings.save(path));
            settings.windowWidth = 1024;
            settings.windowHeight = 768;
            EXPECT_FALSE(settings.save(path));
        });
        EXPECT_EQ(printed.err, errorLine("Settings not saved: " + path + " has lines it cannot read (the first on " +
                                         "line " + std::to_string(c.firstLine) +
                                         "); the game does not rewrite a settings file it cannot fully read"));
        EXPECT_EQ(printed.out, "");
        EXPECT_EQ(contentsOf(path), c.file);
    }

    // An unreadable one neither.
    const std::string folder = scratch.path + "/folder.ini";
    ::mkdir(folder.c_str(), 0700);
    // Two separate Settings objects produce a single message, so the memory of having said it does
    // not live in the object.
    const Printed refused = printedBy([&] {
        EXPECT_FALSE(Settings().save(folder));
        EXPECT_FALSE(Settings().save(folder));
    });
    EXPECT_EQ(refused.err, errorLine("Settings not saved: " + folder +
                                     " is a folder, not a file; the game does not rewrite a settings "
                                     "file it cannot fully read"));
    EXPECT_EQ(refused.out, "");

    // Once fixed, the same file is saved again.
    const std::string fixed = scratch.path + "/settings0.ini";
    // This path was refused in the first row. Turning the unknown key into a comment makes the
    // file readable, and the earlier refusal must not stick.
    write(fixed, "fullscreen = off\n# colour = red\n");
    Settings settings;
    settings.fullscreen = true;
    const Printed fixedSaved = printedBy([&] { EXPECT_TRUE(settings.save(fixed)); });
    EXPECT_EQ(fixedSaved.out + fixedSaved.err, "");
    EXPECT_EQ(contentsOf(fixed), "fullscreen = on\n# colour = red\nwindow_width = 800\nwindow_height = 600\n");
}

// Tests run as root, which no permission stops: a file standing where a folder
// should be, and a file-size limit, are what make these writes fail.
TEST(Settings, AFailedWriteSaysWhyAndLeavesTheOldFileWhole) {
    ScratchFolder scratch;
    // The settings folder cannot be made: a regular file has its name.
    const std::string blocker = scratch.path + "/quillmarsh";
    write(blocker, "old contents\n");
    const Printed blocked = printedBy([&] { EXPECT_FALSE(Settings().save(blocker + "/settings.ini")); });
    EXPECT_EQ(blocked.err, errorLine("Settings not saved: cannot make the folder " + blocker + ": Not a directory"));
    EXPECT_EQ(blocked.out, "");
    EXPECT_EQ(contentsOf(blocker), "old contents\n");
    // The blocking file is still the only entry, so the failed save left nothing beside it.
    EXPECT_EQ(scratch.entries(scratch.path), std::vector<std::string>{"quillmarsh"});

    // The write itself fails part-way (the process may write 8 bytes a file):
    // the old settings file stays whole and no temporary is left.
    const std::string path = scratch.path + "/settings.ini";
    const std::string old = "# keep me\nfullscreen = off\nwindow_width = 800\nwindow_height = 600\n";
    write(path, old);
    Settings settings;
    // The settings must differ from the file, or save() would have nothing to write and would
    // succeed under the limit.
    settings.fullscreen = true;
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, whose default action ends the process. With it ignored,
    // the write fails with "File too large" and save() can report that.
    void (*previous)(int) = ::signal(SIGXFSZ, SIG_IGN);
    // Copied from the current limits so that only the soft one drops. The hard limit stays, which
    // allows the soft one to be raised again afterwards.
    rlimit tiny = saved;
    tiny.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    // Standard error goes into a pipe meanwhile: a captured file could not
    // hold the message either.
    const PipedErrors piped;
    // The result is kept and checked once the limit is lifted, because a test failure reported to
    // a file would itself be cut at 8 bytes.
    const bool savedOk = settings.save(path);
    const std::string printed = piped.take();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    EXPECT_FALSE(savedOk);
    // rfind() with position 0 tests for a prefix. The name that could not be written begins with
    // the settings path and a dot; the rest of it is left open.
    EXPECT_EQ(printed.rfind("quillmarsh: Settings not saved: cannot write " + path + ".", 0), 0u) << printed;
    EXPECT_NE(printed.find("File too large"), std::string::npos) << printed;
    EXPECT_EQ(contentsOf(path), old);
    // The two entries are the blocking file from the first half and settings.ini.
    EXPECT_EQ(scratch.entries(scratch.path).size(), 2u) << "a temporary was left behind";

    // And with the limit gone it saves.
    EXPECT_TRUE(settings.save(path));
    // The earlier failure leaves no mark on the same Settings object: the retry changes the one
    // value and keeps the comment.
    EXPECT_EQ(contentsOf(path), "# keep me\nfullscreen = on\nwindow_width = 800\nwindow_height = 600\n");
}

TEST(Settings, TheDefaultPathIsInTheConfigFolder) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv(), which may invalidate the pointer from getenv(). Afterwards the old
    // pointer is only tested for null.
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(Settings::defaultPath(), "/somewhere/config/quillmarsh/settings.ini");
    // Unset and empty are different states, so a variable that was not set is removed again rather
    // than set to an empty string.
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}
