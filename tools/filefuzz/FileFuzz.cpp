// Feeds damaged copies of the files a player owns to the game's readers of
// them, one kind of file a run:
//
//   --records   the records file: Records::parse, then RecordsFile::read and
//               RecordsFile::update on it in a data folder of its own
//   --settings  settings.ini: Settings::load and Settings::parse, then a save
//               over it
//   --recording a session's recording written down as it goes:
//               RecordingJournal::read and the replay it makes, then
//               ReplayKeeper::recoverUnfinished on it in a replays folder
//
// The damage starts from valid files made here, most by the game's own
// writers, and is what a disk, an editor or a player's hand does to a file:
// bit flips, cuts, inserted and deleted bytes, NUL bytes, invalid UTF-8, lines
// duplicated, dropped and swapped, line ends changed, numbers made huge, lines
// made long, words of the format dropped in, and splices of two valid files.
// Recordings are made by playing the committed replays again through a
// journal, and take the damage of their chunks too: torn, cut in the size
// field, swapped, duplicated, dropped, taken from another recording, given
// huge sizes, or damaged and sealed again with a right checksum. Another
// kind of file is a Mode: its valid files, its words, its damage and its
// check. Deterministic from its seed; best run in the sanitizer build:
//
//   quillmarsh_file_fuzz --records|--settings|--recording [--seconds S]
//                        [--iterations N] [--seed K] [--keep FOLDER]
//
// --recording plays the game through the rules alone, from the repository
// root (its pictures' sizes); it needs no display.
//
// Works in a folder made under /tmp and removed at the end. Prints one line of
// totals, then how often each kind of refusal was given; exits 1 if a reader
// broke a promise of its header (each mode's check says which), or took more
// than kPatience seconds over one file. --keep writes each file that broke a
// promise into FOLDER.

#include "Assets.h"
#include "Bytes.h"
#include "Game.h"
#include "GameDigest.h"
#include "GameSpeed.h"
#include "Player.h"
#include "Random.h"
#include "RecordingJournal.h"
#include "Records.h"
#include "RecordsFile.h"
#include "ReplayFactsFile.h"
#include "ReplayFile.h"
#include "ReplayHarness.h"
#include "ReplayKeeper.h"
#include "PlaybackDevices.h"
#include "RecordingDevices.h"
#include "ReplayReport.h"
#include "ReplayStore.h"
#include "Settings.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// --- Files of the fuzz's own ------------------------------------------------

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void removeTree(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return;
    if (S_ISDIR(info.st_mode)) {
        if (DIR* dir = ::opendir(path.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") removeTree(path + "/" + name);
            }
            ::closedir(dir);
        }
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

// Every regular file under `folder`, by its path below it, with its bytes.
void snapshot(const std::string& folder, const std::string& below,
              std::map<std::string, std::string>& files) {
    DIR* dir = ::opendir((folder + "/" + below).c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name, path = below + name;
        struct stat info;
        if (name == "." || name == ".." || ::lstat((folder + "/" + path).c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode))
            snapshot(folder, path + "/", files);
        else if (S_ISREG(info.st_mode))
            files[path] = contentsOf(folder + "/" + path);
    }
    ::closedir(dir);
}

std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    snapshot(folder, "", files);
    return files;
}

// Standard output and standard error sent to `path` while it lives: load()
// and save() print what they find, and the totals must stay readable.
class OutputTo {
public:
    explicit OutputTo(const std::string& path) {
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut = ::dup(1);
        savedError = ::dup(2);
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (file >= 0) {
            ::dup2(file, 1);
            ::dup2(file, 2);
            ::close(file);
        }
    }
    ~OutputTo() {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(savedOut, 1);
        ::dup2(savedError, 2);
        ::close(savedOut);
        ::close(savedError);
    }
    OutputTo(const OutputTo&) = delete;
    OutputTo& operator=(const OutputTo&) = delete;

private:
    int savedOut = -1;
    int savedError = -1;
};

// --- Damage -----------------------------------------------------------------

// What damage starts from: valid files of one kind, and words of their format
// worth dropping in, so that damage reaches past the first line's check.
struct Corpus {
    std::vector<std::string> files;
    std::vector<std::string> words;
};

class Mutator {
public:
    explicit Mutator(std::uint64_t seed) : random(seed) {}

    /// 0 to n - 1 (0 for 0).
    std::uint64_t pick(std::uint64_t n) { return n == 0 ? 0 : random() % n; }
    /// True one time in n.
    bool chance(std::uint64_t n) { return pick(n) == 0; }

    /// A copy of one of the corpus's files with one to four kinds of damage,
    /// named in `how`.
    std::string damage(const Corpus& corpus, std::string& how);

private:
    std::mt19937_64 random;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The file's lines, each with its line end.
std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size() - 1) + 1;
        lines.push_back(bytes.substr(at, end - at));
        at = end;
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line;
    return bytes;
}

std::size_t lineStart(Mutator& m, const std::string& bytes) {
    const std::size_t at = m.pick(bytes.size() + 1);
    const std::size_t newline = at == 0 ? std::string::npos : bytes.rfind('\n', at - 1);
    return newline == std::string::npos ? 0 : newline + 1;
}

const std::string& anyFile(Mutator& m, const Corpus& corpus) {
    return corpus.files[m.pick(corpus.files.size())];
}

void flipBits(Mutator& m, std::string& bytes, const Corpus&) {
    const std::uint64_t flips = 1 + m.pick(8);
    for (std::uint64_t i = 0; i < flips && !bytes.empty(); ++i)
        bytes[m.pick(bytes.size())] ^= static_cast<char>(1 << m.pick(8));
}

void cut(Mutator& m, std::string& bytes, const Corpus&) { bytes.resize(m.pick(bytes.size() + 1)); }

void insertBytes(Mutator& m, std::string& bytes, const Corpus&) {
    std::string noise(1 + m.pick(16), '\0');
    for (char& c : noise) c = static_cast<char>(m.pick(256));
    bytes.insert(m.pick(bytes.size() + 1), noise);
}

void deleteBytes(Mutator& m, std::string& bytes, const Corpus&) {
    bytes.erase(m.pick(bytes.size() + 1), 1 + m.pick(32));
}

void nulBytes(Mutator& m, std::string& bytes, const Corpus&) {
    const std::uint64_t count = 1 + m.pick(4);
    for (std::uint64_t i = 0; i < count; ++i) {
        if (m.chance(2) && !bytes.empty())
            bytes[m.pick(bytes.size())] = '\0';
        else
            bytes.insert(m.pick(bytes.size() + 1), 1, '\0');
    }
}

// Stray continuation bytes, overlong and cut-off sequences, encoded
// surrogates, code points past U+10FFFF, and a byte-order mark out of place.
void badUtf8(Mutator& m, std::string& bytes, const Corpus&) {
    static const char* const kSequences[] = {"\xff", "\xfe\xff", "\x80", "\xbf\x80", "\xc0\x80", "\xc3",
                                             "\xe2\x82", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                                             "\xf8\x88\x80\x80\x80", "\xef\xbb\xbf"};
    bytes.insert(m.pick(bytes.size() + 1), kSequences[m.pick(std::size(kSequences))]);
}

// A number of the file replaced by one at or past the limits of every integer
// type, or written in a way a careless reader would still take.
void hugeNumber(Mutator& m, std::string& bytes, const Corpus&) {
    static const char* const kNumbers[] = {
        "999999999", "1000000000", "2147483647", "2147483648", "4294967295", "4294967296",
        "9223372036854775807", "18446744073709551616", "340282366920938463463374607431768211456",
        "-1", "-2147483648", "0", "000000000000000000000000000000100", "1e9", "0x10", "+5", "1.5"};
    const std::string number = kNumbers[m.pick(std::size(kNumbers))];
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (isDigit(bytes[i]) && (i == 0 || !isDigit(bytes[i - 1]))) starts.push_back(i);
    if (starts.empty()) {
        bytes.insert(m.pick(bytes.size() + 1), number);
        return;
    }
    const std::size_t at = starts[m.pick(starts.size())];
    std::size_t end = at;
    while (end < bytes.size() && isDigit(bytes[end])) ++end;
    bytes.replace(at, end - at, number);
}

// 256 bytes to 64 KiB of one byte or one word of the format, inside a line or
// as a line of its own.
void longLine(Mutator& m, std::string& bytes, const Corpus& corpus) {
    const std::size_t length = std::size_t{1} << (8 + m.pick(9));
    const std::string piece = m.chance(2) && !corpus.words.empty()
                                  ? corpus.words[m.pick(corpus.words.size())]
                                  : std::string(1, static_cast<char>(m.pick(256)));
    std::string run;
    while (run.size() < length) run += piece;
    if (m.chance(2))
        bytes.insert(m.pick(bytes.size() + 1), run);
    else
        bytes.insert(lineStart(m, bytes), run + "\n");
}

