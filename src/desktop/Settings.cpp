/*
 * Reads and writes the settings file, a text of `key = value` lines. Loading goes from readFile()
 * to scanText(), which notes in a Scan what each key's line said and where its value stands, and
 * valuesOf() makes Settings of it, with defaults for what is absent or bad. Saving scans the file
 * afresh and uses those positions to replace just the window values that changed, leaving the
 * player's other text alone. A file with problem lines still loads, but is not rewritten.
 */
#include "Settings.h"

#include "Console.h"
#include "GameSpeed.h"
#include "PacingMode.h"
#include "Platform.h"
#include "UserFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

// The values index both kKeyNames and Scan::keys, so a new key goes before KeyCount with its name
// at the same place in the table. It also needs its case in defaultText(), readValue() and
// valuesOf().
enum Key {
    Fullscreen, WindowWidth, WindowHeight, MusicVolume, EffectsVolume, ScreenShake, Flashing, GameSpeedKey,
    PacingKey, KeyCount
};

const char* const kKeyNames[KeyCount] = {"fullscreen",   "window_width",   "window_height",
                                         "music_volume", "effects_volume", "screen_shake",
                                         "flashing",     "game_speed",
                                         "pacing"};

// What a key's first good line said, before the values are put together.
struct Reading {
    bool seen = false;       // a line set it
    bool bad = false;        // a bad value or a second line: the default stands
    std::size_t line = 0;    // the first line that named it
    long number = 0;         // the value read: a number, or 0/1 for the words
    std::size_t valueBegin = 0, valueEnd = 0;  // where the value's text is in the file
};

