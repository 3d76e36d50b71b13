#include "ReplayKeeper.h"

#include "Console.h"
#include "PlayTime.h"
#include "Platform.h"
#include "RecordingJournal.h"
#include "Records.h"
#include "RecordsFile.h"
#include "ReplayFactsFile.h"
#include "ReplayFile.h"
#include "ReplayStore.h"
#include "UserFiles.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <set>
#include <vector>

namespace {

constexpr std::time_t kStaleSeconds = 3600;

// A save of the replay at `replayPath` cut short leaves its temporary file
// (UserFiles::makeTemporary's); only the session that owned the recording
// wrote that name, and it is gone.
void removeTemporariesOf(const std::string& replayPath) {
    const std::string folder = UserFiles::folderOf(replayPath);
    const std::string replay = replayPath.substr(folder.size() + 1);
    for (const std::string& name : UserFiles::namesIn(folder))
        if (UserFiles::temporaryFor(name) == replay) Platform::remove(folder + "/" + name);
}

// What the replay kept of the recording holds, from the facts its chunks
// carry, which are those of its every pass: a check of it finds the same.
// `saved` is the session's own save when it was kept instead, remembered only
// when it is the same recording. A taken-over session's chunks carry no
// facts: its replay is left for the list to check.
void rememberFacts(const std::string& folder, const std::string& replay, const ReplayData* saved,
                   const std::string& recoveredBytes, const RecordingJournal::Contents& contents) {
    ReplayData recovered;
    std::string error;
    if (contents.takeover.pass > 0 || !ReplayFile::decode(recoveredBytes, recovered, error)) return;
    const ReplayFactsFile::Facts facts = ReplayFactsFile::ofRecording(recovered, contents.facts);
    if (saved && !facts.of(saved->seed, saved->passCount(), saved->digest)) return;
    ReplayFactsFile::rememberSaved(folder, replay, facts);
}

// The recording at `path`, locked by the caller: its replay written, its runs
// counted, then the recording deleted. False when it must stay for next time.
bool takeIn(const std::string& folder, const std::string& path, const std::string& bytes,
            const std::string& recordsPath) {
    const std::string replayPath = path.substr(0, path.size() - std::string(ReplayStore::kRecordingSuffix).size());
    const std::string replay = replayPath.substr(folder.size() + 1);
    RecordingJournal::Contents contents;
    std::string error;
    if (!RecordingJournal::read(bytes, contents, error)) {
        std::string movedTo, why;
        const std::string cannot =
            "An unfinished recording cannot be read: " + Platform::shownPath(path) + ": " + error;
        if (RecordsFile::setAside(path, movedTo, why))
            Console::error(cannot + "; it is kept as " + Platform::shownPath(movedTo));
        else
            Console::error(cannot + ", and " + why);
        return false;
    }
    const std::uint64_t passes = contents.passCount();
    // Cut short before its first second (of its own, if taken over): nothing to keep.
    if (passes <= contents.takeover.pass) return true;

    // A replay the session saved itself is kept when it holds as much: the
    // session was over, or cut short after its last save.
    ReplayData saved;
    const bool savedWhole = ReplayFile::load(replayPath, saved, error) && saved.passCount() >= passes;
    const std::string recoveredBytes = contents.replayBytes();
    if (!savedWhole) {
        if (!UserFiles::writeAtomically(replayPath, recoveredBytes, error)) {
            Console::error("An unfinished recording is not recovered: " + error);
            return false;
        }
    }

    // A taken-over run counts in no record: the records are not even read.
    std::size_t added = 0;
    if (contents.takeover.pass == 0) {
        const std::vector<Records::Run> runs = Records::runsOf(contents.facts, replay);
        std::string message;
        const bool counted = RecordsFile::update(recordsPath, folder, replay, [&](Records& records) {
            const auto known = records.sessionRunsCounted.find(replay);
            const std::size_t already = known == records.sessionRunsCounted.end() ? 0 : known->second;
            for (std::size_t i = already; i < runs.size(); ++i, ++added) records.add(contents.speedPercent, runs[i]);
            records.sessionRunsCounted[replay] = std::max(already, runs.size());
        }, message);
        RecordsFile::sayProblems(message);
        if (!counted) return false;
    }

    rememberFacts(folder, replay, savedWhole ? &saved : nullptr, recoveredBytes, contents);
    removeTemporariesOf(replayPath);
    const std::string takenOver =
        contents.takeover.pass == 0 ? ""
                                    : ", taken over at pass " + std::to_string(contents.takeover.pass) +
                                          " from " + contents.takeover.source;
    if (savedWhole) {
        // Only the last records write was lost.
        if (added > 0)
            Console::result("Counted " + std::to_string(added) + (added == 1 ? " run" : " runs") + " of " + replay +
                            " that the records missed");
    } else {
        const std::string kept = Platform::shownPath(replayPath) + ", " + std::to_string(passes) + " passes (" +
                                 PlayTime::clock(PlayTime::secondsOf(passes, contents.speedPercent)) + " of play)";
        if (contents.sessionOver)  // over, but its replay was never saved whole (a full disk at the end)
            Console::result("Recovered a session's replay from its recording: " + kept + takenOver);
        else
            Console::result("Recovered a session cut short: " + kept + ", interrupted at pass " +
                            std::to_string(passes) + takenOver +
                            (contents.droppedBytes > 0 ? "; its torn last chunk was dropped" : ""));
    }
    return true;
}

// Temporary files a game killed in the middle of a write left in `folder`. A
// write takes milliseconds: one an hour old has nobody left to finish it.
void removeStaleTemporaries(const std::string& folder,
                            const std::function<bool(const std::string&)>& base) {
    const std::time_t now = std::time(nullptr);
    for (const std::string& name : UserFiles::namesIn(folder)) {
        const std::string path = folder + "/" + name, of = UserFiles::temporaryFor(name);
        if (of.empty() || !base(of)) continue;
        const Platform::Facts facts = Platform::factsOf(path, false);
        if (facts.kind == Platform::Kind::Regular && now - facts.modified > kStaleSeconds) Platform::remove(path);
    }
}

}  // namespace