void insertWord(Mutator& m, std::string& bytes, const Corpus& corpus) {
    if (corpus.words.empty()) return;
    bytes.insert(m.pick(bytes.size() + 1), corpus.words[m.pick(corpus.words.size())]);
}

// The word around a random byte replaced by a word of the format: a key for
// another key, a value for a key.
void replaceWord(Mutator& m, std::string& bytes, const Corpus& corpus) {
    if (corpus.words.empty() || bytes.empty()) return;
    std::size_t begin = m.pick(bytes.size()), end = begin;
    while (begin > 0 && !isSpace(bytes[begin - 1]) && bytes[begin - 1] != '=') --begin;
    while (end < bytes.size() && !isSpace(bytes[end]) && bytes[end] != '=') ++end;
    bytes.replace(begin, end - begin, corpus.words[m.pick(corpus.words.size())]);
}

void changeCase(Mutator& m, std::string& bytes, const Corpus&) {
    if (bytes.empty()) return;
    std::size_t at = m.pick(bytes.size());
    while (at > 0 && isLetter(bytes[at - 1])) --at;
    for (; at < bytes.size() && isLetter(bytes[at]); ++at) bytes[at] ^= 0x20;
}

void insertBlanks(Mutator& m, std::string& bytes, const Corpus&) {
    static const char kBlanks[] = {' ', '\t', '\v', '\f', '\r'};
    const std::uint64_t count = 1 + m.pick(3);
    for (std::uint64_t i = 0; i < count; ++i)
        bytes.insert(m.chance(2) ? lineStart(m, bytes) : m.pick(bytes.size() + 1), 1,
                     kBlanks[m.pick(std::size(kBlanks))]);
}

void lineEnds(Mutator& m, std::string& bytes, const Corpus&) {
    std::string changed;
    switch (m.pick(4)) {
        case 0:  // every line in CRLF
            for (char c : bytes) changed += c == '\n' ? std::string("\r\n") : std::string(1, c);
            bytes = changed;
            break;
        case 1:  // no CR left
            bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
            break;
        default: {  // one line end made CRLF, or a lone CR
            const std::size_t newline = bytes.find('\n', m.pick(bytes.size() + 1));
            if (newline == std::string::npos) return;
            if (m.chance(2))
                bytes.insert(newline, 1, '\r');
            else
                bytes[newline] = '\r';
        }
    }
}

void duplicateLine(Mutator& m, std::string& bytes, const Corpus&) {
    std::vector<std::string> lines = linesOf(bytes);
    if (lines.empty()) return;
    const std::string line = lines[m.pick(lines.size())];
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(m.pick(lines.size() + 1)), line);
    bytes = joined(lines);
}

void dropLine(Mutator& m, std::string& bytes, const Corpus&) {
    std::vector<std::string> lines = linesOf(bytes);
    if (lines.empty()) return;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(m.pick(lines.size())));
    bytes = joined(lines);
}

void swapLines(Mutator& m, std::string& bytes, const Corpus&) {
    std::vector<std::string> lines = linesOf(bytes);
    if (lines.empty()) return;
    std::swap(lines[m.pick(lines.size())], lines[m.pick(lines.size())]);
    bytes = joined(lines);
}

// The start of this file and the rest of another, cut anywhere or at lines.
void splice(Mutator& m, std::string& bytes, const Corpus& corpus) {
    const std::string& other = anyFile(m, corpus);
    if (m.chance(2)) {
        bytes = bytes.substr(0, m.pick(bytes.size() + 1)) + other.substr(m.pick(other.size() + 1));
        return;
    }
    std::vector<std::string> lines = linesOf(bytes), more = linesOf(other);
    lines.resize(m.pick(lines.size() + 1));
    const auto from = more.begin() + static_cast<std::ptrdiff_t>(m.pick(more.size() + 1));
    lines.insert(lines.end(), from, more.end());
    bytes = joined(lines);
}

void twice(Mutator&, std::string& bytes, const Corpus&) { bytes += bytes; }

struct Damage {
    const char* name;
    void (*apply)(Mutator&, std::string&, const Corpus&);
};

const Damage kDamage[] = {
    {"flip", flipBits},          {"cut", cut},
    {"insert", insertBytes},     {"delete", deleteBytes},
    {"nul", nulBytes},           {"utf8", badUtf8},
    {"huge", hugeNumber},        {"long", longLine},
    {"word", insertWord},        {"reword", replaceWord},
    {"case", changeCase},        {"blanks", insertBlanks},
    {"line-ends", lineEnds},     {"duplicate-line", duplicateLine},
    {"drop-line", dropLine},     {"swap-lines", swapLines},
    {"splice", splice},          {"twice", twice},
};

std::string Mutator::damage(const Corpus& corpus, std::string& how) {
    std::string bytes = anyFile(*this, corpus);
    const std::uint64_t rounds = 1 + pick(4);
    for (std::uint64_t r = 0; r < rounds; ++r) {
        const Damage& damage = kDamage[pick(std::size(kDamage))];
        how += how.empty() ? damage.name : std::string(" ") + damage.name;
        damage.apply(*this, bytes, corpus);
    }
    return bytes;
}

// --- One damaged file and the promises its reader keeps -----------------------

// A message a player reads: something said, on one line.
bool oneLine(const std::string& message) {
    return !message.empty() && message.find_first_of("\r\n") == std::string::npos;
}

// Up to 400 bytes of `text` as a terminal can show it.
std::string printable(const std::string& text) {
    const std::size_t kShown = 400;
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return text.size() > kShown ? out + "..." : out;
}

// Digits runs written as one '#'.
std::string withoutNumbers(const std::string& text) {
    std::string out;
    for (char c : text)
        if (!isDigit(c))
            out += c;
        else if (out.empty() || out.back() != '#')
            out += '#';
    return out;
}

// A refusal without its numbers and the text it quotes, to count kinds of
// refusal. What a message quotes runs from its first quote to the last of the
// same kind that ends a word ("a replay's" does not): the words of a message
// hold no quotes after what it quotes, and what it quotes may hold any.
std::string kindOf(const std::string& message) {
    const std::size_t open = message.find_first_of("'\"");
    if (open == std::string::npos) return withoutNumbers(message);
    const char quote = message[open];
    for (std::size_t close = message.size(); close-- > open + 1;) {
        const bool endsWord = close + 1 == message.size() || !(isLetter(message[close + 1]) ||
                                                               isDigit(message[close + 1]));
        if (message[close] == quote && endsWord)
            return withoutNumbers(message.substr(0, open)) + quote + '*' + quote +
                   withoutNumbers(message.substr(close + 1));
    }
    return withoutNumbers(message);
}

struct Campaign {
    std::uint64_t accepted = 0, refused = 0, broken = 0;
    std::map<std::string, std::uint64_t> refusals;
    std::string keep;  // --keep
    const char* mode = "";
    std::uint64_t seed = 0;
};

class Trial {
public:
    Trial(Mutator& mutator, const std::string& scratch, std::string bytes, std::string how,
          std::uint64_t iteration, Campaign& campaign)
        : mutator(mutator), scratch(scratch), bytes(std::move(bytes)), how(std::move(how)),
          iteration(iteration), campaign(campaign) {}

    Mutator& mutator;            ///< for the check's own choices: the same seed decides them
    const std::string& scratch;  ///< a folder the check may fill; it is the check's alone
    const std::string bytes;     ///< the damaged file
    const std::string how;       ///< the damage done to it

    void broken(const std::string& what) {
        std::printf("iteration %llu (%s): %s\n", static_cast<unsigned long long>(iteration), how.c_str(),
                    printable(what).c_str());
        std::fflush(stdout);
        if (!campaign.keep.empty())
            writeFile(campaign.keep + "/" + campaign.mode + "-" + std::to_string(campaign.seed) + "-" +
                          std::to_string(iteration),
                      bytes);
        ++campaign.broken;
    }
    void refusal(const std::string& message) { ++campaign.refusals[kindOf(message)]; }

private:
    std::uint64_t iteration;
    Campaign& campaign;
};

// --- The records file -------------------------------------------------------

// Compares what a mark of its kind holds: a victory's score and time, or the
// furthest wave; Records::add fills the other fields too, the file does not.
bool sameMark(const Records::Mark& a, const Records::Mark& b, bool victory) {
    return a.set == b.set && a.date == b.date && a.replay == b.replay &&
           (victory ? a.score == b.score && a.seconds == b.seconds : a.wave == b.wave);
}

