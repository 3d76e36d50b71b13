#pragma once

#include "ReplayFile.h"

#include <cstdint>
#include <memory>
#include <string>

class Devices;
class Game;
class RecordingJournal;
class RecordingDevices;
class ReplayReport;
class ReplayStore;
class SessionRecords;
namespace FrameLoop {
struct Hooks;
}

// A session recorded as it plays, and kept: the recorder over the real
// devices, the recording written down as it goes, the replay saved at every
// run's end and at the session's end, the replays folder pruned, and the
// runs counted into the records, and what the replay holds remembered for
// the list of replays (ReplayFactsFile), from what the session saw of its
// passes. A try at a replay taken over is recorded and kept the same way, but
// counts in no record.
class LiveRecording {
public:
    /// A session of the player's own from the first pass of `game`, whose
    /// generator was seeded with `seed`, played at `speedPercent`.
    LiveRecording(Game& game, std::uint32_t seed, int speedPercent, const std::string& folder,
                  const std::string& recordsPath);
    /// The same, recording the answers of `devices` (which must outlive it)
    /// instead of the real keyboard and gamepads.
    LiveRecording(Game& game, std::uint32_t seed, int speedPercent, const std::string& folder,
                  const std::string& recordsPath, Devices& devices);
    /// A try: the first `passes` passes of `source` (the replay named
    /// `sourceName`), which `game` has played and `report` has seen, then
    /// the player's.
    LiveRecording(Game& game, const ReplayData& source, std::uint64_t passes,
                  const std::string& sourceName, ReplayReport& report, const std::string& folder);
    ~LiveRecording();
    LiveRecording(const LiveRecording&) = delete;
    LiveRecording& operator=(const LiveRecording&) = delete;

    /// Points the game's devices at the recorder, the frame loop's live pass
    /// at the recorder, the report, the journal and save() at a run's end,
    /// and the window's closing at save().
    void attach(FrameLoop::Hooks& hooks);
    /// Takes the recording out of the frame loop's hooks again.
    static void detach(FrameLoop::Hooks& hooks);
    /// After a run's end: the replay saved and counted, the folder pruned,
    /// what the replay holds remembered.
    void save();
    /// The session is over: its open run counted, and the recording on disk
    /// removed once the replay and the records hold all of it.
    void end();
    /// The replay's file; empty until the first save.
    const std::string& replayPath() const;
    /// Whether the last save wrote the replay.
    bool saved() const { return lastSaved; }

private:
    void startJournal();
    void rememberFacts(const std::string& replayBytes, const std::string& name);

    Game& game;
    std::unique_ptr<RecordingDevices> recorder;
    std::unique_ptr<ReplayReport> ownReport;
    ReplayReport* report;
    std::unique_ptr<ReplayStore> store;
    std::unique_ptr<SessionRecords> records;
    std::unique_ptr<RecordingJournal> journal;
    bool lastSaved = false;
    bool ended = false;
};
