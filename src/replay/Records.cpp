/*
 * Cuts a session's facts into runs, counts the runs by game speed, and turns the result into file
 * text, a table and a list of replays worth keeping. runsOf() makes the runs and add() takes them
 * one at a time into bySpeed, which the queries and both writers then walk from the highest speed
 * down. text() and parse() must change together, because parse() refuses keys and word counts it
 * does not know. parse() fills an object of its own, so the caller's records change only once the
 * whole text is accepted.
 */
#include "Records.h"

#include "Game.h"

#include "ReplayStore.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

// The day a session began, from its replay's name (2026-12-15_17-30-05...).
std::string dateOf(const std::string& replay) {
    // The first ten characters of such a name are the day. Other names give "-" and not an empty
    // string: parse() splits lines at blanks, so an empty date would leave the line one word
    // short.
    return ReplayStore::isReplayName(replay) ? replay.substr(0, 10) : "-";
}

bool isDate(const std::string& word) {
    if (word == "-") return true;
    // Only the shape is compared: a digit where the pattern has d, the same character elsewhere.
    // 2026-12-15 passes, while 2026-1-5 already fails on its length.
    const std::string pattern = "dddd-dd-dd";
    if (word.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(word[i])) != 0;
        if (pattern[i] == 'd' ? !digit : word[i] != pattern[i]) return false;
    }
    return true;
}

// A count or figure: decimal digits only, at most nine of them.
bool readNumber(const std::string& word, unsigned long& value) {
    // The limit keeps the number at 999999999 or less, which fits an int, so parse() can cast it
    // without overflow and std::stoul below cannot throw. A refused word leaves `value` as it was.
    if (word.empty() || word.size() > 9) return false;
    for (char c : word)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = std::stoul(word);
    return true;
}

// parse() counts the words written here: a victory line has five (key, score, seconds, date,
// replay), the other kind four (key, wave, date, replay).
std::string markLine(const char* key, const Records::Mark& mark, bool victory) {
    std::string line = key;
    if (victory)
        line += " " + std::to_string(mark.score) + " " + std::to_string(mark.seconds);
    else
        line += " " + std::to_string(mark.wave);
    return line + " " + mark.date + " " + mark.replay + "\n";
}

}  // namespace

// Nothing here recognizes a run that was added before, so a caller must pass each run once. The
// speed must be 1 to 100, because parse() refuses a file that holds another.
void Records::add(int speedPercent, const Run& run) {
    Tally& tally = bySpeed[speedPercent];
    ++tally.runs;
    // The mark takes all the run's figures, whichever records it wins. markLine() writes only
    // those that belong to the record, so the others are 0 after the file is read back.
    Mark mark;
    mark.set = true;
    mark.score = run.score;
    mark.seconds = run.seconds;
    mark.wave = run.furthestWave;
    mark.date = dateOf(run.replay);
    mark.replay = run.replay;
    if (run.end == Run::End::Death) ++tally.deaths;
    if (run.end == Run::End::Victory) {
        ++tally.victories;
        // `set` is tested first because an unset mark holds zeros: no time is below 0 seconds, so
        // without the test the first victory could never become the fastest, and a first victory
        // with score 0 would not become the best.
        if (!tally.bestScore.set || run.score > tally.bestScore.score) tally.bestScore = mark;
        if (!tally.fastest.set || run.seconds < tally.fastest.seconds) tally.fastest = mark;
        // One session can hold several victories under the same replay name. Two of them raise
        // `victories` by 2 but add the name once.
        if (std::find(tally.victoryReplays.begin(), tally.victoryReplays.end(), run.replay) ==
            tally.victoryReplays.end())
            tally.victoryReplays.push_back(run.replay);
    }
    // This applies however the run ended, open runs included. A run that began no wave has
    // furthestWave 0 and takes no mark.
    if (run.furthestWave > 0 && (!tally.furthest.set || run.furthestWave > tally.furthest.wave))
        tally.furthest = mark;
}

