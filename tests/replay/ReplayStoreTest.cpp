// Where replays are kept: one file per session named after its start, the
// newest twenty kept beside every replay that holds a record or a victory,
// and a folder that cannot be made costs one line of output while the game
// plays on.

#include "FileSizeLimit.h"
#include "Game.h"
#include "InputBot.h"
#include "Printed.h"
#include "RecordsFile.h"
#include "ReplayKeeper.h"
#include "ReplayReport.h"
#include "ReplayStore.h"
#include "SessionRecords.h"
#include "UserFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// 2026-12-15 17:30:05 UTC.
constexpr std::time_t kStart = 1797355805;

// A fresh folder under /tmp and the UTC zone, both undone afterwards.
class ReplayStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        hadTz = tz != nullptr;
        if (tz) oldTz = tz;
        setenv("TZ", "UTC", 1);
        tzset();
        char pattern[] = "/tmp/replaystore-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override {
        if (hadTz)
            setenv("TZ", oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        std::system(("rm -rf '" + root + "'").c_str());
    }

    void touch(const std::string& path, const std::string& contents = "old") {
        std::string error;
        ASSERT_TRUE(UserFiles::writeAtomically(path, contents, error)) << error;
    }
    static std::string read(const std::string& path) {
        std::string contents, error;
        UserFiles::readWhole(path, contents, error);
        return contents;
    }

    std::string root;
    std::string oldTz;
    bool hadTz = false;
};

TEST_F(ReplayStoreTest, NamesTheFileAfterTheStartAndKeepsItForTheSession) {
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    EXPECT_EQ(ReplayStore::defaultFolder(), root + "/quillmarsh/replays");
    unsetenv("XDG_DATA_HOME");

    const std::string folder = root + "/data/replays";
    ReplayStore store(folder, kStart);
    EXPECT_EQ(store.path(), "");
    ASSERT_TRUE(store.save("first"));
    EXPECT_EQ(store.path(), folder + "/2026-12-15_17-30-05.qmreplay");
    ASSERT_TRUE(store.save("second, whole"));
    EXPECT_EQ(read(store.path()), "second, whole");

    // Two more sessions started in the same second.
    ReplayStore again(folder, kStart), third(folder, kStart);
    ASSERT_TRUE(again.save("a"));
    ASSERT_TRUE(third.save("b"));
    EXPECT_EQ(again.path(), folder + "/2026-12-15_17-30-05-2.qmreplay");
    EXPECT_EQ(third.path(), folder + "/2026-12-15_17-30-05-3.qmreplay");
    EXPECT_EQ(read(store.path()), "second, whole");
    EXPECT_EQ(ReplayStore::list(folder),
              (std::vector<std::string>{"2026-12-15_17-30-05.qmreplay", "2026-12-15_17-30-05-2.qmreplay",
                                        "2026-12-15_17-30-05-3.qmreplay"}));
}

TEST_F(ReplayStoreTest, KeepsTheNewestTwentyAndLeavesOtherFilesAlone) {
    const std::string folder = root + "/replays";
    std::string error;
    ASSERT_TRUE(UserFiles::makeFolders(folder, error));
    // 25 older replays, one a minute, oldest first; the sixth minute has two
    // sessions, and the cut falls between them: "-2" is the later one, though
    // it sorts first by name.
    std::vector<std::string> older;
    for (int i = 0; i < 24; ++i) {
        older.push_back(ReplayStore::stamp(kStart - 3600 + 60 * i) + ".qmreplay");
        if (i == 5) older.push_back(ReplayStore::stamp(kStart - 3600 + 60 * i) + "-2.qmreplay");
    }
    for (const std::string& name : older) touch(folder + "/" + name);
    const std::vector<std::string> others = {"notes.txt", "2026-12-15_16-00-00.qmreplay.bak",
                                             "2026-12-15_16-00-00-0.qmreplay", "1999-1-1_0-0-0.qmreplay"};
    for (const std::string& name : others) touch(folder + "/" + name);
    ASSERT_EQ(::mkdir((folder + "/2026-12-15_16-00-00.qmreplay").c_str(), 0700), 0);
    // Records that have counted every replay and hold nothing.
    touch(root + "/records", Records().text());

    ReplayStore store(folder, kStart);
    ASSERT_TRUE(store.save("now"));
    ReplayKeeper::prune(folder, "2026-12-15_17-30-05.qmreplay");

    std::vector<std::string> expected(older.begin() + 6, older.end());
    expected.push_back("2026-12-15_17-30-05.qmreplay");
    EXPECT_EQ(ReplayStore::list(folder), expected);
    EXPECT_EQ(expected.size(), ReplayKeeper::kKept);
    EXPECT_EQ(expected.front(), "2026-12-15_16-35-05-2.qmreplay");
    for (const std::string& name : others) EXPECT_EQ(read(folder + "/" + name), "old") << name;
    struct stat info;
    EXPECT_EQ(::stat((folder + "/2026-12-15_16-00-00.qmreplay").c_str(), &info), 0);
}

