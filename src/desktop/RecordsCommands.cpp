#include "RecordsCommands.h"

#include "Assets.h"
#include "Console.h"
#include "Platform.h"
#include "PlayTime.h"
#include "Records.h"
#include "RecordsFile.h"
#include "ReplayCheckPool.h"
#include "ReplayFile.h"
#include "ReplayStore.h"
#include "Shutdown.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// What one verified replay adds to the records, for its progress line.
std::string summary(const std::vector<Records::Run>& runs) {
    int furthest = 0;
    bool won = false;
    std::string victories;
    for (const Records::Run& run : runs) {
        furthest = std::max(furthest, run.furthestWave);
        if (run.end == Records::Run::End::Victory) {
            won = true;
            victories += ", victory: score " + std::to_string(run.score) + ", time " +
                         std::to_string(run.seconds) + " seconds";
        }
    }
    return "verified, " + std::to_string(runs.size()) + (runs.size() == 1 ? " run" : " runs") +
           ", furthest: " + Records::stageName(furthest, won) + victories;
}

// On a terminal, a bar redrawn in place. Its cells, its percentage and its
// count all tell the replays checked of those to check, rounded down; only
// the time left is reckoned from the passes played, which the replays share
// unevenly.
void drawProgressBar(std::size_t done, std::size_t total, std::uint64_t passesDone,
                     std::uint64_t passesTotal, double seconds) {
    const std::size_t width = 30;
    const std::size_t filled = total ? width * done / total : width;
    const std::size_t percent = total ? 100 * done / total : 100;
    char count[64];
    std::snprintf(count, sizeof count, "] %3zu %%  %zu/%zu replays", percent, done, total);
    std::string bar = "[" + std::string(filled, '#') + std::string(width - filled, '-') + count;
    if (passesDone > 0 && passesDone < passesTotal) {
        const long left = static_cast<long>(seconds * (passesTotal - passesDone) / passesDone + 0.5);
        bar += ", about " + PlayTime::clock(static_cast<double>(left)) + " left";
    }
    std::printf("\r\033[K%s", bar.c_str());
    std::fflush(stdout);
}

}  // namespace