// For facts at passes 10, 500, 900 and 1000 that tell of wave 1, wave 2, a death in wave 2 and
// wave 1 again, the result is two runs: the first ends in Death with furthestWave 2 and endPass
// 900, the second stays Open with furthestWave 1 and passBefore 900. No facts give no runs.
std::vector<Records::Run> Records::runsOf(const std::vector<ReplayReport::Fact>& facts,
                                          const std::string& replay) {
    std::vector<Run> runs;
    bool open = false;
    std::uint64_t lastPass = 0;
    for (const ReplayReport::Fact& fact : facts) {
        // Wave 1 begins every run; a run already open then is one that never ended.
        if (!open || (fact.kind == ReplayReport::Fact::WaveBegan && fact.wave == 1)) {
            // The first fact opens a run whatever its kind, so runs.back() below has an element to
            // refer to.
            runs.push_back(Run{});
            runs.back().replay = replay;
            runs.back().passBefore = lastPass;
            open = true;
        }
        // Taken only after the push_back above, which may move the elements, and not kept beyond
        // this fact.
        Run& run = runs.back();
        run.furthestWave = std::max(run.furthestWave, fact.wave);
        if (fact.kind == ReplayReport::Fact::Death) {
            run.end = Run::End::Death;
            run.endPass = fact.pass;
            open = false;
        } else if (fact.kind == ReplayReport::Fact::Victory) {
            run.end = Run::End::Victory;
            run.score = fact.score;
            run.seconds = fact.seconds;
            run.endPass = fact.pass;
            // The next fact then starts a new run, even if it is not the start of wave 1.
            open = false;
        }
        // Set after the fact is handled, so that a run opened by the next fact gets this pass as
        // its passBefore and not its own.
        lastPass = fact.pass;
    }
    return runs;
}

bool Records::empty() const {
    // The map's size would not do: parse() accepts a speed line with no counts after it, which
    // leaves an entry with 0 runs.
    for (const auto& speed : bySpeed)
        if (speed.second.runs > 0) return false;
    return true;
}

std::set<std::string> Records::replaysToKeep() const {
    std::set<std::string> names;
    for (const auto& speed : bySpeed) {
        const Tally& tally = speed.second;
        for (const Mark* mark : {&tally.bestScore, &tally.fastest, &tally.furthest})
            if (mark->set) names.insert(mark->replay);
        // The set drops the repeats, as a best victory's replay is normally in this list too.
        names.insert(tally.victoryReplays.begin(), tally.victoryReplays.end());
    }
    return names;
}

std::string Records::bestReplay() const {
    // Two separate walks, so a victory at any speed goes before a mere furthest wave: with only
    // wave 9 at 100 percent and a victory at 50, the replay from 50 is returned.
    for (const auto& speed : bySpeed)
        if (speed.second.bestScore.set) return speed.second.bestScore.replay;
    for (const auto& speed : bySpeed)
        if (speed.second.furthest.set) return speed.second.furthest.replay;
    return "";
}

// The order is part of the format: the format line comes first, and the lines about the whole file
// stand before the first speed line, because parse() refuses them after it.
std::string Records::text() const {
    std::string out =
        "# Quillmarsh records, rewritten by the game whenever a run ends.\n"
        "# quillmarsh --records shows them; quillmarsh --rebuild-records writes them\n"
        "# again from what the kept replays prove. For each game speed in percent:\n"
        "# best_score and fastest_victory: score, seconds, date, replay;\n"
        "# furthest_wave: wave, date, replay; victory_replay: a replay with a victory.\n"
        "# counted_through: the newest replay whose runs are counted here.\n"
        "# session_runs_counted: runs counted so far of a session still recorded.\n"
        "format " + std::to_string(kFormat) + "\n"
        "every_replay_counted " + (everyReplayCounted ? "yes" : "no") + "\n";
    // Left out when empty, since parse() demands a replay's name after this key; without the line,
    // countedThrough stays empty on reading.
    if (!countedThrough.empty()) out += "counted_through " + countedThrough + "\n";
    for (const auto& session : sessionRunsCounted)
        out += "session_runs_counted " + session.first + " " + std::to_string(session.second) + "\n";
    for (const auto& speed : bySpeed) {
        const Tally& tally = speed.second;
        out += "\nspeed " + std::to_string(speed.first) + "\n";
        out += "runs_started " + std::to_string(tally.runs) + "\n";
        out += "deaths " + std::to_string(tally.deaths) + "\n";
        out += "victories " + std::to_string(tally.victories) + "\n";
        // An unset record has no line at all, and that absence is what keeps `set` false when the
        // file is read back.
        if (tally.bestScore.set) out += markLine("best_score", tally.bestScore, true);
        if (tally.fastest.set) out += markLine("fastest_victory", tally.fastest, true);
        if (tally.furthest.set) out += markLine("furthest_wave", tally.furthest, false);
        for (const std::string& replay : tally.victoryReplays) out += "victory_replay " + replay + "\n";
    }
    return out;
}

