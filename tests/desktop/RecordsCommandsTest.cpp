// The records beside practice: a replay taken over from another counts in no
// record, even with a victory in it, so the records rebuilt with it in the
// folder are byte for byte those rebuilt without it; and a try played live
// leaves the records as they were.

#include "FrameLoop.h"
#include "LiveRecording.h"
#include "LiveTry.h"
#include "RecordingJournal.h"
#include "RecordsCommands.h"
#include "RecordsFile.h"
#include "ReplayCheck.h"
#include "ReplayFile.h"
#include "ReplayHarness.h"
#include "RecordingDevices.h"
#include "ReplayStore.h"
#include "SeekableReplay.h"
#include "RulesOnlyAssets.h"
#include "ScopedEnvironment.h"
#include "ScratchFolder.h"
#include "TakenOverSession.h"
#include "UserFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

std::string readFile(const std::string& path) {
    std::string bytes, error;
    EXPECT_TRUE(UserFiles::readWhole(path, bytes, error)) << error;
    return bytes;
}

std::string rebuilt() {
    testing::internal::CaptureStdout();
    EXPECT_EQ(RecordsCommands::rebuild(), 0);
    return testing::internal::GetCapturedStdout();
}

std::string recordsShown() {
    testing::internal::CaptureStdout();
    RecordsCommands::show();
    return testing::internal::GetCapturedStdout();
}

// A data folder whose one kept replay is death-restart's.
class RecordsBesidePractice : public ::testing::Test {
protected:
    void SetUp() override {
        environment.set("XDG_DATA_HOME", scratch.path.c_str());
        std::string error;
        ASSERT_TRUE(UserFiles::makeFolders(folder, error)) << error;
        ASSERT_TRUE(UserFiles::writeAtomically(folder + "/2026-12-14_10-00-00.qmreplay",
                                               readFile("tests/replays/death-restart.qmreplay"), error));
    }

    ScratchFolder scratch;
    ScopedEnvironment environment;
    const std::string folder = scratch.path + "/quillmarsh/replays";
    const std::string recordsPath = scratch.path + "/quillmarsh/records";
};

TEST_F(RecordsBesidePractice, ARebuildLeavesTakenOverReplaysOut) {
    const RulesOnlyAssets rulesOnly;
    std::string error;
    const std::string alone = rebuilt();
    EXPECT_NE(alone.find("records rebuilt from 1 of 1 replays, in " + recordsPath), std::string::npos) << alone;
    const std::string records = readFile(recordsPath);

    // The victory watched past its first pass and played on a little: the
    // practice replay holds the victory, and is the newest in the folder.
    ReplayData victory;
    ASSERT_TRUE(ReplayFile::load("tests/replays/victory.qmreplay", victory, error)) << error;
    TakenOverSession practice(victory, 31184, "victory.qmreplay");
    for (int i = 0; i < 120; ++i) practice.pass();
    ASSERT_TRUE(UserFiles::writeAtomically(folder + "/2026-12-16_08-00-00.qmreplay",
                                           practice.recorder->encode(*practice.game), error));

    const std::string beside = rebuilt();
    EXPECT_NE(beside.find("2026-12-16_08-00-00.qmreplay: left out: taken over at pass 31184 from "
                          "victory.qmreplay, it counts in no record\n"),
              std::string::npos)
        << beside;
    EXPECT_NE(beside.find("records rebuilt from 1 of 1 replays (1 taken over, left out), in " + recordsPath),
              std::string::npos)
        << beside;
    EXPECT_EQ(readFile(recordsPath), records);
    const RecordsFile::Loaded loaded = RecordsFile::read(recordsPath);
    EXPECT_EQ(loaded.records.bySpeed.at(100).victories, 0u);
    EXPECT_TRUE(loaded.records.everyReplayCounted);
}

// A try recorded as the program records it, to a victory: kept as a replay
// that verifies and holds the victory, while the records file and what
// --records prints stay exactly as they were.
TEST_F(RecordsBesidePractice, APracticeVictoryPlayedLiveCountsInNoRecord) {
    std::string error;
    {
        const RulesOnlyAssets rulesOnly;
        rebuilt();
    }
    const std::string records = readFile(recordsPath);
    const std::string shown = recordsShown();

    // The victory taken over just before its ending, played on with nobody at
    // the keys, as the frame loop plays it, to the ending and a little past.
    const ReplayData victory = committedReplay("victory");
    const std::uint64_t takenAt = 31100;
    SeekableReplay watch(victory, {});
    watch.moveTo(takenAt + 1);
    FrameLoop::Hooks session;
    {
        LiveRecording attempt(watch.game(), victory, takenAt, "victory.qmreplay", watch.report(), folder);
        attempt.attach(session);
        ASSERT_TRUE(playLiveTry(watch, session, 400)) << "the try never reached the ending";
        attempt.save();
        attempt.end();
        ASSERT_FALSE(attempt.replayPath().empty());
        EXPECT_NE(::access(ReplayStore::recordingPathOf(attempt.replayPath()).c_str(), F_OK), 0)
            << "the recording written as it went stayed";

        ReplayData kept;
        ASSERT_TRUE(ReplayFile::load(attempt.replayPath(), kept, error)) << error;
        EXPECT_EQ(kept.takeover.pass, takenAt);
        const ReplayCheck::Outcome outcome = ReplayCheck::play(kept);
        EXPECT_TRUE(outcome.verified) << outcome.verdict;
        EXPECT_NE(outcome.report.find("victory at pass"), std::string::npos) << outcome.report;
    }
    EXPECT_EQ(readFile(recordsPath), records);
    EXPECT_EQ(recordsShown(), shown);
}

}  // namespace
