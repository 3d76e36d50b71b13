// A try at a replay, recorded as the program records it: kept as a replay of
// its own that verifies and holds the victory it reached, while the records
// file and what --records prints stay exactly as they were.

#include "FrameLoop.h"
#include "LiveRecording.h"
#include "RecordingJournal.h"
#include "RecordsCommands.h"
#include "ReplayCheck.h"
#include "ReplayHarness.h"
#include "ReplayRecorder.h"
#include "ReplayStore.h"
#include "ReplayWatch.h"
#include "RulesOnlyAssets.h"
#include "ScopedEnvironment.h"
#include "ScratchFolder.h"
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

std::string recordsShown() {
    testing::internal::CaptureStdout();
    RecordsCommands::show();
    return testing::internal::GetCapturedStdout();
}

TEST(LiveRecording, APracticeVictoryIsKeptAndCountsInNoRecord) {
    ScratchFolder scratch;
    ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", scratch.path.c_str());
    const std::string folder = scratch.path + "/quillmarsh/replays";
    const std::string recordsPath = scratch.path + "/quillmarsh/records";
    std::string error;
    ASSERT_TRUE(UserFiles::makeFolders(folder, error)) << error;
    ASSERT_TRUE(UserFiles::writeAtomically(folder + "/2026-12-14_10-00-00.qmreplay",
                                           readFile("tests/replays/death-restart.qmreplay"), error));
    {
        const RulesOnlyAssets rulesOnly;
        testing::internal::CaptureStdout();
        ASSERT_EQ(RecordsCommands::rebuild(), 0);
        testing::internal::GetCapturedStdout();
    }
    const std::string records = readFile(recordsPath);
    const std::string shown = recordsShown();

    // The victory taken over just before its ending, played on with nobody at
    // the keys, as the frame loop plays it, to the ending and a little past.
    const ReplayData victory = committedReplay("victory");
    const std::uint64_t takenAt = 31100;
    ReplayWatch watch(victory, {});
    watch.moveTo(takenAt + 1);
    FrameLoop::Session session;
    {
        LiveRecording attempt(watch.game(), victory, takenAt, "victory.qmreplay", watch.report(), folder);
        attempt.attach(session);
        UnpaintedTarget unseen;
        bool ended = false;
        for (int pass = 0; pass < 400; ++pass) {
            session.recorder->beginFrame();
            session.recorder->beginPass(true);
            watch.game().update();
            watch.game().draw(unseen);
            session.report->afterPass();
            session.journal->afterPass();
            if (watch.game().endingActive && !ended) attempt.save();
            ended = watch.game().endingActive;
        }
        ASSERT_TRUE(ended) << "the try never reached the ending";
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