bool sameTallies(const Records& a, const Records& b) {
    if (a.bySpeed.size() != b.bySpeed.size()) return false;
    for (auto i = a.bySpeed.begin(), j = b.bySpeed.begin(); i != a.bySpeed.end(); ++i, ++j) {
        const Records::Tally &x = i->second, &y = j->second;
        if (i->first != j->first || x.runs != y.runs || x.deaths != y.deaths ||
            x.victories != y.victories || !sameMark(x.bestScore, y.bestScore, true) ||
            !sameMark(x.fastest, y.fastest, true) || !sameMark(x.furthest, y.furthest, false) ||
            x.victoryReplays != y.victoryReplays)
            return false;
    }
    return true;
}

bool sameRecords(const Records& a, const Records& b) {
    return sameTallies(a, b) && a.everyReplayCounted == b.everyReplayCounted &&
           a.countedThrough == b.countedThrough && a.sessionRunsCounted == b.sessionRunsCounted;
}

const char* const kReplayNames[] = {"2026-12-15_17-30-05.qmreplay", "2026-12-16_08-00-00.qmreplay",
                                    "2026-12-16_08-00-00-2.qmreplay", "2026-12-17_21-04-59.qmreplay",
                                    "2026-12-17_21-04-59-123456.qmreplay"};

Corpus recordsCorpus(const std::string&) {
    using End = Records::Run::End;
    struct Played {
        int speed;
        End end;
        int wave, score, seconds;
        int replay;  // in kReplayNames
    };
    auto recordsOf = [](const std::vector<Played>& runs) {
        Records records;
        for (const Played& played : runs) {
            Records::Run run;
            run.end = played.end;
            run.furthestWave = played.wave;
            run.score = played.score;
            run.seconds = played.seconds;
            run.replay = kReplayNames[played.replay];
            records.add(played.speed, run);
        }
        return records;
    };
    Corpus corpus;
    corpus.files.push_back(Records().text());

    Records several = recordsOf({{100, End::Death, 3, 0, 0, 0},
                                 {100, End::Victory, 8, 15220, 611, 0},
                                 {100, End::Victory, 8, 18950, 702, 2},
                                 {100, End::Open, 5, 0, 0, 3},
                                 {80, End::Death, 6, 0, 0, 1},
                                 {80, End::Victory, 8, 9100, 840, 1},
                                 {50, End::Open, 1, 0, 0, 4}});
    several.countedThrough = kReplayNames[4];
    several.sessionRunsCounted[kReplayNames[3]] = 1;
    several.sessionRunsCounted[kReplayNames[4]] = 1;
    corpus.files.push_back(several.text());

    Records assisted = recordsOf({{60, End::Death, 7, 0, 0, 3}, {60, End::Death, 2, 0, 0, 3}});
    assisted.everyReplayCounted = false;
    corpus.files.push_back(assisted.text());

    // Many runs at every offered speed, so that splices mix speeds.
    std::vector<Played> many;
    for (int i = 0; i < 48; ++i)
        many.push_back({50 + 10 * (i % 6), static_cast<End>(i % 3), 1 + i % 8, 1000 + i * 977 % 50000,
                        300 + i * 37 % 900, i % 5});
    Records busy = recordsOf(many);
    busy.countedThrough = kReplayNames[3];
    corpus.files.push_back(busy.text());

    corpus.words = {"format 1\n", "format ", "speed ", "speed 100\n", "runs_started ", "deaths ",
                    "victories ", "best_score ", "fastest_victory ", "furthest_wave ",
                    "victory_replay ", "every_replay_counted yes\n", "every_replay_counted no\n",
                    "counted_through ", "session_runs_counted ", "yes", "no", kReplayNames[0],
                    kReplayNames[4], "-", "2026-02-30", "#", " ", "\t", "\n", "0", "1", "100", "999999999"};
    return corpus;
}

// A session ending on the damaged file: RecordsFile::update among replays and
// files set aside by earlier sessions. An unreadable file must be kept byte
// for byte under a new name, no other file touched, and fresh records count
// every replay only if the folder holds none but the session's own.
void updateRecords(Trial& trial, const std::string& folder, const std::string& path,
                   const Records* read) {
    Mutator& m = trial.mutator;
    const std::string replays = folder + "/replays";
    const std::string own = kReplayNames[m.pick(std::size(kReplayNames))];
    bool others = false;
    if (!m.chance(4)) {
        ::mkdir(replays.c_str(), 0700);
        for (const char* name : kReplayNames)
            if (m.chance(2)) {
                writeFile(replays + "/" + name, "");
                others = others || name != own;
            }
    }
    // Files set aside this second and the next, the names a new one would take.
    if (m.chance(2)) {
        const std::time_t now = std::time(nullptr);
        for (std::time_t when : {now, now + 1})
            writeFile(path + ".set-aside-" + ReplayStore::stamp(when), "kept by an earlier session\n");
    }
    const std::map<std::string, std::string> before = snapshot(folder);

    const int speed = 50 + 10 * static_cast<int>(m.pick(6));
    Records::Run run;
    run.end = static_cast<Records::Run::End>(m.pick(3));
    run.furthestWave = 1 + static_cast<int>(m.pick(8));
    run.score = static_cast<int>(m.pick(100000));
    run.seconds = static_cast<int>(m.pick(3600));
    run.replay = own;
    std::string message;
    const bool written = RecordsFile::update(
        path, replays, own, [&](Records& records) { records.add(speed, run); }, message);

    const std::map<std::string, std::string> after = snapshot(folder);
    for (const auto& [name, contents] : before) {
        const auto now = after.find(name);
        if (name != "records" && (now == after.end() || now->second != contents))
            trial.broken("updating the records changed or removed " + name);
    }
    if (!read) {
        std::string keptAs;
        for (const auto& [name, contents] : after)
            if (!before.count(name) && name.rfind("records.set-aside-", 0) == 0 && contents == trial.bytes)
                keptAs = name;
        if (keptAs.empty())
            trial.broken("the unreadable records file is not kept byte for byte under a new name");
        else if (!oneLine(message) || message.find(keptAs) == std::string::npos)
            trial.broken("the records set aside are not told in one line naming " + keptAs + ": \"" +
                         message + "\"");
    } else if (!message.empty()) {
        trial.broken("readable records gave a message: \"" + message + "\"");
    }
    if (!written) {
        trial.broken("no records written: \"" + message + "\"");
        return;
    }
    Records expected = read ? *read : Records();
    expected.add(speed, run);
    const RecordsFile::Loaded loaded = RecordsFile::read(path);
    if (loaded.state != RecordsFile::State::Read)
        trial.broken("the records written do not read: " + loaded.problem);
    else if (!sameTallies(loaded.records, expected))
        trial.broken("the records written are not the ones read with the run added");
    else if (!read && loaded.records.everyReplayCounted == others)
        trial.broken(std::string("fresh records say every replay is ") +
                     (others ? "counted beside older replays" : "not counted with none but their own"));
}

// Records::parse refuses in one line or accepts records that read back from
// their own text; RecordsFile::read changes nothing and agrees with parse.
bool checkRecords(Trial& trial) {
    Records records;
    std::string error;
    const bool parsed = Records::parse(trial.bytes, records, error);
    if (!parsed) {
        if (!oneLine(error)) trial.broken("unclear refusal \"" + error + "\"");
        trial.refusal(error);
    } else {
        Records again;
        if (!Records::parse(records.text(), again, error) || !sameRecords(again, records))
            trial.broken("accepted records do not read back from their own text");
    }

    const std::string folder = trial.scratch + "/data", path = folder + "/records";
    // Emptied rather than made afresh: flushing a new folder to disk, as each
    // write of the records does, takes a hundred times longer.
    ::mkdir(folder.c_str(), 0700);
    for (const auto& file : snapshot(folder)) ::unlink((folder + "/" + file.first).c_str());
    ::rmdir((folder + "/replays").c_str());
    writeFile(path, trial.bytes);
    const RecordsFile::Loaded loaded = RecordsFile::read(path);
    if (contentsOf(path) != trial.bytes) trial.broken("reading the records file changed it");
    if (loaded.state != (parsed ? RecordsFile::State::Read : RecordsFile::State::Unreadable))
        trial.broken("the records file and its text are not read alike");
    else if (parsed && !sameRecords(loaded.records, records))
        trial.broken("the records file reads as other records than its text");
    else if (!parsed && (!oneLine(loaded.problem) || loaded.problem.find(path) == std::string::npos))
        trial.broken("unclear problem \"" + loaded.problem + "\"");

    // One file in four: each update flushes two writes to disk, slower than
    // everything else here together.
    if (trial.mutator.chance(4)) updateRecords(trial, folder, path, parsed ? &records : nullptr);
    return parsed;
}

// --- The settings file ------------------------------------------------------

