// Feeds damaged copies of the text files a player owns to the game's readers
// of them, one kind of file a run:
//
//   --records   the records file: Records::parse, then RecordsFile::read and
//               RecordsFile::update on it in a data folder of its own
//   --settings  settings.ini: Settings::load and Settings::parse, then a save
//               over it
//
// The damage starts from valid files made here, most by the game's own
// writers, and is what a disk, an editor or a player's hand does to a file:
// bit flips, cuts, inserted and deleted bytes, NUL bytes, invalid UTF-8, lines
// duplicated, dropped and swapped, line ends changed, numbers made huge, lines
// made long, words of the format dropped in, and splices of two valid files.
// Another kind of file is a Mode: its valid files, its words and its check.
// Deterministic from its seed; best run in the sanitizer build:
//
//   quillmarsh_file_fuzz --records|--settings [--seconds S] [--iterations N]
//                        [--seed K] [--keep FOLDER]
//
// Works in a folder made under /tmp and removed at the end. Prints one line of
// totals, then how often each kind of refusal was given; exits 1 if a reader
// broke a promise of its header (each mode's check says which), or took more
// than kPatience seconds over one file. --keep writes each file that broke a
// promise into FOLDER.

#include "GameSpeed.h"
#include "Records.h"
#include "RecordsFile.h"
#include "ReplayStore.h"
#include "Settings.h"

#include <dirent.h>
#include <fcntl.h>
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
#include <random>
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

// Standard output sent to `path` while it lives: load() and save() print
// what they find, and the totals must stay readable.
class OutputTo {
public:
    explicit OutputTo(const std::string& path) {
        std::fflush(stdout);
        saved = ::dup(1);
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (file >= 0) {
            ::dup2(file, 1);
            ::close(file);
        }
    }
    ~OutputTo() {
        std::fflush(stdout);
        ::dup2(saved, 1);
        ::close(saved);
    }
    OutputTo(const OutputTo&) = delete;
    OutputTo& operator=(const OutputTo&) = delete;

private:
    int saved = -1;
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

// Settings::load prints exactly its problems, one line each, at most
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
    for (const std::string& problem : loaded.problems) problems += problem + "\n";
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

// --- The run ----------------------------------------------------------------

// One kind of file: the valid files damage starts from, and the check of one
// damaged file against its reader's promises, true when it was accepted.
struct Mode {
    const char* option;
    const char* files;  // for the totals line
    Corpus (*corpus)(const std::string& scratch);
    bool (*check)(Trial& trial);
};

const Mode kModes[] = {
    {"--records", "records files", recordsCorpus, checkRecords},
    {"--settings", "settings files", settingsCorpus, checkSettings},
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
        std::string bytes = mutator.damage(corpus, how);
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
