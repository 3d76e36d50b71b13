/*
 * Remembers what checking each replay found, in a text file with one line a replay, so that the
 * check need not be repeated. verified() and ofRecording() reduce a session's facts to one entry,
 * and remember() reads the file, drops entries of replays no longer in the folder, adds the new
 * one and writes the whole back. text() and parse() define the same line format and must change
 * together. A file that cannot be read or parsed is reported and left alone by remember(), never
 * overwritten.
 */
#include "ReplayFactsFile.h"

#include "Console.h"
#include "GameDigest.h"
#include "Platform.h"
#include "Records.h"
#include "ReplayStore.h"
#include "UserFiles.h"

#include <algorithm>
#include <cerrno>
#include <sstream>

namespace ReplayFactsFile {

namespace {

// Plain decimal digits, at most `most` of them, as a number.
bool readNumber(const std::string& word, std::size_t most, std::uint64_t& value) {
    // The callers' limits of at most 10 digits keep the sum far inside 64 bits. On failure `value`
    // may hold a part, as 12 after "12x", so it counts only when true is returned.
    if (word.empty() || word.size() > most) return false;
    value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

// Sixteen hexadecimal digits, as the file writes a digest.
bool readDigest(const std::string& word, std::uint64_t& value) {
    // Sixteen digits of 4 bits fill the 64 bits exactly. Capital letters are refused.
    if (word.size() != 16) return false;
    value = 0;
    for (char c : word) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return false;
        // Each digit moves the earlier ones up by 4 bits: after 1, an f gives 1 * 16 + 15 = 31.
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    return true;
}

// The furthest wave the screens count: nine of enemies, the boss, the way out.
constexpr int kLastWave = 11;

}  // namespace

// Reduces all runs of a session to one entry. The furthest wave may come from another run than the
// victory, but score and seconds belong together: victories of 900 in 400 s and 1200 in 500 s give
// 1200 and 500, not the shorter time.
Facts verified(const std::vector<ReplayReport::Fact>& facts) {
    Facts found;
    found.verified = true;
    // The name is left empty because only the runs' figures are used here.
    for (const Records::Run& run : Records::runsOf(facts, "")) {
        found.furthestWave = std::max(found.furthestWave, run.furthestWave);
        // The test of `won` lets a first victory count even with score 0; on equal scores the
        // earlier one stays.
        if (run.end == Records::Run::End::Victory && (!found.won || run.score > found.score)) {
            found.won = true;
            found.score = run.score;
            found.seconds = run.seconds;
        }
    }
    return found;
}

// Adds the seed, passes and digest, which tie the findings to the recording that was checked.
Facts ofRecording(const ReplayData& replay, const std::vector<ReplayReport::Fact>& facts) {
    Facts found = verified(facts);
    found.seed = replay.seed;
    found.passes = replay.passCount();
    found.digest = replay.digest;
    return found;
}

std::string besideReplays(const std::string& replaysFolder) {
    return UserFiles::folderOf(replaysFolder) + "/replay-facts";
}

Loaded read(const std::string& path) {
    Loaded loaded;
    // errno must be read straight after factsOf(), before another call can change it. Only a file
    // that is truly absent returns here; a path that cannot be examined for another reason goes on
    // and is reported as unreadable.
    if (Platform::factsOf(path, false).kind == Platform::Kind::Missing && errno == ENOENT) return loaded;
    loaded.state = State::Unreadable;
    std::string contents, error;
    if (!UserFiles::readWhole(path, contents, error)) {
        // The system's reason, after the path it names as it was given.
        loaded.problem = "the replays' facts file " + Platform::shownPath(path) + " cannot be read (" +
                         error.substr(error.rfind(": ") + 2) + ")";
        return loaded;
    }
    // On failure parse() leaves loaded.facts as it was, so a damaged file yields no partial
    // entries.
    if (!parse(contents, loaded.facts, error)) {
        loaded.problem = "the replays' facts file " + Platform::shownPath(path) + " is damaged (" + error + ")";
        return loaded;
    }
    loaded.state = State::Read;
    return loaded;
}

bool write(const std::string& path, const ByReplay& facts, std::string& error) {
    // The && stops at the first failure, so `error` tells of the step that failed.
    return UserFiles::makeFolders(UserFiles::folderOf(path), error) &&
           UserFiles::writeAtomically(path, text(facts), error);
}

bool remember(const std::string& folder, const std::string& name, const Facts& found, std::string& problem) {
    const std::string path = besideReplays(folder);
    const Loaded loaded = read(path);
    // Going on would write a file holding only the new entry over one that could not be read.
    if (loaded.state == State::Unreadable) {
        problem = loaded.problem + "; it is left as it is, and what the replays saved hold is not remembered";
        return false;
    }
    // The folder's replays alone tell which are still kept.
    ByReplay kept;
    for (const std::string& replay : ReplayStore::list(folder)) {
        const auto known = loaded.facts.find(replay);
        if (known != loaded.facts.end()) kept.insert(*known);
    }
    // Replaces an older entry of that name, and adds it even if the folder's list does not hold
    // the name.
    kept[name] = found;
    std::string error;
    // An unchanged map needs no write and counts as success.
    if (kept != loaded.facts && !write(path, kept, error)) {
        problem = "what the replay saved holds is not remembered: " + error;
        return false;
    }
    return true;
}

void rememberSaved(const std::string& folder, const std::string& name, const Facts& found) {
    // Static, so a lasting problem is told once while the program runs and not after every replay
    // saved.
    static bool told = false;
    std::string problem;
    if (!remember(folder, name, found, problem) && !told) {
        told = true;
        Console::error(problem);
    }
}

std::string text(const ByReplay& facts) {
    std::string out =
        "# What checking each kept replay through the game's rules found, so that\n"
        "# quillmarsh --list-replays checks none twice. A line a replay: its name, the\n"
        "# seed, passes and final digest of the recording checked, then \"verified\" and\n"
        "# the furthest wave begun (0: none; 10 the boss, 11 the way out), with\n"
        "# \"victory SCORE SECONDS\" for its best victory; or \"not_verified\" and why.\n"
        "format " + std::to_string(kFormat) + "\n";
    for (const auto& entry : facts) {
        const Facts& f = entry.second;
        out += entry.first + " " + std::to_string(f.seed) + " " + std::to_string(f.passes) + " " +
               GameDigest::hex(f.digest);
        // The verdict runs to the end of its line, so parse() can read it back only if it is not
        // empty and holds no line break.
        if (!f.verified)
            out += " not_verified " + f.verdict;
        else
            out += " verified " + std::to_string(f.furthestWave) +
                   (f.won ? " victory " + std::to_string(f.score) + " " + std::to_string(f.seconds) : "");
        out += "\n";
    }
    return out;
}

// Any bad line refuses the whole text, and `facts` is then unchanged.
bool parse(const std::string& text, ByReplay& facts, std::string& error) {
    ByReplay read;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool formatSeen = false;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        // Takes off the carriage return of a file saved with Windows line ends, which would
        // otherwise become part of a verdict.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream wordsIn(line);
        std::vector<std::string> words;
        for (std::string word; wordsIn >> word;) words.push_back(word);
        if (words.empty()) continue;
        std::uint64_t value = 0;
        if (!formatSeen) {
            if (words[0] != "format" || words.size() != 2 || !readNumber(words[1], 9, value))
                return fail("no format line (\"format " + std::to_string(kFormat) + "\") first");
            if (value != static_cast<std::uint64_t>(kFormat))
                return fail("facts format " + words[1] + "; this version of Quillmarsh reads format " +
                            std::to_string(kFormat));
            formatSeen = true;
            continue;
        }
        Facts f;
        std::uint64_t wave = 0, score = 0, seconds = 0;
        // The seed may have 10 digits because the largest 32-bit value, 4294967295, has that many;
        // the comparison then refuses 4294967296 and above before the cast would cut them.
        if (words.size() < 5 || !ReplayStore::isReplayName(words[0]) || !readNumber(words[1], 10, value) ||
            value > 0xffffffffu || !readNumber(words[2], 9, f.passes) || !readDigest(words[3], f.digest))
            return fail("a line needs a replay's name, its seed, passes and digest, and what was found");
        f.seed = static_cast<std::uint32_t>(value);
        if (words[4] == "not_verified" && words.size() > 5) {
            // Cut from the line and not from `words`, as a verdict may be several words; 14 is the
            // length of the marker with its two blanks.
            f.verdict = line.substr(line.find(" not_verified ") + 14);
        } else if (words[4] == "verified" && (words.size() == 6 || words.size() == 9) &&
                   readNumber(words[5], 2, wave) && wave <= kLastWave &&
                   (words.size() == 6 || (words[6] == "victory" && readNumber(words[7], 9, score) &&
                                          readNumber(words[8], 9, seconds)))) {
            f.verified = true;
            f.furthestWave = static_cast<int>(wave);
            // Only 6 or 9 words get here, and the three extra are "victory", the score and the
            // seconds. With 6, score and seconds are still 0.
            f.won = words.size() == 9;
            f.score = static_cast<int>(score);
            f.seconds = static_cast<int>(seconds);
        } else {
            return fail("after the digest: \"verified WAVE\", \"verified WAVE victory SCORE SECONDS\" or "
                        "\"not_verified VERDICT\"");
        }
        if (!read.emplace(words[0], f).second) return fail(words[0] + " given twice");
    }
    if (!formatSeen) {
        number = 1;
        return fail("no format line (\"format " + std::to_string(kFormat) + "\") first");
    }
    facts = std::move(read);
    return true;
}

}  // namespace ReplayFactsFile