std::string describe(const Settings& s) {
    return "fullscreen " + std::to_string(s.fullscreen) + ", window " + std::to_string(s.windowWidth) +
           "x" + std::to_string(s.windowHeight) + ", music " + std::to_string(s.musicVolume) +
           ", effects " + std::to_string(s.effectsVolume) + ", shake " + std::to_string(s.screenShake) +
           ", reduced flashing " + std::to_string(s.reducedFlashing) + ", speed " +
           std::to_string(s.gameSpeed);
}

Corpus settingsCorpus(const std::string& scratch) {
    Corpus corpus;
    corpus.files.push_back(Settings().templateText());
    // The template save() writes, then the same file after a save changed it.
    const std::string folder = scratch + "/seed", path = folder + "/settings.ini";
    Settings remembered;
    remembered.fullscreen = true;
    remembered.windowWidth = 1600;
    remembered.windowHeight = 1200;
    {
        OutputTo silenced("/dev/null");
        remembered.save(path);
        corpus.files.push_back(contentsOf(path));
        remembered.fullscreen = false;
        remembered.windowWidth = 16384;
        remembered.windowHeight = 12288;
        remembered.save(path);
        corpus.files.push_back(contentsOf(path));
    }
    removeTree(folder);
    // As a player might write one: every key, at its limits, in CRLF after a
    // byte-order mark; and a few keys, blanks everywhere, no last line end.
    corpus.files.push_back(
        "\xEF\xBB\xBF" "fullscreen=ON\r\nwindow_width=100\r\nwindow_height=75\r\nmusic_volume=0\r\n"
        "effects_volume=100\r\nscreen_shake=Off\r\nflashing=REDUCED\r\ngame_speed=50\r\n");
    corpus.files.push_back("\t window_height =\t1200 \n\n  # game_speed = 70\nwindow_width\t= 1000\n"
                           "  music_volume  =  35\t\ngame_speed = 90");

    corpus.words = {"fullscreen", "window_width", "window_height", "music_volume", "effects_volume",
                    "screen_shake", "flashing", "game_speed", " = ", "=", "on", "off", "OFF", "full",
                    "reduced", "Reduced", "0", "50", "100", "75", "12288", "16384", "#", " ", "\t",
                    "\n", "\r\n", "\xEF\xBB\xBF"};
    return corpus;
}

// Settings::load prints exactly its problems, as errors, one line each, at most
// kMaxReported and then a count; parse reads alike without printing; neither
// touches the file; the values are within their ranges, the window 4:3 within
// a pixel. save() refuses a file with problems and leaves it as it was; over
// a clean file it writes values that read back.
bool checkSettings(Trial& trial) {
    const std::string folder = trial.scratch + "/config", path = folder + "/settings.ini";
    const std::string printedPath = trial.scratch + "/printed";
    ::mkdir(folder.c_str(), 0700);
    writeFile(path, trial.bytes);
    Settings::Loaded loaded;
    {
        OutputTo printed(printedPath);
        loaded = Settings::load(path);
    }
    if (contentsOf(path) != trial.bytes) trial.broken("loading the settings changed the file");
    std::string problems;
    for (const std::string& problem : loaded.problems) problems += "quillmarsh: " + problem + "\n";
    if (contentsOf(printedPath) != problems) trial.broken("load printed other lines than its problems");
    const Settings::Loaded quiet = Settings::parse(path);
    if (quiet.values != loaded.values || quiet.problems != loaded.problems)
        trial.broken("parse and load read the file differently");

    const int shown = std::min(loaded.problemCount, Settings::kMaxReported) +
                      (loaded.problemCount > Settings::kMaxReported ? 1 : 0);
    if (!loaded.found || loaded.problems.size() != static_cast<std::size_t>(shown))
        trial.broken(std::to_string(loaded.problems.size()) + " lines for " +
                     std::to_string(loaded.problemCount) + " problems");
    for (const std::string& problem : loaded.problems) {
        if (!oneLine(problem)) trial.broken("unclear problem \"" + problem + "\"");
        // "PATH line 4: ..." and "PATH: 5 more problems..." without the path.
        std::string said = problem;
        if (said.compare(0, path.size(), path) == 0) said.erase(0, said.find_first_not_of(": ", path.size()));
        trial.refusal(said);
    }

    const Settings& values = loaded.values;
    const long skew = 3L * values.windowWidth - 4L * values.windowHeight;
    if (values.windowWidth < Settings::kMinWidth || values.windowWidth > Settings::kMaxWidth ||
        values.windowHeight < Settings::kMinHeight || values.windowHeight > Settings::kMaxHeight ||
        skew < -3 || skew > 3 || values.musicVolume < 0 || values.musicVolume > 100 ||
        values.effectsVolume < 0 || values.effectsVolume > 100 || !GameSpeed::offered(values.gameSpeed))
        trial.broken("settings out of their ranges: " + describe(values));

    // What the game would remember next: the same, or another 4:3 window.
    Settings next = values;
    if (trial.mutator.chance(2)) {
        const unsigned k = 25 + static_cast<unsigned>(trial.mutator.pick(4072));
        next.fullscreen = !next.fullscreen;
        next.windowWidth = 4 * k;
        next.windowHeight = 3 * k;
    }
    bool saved = false;
    {
        OutputTo silenced("/dev/null");
        saved = next.save(path);
    }
    if (!loaded.clean()) {
        if (saved || contentsOf(path) != trial.bytes)
            trial.broken("a settings file with problems was rewritten");
    } else {
        const Settings::Loaded again = Settings::parse(path);
        if (!saved || !again.clean() || again.values != next)
            trial.broken("saved settings read back as " + describe(again.values) + " with " +
                         std::to_string(again.problemCount) + " problems, not " + describe(next));
    }
    return loaded.clean();
}

// --- Recordings -------------------------------------------------------------

// A recording's bytes cut at its chunks' size fields, as far as they frame
// whole chunks: what damage moves about and what a check compares.
struct Chunked {
    std::string header;
    std::vector<std::string> chunks;  ///< each with its size field and checksum
    std::string rest;                 ///< after the last chunk framed whole
};

// A chunk's size field, then its checksum after the payload.
constexpr std::size_t kChunkFrame = 4 + 8;

std::uint64_t littleAt(const std::string& bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = 0; i < size && at + i < bytes.size(); ++i)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