namespace ReplayKeeper {

int recoverUnfinished(const std::string& folder, const std::string& recordsPath) {
    int recovered = 0;
    for (const std::string& name : ReplayStore::recordings(folder)) {
        const std::string path = folder + "/" + name;
        const int fd = Platform::openToRead(path, false);
        if (fd < 0) continue;
        // A free lock and the same file still at the path: no game writes it,
        // and no other start has taken it in meanwhile.
        std::string bytes;
        if (Platform::lock(fd) && Platform::isFileAt(fd, path) && UserFiles::readAll(fd, bytes) &&
            takeIn(folder, path, bytes, recordsPath)) {
            Platform::remove(path);
            UserFiles::flushFolderOf(path);
            ++recovered;
        }
        ::close(fd);
    }
    removeStaleTemporaries(folder, [](const std::string& base) {
        return ReplayStore::isReplayName(base) || ReplayStore::isRecordingName(base);
    });
    const std::string records = recordsPath.substr(recordsPath.rfind('/') + 1);
    removeStaleTemporaries(UserFiles::folderOf(recordsPath),
                           [&](const std::string& base) { return base == records; });
    return recovered;
}

void prune(const std::string& folder, const std::string& ownReplay) {
    // Only records that have counted every replay can tell a victory from the
    // rest without playing them all; in doubt, nothing is deleted.
    const RecordsFile::Loaded records = RecordsFile::read(RecordsFile::besideReplays(folder));
    if (records.state != RecordsFile::State::Read || !records.records.everyReplayCounted) return;
    std::set<std::string> kept = records.records.replaysToKeep();
    if (!ownReplay.empty()) kept.insert(ownReplay);
    std::vector<std::string> names = ReplayStore::list(folder);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const std::string& name) {
                                   return kept.count(name) > 0 || ReplayStore::hasRecording(folder, name);
                               }),
                names.end());
    // This session's file is the newest; the others make up the rest.
    const std::size_t room = kKept - (ownReplay.empty() ? 0 : 1);
    if (names.size() <= room) return;
    const std::size_t excess = names.size() - room;
    for (std::size_t i = 0; i < excess; ++i) Platform::remove(folder + "/" + names[i]);
}

}  // namespace ReplayKeeper
