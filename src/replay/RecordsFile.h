#pragma once

#include "Records.h"

#include <functional>
#include <string>

// The records file, `$XDG_DATA_HOME/quillmarsh/records`, beside the replays
// folder and apart from the settings. It is always written whole and
// atomically. A file the game cannot read is never overwritten: it is moved
// aside under a new name (records.set-aside-2026-12-16_03-50-00) before a
// fresh one is started.
class RecordsFile {
public:
    /// What reading found.
    enum class State {
        Missing,     ///< no file: no records yet
        Read,        ///< read whole
        Unreadable,  ///< there, but not readable as records; see `problem`
    };

    /// The outcome of read().
    struct Loaded {
        State state = State::Missing;
        Records records;      ///< what was read; empty unless Read
        std::string problem;  ///< Unreadable: one sentence naming the file
    };

    /// `UserFiles::dataFolder()` + "/records".
    static std::string defaultPath();
    /// The records file that goes with a replays folder: "records" in its parent.
    static std::string besideReplays(const std::string& replaysFolder);

    /// Reads the file at `path` without changing anything.
    static Loaded read(const std::string& path);

    /// Reads the records, lets `change` update them and writes them back.
    /// An unreadable file is first moved aside, and the fresh records count
    /// every replay only if the replays folder holds none but `ownReplay`.
    /// Records that hold a replay newer than the one they counted through,
    /// other than `ownReplay`, no longer count every replay; they then count
    /// through `ownReplay` when it is the newer. A taken-over replay, which
    /// is never counted, is never one of those replays.
    /// False when nothing was written; `message` then holds what went wrong,
    /// one line per problem (a file moved aside is one too).
    static bool update(const std::string& path, const std::string& replaysFolder,
                       const std::string& ownReplay, const std::function<void(Records&)>& change,
                       std::string& message);
    /// Prints each line of update()'s `message` as an error (see Console);
    /// nothing for an empty one.
    static void sayProblems(const std::string& message);

    /// Writes `records` to `path` atomically, making its folder if needed.
    static bool write(const std::string& path, const Records& records, std::string& error);

    /// Moves the file at `path` to a new name beside it, never over another
    /// file. The new path is in `movedTo`; on failure, `error` says why.
    static bool setAside(const std::string& path, std::string& movedTo, std::string& error);
};
