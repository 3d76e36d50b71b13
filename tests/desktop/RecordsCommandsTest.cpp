// --rebuild-records beside practice replays: a replay taken over from
// another counts in no record, even with a victory in it, so the records
// rebuilt with it in the folder are byte for byte those rebuilt without it.

#include "RecordsCommands.h"
#include "RecordsFile.h"
#include "ReplayFile.h"
#include "RulesOnlyAssets.h"
#include "ScopedEnvironment.h"
#include "ScratchFolder.h"
#include "TakenOverSession.h"
#include "UserFiles.h"

#include <gtest/gtest.h>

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

TEST(RecordsCommands, ARebuildLeavesTakenOverReplaysOut) {
    const RulesOnlyAssets rulesOnly;
    ScratchFolder scratch;
    ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", scratch.path.c_str());
    const std::string folder = scratch.path + "/quillmarsh/replays";
    const std::string recordsPath = scratch.path + "/quillmarsh/records";
    std::string error;
    ASSERT_TRUE(UserFiles::makeFolders(folder, error)) << error;
    ASSERT_TRUE(UserFiles::writeAtomically(folder + "/2026-12-15_17-30-05.qmreplay",
                                           readFile("tests/replays/death-restart.qmreplay"), error));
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

}  // namespace
