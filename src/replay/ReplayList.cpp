/*
 * Turns the replays of a folder into rows for a listing. read() takes the names oldest first from
 * ReplayStore::list, reverses them and loads one file after another; a file that fails to load
 * still gets its row, with only the name and the problem filled in.
 */
#include "ReplayList.h"

#include "PlayTime.h"
#include "ReplayStore.h"

#include <algorithm>

namespace ReplayList {

double Entry::seconds() const { return PlayTime::secondsOf(passes, speedPercent); }

std::vector<Entry> read(const std::string& folder) {
    std::vector<std::string> names = ReplayStore::list(folder);
    std::reverse(names.begin(), names.end());
    std::vector<Entry> entries;
    entries.reserve(names.size());
    for (const std::string& name : names) {
        Entry entry;
        entry.name = name;
        const std::string path = folder + "/" + name;
        ReplayData data;
        if (!ReplayFile::load(path, data, entry.problem)) {
            // The line already stands on the file's own row.
            const std::string named = path + ": ";
            // Erased only when the text really starts with this path, so a problem worded
            // otherwise stays whole.
            if (entry.problem.compare(0, named.size(), named) == 0) entry.problem.erase(0, named.size());
            entries.push_back(std::move(entry));
            continue;
        }
        entry.passes = data.passCount();
        entry.speedPercent = data.speedPercent;
        entry.interrupted = data.interrupted;
        entry.takeover = data.takeover;
        entry.seed = data.seed;
        entry.digest = data.digest;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string dateOf(const std::string& name) {
    // 2026-12-15_17-30-05...: the day, then the time with colons.
    std::string date = name.substr(0, 19);
    // Needs a name that passes ReplayStore::isReplayName, as these positions are not checked.
    date[10] = ' ';
    date[13] = date[16] = ':';
    return date;
}

}  // namespace ReplayList