// Goes line by line, with `tally` as the state: null until the first speed line, then the speed
// that the following lines fill. The first fault ends the reading with its line number in `error`,
// and `records` is then untouched.
bool Records::parse(const std::string& text, Records& records, std::string& error) {
    Records read;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool formatSeen = false, countedSeen = false, throughSeen = false;
    // Points into read.bySpeed. A std::map does not move its elements when others are added, so
    // the pointer stays good.
    Tally* tally = nullptr;
    std::set<std::string> keysOfSpeed;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        // Comment lines are not kept, so a remark added by hand is gone once text() writes the
        // file again.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream wordsIn(line);
        std::vector<std::string> words;
        for (std::string word; wordsIn >> word;) words.push_back(word);
        if (words.empty()) continue;
        const std::string& key = words[0];
        unsigned long value = 0;

        // Nothing else is looked at before the format is known, so a file of another format is
        // refused for that and not for some key in it.
        if (!formatSeen) {
            if (key != "format" || words.size() != 2 || !readNumber(words[1], value))
                return fail("no format line (\"format " + std::to_string(kFormat) + "\") first");
            if (value != static_cast<unsigned long>(kFormat))
                return fail("records format " + words[1] + "; this version of Quillmarsh reads format " +
                            std::to_string(kFormat));
            formatSeen = true;
            continue;
        }
        // A second such line, one after a speed line or one with another word falls through and is
        // refused further down.
        if (key == "every_replay_counted" && !tally && !countedSeen && words.size() == 2 &&
            (words[1] == "yes" || words[1] == "no")) {
            read.everyReplayCounted = words[1] == "yes";
            countedSeen = true;
            continue;
        }
        if (key == "counted_through" && !tally) {
            if (throughSeen) return fail("'counted_through' given twice");
            if (words.size() != 2 || !ReplayStore::isReplayName(words[1]))
                return fail("'counted_through' needs a replay's file name");
            read.countedThrough = words[1];
            throughSeen = true;
            continue;
        }
        if (key == "session_runs_counted" && !tally) {
            if (words.size() != 3 || !ReplayStore::isReplayName(words[1]) || !readNumber(words[2], value))
                return fail("'session_runs_counted' needs a replay's file name and a count");
            // emplace() leaves an existing entry alone and returns false in `second`, which shows
            // the duplicate.
            if (!read.sessionRunsCounted.emplace(words[1], value).second)
                return fail("'session_runs_counted' given twice for " + words[1]);
            continue;
        }
        if (key == "speed") {
            if (words.size() != 2 || !readNumber(words[1], value) || value < 1 || value > 100)
                return fail("a speed is 1 to 100 (percent)");
            // Must come before the operator[] below, which creates the entry and would hide a
            // repeat.
            if (read.bySpeed.count(static_cast<int>(value))) return fail("speed " + words[1] + " given twice");
            tally = &read.bySpeed[static_cast<int>(value)];
            // Each speed may use the same keys again, so the memory of used keys starts afresh.
            keysOfSpeed.clear();
            continue;
        }
        if (!tally) return fail("'" + key + "' before any speed line");
        // victory_replay is exempt because it has one line for each replay.
        if (key != "victory_replay" && !keysOfSpeed.insert(key).second)
            return fail("'" + key + "' given twice for one speed");

        if (key == "runs_started" || key == "deaths" || key == "victories") {
            if (words.size() != 2 || !readNumber(words[1], value)) return fail("'" + key + "' needs a count");
            (key == "runs_started" ? tally->runs : key == "deaths" ? tally->deaths : tally->victories) = value;
        } else if (key == "best_score" || key == "fastest_victory" || key == "furthest_wave") {
            const bool victory = key != "furthest_wave";
            // Date and replay are the last two words in both forms. In "furthest_wave 7 DATE
            // REPLAY" fields is 4, so they are words 2 and 3, counted from 0; in a victory line
            // they are words 3 and 4.
            const std::size_t fields = victory ? 5 : 4;
            unsigned long first = 0, second = 0;
            if (words.size() != fields || !readNumber(words[1], first) ||
                (victory && !readNumber(words[2], second)) || !isDate(words[fields - 2]) ||
                !ReplayStore::isReplayName(words[fields - 1]))
                return fail(victory ? "'" + key + "' needs a score, a time, a date and a replay"
                                    : "'furthest_wave' needs a wave, a date and a replay");
            Mark& mark = key == "best_score" ? tally->bestScore
                         : key == "fastest_victory" ? tally->fastest : tally->furthest;
            mark.set = true;
            (victory ? mark.score : mark.wave) = static_cast<int>(first);
            // `second` is still 0 for furthest_wave, which has no time.
            mark.seconds = static_cast<int>(second);
            mark.date = words[fields - 2];
            mark.replay = words[fields - 1];
        } else if (key == "victory_replay") {
            if (words.size() != 2 || !ReplayStore::isReplayName(words[1]))
                return fail("'victory_replay' needs a replay's file name");
            tally->victoryReplays.push_back(words[1]);
        } else {
            // Refused and not skipped, because text() writes only known keys and would lose the
            // line at the next write.
            return fail("unknown key '" + key + "'");
        }
    }
    if (!formatSeen) {
        // Reached by a text that is empty or all comments; there is no line to blame, so fail() is
        // not used.
        error = "no format line: not a records file";
        return false;
    }
    records = read;
    return true;
}