namespace RecordsCommands {

// --records: the records as a table, or why there are none. Needs no display.
int show() {
    const RecordsFile::Loaded loaded = RecordsFile::read(RecordsFile::defaultPath());
    // Practice replays count in no record, so a rebuild recovers nothing from them.
    const std::string folder = ReplayStore::defaultFolder();
    std::size_t replays = 0;
    for (const std::string& name : ReplayStore::list(folder))
        if (!ReplayFile::isTakenOver(folder + "/" + name)) ++replays;
    const std::string recovers = "quillmarsh --rebuild-records recovers them from the " +
                                 std::to_string(replays) + " kept replays";
    switch (loaded.state) {
        case RecordsFile::State::Missing:
            Console::result(replays > 0 ? "no records yet; " + recovers : "no records yet");
            return 0;
        case RecordsFile::State::Unreadable:
            Console::error(loaded.problem + (replays > 0 ? "; " + recovers : ""));
            return 1;
        case RecordsFile::State::Read:
            break;
    }
    std::fputs(loaded.records.table().c_str(), stdout);
    if (!loaded.records.everyReplayCounted && replays > 0)
        Console::result("older replays are not counted in these records: " + recovers);
    std::fflush(stdout);
    return 0;
}

// --replay best and --replay last: the kept replay they name, in `file`.
// False, with one line said, when there is none; any other file stays as given.
bool findNamedReplay(std::string& file) {
    const std::string folder = ReplayStore::defaultFolder();
    std::string name;
    if (file == "best") {
        const RecordsFile::Loaded loaded = RecordsFile::read(RecordsFile::defaultPath());
        name = loaded.records.bestReplay();
        if (name.empty()) {
            Console::error("no best run to watch: " +
                           (loaded.state == RecordsFile::State::Unreadable ? loaded.problem : "no records yet"));
            return false;
        }
    } else if (file == "last") {
        const std::vector<std::string> replays = ReplayStore::list(folder);
        if (replays.empty()) {
            Console::error("no replay to watch: " + Platform::shownPath(folder) + " holds none");
            return false;
        }
        name = replays.back();
    } else {
        return true;
    }
    file = folder + "/" + name;
    return true;
}

// --rebuild-records: every kept replay played back and verified; the records
// written from those that verify, at the very end and atomically.
int rebuild() {
    const std::string folder = ReplayStore::defaultFolder();
    const std::vector<std::string> names = ReplayStore::list(folder);
    if (names.empty()) {
        Console::result("no replays in " + Platform::shownPath(folder) + ": the records are left as they are");
        return 0;
    }
    const bool terminal = ::isatty(STDOUT_FILENO) != 0;
    // A taken-over replay is a practice run: it counts in no record, so it is
    // left out before anything is checked.
    std::vector<std::string> files, checked;
    std::size_t practice = 0;
    std::uint64_t passesTotal = 0;
    for (const std::string& name : names) {
        ReplayData data;
        std::string error;
        const bool read = ReplayFile::load(folder + "/" + name, data, error);
        if (read && data.takenOver()) {
            ++practice;
            if (!terminal)
                std::printf("%s: left out: taken over at pass %llu from %s, it counts in no record\n",
                            name.c_str(), static_cast<unsigned long long>(data.takeover.pass),
                            data.takeover.source.c_str());
            continue;
        }
        if (read) passesTotal += data.passCount();
        files.push_back(folder + "/" + name);
        checked.push_back(name);
    }

    Assets::loadForRules();
    Records records;
    std::size_t counted = 0, told = 0;
    std::uint64_t passesPlayed = 0;
    const auto start = std::chrono::steady_clock::now();
    auto drawBar = [&] {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (terminal) drawProgressBar(told, checked.size(), passesPlayed, passesTotal, elapsed.count());
    };
    drawBar();
    ReplayCheckPool::run(
        files,
        [&](std::size_t i, const ReplayCheckPool::Result& result) {
            std::string outcome;
            if (!result.error.empty()) {
                outcome = "not counted: " + result.error;
            } else if (!result.outcome.verified) {
                outcome = "not counted: " + result.outcome.verdict;
            } else {
                const std::vector<Records::Run> runs = Records::runsOf(result.outcome.facts, checked[i]);
                for (const Records::Run& run : runs) records.add(result.speedPercent, run);
                outcome = summary(runs);
                ++counted;
            }
            told = i + 1;
            // On a terminal only the replays left out get a line of their own.
            // Those are errors; the bar is cleared from its line first.
            const std::string line =
                "[" + std::to_string(i + 1) + "/" + std::to_string(checked.size()) + "] " + checked[i] + ": " + outcome;
            if (outcome.rfind("not counted", 0) == 0) {
                if (terminal) std::fputs("\r\033[K", stdout);
                Console::error(line);
            } else if (!terminal) {
                Console::result(line);
            }
            drawBar();
        },
        [&](std::uint64_t played) {
            passesPlayed = played;
            drawBar();
        });
    Assets::unloadAll();
    if (Shutdown::requested()) {
        if (terminal) std::fputs("\n", stdout);  // past the bar
        Console::error("stopped: the records file is left as it was");
        return ReplayCheckPool::stoppedStatus();
    }
    if (terminal) {
        drawProgressBar(checked.size(), checked.size(), passesTotal, passesTotal, 0);
        std::printf("\n");
    }

    // From here the file is written whole or not at all; Ctrl+C waits.
    std::signal(SIGINT, SIG_IGN);
    const std::string path = RecordsFile::defaultPath();
    const RecordsFile::Loaded old = RecordsFile::read(path);
    std::string movedTo, error;
    if (old.state == RecordsFile::State::Unreadable) {
        if (!RecordsFile::setAside(path, movedTo, error)) {
            Console::error("Records are not written: " + old.problem + ", and " + error);
            return 1;
        }
        Console::error(old.problem + "; it is kept as " + Platform::shownPath(movedTo));
    }
    records.everyReplayCounted = true;
    // Every kept replay was gone through; one that could not be counted now
    // never will be, so it must not stop pruning either. Taken-over replays
    // leave the records as they would be without them.
    if (!checked.empty()) records.countedThrough = checked.back();
    if (!RecordsFile::write(path, records, error)) {
        Console::error("Records are not written: " + error);
        return 1;
    }
    Console::result("records rebuilt from " + std::to_string(counted) + " of " + std::to_string(checked.size()) +
                    " replays" + (practice > 0 ? " (" + std::to_string(practice) + " taken over, left out)" : "") +
                    ", in " + Platform::shownPath(path));
    std::fputs(records.table().c_str(), stdout);
    std::fflush(stdout);
    return 0;
}

}  // namespace RecordsCommands
