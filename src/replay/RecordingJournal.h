#pragma once

#include "ReplayFile.h"
#include "ReplayReport.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class Game;
class RecordingDevices;

// A session's recording written down as it plays, so that a crash, a kill or
// a power cut loses at most the last second of it: a header, then
// append-only chunks of at most kChunkPasses passes, each with a checksum,
// the game's digest after its last pass and the facts of its passes. A
// session taken over from a replay names the takeover in its header, and its
// first chunk, written before the file takes its name, holds every pass it
// took over. The layout is described in docs/replays.md.
//
// The file is locked (flock) while its session writes it, so that a reader
// never takes a recording still under way for an unfinished one. It is
// flushed to the disk every kSyncChunks chunks on a thread of its own, so the
// frame never waits for the disk, and at every run's end on the caller's.
class RecordingJournal {
public:
    /// Passes in a chunk: one second at full speed.
    static constexpr std::uint64_t kChunkPasses = 60;
    /// Chunks between two flushes to the disk.
    static constexpr int kSyncChunks = 3;

    /// Writes down the session `recorder` records of `game`, with the facts
    /// `report` sees; all three must outlive the journal.
    RecordingJournal(const RecordingDevices& recorder, const Game& game, const ReplayReport& report);
    /// Closes the file (and with it the lock); the file stays unless discarded.
    ~RecordingJournal();
    RecordingJournal(const RecordingJournal&) = delete;
    RecordingJournal& operator=(const RecordingJournal&) = delete;

    /// Creates the recording at `path`, locked, with its header on the disk,
    /// and for a recorder that took a replay over, a first chunk of the passes
    /// so far with the game's digest now: call it before the first pass of
    /// the session's own. False, with why in `error`, when it cannot.
    bool start(const std::string& path, std::string& error);
    /// After every pass: writes a chunk once kChunkPasses passes are pending.
    void afterPass();
    /// Writes the pending passes now and waits until they are on the disk;
    /// `sessionOver` marks the chunk as the session's last. False when the
    /// recording is not (or no longer) written.
    bool flush(bool sessionOver);
    /// Deletes the file: the session is kept whole in its replay.
    void discard();

    /// Passes written down so far.
    std::uint64_t passesWritten() const { return chunkedPasses; }
    /// Is the recording being written?
    bool writing() const { return fd >= 0 && !failed; }
    /// The recording's path; empty before start().
    const std::string& path() const { return filePath; }

    /// What a recording on disk holds, up to its last whole chunk.
    struct Contents {
        std::string gameVersion;
        std::uint16_t rulesVersion = 0;
        std::uint8_t speedPercent = 100;
        std::uint32_t seed = 0;
        std::vector<std::string> kinds;            ///< each pass kind's bytes
        std::vector<ReplayRun> runs;               ///< adjacent runs of one kind joined
        std::vector<ReplayCheckpoint> checkpoints; ///< one at the end of each chunk of passes
        std::vector<ReplayReport::Fact> facts;     ///< none for a taken-over session
        ReplayTakeover takeover;   ///< where the session was taken over; pass 0 if it was not
        bool sessionOver = false;  ///< its last chunk is the session's last
        std::size_t chunks = 0;
        std::size_t droppedBytes = 0;  ///< bytes after the last whole chunk

        std::uint64_t passCount() const;
        /// The replay these passes make: interrupted unless `sessionOver`.
        std::string replayBytes() const;
    };
    /// Reads a recording's bytes. False, with one sentence in `error`, when its
    /// header is not a recording's; a chunk that is torn, damaged or out of
    /// order ends the reading there, and it and all after it are dropped.
    static bool read(const std::string& bytes, Contents& contents, std::string& error);

private:
    bool writeChunk(bool sessionOver);
    // The next chunk's bytes, of the passes not yet written; `newKinds` gets
    // the number of pass kinds it brings.
    std::string nextChunk(bool sessionOver, std::uint32_t& newKinds) const;
    void giveUp(const std::string& why);
    void syncLoop();

    const RecordingDevices& recorder;
    const Game& game;
    const ReplayReport& report;
    std::string filePath;
    int fd = -1;
    bool failed = false;  ///< a write failed: nothing more is written
    std::uint64_t chunkedPasses = 0;
    std::uint32_t chunkedKinds = 0;
    std::size_t chunkedFacts = 0;
    std::uint64_t goodSize = 0;  ///< the file's size after its last whole chunk
    int chunksSinceSync = 0;

    std::thread syncer;
    std::mutex syncMutex;
    std::condition_variable syncWanted;
    bool syncPending = false;
    bool stopping = false;
};