// 30 sessions, two with a victory and one with the furthest wave (of an
// assisted speed: at full speed a victory goes furthest): a save keeps those
// three and the newest 20 of the others (this session's among them).
// Records that cannot say which replays hold what keep every replay.
TEST_F(ReplayStoreTest, NeverDeletesARecordOrAVictoryNorAnythingWhenTheRecordsAreInDoubt) {
    const std::string folder = root + "/replays";
    std::string error;
    ASSERT_TRUE(UserFiles::makeFolders(folder, error));
    std::vector<std::string> sessions;
    for (int i = 0; i < 30; ++i) sessions.push_back(ReplayStore::stamp(kStart - 3600 + 60 * i) + ".qmreplay");
    Records counted;
    using End = Records::Run::End;
    counted.add(100, {End::Victory, 11, 1000, 500, sessions[0]});
    counted.add(100, {End::Victory, 11, 1000, 510, sessions[3]});  // no record, but a victory
    counted.add(100, {End::Death, 7, 0, 0, sessions[5]});          // neither
    counted.add(60, {End::Death, 9, 0, 0, sessions[6]});
    Records notAllCounted = counted;
    notAllCounted.everyReplayCounted = false;

    struct Case {
        const char* name;
        std::string records;  // the records file's contents; none when empty
        std::vector<std::string> kept;
    };
    const std::vector<std::string> newest(sessions.end() - 19, sessions.end());
    auto besideTheNewest = [&](std::vector<std::string> names) {
        names.insert(names.end(), newest.begin(), newest.end());
        return names;
    };
    const Case cases[] = {
        {"records of every replay", counted.text(), besideTheNewest({sessions[0], sessions[3], sessions[6]})},
        {"no records file", "", sessions},
        {"a damaged records file", "format 1\nspeed 100\nvictory_replay\n", sessions},
        {"records that have not counted every replay", notAllCounted.text(), sessions},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::system(("rm -f '" + folder + "'/* '" + root + "/records'").c_str());
        for (const std::string& name : sessions) touch(folder + "/" + name);
        if (!c.records.empty()) touch(root + "/records", c.records);

        ReplayStore store(folder, kStart);
        ASSERT_TRUE(store.save("now"));
        ReplayKeeper::prune(folder, "2026-12-15_17-30-05.qmreplay");

        std::vector<std::string> expected = c.kept;
        expected.push_back("2026-12-15_17-30-05.qmreplay");
        EXPECT_EQ(ReplayStore::list(folder), expected);
    }
}