void putLittleAt(std::string& bytes, std::size_t at, std::uint64_t value, int size) {
    for (int i = 0; i < size && at + i < bytes.size(); ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Magic, format, the version's length and the version, rules, speed, seed,
// checksum; no more than the file holds.
std::size_t headerSizeOf(const std::string& bytes) {
    if (bytes.size() <= 10) return bytes.size();
    const std::size_t size = 8 + 2 + 1 + static_cast<unsigned char>(bytes[10]) + 2 + 1 + 4 + 8;
    return std::min(size, bytes.size());
}

Chunked chunked(const std::string& bytes) {
    Chunked c;
    std::size_t at = headerSizeOf(bytes);
    c.header = bytes.substr(0, at);
    while (bytes.size() - at >= kChunkFrame) {
        const std::uint64_t size = littleAt(bytes, at, 4);
        if (size > bytes.size() - at - kChunkFrame) break;
        c.chunks.push_back(bytes.substr(at, kChunkFrame + size));
        at += kChunkFrame + size;
    }
    c.rest = bytes.substr(at);
    return c;
}

std::string joined(const Chunked& c) {
    std::string bytes = c.header;
    for (const std::string& chunk : c.chunks) bytes += chunk;
    return bytes + c.rest;
}

std::size_t chunkStart(const Chunked& c, std::size_t i) {
    std::size_t at = c.header.size();
    for (std::size_t j = 0; j < i; ++j) at += c.chunks[j].size();
    return at;
}

std::string payloadOf(const std::string& chunk) { return chunk.substr(4, chunk.size() - kChunkFrame); }

// The chunk the journal writes around `payload`: its size, the payload, and
// the checksum of both.
std::string sealed(const std::string& payload) {
    std::string chunk;
    Bytes::putLittle(chunk, payload.size(), 4);
    chunk += payload;
    Bytes::putLittle(chunk, ReplayFile::fnv1a(chunk.data(), chunk.size()), 8);
    return chunk;
}

bool sealedRight(const std::string& chunk) {
    return littleAt(chunk, chunk.size() - 8, 8) == ReplayFile::fnv1a(chunk.data(), chunk.size() - 8);
}

// A chunk torn anywhere after its first byte, as a power cut leaves the last.
void tearChunk(Mutator& m, std::string& bytes, const Corpus&) {
    const Chunked c = chunked(bytes);
    if (c.chunks.empty()) return;
    const std::size_t i = m.chance(2) ? c.chunks.size() - 1 : m.pick(c.chunks.size());
    bytes.resize(chunkStart(c, i) + 1 + m.pick(c.chunks[i].size() - 1));
}

void cutInSize(Mutator& m, std::string& bytes, const Corpus&) {
    const Chunked c = chunked(bytes);
    const std::size_t at = c.chunks.empty() ? c.header.size() : chunkStart(c, m.pick(c.chunks.size() + 1));
    bytes.resize(std::min(bytes.size(), at + 1 + m.pick(3)));
}

void swapChunks(Mutator& m, std::string& bytes, const Corpus&) {
    Chunked c = chunked(bytes);
    if (c.chunks.size() < 2) return;
    const std::size_t n = c.chunks.size(), a = m.pick(n), b = (a + 1 + m.pick(n - 1)) % n;
    std::swap(c.chunks[a], c.chunks[b]);
    bytes = joined(c);
}

void duplicateChunk(Mutator& m, std::string& bytes, const Corpus&) {
    Chunked c = chunked(bytes);
    if (c.chunks.empty()) return;
    const std::string chunk = c.chunks[m.pick(c.chunks.size())];
    c.chunks.insert(c.chunks.begin() + static_cast<std::ptrdiff_t>(m.pick(c.chunks.size() + 1)), chunk);
    bytes = joined(c);
}

void dropChunk(Mutator& m, std::string& bytes, const Corpus&) {
    Chunked c = chunked(bytes);
    if (c.chunks.empty()) return;
    c.chunks.erase(c.chunks.begin() + static_cast<std::ptrdiff_t>(m.pick(c.chunks.size())));
    bytes = joined(c);
}

// A chunk of another recording in place of one, most often of the same
// number, where it follows on whenever both sessions had played alike.
void foreignChunk(Mutator& m, std::string& bytes, const Corpus& corpus) {
    Chunked c = chunked(bytes);
    const Chunked other = chunked(anyFile(m, corpus));
    if (other.chunks.empty()) return;
    const std::size_t j = m.pick(other.chunks.size());
    if (j < c.chunks.size() && m.chance(2))
        c.chunks[j] = other.chunks[j];
    else if (!c.chunks.empty() && m.chance(2))
        c.chunks[m.pick(c.chunks.size())] = other.chunks[j];
    else
        c.chunks.insert(c.chunks.begin() + static_cast<std::ptrdiff_t>(m.pick(c.chunks.size() + 1)),
                        other.chunks[j]);
    bytes = joined(c);
}

// Payload damage a checksum would hide: the chunk is sealed again after it,
// so that it reaches the chunk's parser.
void damagePayload(Mutator& m, std::string& payload, const Corpus& corpus) {
    switch (m.pick(4)) {
        case 0: {  // a varint as large as 32 bits allow, past them, or not in its shortest form
            static const char* const kVarints[] = {"\xff\xff\xff\xff\x0f", "\x80\x80\x80\x80\x10",
                                                   "\x80\x00", "\xff\xff\xff\x7f", "\x80"};
            const std::string varint = kVarints[m.pick(std::size(kVarints))];
            const std::size_t at = m.pick(payload.size() + 1);
            payload.replace(at, std::min(payload.size() - at, m.pick(6)), varint);
            break;
        }
        case 1: {  // the first pass or the first kind one off, or any number
            Bytes::Reader in(payload);
            std::uint32_t fields[2] = {0, 0};
            if (!in.varint(fields[0]) || !in.varint(fields[1])) return;
            const std::string rest = payload.substr(payload.size() - in.left());
            std::uint32_t& field = fields[m.pick(2)];
            if (m.chance(4))
                field = static_cast<std::uint32_t>(m.pick(1u << 31));
            else
                field = m.chance(2) ? field + 1 : field - 1;
            payload.clear();
            Bytes::putVarint(payload, fields[0]);
            Bytes::putVarint(payload, fields[1]);
            payload += rest;
            break;
        }
        default: {
            const Damage& damage = kDamage[m.pick(std::size(kDamage))];
            damage.apply(m, payload, corpus);
        }
    }
}

void resealChunk(Mutator& m, std::string& bytes, const Corpus& corpus) {
    Chunked c = chunked(bytes);
    if (c.chunks.empty()) return;
    std::string& chunk = c.chunks[m.pick(c.chunks.size())];
    std::string payload = payloadOf(chunk);
    damagePayload(m, payload, corpus);
    chunk = sealed(payload);
    bytes = joined(c);
}

// A chunk that is not the last marked as the session's last, or given a
// flag no writer sets; sealed again.
void markSessionOver(Mutator& m, std::string& bytes, const Corpus&) {
    Chunked c = chunked(bytes);
    if (c.chunks.empty()) return;
    std::string& chunk = c.chunks[m.pick(c.chunks.size())];
    std::string payload = payloadOf(chunk);
    if (payload.empty()) return;
    payload.back() = static_cast<char>(m.chance(4) ? 1 << m.pick(8) : 1);
    chunk = sealed(payload);
    bytes = joined(c);
}

void hugeSize(Mutator& m, std::string& bytes, const Corpus&) {
    const Chunked c = chunked(bytes);
    const std::size_t at = chunkStart(c, m.pick(c.chunks.size() + 1));
    if (at + 4 > bytes.size()) return;
    const std::uint64_t size = littleAt(bytes, at, 4);
    // As large as the field holds, just past the largest chunk a reader
    // takes, one off, nothing, or all that follows.
    const std::uint64_t sizes[] = {0xffffffffu, 0xfffffff4u, 1u << 20, (1u << 20) + 1, size + 1, size - 1,
                                   0, bytes.size() - std::min(bytes.size(), at + kChunkFrame)};
    putLittleAt(bytes, at, sizes[m.pick(std::size(sizes))], 4);
}

// A byte of the header changed (its format, version, rules, speed or seed)
// and its checksum made right again.
void resealHeader(Mutator& m, std::string& bytes, const Corpus&) {
    const std::size_t body = headerSizeOf(bytes);
    if (body < 8 + 8 + 1) return;
    const std::size_t at = 8 + m.pick(body - 8 - 8);
    if (m.chance(2))
        bytes[at] = static_cast<char>(m.pick(256));
    else
        bytes[at] ^= static_cast<char>(1 << m.pick(8));
    const std::size_t size = headerSizeOf(bytes);
    if (size >= 8 + 8) putLittleAt(bytes, size - 8, ReplayFile::fnv1a(bytes.data(), size - 8), 8);
}

const Damage kRecordingDamage[] = {
    {"tear", tearChunk},
    {"cut-in-size", cutInSize},
    {"swap-chunks", swapChunks},
    {"duplicate-chunk", duplicateChunk},
    {"drop-chunk", dropChunk},
    {"foreign-chunk", foreignChunk},
    {"reseal-chunk", resealChunk},
    {"session-over", markSessionOver},
    {"huge-size", hugeSize},
    {"reseal-header", resealHeader},
};

// One to three rounds, most of them the damage a recording's chunks take.
std::string damageRecording(Mutator& m, const Corpus& corpus, std::string& how) {
    std::string bytes = anyFile(m, corpus);
    const std::uint64_t rounds = 1 + m.pick(3);
    for (std::uint64_t r = 0; r < rounds; ++r) {
        const Damage& damage = m.chance(3) ? kDamage[m.pick(std::size(kDamage))]
                                           : kRecordingDamage[m.pick(std::size(kRecordingDamage))];
        how += how.empty() ? damage.name : std::string(" ") + damage.name;
        damage.apply(m, bytes, corpus);
    }
    return bytes;
}

bool sameRuns(const std::vector<ReplayRun>& a, const std::vector<ReplayRun>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ReplayRun& x, const ReplayRun& y) {
        return x.kind == y.kind && x.count == y.count;
    });
}

bool sameFacts(const std::vector<ReplayReport::Fact>& a, const std::vector<ReplayReport::Fact>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ReplayReport::Fact& x, const ReplayReport::Fact& y) {
                          return x.kind == y.kind && x.pass == y.pass && x.wave == y.wave &&
                                 x.score == y.score && x.seconds == y.seconds;
                      });
}

// The first `passes` passes of `runs`.
std::vector<ReplayRun> firstPasses(const std::vector<ReplayRun>& runs, std::uint64_t passes) {
    std::vector<ReplayRun> first;
    std::uint64_t counted = 0;
    for (const ReplayRun& run : runs) {
        if (counted >= passes) break;
        const std::uint64_t count = std::min<std::uint64_t>(run.count, passes - counted);
        first.push_back({run.kind, static_cast<std::uint32_t>(count)});
        counted += run.count;
    }
    return first;
}

std::vector<ReplayReport::Fact> factsThrough(const std::vector<ReplayReport::Fact>& facts,
                                             std::uint64_t pass) {
    std::vector<ReplayReport::Fact> through;
    for (const ReplayReport::Fact& fact : facts)
        if (fact.pass <= pass) through.push_back(fact);
    return through;
}

