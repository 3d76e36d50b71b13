#pragma once

#include <ctime>
#include <string>
#include <vector>

// Where this session's replay is kept: one file per session in the replays
// folder, named after the session's local start time
// (2026-12-15_17-30-05.qmreplay, then -2, -3... if that name is taken),
// written whole and atomically each time it is saved. The replays the
// records name and every replay with a victory in it are never deleted; of
// the others only the newest kKept stay, and older files of that naming are
// deleted. Only records that have counted every replay (RecordsFile, beside
// the folder) can say which is which: without them nothing is deleted.
class ReplayStore {
public:
    static constexpr std::size_t kKept = 20;

    /// Saves into `folder`, naming the file after `start` in local time.
    explicit ReplayStore(std::string folder = defaultFolder(), std::time_t start = std::time(nullptr));

    /// `UserFiles::dataFolder()` + "/replays".
    static std::string defaultFolder();

    /// Writes `bytes` as this session's replay, replacing its previous save,
    /// then deletes the oldest replays beyond kKept that hold no record and
    /// no victory. False when it could not write; the first failure of the
    /// session prints one line on standard output and later ones print nothing.
    bool save(const std::string& bytes);

    /// This session's file; empty until a save has chosen its name.
    const std::string& path() const { return filePath; }
    /// The folder given at construction.
    const std::string& folder() const { return folderPath; }

    /// "2026-12-15_17-30-05" for `when` in local time.
    static std::string stamp(std::time_t when);
    /// Is `name` (without folder) a replay file of this naming?
    static bool isReplayName(const std::string& name);
    /// The replay files in `folder`, oldest first.
    static std::vector<std::string> list(const std::string& folder);
    /// Did replay `a` start before replay `b`? The order list() gives: start
    /// time, then suffix ("-10" after "-9"). Both must be replay names.
    static bool older(const std::string& a, const std::string& b);

private:
    void chooseName();
    void prune() const;

    std::string folderPath;
    std::time_t start;
    std::string filePath;
    bool complained = false;
};
