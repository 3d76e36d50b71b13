/*
 * Builds and prints the table of kept replays. text() reads the folder's entries and the
 * remembered facts, keeps the facts that match a recording in the folder, and has the remaining
 * readable replays checked. It then writes the facts back if they changed, and rowOf() and
 * aligned() turn entries and facts into lines. An empty text means the checks were stopped, which
 * show() turns into an exit status.
 */
#include "ReplayListing.h"

#include "Assets.h"
#include "Console.h"
#include "Platform.h"
#include "PlayTime.h"
#include "Records.h"
#include "ReplayCheckPool.h"
#include "ReplayFactsFile.h"
#include "ReplayList.h"
#include "ReplayStore.h"
#include "Shutdown.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace ReplayListing {

namespace {

// The row of a readable replay: `facts` what it was found to hold, or none
// with `checkError` saying why it could not be checked.
std::vector<std::string> rowOf(const ReplayList::Entry& entry, const ReplayFactsFile::Facts* facts,
                               const std::string& checkError) {
    // The dash stays for a replay that could not be checked or did not verify: no stage can be
    // vouched for, and the notes say why.
    std::string stage = "-";
    std::vector<std::string> notes;
    if (entry.interrupted) notes.push_back("interrupted");
    // Pass 0 stands for a replay that was not taken over.
    if (entry.takeover.pass > 0)
        notes.push_back("taken over at pass " + std::to_string(entry.takeover.pass) + " from " +
                        entry.takeover.source);
    if (!facts) {
        notes.push_back("not checked: " + checkError);
    } else if (!facts->verified) {
        notes.push_back("does not play back as recorded: " + facts->verdict);
    } else if (facts->won) {
        stage = "victory, score " + std::to_string(facts->score) + ", time " + std::to_string(facts->seconds) + " s";
    } else if (facts->furthestWave > 0) {
        stage = Records::stageName(facts->furthestWave, false);
    } else {
        stage = "no run";
    }
    std::string joined;
    for (const std::string& note : notes) joined += (joined.empty() ? "" : "; ") + note;
    return {entry.name, ReplayList::dateOf(entry.name), PlayTime::clock(entry.seconds()), stage,
            std::to_string(entry.speedPercent) + " %", joined};
}

// The rows in columns two spaces apart, as the records table sets them. A
// row of three cells is a file the game will not read: its reason takes the
// place of the columns after the date and sets none of their widths.
std::string aligned(const std::vector<std::vector<std::string>>& rows) {
    // Six is the cell count of the header and of rowOf()'s rows. The last cell of a row is never
    // measured, so long notes widen nothing.
    std::vector<std::size_t> widths(6, 0);
    for (const auto& row : rows)
        for (std::size_t column = 0; column + 1 < row.size(); ++column)
            widths[column] = std::max(widths[column], row[column].size());
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t column = 0; column < row.size(); ++column) {
            line += row[column];
            // With a widest name of 10, the 6 letters of "replay" get 10 + 2 - 6 = 6 spaces, so
            // the next column starts at 12 in each row.
            if (column + 1 < row.size()) line += std::string(widths[column] + 2 - row[column].size(), ' ');
        }
        // Empty notes would leave the padding of the speed column at the line's end.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    return out;
}

}  // namespace

std::string text(const std::string& folder, const std::string& factsPath) {
    const std::vector<ReplayList::Entry> entries = ReplayList::read(folder);
    const ReplayFactsFile::Loaded loaded = ReplayFactsFile::read(factsPath);
    if (loaded.state == ReplayFactsFile::State::Unreadable)
        Console::error(loaded.problem + "; it is left as it is, and the replays are checked again");

    // The facts remembered of the very recording in the folder; the others
    // are checked now.
    ReplayFactsFile::ByReplay facts;
    // Indices into `entries`, in the order the files are handed to the pool: result k belongs to
    // entries[unknown[k]].
    std::vector<std::size_t> unknown;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ReplayList::Entry& entry = entries[i];
        if (!entry.readable()) continue;
        const auto known = loaded.facts.find(entry.name);
        // The name alone is not enough: another recording may have the same file name, so seed,
        // passes and digest must match too.
        if (known != loaded.facts.end() && known->second.of(entry.seed, entry.passes, entry.digest))
            facts.insert(*known);
        else
            unknown.push_back(i);
    }
    std::vector<std::string> checkErrors(entries.size());
    if (!unknown.empty()) {
        std::vector<std::string> files;
        for (std::size_t i : unknown) files.push_back(folder + "/" + entries[i].name);
        Assets::loadForRules();
        ReplayCheckPool::run(files, [&](std::size_t k, const ReplayCheckPool::Result& result) {
            const ReplayList::Entry& entry = entries[unknown[k]];
            if (!result.error.empty()) {
                // No fact is stored for a failed check, so the replay counts as unknown again at
                // the next listing. The reason lives only for this table.
                checkErrors[unknown[k]] = result.error;
                return;
            }
            ReplayFactsFile::Facts found;
            if (result.outcome.verified) {
                found = ReplayFactsFile::verified(result.outcome.facts);
            } else {
                found.verdict = result.outcome.verdict;
            }
            // These three tie the facts to the recording; the lookup above compares them the next
            // time.
            found.seed = entry.seed;
            found.passes = entry.passes;
            found.digest = entry.digest;
            facts[entry.name] = found;
        });
        Assets::unloadAll();
        // Returns before the facts are written, so a stopped run leaves the facts file as it was.
        if (Shutdown::requested()) return "";
    }
    // What is remembered of replays no longer kept goes with them.
    if (loaded.state != ReplayFactsFile::State::Unreadable && facts != loaded.facts) {
        std::string error;
        if (!ReplayFactsFile::write(factsPath, facts, error))
            Console::error("what the replays were found to hold is not remembered: " + error);
    }

    std::vector<std::vector<std::string>> rows{{"replay", "date", "length", "furthest stage", "speed", "notes"}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ReplayList::Entry& entry = entries[i];
        if (!entry.readable()) {
            rows.push_back({entry.name, ReplayList::dateOf(entry.name), entry.problem});
            continue;
        }
        const auto known = facts.find(entry.name);
        // A readable replay has no facts only when its check failed, and checkErrors[i] then holds
        // the reason.
        rows.push_back(rowOf(entry, known != facts.end() ? &known->second : nullptr, checkErrors[i]));
    }
    return aligned(rows) + "kept in " + Platform::shownPath(folder) + "\n";
}

int show() {
    const std::string folder = ReplayStore::defaultFolder();
    if (folder.empty()) {
        Console::result("no replays: there is no data folder to keep them in");
        return 0;
    }
    if (ReplayStore::list(folder).empty()) {
        Console::result("no replays yet in " + Platform::shownPath(folder));
        return 0;
    }
    const std::string list = text(folder, ReplayFactsFile::besideReplays(folder));
    // A finished list is never empty, as it ends with the folder's line, so empty can only mean
    // stopped.
    if (list.empty()) {
        Console::result("stopped: the replays are not listed");
        return ReplayCheckPool::stoppedStatus();
    }
    std::fputs(list.c_str(), stdout);
    std::fflush(stdout);
    return 0;
}

}  // namespace ReplayListing