// A committed replay played again through a recorder that a journal writes
// down, as the frame loop runs a recorded session. At a death the recording
// is flushed and the replay encoded, as the game keeps a run.
class JournalledSession : public ReplayedSession {
public:
    JournalledSession(const std::string& replayPath, const std::string& recordingPath)
        : ReplayedSession(load(replayPath)) {
        journal = std::make_unique<RecordingJournal>(recorder, *game, *report);
        std::string error;
        if (!journal->start(recordingPath, error)) fail(error);
    }

    void playTo(std::uint64_t last) {
        while (recorder.passCount() < last && pass()) {
            journal->afterPass();
            digests[recorder.passCount()] = GameDigest::of(*game);
            if (game->player && game->player->dead && deathSave.empty()) {
                journal->flush(false);
                deathSave = recorder.encode(*game);
            }
        }
    }

    /// The recording as a kill would leave it now, checked against the
    /// session: the passes and facts written down, the session's end if it
    /// was flushed as such, and a right digest at each chunk's end. The
    /// damaged recordings are held against what these read as.
    std::string recording(bool sessionOver) const {
        const std::string bytes = contentsOf(journal->path());
        RecordingJournal::Contents contents;
        ReplayData played;
        std::string error;
        if (!RecordingJournal::read(bytes, contents, error) ||
            !ReplayFile::decode(recorder.encode(*game), played, error))
            fail(error);
        const std::uint64_t written = journal->passesWritten();
        bool sameKinds = contents.kinds.size() <= played.kinds.size();
        for (std::size_t i = 0; sameKinds && i < contents.kinds.size(); ++i)
            sameKinds = contents.kinds[i] == ReplayFile::encodePass(played.kinds[i]);
        if (contents.droppedBytes != 0 || contents.passCount() != written ||
            contents.sessionOver != sessionOver)
            fail("it reads as " + std::to_string(contents.passCount()) + " passes" +
                 (contents.sessionOver ? " and the session's end" : "") + ", " +
                 std::to_string(contents.droppedBytes) + " bytes dropped, not " + std::to_string(written) +
                 (sessionOver ? " and the session's end" : ""));
        if (!sameKinds || !sameRuns(contents.runs, firstPasses(played.runs, written)))
            fail("it reads as other passes than were played");
        if (!sameFacts(contents.facts, factsThrough(report->facts(), written)))
            fail("it reads with other facts than the session's");
        for (const ReplayCheckpoint& checkpoint : contents.checkpoints)
            if (digests.count(checkpoint.pass) == 0 || digests.at(checkpoint.pass) != checkpoint.digest)
                fail("a wrong digest at pass " + std::to_string(checkpoint.pass));
        return bytes;
    }

    std::unique_ptr<RecordingJournal> journal;
    std::map<std::uint64_t, std::uint64_t> digests;
    std::string deathSave;  ///< the replay kept at the death, if there was one

private:
    static ReplayData load(const std::string& path) {
        ReplayData data;
        std::string error;
        if (!ReplayFile::load(path, data, error)) fail(error);
        return data;
    }
    [[noreturn]] static void fail(const std::string& why) { throw std::runtime_error(why); }
};

// What the checks know of the valid recordings: each one's chunks and
// contents, the pass and digest each chunk ends at, and the replays a folder
// may hold beside a recording.
struct KnownRecording {
    std::string bytes;
    std::vector<std::string> chunks;
    RecordingJournal::Contents contents;
    std::vector<std::size_t> kindsAfter;  ///< pass kinds known after the first k chunks
};

struct Recordings {
    std::vector<KnownRecording> recordings;
    std::map<std::string, ReplayCheckpoint> chunkEnds;
    std::vector<std::string> headers;
    std::vector<std::string> replays;
};

Recordings known;

const char* const kDeathReplay = "tests/replays/death-restart.qmreplay";
const char* const kVictoryReplay = "tests/replays/victory.qmreplay";

// Played once at start-up, from the repository root, through the rules alone
// (no display needed). One session killed after 300, 1500 and 5200
// passes (a death at 4619 flushed in between), then ended; and another
// ended right after a chunk, so that its last chunk marks the end alone.
// The second's chunks start at the same passes as the first's until the
// death: one spliced in may follow on.
Corpus recordingCorpus(const std::string& scratch) {
    const std::string folder = scratch + "/made";
    ::mkdir(folder.c_str(), 0700);
    Corpus corpus;
    std::string deathSave, problem;
    {
        OutputTo silenced("/dev/null");
        Assets::loadForRules();
        try {
            {
                JournalledSession death(kDeathReplay, folder + "/" + kReplayNames[0] + ".recording");
                for (std::uint64_t passes : {300, 1500, 5200}) {
                    death.playTo(passes);
                    corpus.files.push_back(death.recording(false));
                }
                death.journal->flush(true);
                corpus.files.push_back(death.recording(true));
                deathSave = death.deathSave;
            }
            JournalledSession victory(kVictoryReplay, folder + "/" + kReplayNames[1] + ".recording");
            victory.playTo(33 * RecordingJournal::kChunkPasses);
            victory.journal->flush(true);
            corpus.files.push_back(victory.recording(true));
        } catch (const std::exception& failure) {
            problem = failure.what();
        }
        Assets::unloadAll();
    }
    if (!problem.empty()) {
        removeTree(scratch);
        std::fprintf(stderr, "cannot make the recordings to start from: %s\n", problem.c_str());
        std::exit(2);
    }
    removeTree(folder);

    for (const std::string& bytes : corpus.files) {
        KnownRecording recording;
        recording.bytes = bytes;
        std::string error;
        RecordingJournal::read(bytes, recording.contents, error);
        recording.chunks = chunked(bytes).chunks;
        for (std::size_t k = 0; k < recording.chunks.size(); ++k) {
            // A chunk's second number: the pass kinds known before it.
            const std::string payload = payloadOf(recording.chunks[k]);
            Bytes::Reader in(payload);
            std::uint32_t firstPass = 0, firstKind = 0;
            in.varint(firstPass);
            in.varint(firstKind);
            recording.kindsAfter.push_back(firstKind);
            if (k < recording.contents.checkpoints.size())
                known.chunkEnds[recording.chunks[k]] = recording.contents.checkpoints[k];
        }
        recording.kindsAfter.push_back(recording.contents.kinds.size());
        known.headers.push_back(bytes.substr(0, headerSizeOf(bytes)));
        known.recordings.push_back(recording);
    }
    // Saved whole with more passes than any recording, saved at the death
    // with fewer than some, cut short, and none.
    known.replays = {contentsOf(kDeathReplay), contentsOf(kVictoryReplay), deathSave,
                     deathSave.substr(0, deathSave.size() / 2), "not a replay\n"};

    const Chunked first = chunked(corpus.files[0]), over = chunked(corpus.files[3]);
    corpus.words = {"QMRECORD", "QMREPLAY", first.header, first.chunks.front(), over.chunks.back(),
                    "\xff\xff\xff\xff\x0f", std::string("\x00\x00\x10\x00", 4), std::string(1, '\0'), "\x01"};
    return corpus;
}

// What reading the first k chunks of `whole` gives: the same passes, kinds,
// checkpoints and facts up to the k-th chunk's end.
void checkPrefix(Trial& trial, const RecordingJournal::Contents& read, const KnownRecording& whole,
                 std::size_t k) {
    const RecordingJournal::Contents& all = whole.contents;
    // A last chunk that only marks the session's end has no checkpoint.
    const std::size_t ends = std::min(k, all.checkpoints.size());
    const std::uint64_t passes = ends == 0 ? 0 : all.checkpoints[ends - 1].pass;
    const std::vector<ReplayRun> runs = firstPasses(all.runs, passes);
    const std::vector<ReplayReport::Fact> facts = factsThrough(all.facts, passes);
    const auto kindsEnd = all.kinds.begin() + static_cast<std::ptrdiff_t>(whole.kindsAfter[k]);
    const std::vector<std::string> kinds(all.kinds.begin(), kindsEnd);
    const std::string first = "its first " + std::to_string(k) + " chunks read ";
    if (!std::equal(read.checkpoints.begin(), read.checkpoints.end(), all.checkpoints.begin(),
                    all.checkpoints.begin() + static_cast<std::ptrdiff_t>(ends)))
        trial.broken(first + "with other checkpoints than the recording's");
    else if (!sameRuns(read.runs, runs) || read.kinds != kinds)
        trial.broken(first + "as other passes than the recording's");
    else if (!sameFacts(read.facts, facts))
        trial.broken(first + "with other facts than the recording's");
    else if (read.sessionOver != (all.sessionOver && k == whole.chunks.size()))
        trial.broken(first + "as " + (read.sessionOver ? "" : "not ") + "the session's end");
}