// Thirty sessions, one a minute, each saving its replay and then writing its
// runs (a death at wave 2) into the records. The fifth one's victory never
// reaches them: the write failed (the file size limit stands in for a full
// disk), or the process was killed before it. Its replay must outlive the
// twenty-five sessions after it; nothing can be pruned safely until
// --rebuild-records has counted it. A fifth session closed on the title
// screen has no run to write, and pruning goes on past it.
TEST_F(ReplayStoreTest, AVictoryTheRecordsNeverCountedIsKeptAndARunlessSessionKeepsPruning) {
    enum class Fifth { WriteFailed, Killed, NoRun };
    struct Case {
        const char* name;
        Fifth fifth;
        bool pruningStops;
    };
    const Case cases[] = {
        {"its records write failed", Fifth::WriteFailed, true},
        {"it was killed before writing its records", Fifth::Killed, true},
        {"it had no run to count", Fifth::NoRun, false},
    };
    using End = Records::Run::End;
    const std::string folder = root + "/replays", path = root + "/records";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::system(("rm -rf '" + folder + "' '" + path + "'").c_str());
        std::vector<std::string> sessions;
        for (int i = 0; i < 30; ++i) {
            ReplayStore store(folder, kStart + 60 * i);
            ASSERT_TRUE(store.save("a session"));
            const std::string name = store.path().substr(folder.size() + 1);
            sessions.push_back(name);
            const Records::Run run = i == 4 ? Records::Run{End::Victory, 11, 1100, 499, name}
                                            : Records::Run{End::Death, 2, 0, 0, name};
            auto count = [&](Records& records) { records.add(100, run); };
            std::string message;
            if (i != 4) {
                ASSERT_TRUE(RecordsFile::update(path, folder, name, count, message)) << message;
            } else if (c.fifth == Fifth::WriteFailed) {
                bool written = true;
                {
                    FileSizeLimit fullDisk(64);
                    written = RecordsFile::update(path, folder, name, count, message);
                }
                ASSERT_FALSE(written);
            } else if (c.fifth == Fifth::NoRun) {
                Game game;
                ReplayReport report(game);
                SessionRecords records(report, 100, path);
                records.update(store.path(), false);
                records.update(store.path(), true);
            }
            ReplayKeeper::prune(folder, name);
        }

        // The first session holds the furthest wave; of the rest the newest 20 stay.
        std::vector<std::string> expected = sessions;
        if (!c.pruningStops) {
            expected.assign(sessions.end() - ReplayKeeper::kKept, sessions.end());
            expected.insert(expected.begin(), sessions[0]);
        }
        EXPECT_EQ(ReplayStore::list(folder), expected);
        const RecordsFile::Loaded loaded = RecordsFile::read(path);
        ASSERT_EQ(loaded.state, RecordsFile::State::Read) << loaded.problem;
        EXPECT_EQ(loaded.records.everyReplayCounted, !c.pruningStops);
        EXPECT_EQ(loaded.records.countedThrough, sessions.back());
        EXPECT_EQ(loaded.records.bySpeed.at(100).runs, 29u);
        EXPECT_EQ(loaded.records.bySpeed.at(100).victories, 0u);
    }
}

// A regular file stands where the data folder should be.
TEST_F(ReplayStoreTest, AFolderThatCannotBeMadeGivesOneLineAndThePlayGoesOn) {
    touch(root + "/data");
    ReplayStore store(root + "/data/replays", kStart);

    PassCanvas canvas(false);
    RecordedSession session(7, canvas);
    TitlePlayer title(false);
    bool saves[3];
    const Printed printed = printedBy([&] {
        for (bool& saved : saves) {
            for (int i = 0; i < 30; ++i) {
                applyControls(session.devices, title.next(*session.game), false);
                session.pass();
            }
            saved = store.save(session.recorder.encode(*session.game));
        }
    });

    EXPECT_FALSE(saves[0] || saves[1] || saves[2]);
    EXPECT_EQ(printed.err,
              errorLine("Replays are not saved: cannot make the folder " + root + "/data: Not a directory"));
    EXPECT_EQ(printed.out, "");
    EXPECT_EQ(store.path(), "");
    // The keyboard was chosen on pass 40 and Left bound on pass 81.
    EXPECT_TRUE(session.game->input.deviceChosen);
    EXPECT_TRUE(session.game->input.bound[0]);
    EXPECT_EQ(session.recorder.passCount(), 90u);
}

}  // namespace
