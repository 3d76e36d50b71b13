#pragma once

#include <ctime>
#include <string>
#include <vector>

// Where this session's replay is kept: one file per session in the replays
// folder, named after the session's local start time
// (2026-12-15_17-30-05.qmreplay, then -2, -3... if that name is taken),
// written whole and atomically each time it is saved. While the session
// plays, its recording is written down as it goes beside it, under the same
// name with ".recording" added (RecordingJournal); the name is free of both.
// Which replays stay in the folder is ReplayKeeper's business.
class ReplayStore {
public:
    /// Saves into `folder`, naming the file after `start` in local time.
    explicit ReplayStore(std::string folder = defaultFolder(), std::time_t start = std::time(nullptr));

    /// `UserFiles::dataFolder()` + "/replays".
    static std::string defaultFolder();

    /// Writes `bytes` as this session's replay, replacing its previous save.
    /// False when it could not write; the first failure of the session prints
    /// one line on standard error and later ones print nothing.
    bool save(const std::string& bytes);

    /// Makes the folder and chooses this session's file if it has none yet.
    /// False, with why in `error`, when the folder cannot be made.
    bool claimName(std::string& error);
    /// This session's file; empty until a save or claimName() has chosen it.
    const std::string& path() const { return filePath; }
    /// The folder given at construction.
    const std::string& folder() const { return folderPath; }

    /// The suffix of a recording written down as it goes, after the replay's name.
    static constexpr const char* kRecordingSuffix = ".recording";
    /// The recording that goes with the replay at `replayPath`.
    static std::string recordingPathOf(const std::string& replayPath);
    /// Is `name` (without folder) a recording of a replay of this naming?
    static bool isRecordingName(const std::string& name);
    /// The recordings in `folder` (files or not), in the order of their names.
    static std::vector<std::string> recordings(const std::string& folder);
    /// Is the recording of the replay `name` in `folder` there beside it?
    static bool hasRecording(const std::string& folder, const std::string& name);

    /// "2026-12-15_17-30-05" for `when` in local time.
    static std::string stamp(std::time_t when);
    /// Is `name` (without folder) a replay file of this naming?
    static bool isReplayName(const std::string& name);
    /// The replay files in `folder` (regular files, not links), oldest first.
    static std::vector<std::string> list(const std::string& folder);
    /// Did replay `a` start before replay `b`? The order list() gives: start
    /// time, then suffix ("-10" after "-9"). Both must be replay names.
    static bool older(const std::string& a, const std::string& b);

private:
    void chooseName();

    std::string folderPath;
    std::time_t start;
    std::string filePath;
    bool complained = false;
};