// The replay of what was read: the same passes, interrupted unless the
// session's end was read, with the chunks' checkpoints in order.
void checkReplayOf(Trial& trial, const RecordingJournal::Contents& contents) {
    ReplayData data;
    std::string error;
    if (!ReplayFile::decode(contents.replayBytes(), data, error)) {
        // A header resealed with other rules makes a replay of those rules.
        if (contents.rulesVersion == ReplayFile::kRulesVersion)
            trial.broken("the replay of what was read does not decode: " + error);
        return;
    }
    if (data.passCount() != contents.passCount() || data.kinds.size() != contents.kinds.size() ||
        !sameRuns(data.runs, contents.runs))
        trial.broken("the replay of what was read holds other passes (" + std::to_string(data.passCount()) +
                     " of " + std::to_string(contents.passCount()) + ")");
    else if (data.seed != contents.seed || data.speedPercent != contents.speedPercent ||
             data.gameVersion != contents.gameVersion)
        trial.broken("the replay of what was read has another header");
    else if (data.interrupted == contents.sessionOver)
        trial.broken(std::string("the replay of what was read is ") + (data.interrupted ? "" : "not ") +
                     "marked interrupted");
    else if (data.interrupted && !(data.checkpoints == contents.checkpoints))
        trial.broken("the replay of what was read has other checkpoints");
    for (std::size_t i = 1; i < data.checkpoints.size(); ++i)
        if (data.checkpoints[i].pass <= data.checkpoints[i - 1].pass)
            trial.broken("the replay's checkpoints are out of order");
}

// Taking a recording in flushes the replay, the records and the folder to
// the disk: slower than everything else here together.
constexpr std::uint64_t kRecoverOneIn = 8;

// The next start taking the damaged recording in from a folder that also
// holds, by chance, a replay of its name, another session's recording still
// locked by its game, files set aside before and the records. No file of the
// player's is lost or overwritten: a replay with more passes stays as it
// was, an unreadable recording is kept byte for byte, readable records stay
// readable; the recording goes only when it is taken in.
void recoverRecording(Trial& trial, const RecordingJournal::Contents* read) {
    Mutator& m = trial.mutator;
    const std::string folder = trial.scratch + "/keeper", replays = folder + "/replays";
    const std::string recordsPath = folder + "/records";
    ::mkdir(folder.c_str(), 0700);
    ::mkdir(replays.c_str(), 0700);
    for (const auto& file : snapshot(folder)) ::unlink((folder + "/" + file.first).c_str());

    const std::size_t names = std::size(kReplayNames), own = m.pick(names);
    const std::string replay = std::string("replays/") + kReplayNames[own];
    const std::string recording = replay + ReplayStore::kRecordingSuffix;
    writeFile(folder + "/" + recording, trial.bytes);
    const bool hadReplay = !m.chance(3);
    if (hadReplay) writeFile(folder + "/" + replay, known.replays[m.pick(known.replays.size())]);
    std::string locked;
    if (m.chance(2)) {
        const std::size_t other = (own + 1 + m.pick(names - 1)) % names;
        locked = std::string("replays/") + kReplayNames[other] + ReplayStore::kRecordingSuffix;
        writeFile(folder + "/" + locked, known.recordings[m.pick(known.recordings.size())].bytes);
    }
    if (m.chance(3)) {
        const std::time_t now = std::time(nullptr);
        for (std::time_t when : {now, now + 1})
            writeFile(folder + "/" + recording + ".set-aside-" + ReplayStore::stamp(when),
                      "kept by an earlier start\n");
    }
    switch (m.pick(3)) {
        case 0: {
            Records records;
            Records::Run run;
            run.end = Records::Run::End::Death;
            run.furthestWave = 2;
            run.replay = kReplayNames[(own + 1) % names];
            records.add(100, run);
            writeFile(recordsPath, records.text());
            break;
        }
        case 1: writeFile(recordsPath, "format 1\nnot records\n"); break;
        default: break;
    }
    const bool recordsRead = RecordsFile::read(recordsPath).state == RecordsFile::State::Read;
    const std::map<std::string, std::string> before = snapshot(folder);

    int lock = -1;
    if (!locked.empty()) {
        lock = ::open((folder + "/" + locked).c_str(), O_RDONLY);
        if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) trial.broken("cannot lock " + locked);
    }
    int taken = 0;
    {
        OutputTo silenced("/dev/null");
        taken = ReplayKeeper::recoverUnfinished(replays, recordsPath);
    }
    if (lock >= 0) ::close(lock);
    const std::map<std::string, std::string> after = snapshot(folder);

    const bool gone = after.count(recording) == 0;
    const std::uint64_t passes = read ? read->passCount() : 0;
    // An unreadable one goes too, set aside.
    if (taken != (read ? 1 : 0) || (read && !gone))
        trial.broken(std::to_string(taken) + " recordings taken in, and the " +
                     (read ? "readable" : "unreadable") + " recording is " + (gone ? "gone" : "still there"));
    if (!read) {
        bool kept = after.count(recording) && after.at(recording) == trial.bytes;
        for (const auto& [name, bytes] : after)
            kept = kept || (!before.count(name) && name.rfind(recording + ".set-aside-", 0) == 0 &&
                            bytes == trial.bytes);
        if (!kept) trial.broken("the unreadable recording is not kept byte for byte");
    }

    for (const auto& [name, bytes] : before) {
        const auto now = after.find(name);
        if (name == recording) continue;
        if (name == replay) {
            ReplayData saved;
            std::string error;
            const bool more = ReplayFile::decode(bytes, saved, error) && saved.passCount() > passes;
            const bool same = now != after.end() && now->second == bytes;
            if ((!read || more) && !same)
                trial.broken("the replay beside the recording was " +
                             std::string(now == after.end() ? "lost" : "overwritten") +
                             (more ? ", though it held more passes" : ""));
            else if (!same && (now == after.end() || now->second != read->replayBytes()))
                trial.broken("the replay beside the recording was replaced by another than what was read");
        } else if (name == "records") {
            const RecordsFile::Loaded records = RecordsFile::read(recordsPath);
            const bool same = now != after.end() && now->second == bytes;
            if ((recordsRead || !same) && records.state != RecordsFile::State::Read)
                trial.broken("the records no longer read: " + records.problem);
            bool kept = recordsRead || same;
            for (const auto& [other, contents] : after)
                kept = kept || (!before.count(other) && other.rfind("records.set-aside-", 0) == 0 &&
                                contents == bytes);
            if (!kept) trial.broken("the unreadable records were lost");
        } else if (now == after.end() || now->second != bytes) {
            trial.broken(name + " was " + (now == after.end() ? "lost" : "changed"));
        }
    }
    for (const auto& [name, bytes] : after) {
        if (before.count(name)) continue;
        if (name == replay) {
            if (!read || passes == 0 || bytes != read->replayBytes())
                trial.broken("a replay was written that is not what was read");
        } else if (name == "records") {
            if (RecordsFile::read(recordsPath).state != RecordsFile::State::Read)
                trial.broken("the records written do not read");
        } else if (name == "replay-facts") {
            // Remembered of the replay kept, and only of a session of the player's own.
            const ReplayFactsFile::Loaded facts = ReplayFactsFile::read(folder + "/" + name);
            ReplayData kept;
            std::string error;
            const bool ofKept = facts.state == ReplayFactsFile::State::Read && facts.facts.size() == 1 &&
                                facts.facts.count(kReplayNames[own]) && after.count(replay) &&
                                ReplayFile::decode(after.at(replay), kept, error) &&
                                facts.facts.at(kReplayNames[own]).of(kept.seed, kept.passCount(), kept.digest);
            if (!read || read->takeover.pass > 0 || !ofKept)
                trial.broken("the facts remembered are not those of the replay kept");
        } else if (!(name.rfind(recording + ".set-aside-", 0) == 0 && !read) &&
                   name.rfind("records.set-aside-", 0) != 0) {
            trial.broken("a stray file was left: " + name);
        }
    }
    if (read && passes > 0 && !after.count(replay)) trial.broken("no replay was made of what was read");
}