std::string Records::stageName(int wave, bool won) {
    // The waves as the screens count them: nine of enemies, the boss, the way out.
    const int boss = Game::bossWaveIndex + 1;
    if (wave < 1) return "before wave 1";
    if (wave < boss) return "wave " + std::to_string(wave);
    if (wave == boss) return "the boss";
    return won ? "victory" : "the way out";
}

std::string Records::table() const {
    if (empty()) return "no records yet\n";
    // Rows need exactly four cells, because the loops below index them without a check.
    std::vector<std::vector<std::string>> rows{{"record", "value", "date", "replay"}};
    for (const auto& speed : bySpeed) {
        const Tally& tally = speed.second;
        const std::string at =
            speed.first == 100 ? "" : " (" + std::to_string(speed.first) + " % speed)";
        auto victoryRow = [&](const char* name, const Mark& mark) {
            if (!mark.set) return;
            rows.push_back({name + at,
                            "score " + std::to_string(mark.score) + ", time " +
                                std::to_string(mark.seconds) + " s",
                            mark.date, mark.replay});
        };
        victoryRow("best score", tally.bestScore);
        victoryRow("fastest victory", tally.fastest);
        if (tally.furthest.set) {
            // A mark does not say how its run ended, so `won` comes from whether its replay is
            // among those with a victory.
            const bool won = std::find(tally.victoryReplays.begin(), tally.victoryReplays.end(),
                                       tally.furthest.replay) != tally.victoryReplays.end();
            rows.push_back({"furthest stage" + at, stageName(tally.furthest.wave, won),
                            tally.furthest.date, tally.furthest.replay});
        }
        rows.push_back({"runs started" + at, std::to_string(tally.runs), "", ""});
        rows.push_back({"deaths" + at, std::to_string(tally.deaths), "", ""});
        rows.push_back({"victories" + at, std::to_string(tally.victories), "", ""});
    }
    // The last column needs no width, as nothing is aligned after it.
    std::size_t widths[3] = {0, 0, 0};
    for (const auto& row : rows)
        for (std::size_t column = 0; column < 3; ++column)
            widths[column] = std::max(widths[column], row[column].size());
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t column = 0; column < 4; ++column) {
            line += row[column];
            // The gap is two blanks after the widest cell: in a column 12 wide, "deaths" gets 12 +
            // 2 - 6 = 8. The width is the maximum, so the subtraction cannot go below 2.
            if (column < 3) line += std::string(widths[column] + 2 - row[column].size(), ' ');
        }
        // Rows of counts have empty date and replay cells, whose padding would otherwise end the
        // line in blanks.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    return out;
}