// What one reading of the file found, for parse() and save() alike. problemCount counts the
// problems in full while `problems` is cut at a limit, so the count is the one to test. A
// firstProblemLine of 0 means none, as lines are numbered from 1.
struct Scan {
    Reading keys[KeyCount];
    std::vector<std::string> problems;
    int problemCount = 0;
    std::size_t firstProblemLine = 0;
    bool crlf = false;  // the first line ends in CRLF
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A byte string as a message can show it: at most 40 bytes, with anything
// unprintable written as \xNN, in double quotes.
std::string quoted(const std::string& text, std::size_t begin, std::size_t end) {
    const std::size_t kShown = 40;
    std::string out = "\"";
    // The limit counts bytes of the source, not of the output: 40 unprintable bytes come out as
    // 160 characters.
    for (std::size_t i = begin; i < end && i < begin + kShown; ++i) {
        // Unsigned, because a negative char would pass for less than 0x20 and print as more than
        // two hex digits.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    // The dots stand outside the quotes, so they cannot be taken for part of the value.
    if (end - begin > kShown) out += "...";
    return out;
}

// Ignores the case of ASCII letters in the text, so ON matches "on". `word` itself must be given
// in lower case, since it is compared as it is.
bool sameWord(const std::string& text, std::size_t begin, std::size_t end, const char* word) {
    const std::size_t length = std::strlen(word);
    if (end - begin != length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        char c = text[begin + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

// Exact in case, unlike the words of a value: `Fullscreen = on` is reported as an unknown setting.
bool sameKey(const std::string& text, std::size_t begin, std::size_t end, const char* key) {
    const std::size_t length = std::strlen(key);
    return end - begin == length && text.compare(begin, length, key) == 0;
}

struct Range {
    long low, high;
};

Range rangeOf(int key) {
    switch (key) {
        case WindowWidth: return {Settings::kMinWidth, Settings::kMaxWidth};
        case WindowHeight: return {Settings::kMinHeight, Settings::kMaxHeight};
        // Serves the volumes and the game speed. For the speed it is only a first limit, and
        // readValue() then asks GameSpeed which values are offered.
        default: return {0, 100};
    }
}

std::string defaultText(int key) {
    // Taken from a fresh Settings, so the text in a message follows a default that is changed
    // elsewhere.
    const Settings defaults;
    switch (key) {
        case Fullscreen: return defaults.fullscreen ? "on" : "off";
        case WindowWidth: return std::to_string(defaults.windowWidth);
        case WindowHeight: return std::to_string(defaults.windowHeight);
        case MusicVolume: return std::to_string(defaults.musicVolume);
        case EffectsVolume: return std::to_string(defaults.effectsVolume);
        case ScreenShake: return defaults.screenShake ? "on" : "off";
        case GameSpeedKey: return std::to_string(defaults.gameSpeed);
        case PacingKey: return Pacing::nameOf(defaults.pacing);
        // Flashing lands here, and so would a new key without a case of its own.
        default: return defaults.reducedFlashing ? "reduced" : "full";
    }
}

// Reads the value text of `key`; false with what it should have been in `expected`.
bool readValue(int key, const std::string& text, std::size_t begin, std::size_t end, long& value,
               std::string& expected) {
    if (key == Fullscreen || key == ScreenShake) {
        // Filled in before the words are tried, so that a refusal always has something to say. The
        // other branches do the same.
        expected = "on or off";
        if (sameWord(text, begin, end, "on")) value = 1;
        else if (sameWord(text, begin, end, "off")) value = 0;
        else return false;
        return true;
    }
    if (key == Flashing) {
        expected = "full or reduced";
        if (sameWord(text, begin, end, "full")) value = 0;
        else if (sameWord(text, begin, end, "reduced")) value = 1;
        else return false;
        return true;
    }
    if (key == PacingKey) {
        expected = Pacing::offeredList();
        PacingMode mode = PacingMode::Auto;
        if (!Pacing::read(text.substr(begin, end - begin), mode)) return false;
        // The mode travels as a number in Reading, and valuesOf() casts it back.
        value = static_cast<long>(mode);
        return true;
    }
    const Range range = rangeOf(key);
    expected = key == GameSpeedKey ? GameSpeed::offeredList()
                                   : "a whole number from " + std::to_string(range.low) + " to " +
                                         std::to_string(range.high);
    // Needed for `music_volume =` with nothing after it: the loop below would not run and would
    // leave 0, a valid volume.
    if (begin == end) return false;
    long number = 0;
    // Digits alone are accepted, so a sign, a space or a decimal point refuses the value. With a
    // limit of 100, "99999" grows 9, 99, 999 and then stops, which is still out of range; the
    // remaining characters are checked all the same.
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        // Past the range already: stop counting before it could overflow.
        if (number <= range.high) number = number * 10 + (text[i] - '0');
    }
    if (number < range.low || number > range.high) return false;
    // A number in range can still be refused here, with the offered speeds as the expected text.
    if (key == GameSpeedKey && !GameSpeed::offered(number)) return false;
    value = number;
    return true;
}

void addProblem(Scan& scan, const std::string& path, std::size_t line, const std::string& what) {
    ++scan.problemCount;
    // Lines are scanned in ascending order, so the first one noted is also the lowest.
    if (scan.firstProblemLine == 0) scan.firstProblemLine = line;
    if (scan.problemCount <= Settings::kMaxReported)
        scan.problems.push_back(Platform::shownPath(path) + " line " + std::to_string(line) + ": " + what);
}

// One line, without its line end: blank, a comment, or `key = value`.
void scanLine(Scan& scan, const std::string& path, const std::string& text, std::size_t begin,
              std::size_t end, std::size_t line) {
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    // Tested after trimming, so an indented # also starts a comment. A # further along is part of
    // the value: `music_volume = 50 # loud` is reported, not read as 50.
    if (begin == end || text[begin] == '#') return;

    // The first equals sign splits the line, and a later one belongs to the value.
    const void* found = std::memchr(text.data() + begin, '=', end - begin);
    if (!found) {
        addProblem(scan, path, line, "not a \"key = value\" line: " + quoted(text, begin, end));
        return;
    }
    // Counted from the start of the whole text, not of the line, because save() replaces values by
    // these positions.
    const std::size_t equals = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    std::size_t keyEnd = equals;
    while (keyEnd > begin && isBlank(text[keyEnd - 1])) --keyEnd;
    // With nothing after the sign this stops at `end`, and the empty value goes on to readValue().
    std::size_t valueBegin = equals + 1;
    while (valueBegin < end && isBlank(text[valueBegin])) ++valueBegin;
    if (keyEnd == begin) {
        addProblem(scan, path, line, "no setting name before \"=\"");
        return;
    }
    int key = 0;
    while (key < KeyCount && !sameKey(text, begin, keyEnd, kKeyNames[key])) ++key;
    if (key == KeyCount) {
        addProblem(scan, path, line, "unknown setting " + quoted(text, begin, keyEnd));
        return;
    }

    Reading& reading = scan.keys[key];
    const std::string name = kKeyNames[key];
    const std::string fallback = "; using the default, " + defaultText(key);
    // A second line spoils even a good first one: 30 and then 50 for music_volume gives the
    // default, not either number. Both flags are asked because a first line with a bad value sets
    // only `bad`.
    if (reading.seen || reading.bad) {
        reading.bad = true;
        addProblem(scan, path, line,
                   name + " is set again (first on line " + std::to_string(reading.line) + ")" + fallback);
        return;
    }
    // Noted before the value is read, so a later repeat can point back to a first line that was
    // itself bad.
    reading.line = line;
    long value = 0;
    std::string expected;
    if (!readValue(key, text, valueBegin, end, value, expected)) {
        reading.bad = true;
        addProblem(scan, path, line,
                   name + " must be " + expected + ", not " + quoted(text, valueBegin, end) + fallback);
        return;
    }
    // Reached only with a good value, so the positions are set whenever `seen` is true. save()
    // relies on that.
    reading.seen = true;
    reading.number = value;
    reading.valueBegin = valueBegin;
    reading.valueEnd = end;
}

// Cuts the text at its line feeds and gives each line to scanLine() as a pair of positions in the
// whole text. Nothing is copied or altered, so the positions also fit the unchanged copy that
// save() edits.
Scan scanText(const std::string& path, const std::string& text) {
    Scan scan;
    std::size_t begin = 0;
    // A UTF-8 byte order mark is stepped over; otherwise it would be read as part of the first
    // key's name. The line count and the positions still start from the real beginning of the
    // text.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) begin = 3;
    std::size_t line = 1;
    while (begin < text.size()) {
        const void* newline = std::memchr(text.data() + begin, '\n', text.size() - begin);
        std::size_t end = newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - text.data())
                                  : text.size();
        // Worked out before `end` moves back over a carriage return, so the next line starts after
        // the whole line end.
        const std::size_t next = newline ? end + 1 : end;
        // Only before an LF: a CR ending the file is part of its last line.
        if (newline && end > begin && text[end - 1] == '\r') {
            --end;
            // The first line speaks for the file: save() ends the lines it appends in the same
            // way.
            if (line == 1) scan.crlf = true;
        }
        scanLine(scan, path, text, begin, end, line);
        begin = next;
        ++line;
    }
    // Added after the scan, when the total is known, so at most kMaxReported + 1 messages come out
    // of one file.
    if (scan.problemCount > Settings::kMaxReported)
        scan.problems.push_back(Platform::shownPath(path) + ": " +
                                std::to_string(scan.problemCount - Settings::kMaxReported) +
                                " more problems not shown");
    return scan;
}

// The largest 4:3 size inside width x height, unless the pair is within a pixel of 4:3.
void fitToFourThree(unsigned& width, unsigned& height) {
    // Signed, since the skew below goes negative for a tall size and unsigned arithmetic would
    // wrap.
    const long w = width, h = height;
    const long skew = 3 * w - 4 * h;
    // 1366x768 has a skew of 4098 - 3072 = 1026 and becomes 1024x768; 800x700 has -400 and becomes
    // 800x600. 1025x769 has -1 and is left alone, as a 4:3 size rounded to whole pixels would be.
    if (skew > -4 && skew < 4) return;
    if (skew > 0)
        width = static_cast<unsigned>(4 * h / 3);
    else
        height = static_cast<unsigned>(3 * w / 4);
}

// Starts from the defaults and copies in only the keys whose one line was good, so a bad line
// costs its own setting and no other.
Settings valuesOf(const Scan& scan) {
    Settings values;
    auto good = [&](int key) { return scan.keys[key].seen && !scan.keys[key].bad; };
    auto number = [&](int key) { return scan.keys[key].number; };
    if (good(Fullscreen)) values.fullscreen = number(Fullscreen) != 0;
    if (good(WindowWidth)) values.windowWidth = static_cast<unsigned>(number(WindowWidth));
    if (good(WindowHeight)) values.windowHeight = static_cast<unsigned>(number(WindowHeight));
    if (good(MusicVolume)) values.musicVolume = static_cast<int>(number(MusicVolume));
    if (good(EffectsVolume)) values.effectsVolume = static_cast<int>(number(EffectsVolume));
    if (good(ScreenShake)) values.screenShake = number(ScreenShake) != 0;
    if (good(Flashing)) values.reducedFlashing = number(Flashing) != 0;
    if (good(GameSpeedKey)) values.gameSpeed = static_cast<int>(number(GameSpeedKey));
    if (good(PacingKey)) values.pacing = static_cast<PacingMode>(number(PacingKey));
    // Done once both sides are in. If the file gives only one of them, the default of the other
    // takes part, and the given side can be the one reduced.
    fitToFourThree(values.windowWidth, values.windowHeight);
    return values;
}

// The states differ in what follows. parse() is silent about Missing and reports Unreadable and
// FolderBlocked; save() writes a new file for Missing and FolderBlocked and refuses Unreadable, so
// as not to overwrite what it could not see.
enum class FileState { Missing, Read, Unreadable, FolderBlocked };

// A missing file (or folder) is normal; anything else that stops the read is
// said in `error`. Only regular files are opened, so a FIFO cannot hang the game.
FileState readFile(const std::string& path, std::string& text, std::string& error) {
    const Platform::Facts facts = Platform::factsOf(path, true);
    if (facts.kind == Platform::Kind::Missing) {
        // This reads the errno left by factsOf(), so no other call may come between the two.
        if (errno == ENOENT) return FileState::Missing;
        const bool blocked = errno == ENOTDIR;  // a file stands where a folder should be
        error = "cannot read " + Platform::shownPath(path) + ": " + std::strerror(errno);
        return blocked ? FileState::FolderBlocked : FileState::Unreadable;
    }
    if (facts.kind == Platform::Kind::Folder) {
        error = Platform::shownPath(path) + " is a folder, not a file";
        return FileState::Unreadable;
    }
    if (facts.kind != Platform::Kind::Regular) {
        error = Platform::shownPath(path) + " is not a regular file";
        return FileState::Unreadable;
    }
    return UserFiles::readWhole(path, text, error) ? FileState::Read : FileState::Unreadable;
}

// Paths whose save was refused and said so: the refusal is said once.
std::set<std::string>& refusedPaths() {
    // Lives as long as the program, so a refusal is remembered across separate saves and Settings
    // objects.
    static std::set<std::string> paths;
    return paths;
}

void refuse(const std::string& path, const std::string& message) {
    // insert() reports true in `second` only for a path not yet in the set. The path alone is the
    // key, so a later refusal of the same path for another reason stays unsaid too.
    if (refusedPaths().insert(path).second) Console::error(message);
}

void refuseUnreadable(const std::string& path, const std::string& why) {
    refuse(path, "Settings not saved: " + why +
                     "; the game does not rewrite a settings file it cannot fully read");
}

const char* onOff(bool on) { return on ? "on" : "off"; }

}  // namespace

std::string Settings::defaultPath() {
    const std::string folder = UserFiles::configFolder();
    // An empty folder gives an empty path, which parse() takes as no file and save() refuses,
    // rather than "/settings.ini" at the root.
    return folder.empty() ? folder : folder + "/settings.ini";
}

Settings::Loaded Settings::parse(const std::string& path) {
    Loaded loaded;
    if (path.empty()) return loaded;
    std::string text, error;
    switch (readFile(path, text, error)) {
        // No file yet is the ordinary first start: defaults, no message, and `found` left as it
        // was.
        case FileState::Missing: return loaded;
        case FileState::Unreadable:
        case FileState::FolderBlocked:
            loaded.problems.push_back("Settings not read, using the defaults: " + error);
            loaded.problemCount = 1;
            return loaded;
        case FileState::Read: break;
    }
    Scan scan = scanText(path, text);
    // Lines with problems do not stop the load; the good ones still count.
    loaded.values = valuesOf(scan);
    loaded.problems = std::move(scan.problems);
    // Carried over on its own, because the list of messages is cut short and may end in a summary
    // line.
    loaded.problemCount = scan.problemCount;
    loaded.found = true;
    return loaded;
}

Settings::Loaded Settings::load(const std::string& path) {
    Loaded loaded = parse(path);
    // Printing is all that load() adds to parse(), which leaves the problems to its caller.
    for (const std::string& problem : loaded.problems) Console::error(problem);
    return loaded;
}

std::string Settings::templateText() const {
    // The other settings go in as defaults even if this object holds something else, so a value in
    // force for one session does not slip into a new file. What is built here must scan without a
    // problem: each name must match kKeyNames and each value must pass readValue(), or the next
    // save would refuse the file the game wrote itself.
    Settings values;  // the defaults, but for what the game remembers
    values.fullscreen = fullscreen;
    values.windowWidth = windowWidth;
    values.windowHeight = windowHeight;
    std::string text =
        "# Quillmarsh settings\n"
        "#\n"
        "# One setting a line, as  key = value . Lines starting with # are comments\n"
        "# and blank lines are skipped. The game writes this file only when you change\n"
        "# something it remembers (fullscreen, the window size), and then changes just\n"
        "# those values: your comments, order and other lines stay as you wrote them.\n"
        "# A line the game cannot read is reported on its standard output at start,\n"
        "# that setting keeps its default, and the file is not rewritten until the\n"
        "# line is fixed. A setting given twice counts as such a line.\n"
        "\n"
        "# Start in fullscreen: on or off. F11 or Alt+Enter switches while playing.\n"
        "fullscreen = ";
    text += onOff(values.fullscreen);
    // The limits in this comment are plain text, not taken from kMinWidth and the other constants,
    // so a change to those has to be made here as well.
    text +=
        "\n"
        "\n"
        "# The size of the window when not in fullscreen, in pixels: width 100 to\n"
        "# 16384, height 75 to 12288. A size that is not 4:3 is narrowed to the\n"
        "# largest 4:3 size inside it.\n"
        "window_width = " + std::to_string(values.windowWidth) + "\n"
        "window_height = " + std::to_string(values.windowHeight) + "\n"
        "\n"
        "# Volume of the music and of the sound effects, 0 (silent) to 100 (full).\n"
        "music_volume = " + std::to_string(values.musicVolume) + "\n"
        "effects_volume = " + std::to_string(values.effectsVolume) + "\n"
        "\n"
        "# Shake the arena on hits, explosions and the boss's arrival: on or off.\n"
        "screen_shake = ";
    text += onOff(values.screenShake);
    text +=
        "\n"
        "\n"
        "# The final explosion's white flashes: full, or reduced (dimmer and still).\n"
        "flashing = ";
    text += values.reducedFlashing ? "reduced" : "full";
    // The speeds and pacing modes are listed by hand here too, apart from GameSpeed's and Pacing's
    // own lists.
    text +=
        "\n"
        "\n"
        "# The speed of the whole game, in percent: 50, 60, 70, 80, 90 or 100 (full\n"
        "# speed). Below 100 everything moves and counts down slower, for players who\n"
        "# need more time; such a run's replay keeps its speed and says so.\n"
        "game_speed = " + std::to_string(values.gameSpeed) + "\n"
        "\n"
        "# When each pass is shown: auto (on the display's beat where vertical sync\n"
        "# works and the refresh rate is known, else by the clock), vsync (the same,\n"
        "# saying so when the display's beat cannot be followed), vrr (vertical sync on,\n"
        "# each pass at its own time: for variable refresh in fullscreen) or off (by\n"
        "# the clock, vertical sync off). 60, 120 and 240 Hz show every pass evenly.\n"
        "pacing = ";
    text += Pacing::nameOf(values.pacing);
    text += "\n";
    return text;
}

bool Settings::save(const std::string& path) const {
    if (path.empty()) {
        refuse(path, "Settings not saved: neither XDG_CONFIG_HOME nor HOME says where the settings folder is");
        return false;
    }
    // Never write a value the next load would refuse.
    Settings remembered = *this;
    remembered.windowWidth = std::clamp(windowWidth, kMinWidth, kMaxWidth);
    remembered.windowHeight = std::clamp(windowHeight, kMinHeight, kMaxHeight);
    std::string text, error;
    std::string contents;
    // Read again now, not kept from the start, so that edits the player made to the file while the
    // game ran are preserved.
    const FileState state = readFile(path, text, error);
    if (state == FileState::Unreadable) {
        refuseUnreadable(path, error);
        return false;
    }
    if (state == FileState::Missing || state == FileState::FolderBlocked) {
        // No file can be there: making the folder says what stands in the way.
        contents = remembered.templateText();
    } else {
        const Scan scan = scanText(path, text);
        // One problem line anywhere is enough, even for a key that is not to be changed here.
        if (scan.problemCount > 0) {
            refuseUnreadable(path, Platform::shownPath(path) + " has lines it cannot read (the first on line " +
                             std::to_string(scan.firstProblemLine) + ")");
            return false;
        }
        // The remembered keys: the lines that have them get the new value text
        // where it changes, from the last in the file to the first so that the
        // earlier offsets hold; the ones missing are appended in this order.
        struct Change {
            int key;
            long number;
            std::string value;
        };
        // `number` is what gets compared with the file and `value` is the text that gets written,
        // so the two must say the same.
        std::vector<Change> changes = {{Fullscreen, fullscreen ? 1 : 0, onOff(fullscreen)},
                                       {WindowWidth, static_cast<long>(remembered.windowWidth), std::to_string(remembered.windowWidth)},
                                       {WindowHeight, static_cast<long>(remembered.windowHeight), std::to_string(remembered.windowHeight)}};
        const char* newline = scan.crlf ? "\r\n" : "\n";
        std::string appended;
        // Done before the sort below, which would lose the order the missing keys are appended in.
        for (const Change& change : changes)
            if (!scan.keys[change.key].seen)
                appended += std::string(kKeyNames[change.key]) + " = " + change.value + newline;
        // In "fullscreen = off" followed by "window_width = 800" the values start at 13 and 32.
        // Writing "on" first would move the width to 31 and make its position wrong; going
        // backwards, the width is replaced while 32 still holds. Keys not in the file have
        // position 0, sort last and are skipped.
        std::sort(changes.begin(), changes.end(), [&](const Change& a, const Change& b) {
            return scan.keys[a.key].valueBegin > scan.keys[b.key].valueBegin;
        });
        contents = text;
        for (const Change& change : changes) {
            const Reading& reading = scan.keys[change.key];
            // Numbers are compared, not text, so a value written as `ON` or `0800` keeps its
            // spelling while its meaning is unchanged.
            if (reading.seen && reading.number != change.number)
                contents.replace(reading.valueBegin, reading.valueEnd - reading.valueBegin, change.value);
        }
        if (!appended.empty()) {
            // A last line without a line end would otherwise run into the first appended one.
            if (!contents.empty() && contents.back() != '\n') contents += newline;
            contents += appended;
        }
        // Nothing to change counts as a success, and the file is not touched.
        if (contents == text) return true;
    }

    // The folder comes first, and the || skips the write if it cannot be made, so `error` comes
    // from the step that failed. This message is printed on each failure, not once for the path as
    // refuse() does.
    if (!UserFiles::makeFolders(UserFiles::folderOf(path), error) ||
        !UserFiles::writeAtomically(path, contents, error)) {
        Console::error("Settings not saved: " + error);
        return false;
    }
    return true;
}

bool Settings::operator==(const Settings& other) const {
    // Compared field by field: a setting added to the class but not here would let two different
    // Settings pass as equal.
    return fullscreen == other.fullscreen && windowWidth == other.windowWidth &&
           windowHeight == other.windowHeight && musicVolume == other.musicVolume &&
           effectsVolume == other.effectsVolume && screenShake == other.screenShake &&
           reducedFlashing == other.reducedFlashing && gameSpeed == other.gameSpeed &&
           pacing == other.pacing;
}