// RecordingJournal::read refuses only a header that is not a recording's, in
// one line; else it reads whole chunks up to the first that is torn, damaged
// or out of order, and counts what follows as dropped. Undamaged chunks read
// as the recording they came from up to there; the replay they make decodes.
bool checkRecording(Trial& trial) {
    RecordingJournal::Contents contents;
    std::string error;
    const std::string& bytes = trial.bytes;
    if (!RecordingJournal::read(bytes, contents, error)) {
        if (!oneLine(error)) trial.broken("unclear refusal \"" + error + "\"");
        const std::string header = bytes.substr(0, headerSizeOf(bytes));
        if (std::find(known.headers.begin(), known.headers.end(), header) != known.headers.end())
            trial.broken("a recording's own header was refused: " + error);
        trial.refusal(error);
        if (trial.mutator.chance(kRecoverOneIn)) recoverRecording(trial, nullptr);
        return false;
    }

    // The chunks read, framed as the journal writes them.
    std::vector<std::string> chunks;
    std::size_t at = headerSizeOf(bytes);
    for (std::size_t i = 0; i < contents.chunks; ++i) {
        const std::uint64_t size = bytes.size() - at >= kChunkFrame ? littleAt(bytes, at, 4) : 0;
        if (bytes.size() - at < kChunkFrame || size > bytes.size() - at - kChunkFrame) {
            trial.broken(std::to_string(contents.chunks) + " chunks read, more than the file frames");
            return true;
        }
        chunks.push_back(bytes.substr(at, kChunkFrame + size));
        at += kChunkFrame + size;
    }
    if (contents.droppedBytes != bytes.size() - at)
        trial.broken(std::to_string(contents.droppedBytes) + " bytes said dropped, " +
                     std::to_string(bytes.size() - at) + " after the last chunk read");
    // One at each chunk's end; only the session's end may be marked by a
    // chunk of no pass, the last.
    const std::size_t passless =
        contents.sessionOver && contents.checkpoints.size() + 1 == contents.chunks ? 1 : 0;
    const std::uint64_t lastCheckpoint = contents.checkpoints.empty() ? 0 : contents.checkpoints.back().pass;
    if (contents.checkpoints.size() + passless != contents.chunks || lastCheckpoint != contents.passCount())
        trial.broken(std::to_string(contents.checkpoints.size()) + " checkpoints, the last at pass " +
                     std::to_string(lastCheckpoint) + ", for " + std::to_string(contents.chunks) +
                     " chunks of " + std::to_string(contents.passCount()) + " passes");
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const std::string chunk = "chunk " + std::to_string(i + 1);
        if (!sealedRight(chunks[i])) trial.broken(chunk + " was read with a wrong checksum");
        const auto end = known.chunkEnds.find(chunks[i]);
        if (end != known.chunkEnds.end() && i < contents.checkpoints.size() &&
            !(contents.checkpoints[i] == end->second))
            trial.broken(chunk + " was read with another checkpoint than it holds");
    }
    // Undamaged chunks in their places: the recording they came from, up to
    // there, and no whole chunk after them that follows on is left unread.
    bool compared = false;
    const std::size_t k = chunks.size();
    for (const KnownRecording& recording : known.recordings) {
        if (recording.chunks.size() < k ||
            !std::equal(chunks.begin(), chunks.end(), recording.chunks.begin()))
            continue;
        if (!compared) checkPrefix(trial, contents, recording, k);
        compared = true;
        if (k < recording.chunks.size() && !contents.sessionOver &&
            bytes.compare(at, recording.chunks[k].size(), recording.chunks[k]) == 0) {
            trial.broken("the reading stopped before chunk " + std::to_string(k + 1) +
                         ", whole and following on");
            break;
        }
    }
    if (contents.passCount() > 0) checkReplayOf(trial, contents);
    if (contents.droppedBytes > 0)
        trial.refusal(contents.sessionOver ? "read to the session's end, bytes after it dropped"
                                           : "read up to a torn, damaged or out-of-order chunk");

    if (trial.mutator.chance(kRecoverOneIn)) recoverRecording(trial, &contents);
    return true;
}

// --- The run ----------------------------------------------------------------

// One kind of file: the valid files damage starts from, and the check of one
// damaged file against its reader's promises, true when it was accepted.
struct Mode {
    const char* option;
    const char* files;  // for the totals line
    Corpus (*corpus)(const std::string& scratch);
    bool (*check)(Trial& trial);
    std::string (*damage)(Mutator& mutator, const Corpus& corpus, std::string& how);
};

std::string damageText(Mutator& mutator, const Corpus& corpus, std::string& how) {
    return mutator.damage(corpus, how);
}

const Mode kModes[] = {
    {"--records", "records files", recordsCorpus, checkRecords, damageText},
    {"--settings", "settings files", settingsCorpus, checkSettings, damageText},
    {"--recording", "recordings", recordingCorpus, checkRecording, damageRecording},
};

struct Options {
    const Mode* mode = nullptr;
    double seconds = 0;
    std::uint64_t iterations = 0;
    std::uint64_t seed = 1;
    std::string keep;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (arg != name || i + 1 >= argc) return nullptr;
            return argv[++i];
        };
        const Mode* mode = nullptr;
        for (const Mode& m : kModes)
            if (arg == m.option) mode = &m;
        if (mode && !options.mode)
            options.mode = mode;
        else if (const char* v = value("--seconds"))
            options.seconds = std::atof(v);
        else if (const char* v = value("--iterations"))
            options.iterations = std::strtoull(v, nullptr, 10);
        else if (const char* v = value("--seed"))
            options.seed = std::strtoull(v, nullptr, 10);
        else if (const char* v = value("--keep"))
            options.keep = v;
        else
            return false;
    }
    if (options.seconds <= 0 && options.iterations == 0) options.iterations = 1000;
    return options.mode != nullptr;
}

// A reader that has not answered for this long is taken to hang.
constexpr unsigned kPatience = 20;
char stuckMessage[512];

void onAlarm(int) {
    const ssize_t written = ::write(2, stuckMessage, std::strlen(stuckMessage));
    static_cast<void>(written);
    ::_exit(1);
}

// Ctrl+C ends a long campaign after the file at hand, with its totals and
// without leaving the scratch folder behind.
volatile std::sig_atomic_t stopping = 0;

void onStop(int) { stopping = 1; }

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::string modes;
        for (const Mode& mode : kModes) modes += (modes.empty() ? "" : "|") + std::string(mode.option);
        std::fprintf(stderr, "usage: %s %s [--seconds S] [--iterations N] [--seed K] [--keep FOLDER]\n",
                     argv[0], modes.c_str());
        return 2;
    }
    char scratchName[] = "/tmp/quillmarsh-filefuzz-XXXXXX";
    if (!::mkdtemp(scratchName)) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string scratch = scratchName;
    const Mode& mode = *options.mode;
    const Corpus corpus = mode.corpus(scratch);
    std::signal(SIGALRM, onAlarm);
    std::signal(SIGINT, onStop);
    std::signal(SIGTERM, onStop);
    std::signal(SIGPIPE, SIG_IGN);

    Mutator mutator(options.seed);
    Campaign campaign;
    campaign.keep = options.keep;
    campaign.mode = mode.option + 2;
    campaign.seed = options.seed;
    // Damage is measured from valid files: each must be accepted as it is.
    for (std::size_t i = 0; i < corpus.files.size(); ++i) {
        Trial trial(mutator, scratch, corpus.files[i], "valid file " + std::to_string(i + 1), 0, campaign);
        if (!mode.check(trial)) trial.broken("a valid file was refused");
    }
    campaign.refusals.clear();

    const auto start = std::chrono::steady_clock::now();
    std::uint64_t iterations = 0;
    for (;; ++iterations) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (options.iterations && iterations >= options.iterations) break;
        if (options.seconds > 0 && elapsed >= options.seconds) break;
        if (stopping) break;

        std::string how;
        std::string bytes = mode.damage(mutator, corpus, how);
        std::snprintf(stuckMessage, sizeof stuckMessage, "iteration %llu (%s): no answer in %u s\n",
                      static_cast<unsigned long long>(iterations), how.c_str(), kPatience);
        ::alarm(kPatience);
        Trial trial(mutator, scratch, std::move(bytes), how, iterations, campaign);
        ++(mode.check(trial) ? campaign.accepted : campaign.refused);
        ::alarm(0);
    }
    removeTree(scratch);

    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%llu iterations in %.1f s (seed %llu, %s from %zu valid ones): %llu accepted, "
                "%llu refused, %llu broken promises\n",
                static_cast<unsigned long long>(iterations), elapsed,
                static_cast<unsigned long long>(options.seed), mode.files, corpus.files.size(),
                static_cast<unsigned long long>(campaign.accepted),
                static_cast<unsigned long long>(campaign.refused),
                static_cast<unsigned long long>(campaign.broken));
    std::vector<std::pair<std::uint64_t, std::string>> kinds;
    for (const auto& [kind, count] : campaign.refusals) kinds.emplace_back(count, kind);
    std::sort(kinds.rbegin(), kinds.rend());
    for (const auto& [count, kind] : kinds)
        std::printf("  %6llu %s\n", static_cast<unsigned long long>(count), printable(kind).c_str());
    return campaign.broken ? 1 : 0;
}
