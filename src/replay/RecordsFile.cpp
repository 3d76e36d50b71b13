#include "RecordsFile.h"

#include "Console.h"
#include "Platform.h"
#include "ReplayFile.h"
#include "ReplayStore.h"
#include "UserFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <iterator>
#include <vector>

std::string RecordsFile::defaultPath() {
    const std::string data = UserFiles::dataFolder();
    return data.empty() ? data : data + "/records";
}

std::string RecordsFile::besideReplays(const std::string& replaysFolder) {
    return UserFiles::folderOf(replaysFolder) + "/records";
}

RecordsFile::Loaded RecordsFile::read(const std::string& path) {
    Loaded loaded;
    if (Platform::factsOf(path, false).kind == Platform::Kind::Missing && errno == ENOENT) return loaded;
    loaded.state = State::Unreadable;
    std::string contents, error;
    if (!UserFiles::readWhole(path, contents, error)) {
        loaded.problem = "the records file " + error;
        return loaded;
    }
    if (!Records::parse(contents, loaded.records, error)) {
        loaded.problem = "the records file " + Platform::shownPath(path) + " is damaged (" + error + ")";
        return loaded;
    }
    loaded.state = State::Read;
    return loaded;
}

bool RecordsFile::update(const std::string& path, const std::string& replaysFolder,
                         const std::string& ownReplay, const std::function<void(Records&)>& change,
                         std::string& message) {
    Loaded loaded = read(path);
    if (loaded.state == State::Unreadable) {
        std::string movedTo, error;
        if (!setAside(path, movedTo, error)) {
            message = "Records are not kept: " + loaded.problem + ", and " + error;
            return false;
        }
        message = "Records: " + loaded.problem + "; it is kept as " + Platform::shownPath(movedTo) +
                  " and new records are started\n";
    }
    Records& records = loaded.records;
    const std::vector<std::string> replays = ReplayStore::list(replaysFolder);
    // A replay with its recording beside it is counted from that recording:
    // by its session while it plays, or by the next start if it was cut short.
    auto recorded = [&](const std::string& name) { return ReplayStore::hasRecording(replaysFolder, name); };
    // A taken-over replay has no run to count, and its session writes no records.
    auto uncounted = [&](const std::string& name) {
        return name != ownReplay && !recorded(name) && !ReplayFile::isTakenOver(replaysFolder + "/" + name);
    };
    if (loaded.state != State::Read) {
        // Replays from before these records may hold runs they do not count.
        for (const std::string& name : replays)
            if (uncounted(name)) records.everyReplayCounted = false;
    } else if (!records.countedThrough.empty()) {
        // A replay newer than the last one counted, not this session's: its
        // session never wrote its runs here (a failed write, a killed process).
        for (const std::string& name : replays)
            if (ReplayStore::older(records.countedThrough, name) && uncounted(name))
                records.everyReplayCounted = false;
    }
    // What was counted of a session matters only while its recording is there.
    for (auto session = records.sessionRunsCounted.begin(); session != records.sessionRunsCounted.end();)
        session = session->first != ownReplay && !recorded(session->first)
                      ? records.sessionRunsCounted.erase(session)
                      : std::next(session);
    change(records);
    if (ReplayStore::isReplayName(ownReplay) &&
        (records.countedThrough.empty() || ReplayStore::older(records.countedThrough, ownReplay)))
        records.countedThrough = ownReplay;
    std::string error;
    if (!write(path, records, error)) {
        message += "Records are not saved: " + error;
        return false;
    }
    if (!message.empty()) message.pop_back();
    return true;
}

void RecordsFile::sayProblems(const std::string& message) {
    for (std::size_t begin = 0; begin < message.size();) {
        const std::size_t end = std::min(message.find('\n', begin), message.size());
        Console::error(message.substr(begin, end - begin));
        begin = end + 1;
    }
}

bool RecordsFile::write(const std::string& path, const Records& records, std::string& error) {
    return UserFiles::makeFolders(UserFiles::folderOf(path), error) &&
           UserFiles::writeAtomically(path, records.text(), error);
}

bool RecordsFile::setAside(const std::string& path, std::string& movedTo, std::string& error) {
    movedTo = UserFiles::unusedPath(path + ".set-aside-" + ReplayStore::stamp(std::time(nullptr)));
    if (Platform::moveWithoutReplacing(path, movedTo)) return true;
    // A file system without hard links (EPERM) is left only the rename.
    if (errno == EPERM && Platform::replace(path, movedTo)) return true;
    error = "it cannot be moved aside to " + Platform::shownPath(movedTo) + ": " + std::strerror(errno);
    return false;
}
