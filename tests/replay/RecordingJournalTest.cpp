// A session written down as it plays: what is on disk after any ending reads
// back as the same replay up to its last whole chunk, which plays back and
// verifies at every chunk's end; torn, damaged and reordered chunks are
// dropped, never trusted; the next start takes an unfinished recording in,
// counts each of its runs once, and leaves a recording still being written
// alone. The session is the committed death-and-restart replay played again
// through a recorder, so it holds a death, a restart and two runs.

#include "Assets.h"
#include "FileSizeLimit.h"
#include "GameDigest.h"
#include "Player.h"
#include "Printed.h"
#include "RecordingJournal.h"
#include "Records.h"
#include "RecordsFile.h"
#include "ReplayHarness.h"
#include "ReplayKeeper.h"
#include "ReplayStore.h"
#include "ScratchFolder.h"
#include "SessionRecords.h"
#include "UserFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

const char* const kReplay = "tests/replays/death-restart.qmreplay";
constexpr std::uint64_t kDeathPass = 4619;  // from its .facts
// 2026-12-15 17:30:05 UTC, the name of the sessions' replays.
constexpr std::time_t kStart = 1797355805;

ReplayData committed() {
    ReplayData data;
    std::string error;
    EXPECT_TRUE(ReplayFile::load(kReplay, data, error)) << error;
    return data;
}

std::string readFile(const std::string& path) {
    std::string bytes, error;
    UserFiles::readWhole(path, bytes, error);
    return bytes;
}

bool exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The committed session played again through a recorder that a journal
// writes down, as the frame loop runs a recorded session. At a death it
// keeps the run as the game does: the recording on disk first, then the
// replay, then the records.
class Session : public ReplayedSession {
public:
    explicit Session(const std::string& folder = "", const std::string& recordsPath = "")
        : ReplayedSession(committed()), store(folder, kStart), recordsPath(recordsPath) {
        journal = std::make_unique<RecordingJournal>(recorder, *game, *report);
        records = std::make_unique<SessionRecords>(*report, data.speedPercent, recordsPath);
    }

    bool start(std::string& error) {
        return store.claimName(error) &&
               journal->start(ReplayStore::recordingPathOf(store.path()), error);
    }

    /// Plays up to pass `last`, noting the digest after each pass.
    void playTo(std::uint64_t last) {
        while (recorder.passCount() < last && pass()) {
            journal->afterPass();
            digests[recorder.passCount()] = GameDigest::of(*game);
            if (game->player && game->player->dead && !deathKept) {
                deathKept = true;
                journal->flush(false);
                ASSERT_TRUE(store.save(recorder.encode(*game)));
                if (!recordsPath.empty()) records->update(store.path(), false);
            }
        }
    }

    std::string recordingPath() const { return ReplayStore::recordingPathOf(store.path()); }

    ReplayStore store;
    std::string recordsPath;
    std::unique_ptr<RecordingJournal> journal;
    std::unique_ptr<SessionRecords> records;
    std::map<std::uint64_t, std::uint64_t> digests;
    bool deathKept = false;
};

TEST(RecordingJournal, WhatIsOnDiskIsTheSessionUpToItsLastChunkAndVerifiesAlongTheWay) {
    ScratchFolder scratch;
    Session session(scratch.path);
    std::string error;
    ASSERT_TRUE(session.start(error)) << error;
    session.playTo(4700);
    // Chunks end every 60 passes, and at the death's save: the last at 4619 + 60.
    const std::uint64_t lastChunk = kDeathPass + 60;
    ASSERT_EQ(session.journal->passesWritten(), lastChunk);

    RecordingJournal::Contents contents;
    ASSERT_TRUE(RecordingJournal::read(readFile(session.recordingPath()), contents, error)) << error;
    EXPECT_EQ(contents.passCount(), lastChunk);
    EXPECT_EQ(contents.droppedBytes, 0u);
    EXPECT_FALSE(contents.sessionOver);
    ASSERT_EQ(contents.checkpoints.size(), contents.chunks);
    for (const ReplayCheckpoint& checkpoint : contents.checkpoints)
        EXPECT_EQ(checkpoint.digest, session.digests.at(checkpoint.pass)) << checkpoint.pass;
    EXPECT_EQ(contents.checkpoints[contents.checkpoints.size() - 2].pass, kDeathPass);
    ASSERT_FALSE(contents.facts.empty());
    EXPECT_EQ(contents.facts.back().kind, ReplayReport::Fact::Death);
    EXPECT_EQ(contents.facts.back().pass, kDeathPass);

    // The same passes as the committed replay, pass kind for pass kind.
    ReplayData recovered;
    ASSERT_TRUE(ReplayFile::decode(contents.replayBytes(), recovered, error)) << error;
    EXPECT_TRUE(recovered.interrupted);
    EXPECT_EQ(recovered.digest, session.digests.at(lastChunk));
    ReplayData original = committed();
    std::vector<ReplayPass> expectedPasses, recoveredPasses;
    for (const ReplayRun& run : original.runs)
        for (std::uint32_t i = 0; i < run.count && expectedPasses.size() < lastChunk; ++i)
            expectedPasses.push_back(original.kinds[run.kind]);
    for (const ReplayRun& run : recovered.runs)
        for (std::uint32_t i = 0; i < run.count; ++i) recoveredPasses.push_back(recovered.kinds[run.kind]);
    EXPECT_TRUE(expectedPasses == recoveredPasses);

    PassCanvas canvas(false);
    const PlaybackResult played = playBack(recovered, canvas);
    EXPECT_TRUE(played.verified) << played.verdict;
    EXPECT_NE(played.verdict.find("interrupted at pass " + std::to_string(lastChunk)), std::string::npos)
        << played.verdict;

    // A checkpoint that does not match stops the playback there.
    ReplayData wrong = recovered;
    wrong.checkpoints[10].digest ^= 1;
    const PlaybackResult left = playBack(wrong, canvas);
    EXPECT_FALSE(left.verified);
    EXPECT_EQ(left.desyncPass, wrong.checkpoints[10].pass);
}

// Chunk boundaries of a recording's bytes: where each chunk starts, then the end.
std::vector<std::size_t> chunkStarts(const std::string& bytes) {
    std::size_t at = 8 + 2 + 1 + static_cast<unsigned char>(bytes[10]) + 2 + 1 + 4 + 8;
    std::vector<std::size_t> starts;
    while (at + 4 <= bytes.size()) {
        starts.push_back(at);
        std::size_t size = 0;
        for (int i = 0; i < 4; ++i) size |= static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        at += 4 + size + 8;
    }
    starts.push_back(at);
    return starts;
}

TEST(RecordingJournal, ATornDamagedOrReorderedChunkEndsTheReadingThere) {
    ScratchFolder scratch;
    Session session(scratch.path);
    std::string error;
    ASSERT_TRUE(session.start(error)) << error;
    session.playTo(300);
    const std::string whole = readFile(session.recordingPath());
    const std::vector<std::size_t> at = chunkStarts(whole);
    ASSERT_EQ(at.size(), 6u);  // five chunks and the end
    ASSERT_EQ(at.back(), whole.size());
    auto chunk = [&](std::size_t i) { return whole.substr(at[i], at[i + 1] - at[i]); };

    struct Case {
        const char* name;
        std::string bytes;
        std::size_t chunks;  // read whole
    };
    std::string flipped = whole;
    flipped[at[2] + 9] ^= 0x20;
    const Case cases[] = {
        {"whole", whole, 5},
        {"the last chunk torn in its payload", whole.substr(0, whole.size() - 5), 4},
        {"the last chunk torn in its size", whole.substr(0, at[4] + 2), 4},
        {"a byte changed in the third chunk", flipped, 2},
        {"the second and third chunks swapped",
         whole.substr(0, at[1]) + chunk(2) + chunk(1) + whole.substr(at[3]), 1},
        {"the second chunk written twice", whole.substr(0, at[2]) + chunk(1) + whole.substr(at[2]), 2},
        {"noise after the last chunk", whole + std::string("\x07\x00\x00\x00garbage+", 12), 5},
        {"nothing after the header", whole.substr(0, at[0]), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingJournal::Contents contents;
        ASSERT_TRUE(RecordingJournal::read(c.bytes, contents, error)) << error;
        EXPECT_EQ(contents.chunks, c.chunks);
        EXPECT_EQ(contents.passCount(), 60 * c.chunks);
        EXPECT_EQ(contents.droppedBytes, c.bytes.size() - at[c.chunks]);
    }

    std::string badHeader = whole;
    badHeader[12] ^= 1;
    for (const std::string& bytes : {std::string(), std::string("QMRECORD\x01"), badHeader,
                                     std::string("QMREPLAY") + whole.substr(8)}) {
        RecordingJournal::Contents contents;
        EXPECT_FALSE(RecordingJournal::read(bytes, contents, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// The disk fills (a file size limit stands in for it) at a chosen byte: the
// recording is cut back to its last whole chunk, says so once, and what it
// holds plays back and verifies.
TEST(RecordingJournal, AWriteThatFailsLeavesTheWholeChunksBeforeIt) {
    std::size_t full = 0;
    {
        ScratchFolder scratch;
        Session session(scratch.path);
        std::string error;
        ASSERT_TRUE(session.start(error)) << error;
        session.playTo(3000);
        full = readFile(session.recordingPath()).size();
    }
    for (const rlim_t limit : {full / 4, full / 2, full - 1}) {
        SCOPED_TRACE(limit);
        ScratchFolder scratch;
        Session session(scratch.path);
        std::string error;
        ASSERT_TRUE(session.start(error)) << error;
        Printed printed;
        {
            // Held, the game plays no sound: on a loaded machine the silent
            // audio device falls behind, runs out of voices and says so on
            // the standard error, between the lines the test reads there.
            Assets::holdSound();
            FileSizeLimit fullDisk(limit);
            printed = printedBy([&] { session.playTo(3000); });
            Assets::resumeSound(0);
        }

        EXPECT_FALSE(session.journal->writing());
        const std::string said = "quillmarsh: The run in progress is no longer written down as it goes (File too large)";
        EXPECT_EQ(printed.err.rfind(said, 0), 0u) << printed.err;
        EXPECT_EQ(printed.out, "");
        const std::string bytes = readFile(session.recordingPath());
        EXPECT_LE(bytes.size(), limit);
        RecordingJournal::Contents contents;
        ASSERT_TRUE(RecordingJournal::read(bytes, contents, error)) << error;
        EXPECT_EQ(contents.droppedBytes, 0u);
        EXPECT_EQ(contents.passCount(), session.journal->passesWritten());
        ASSERT_GT(contents.chunks, 0u);
        ReplayData recovered;
        ASSERT_TRUE(ReplayFile::decode(contents.replayBytes(), recovered, error)) << error;
        PassCanvas canvas(false);
        EXPECT_TRUE(playBack(recovered, canvas).verified);
    }
}

// A session killed after its death was counted: the next start keeps its
// replay up to the last chunk and counts only the run it was killed in. A
// recording still locked by its game is left alone, and taking one in twice
// counts nothing twice.
TEST(RecordingJournal, TheNextStartTakesAnUnfinishedRecordingInAndCountsEachRunOnce) {
    ScratchFolder scratch;
    const std::string folder = scratch.path + "/replays", recordsPath = scratch.path + "/records";
    auto session = std::make_unique<Session>(folder, recordsPath);
    std::string error;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(session->start(error)) << error;
    session->playTo(5200);  // the second run began at 5009
    const std::string replayPath = session->store.path();
    const std::string recordingPath = session->recordingPath();
    const std::uint64_t written = session->journal->passesWritten();

    // Still playing: its lock is held.
    EXPECT_EQ(ReplayKeeper::recoverUnfinished(folder, recordsPath), 0);
    EXPECT_TRUE(exists(recordingPath));
    RecordsFile::Loaded loaded = RecordsFile::read(recordsPath);
    ASSERT_EQ(loaded.state, RecordsFile::State::Read);
    EXPECT_EQ(loaded.records.bySpeed.at(100).runs, 1u);
    EXPECT_EQ(loaded.records.sessionRunsCounted.at("2026-12-15_17-30-05.qmreplay"), 1u);

    session.reset();  // killed: the file stays, the lock goes
    // Killed in a save, too: its temporary file is cleared; the player's own copy is not.
    ASSERT_TRUE(UserFiles::writeAtomically(replayPath + ".partial-Xy12Ab", "half", error));
    ASSERT_TRUE(UserFiles::writeAtomically(replayPath + ".backup", "mine", error));
    EXPECT_EQ(ReplayKeeper::recoverUnfinished(folder, recordsPath), 1);
    EXPECT_FALSE(exists(replayPath + ".partial-Xy12Ab"));
    EXPECT_EQ(readFile(replayPath + ".backup"), "mine");
    EXPECT_EQ(ReplayKeeper::recoverUnfinished(folder, recordsPath), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string playTime = std::to_string(written / 3600) + ":" + std::to_string(written / 60 % 60);
    EXPECT_NE(out.find("Recovered a session cut short: " + replayPath + ", " + std::to_string(written) +
                       " passes (" + playTime + " of play), interrupted at pass " +
                       std::to_string(written) + "\n"),
              std::string::npos)
        << out;
    EXPECT_FALSE(exists(recordingPath));

    ReplayData kept;
    ASSERT_TRUE(ReplayFile::load(replayPath, kept, error)) << error;
    EXPECT_TRUE(kept.interrupted);
    EXPECT_EQ(kept.passCount(), written);
    loaded = RecordsFile::read(recordsPath);
    ASSERT_EQ(loaded.state, RecordsFile::State::Read);
    const Records::Tally& tally = loaded.records.bySpeed.at(100);
    EXPECT_EQ(tally.runs, 2u);
    EXPECT_EQ(tally.deaths, 1u);
    EXPECT_EQ(tally.furthest.wave, 3);
    EXPECT_TRUE(loaded.records.everyReplayCounted);

    // Once the recording is gone, the next records write forgets the session.
    std::string message;
    ASSERT_TRUE(RecordsFile::update(recordsPath, folder, "2026-12-16_09-00-00.qmreplay",
                                    [](Records&) {}, message));
    EXPECT_TRUE(RecordsFile::read(recordsPath).records.sessionRunsCounted.empty());
}

// A session whose records write at its death succeeded and whose last one
// failed (a file size limit stands in for a full disk) keeps its recording:
// the next start counts the run the records missed, and the replay the
// session saved whole stays as it was.
TEST(RecordingJournal, ARecordsWriteThatFailsAfterOneThatWorkedIsMadeUpAtTheNextStart) {
    ScratchFolder scratch;
    const std::string folder = scratch.path + "/replays", recordsPath = scratch.path + "/records";
    std::string replayPath, savedBytes, error;
    {
        Session session(folder, recordsPath);
        ASSERT_TRUE(session.start(error)) << error;
        session.playTo(5200);
        // The end of the session, as the game ends one: the passes written at
        // the last save, then the mark of the end on its own.
        session.journal->flush(false);
        session.journal->flush(true);
        ASSERT_TRUE(session.store.save(session.recorder.encode(*session.game)));
        replayPath = session.store.path();
        savedBytes = readFile(replayPath);
        {
            FileSizeLimit fullDisk(64);
            testing::internal::CaptureStdout();
            session.records->update(replayPath, true);
            testing::internal::GetCapturedStdout();
        }
        EXPECT_FALSE(session.records->countedAll());
    }
    EXPECT_EQ(RecordsFile::read(recordsPath).records.bySpeed.at(100).runs, 1u);
    ASSERT_TRUE(exists(ReplayStore::recordingPathOf(replayPath)));

    const Printed printed = printedBy([&] { EXPECT_EQ(ReplayKeeper::recoverUnfinished(folder, recordsPath), 1); });
    EXPECT_EQ(printed.out, "Counted 1 run of 2026-12-15_17-30-05.qmreplay that the records missed\n");
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(readFile(replayPath), savedBytes);
    const RecordsFile::Loaded loaded = RecordsFile::read(recordsPath);
    EXPECT_EQ(loaded.records.bySpeed.at(100).runs, 2u);
    EXPECT_EQ(loaded.records.bySpeed.at(100).deaths, 1u);
    EXPECT_FALSE(exists(ReplayStore::recordingPathOf(replayPath)));
}

// A game killed in the middle of a write leaves its temporary file behind:
// the next start deletes those of the replays and the records once they are
// an hour old (nobody is left to finish them), and nothing else.
TEST(RecordingJournal, TemporaryFilesAnHourOldAreCleared) {
    ScratchFolder scratch;
    const std::string replays = scratch.path + "/replays";
    std::string error;
    ASSERT_TRUE(UserFiles::makeFolders(replays, error)) << error;
    struct File {
        std::string path;
        bool old;
        bool stays;
    };
    const File files[] = {
        {replays + "/2026-12-15_17-30-05.qmreplay.partial-Ab12Cd", true, false},
        {replays + "/2026-12-15_17-30-05.qmreplay.recording.partial-Zz9yX8", true, false},
        {scratch.path + "/records.partial-q1W2e3", true, false},
        {replays + "/2026-12-15_17-30-05-2.qmreplay.partial-Ab12Cd", false, true},  // a write under way
        {scratch.path + "/records.partial-r4T5y6", false, true},
        // The player's own files, whatever their names look like.
        {scratch.path + "/records.backup", true, true},
        {replays + "/2026-12-15_17-30-05.qmreplay.before", true, true},
        {replays + "/notes.txt.partial-Ab12Cd", true, true},
        {replays + "/2026-12-15_17-30-05.qmreplay.partial-Ab12C", true, true},
        {scratch.path + "/records.set-aside-2026-12-15_17-30-05", true, true},
        {scratch.path + "/settings.ini.partial-Ab12Cd", true, true},
    };
    const std::time_t twoHoursAgo = std::time(nullptr) - 7200;
    for (const File& file : files) {
        ASSERT_TRUE(UserFiles::writeAtomically(file.path, "part", error)) << error;
        if (file.old) {
            const struct timeval times[2] = {{twoHoursAgo, 0}, {twoHoursAgo, 0}};
            ASSERT_EQ(::utimes(file.path.c_str(), times), 0);
        }
    }
    EXPECT_EQ(ReplayKeeper::recoverUnfinished(replays, scratch.path + "/records"), 0);
    for (const File& file : files) EXPECT_EQ(exists(file.path), file.stays) << file.path;
}

// A recording that is not one is reported and set aside, never deleted; one
// cut short before its first chunk leaves nothing to keep.
TEST(RecordingJournal, AnUnreadableRecordingIsSetAsideAndAnEmptyOneGoes) {
    ScratchFolder scratch;
    const std::string folder = scratch.path;
    std::string error;
    ASSERT_TRUE(UserFiles::writeAtomically(folder + "/2026-12-15_17-30-05.qmreplay.recording",
                                           "not a recording", error));
    {
        Session session(folder);
        ASSERT_TRUE(session.start(error)) << error;  // takes -2: the name is not free
        EXPECT_EQ(session.store.path(), folder + "/2026-12-15_17-30-05-2.qmreplay");
        session.playTo(30);
    }
    const Printed printed =
        printedBy([&] { EXPECT_EQ(ReplayKeeper::recoverUnfinished(folder, folder + "/records"), 1); });
    EXPECT_EQ(printed.err.rfind("quillmarsh: An unfinished recording cannot be read: " + folder +
                                    "/2026-12-15_17-30-05.qmreplay.recording: not a Quillmarsh recording",
                                0),
              0u)
        << printed.err;
    EXPECT_EQ(printed.out.find("cannot be read"), std::string::npos) << printed.out;
    const std::vector<std::string> left = scratch.entries();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind("2026-12-15_17-30-05.qmreplay.recording.set-aside-", 0), 0u) << left[0];
    EXPECT_EQ(readFile(folder + "/" + left[0]), "not a recording");
}

}  // namespace
