// The records file on disk: missing, damaged, of a future format, in a folder
// that cannot be read or written, and a write cut off half way; and the live
// session's updates as runs end.

#include "RecordsFile.h"
#include "ReplayHarness.h"
#include "ScratchFolder.h"
#include "SessionRecords.h"
#include "UserFiles.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

namespace {

using End = Records::Run::End;

const std::string kReplay = "2026-12-15_17-30-05.qmreplay";

Records::Run victory(int score, int seconds) {
    Records::Run run;
    run.end = End::Victory;
    run.furthestWave = 11;
    run.score = score;
    run.seconds = seconds;
    run.replay = kReplay;
    return run;
}

std::string read(const std::string& path) {
    std::string contents, error;
    UserFiles::readWhole(path, contents, error);
    return contents;
}

void write(const std::string& path, const std::string& contents) {
    std::string error;
    ASSERT_TRUE(UserFiles::writeAtomically(path, contents, error)) << error;
}

// The names in `folder` that start with "records.set-aside-".
std::vector<std::string> setAside(const ScratchFolder& scratch) {
    std::vector<std::string> names;
    for (const std::string& name : scratch.entries())
        if (name.rfind("records.set-aside-", 0) == 0) names.push_back(name);
    return names;
}

}  // namespace

TEST(RecordsFile, AMissingFileStartsTheRecordsAndAGoodOneIsUpdated) {
    ScratchFolder scratch;
    const std::string path = scratch.path + "/records";
    EXPECT_EQ(RecordsFile::read(path).state, RecordsFile::State::Missing);

    std::string message;
    ASSERT_TRUE(RecordsFile::update(path, scratch.path + "/replays", kReplay,
                                    [](Records& r) { r.add(100, victory(1100, 499)); }, message));
    EXPECT_EQ(message, "");
    ASSERT_TRUE(RecordsFile::update(path, scratch.path + "/replays", kReplay,
                                    [](Records& r) { r.add(100, victory(1200, 520)); }, message));
    const RecordsFile::Loaded loaded = RecordsFile::read(path);
    ASSERT_EQ(loaded.state, RecordsFile::State::Read) << loaded.problem;
    EXPECT_EQ(loaded.records.bySpeed.at(100).victories, 2u);
    EXPECT_EQ(loaded.records.bySpeed.at(100).bestScore.score, 1200);
    EXPECT_EQ(loaded.records.bySpeed.at(100).fastest.seconds, 499);
    EXPECT_TRUE(loaded.records.everyReplayCounted) << "no replay but this session's";
    EXPECT_EQ(scratch.entries(), std::vector<std::string>{"records"}) << "no temporary file left";
    EXPECT_EQ(RecordsFile::besideReplays("/data/quillmarsh/replays"), "/data/quillmarsh/records");
}

// A damaged file and one of a later format: one line, the file kept under a
// new name byte for byte, and fresh records that say older replays are not counted.
TEST(RecordsFile, AFileThatCannotBeReadIsKeptAsideAndFreshRecordsBegin) {
    for (const std::string& contents : {std::string("format 1\nspeed 100\nruns_started lots\n"),
                                       std::string("format 2\nspeed 100\nstreak 4\n")}) {
        SCOPED_TRACE(contents);
        ScratchFolder scratch;
        const std::string path = scratch.path + "/records";
        write(path, contents);
        std::string error;
        ASSERT_TRUE(UserFiles::makeFolders(scratch.path + "/replays", error));
        write(scratch.path + "/replays/2026-12-01_08-00-00.qmreplay", "an older session");

        const RecordsFile::Loaded before = RecordsFile::read(path);
        EXPECT_EQ(before.state, RecordsFile::State::Unreadable);
        EXPECT_NE(before.problem.find(path), std::string::npos) << before.problem;

        std::string message;
        ASSERT_TRUE(RecordsFile::update(path, scratch.path + "/replays", kReplay,
                                        [](Records& r) { r.add(100, victory(1100, 499)); }, message));
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        const std::vector<std::string> aside = setAside(scratch);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(message.find(aside[0]), std::string::npos) << message;
        EXPECT_NE(message.find(before.problem), std::string::npos) << message;
        EXPECT_EQ(read(scratch.path + "/" + aside[0]), contents);

        const RecordsFile::Loaded fresh = RecordsFile::read(path);
        ASSERT_EQ(fresh.state, RecordsFile::State::Read);
        EXPECT_EQ(fresh.records.bySpeed.at(100).victories, 1u);
        EXPECT_FALSE(fresh.records.everyReplayCounted);

        // Moved aside again, it takes another name rather than replace the first.
        write(path, contents);
        ASSERT_TRUE(RecordsFile::update(path, scratch.path + "/replays", kReplay, [](Records&) {}, message));
        EXPECT_EQ(setAside(scratch).size(), 2u);
        EXPECT_EQ(read(scratch.path + "/" + aside[0]), contents);
    }
}

// Each write compares the replays in the folder with the newest one the
// records have counted (in the replays' own order: "-10" came after "-9"). A
// newer one that is not the writer's own was never counted: the records then
// no longer claim every replay. A file from before counted_through reads and
// updates as it always did.
TEST(RecordsFile, AReplayNewerThanTheRecordsCountedMeansRunsWereMissed) {
    const std::string a = "2026-12-15_17-00-00.qmreplay", b = "2026-12-15_17-10-00.qmreplay";
    const std::string nine = "2026-12-15_17-20-00-9.qmreplay", ten = "2026-12-15_17-20-00-10.qmreplay";
    struct Case {
        const char* name;
        std::string countedThrough;  // none when empty
        std::vector<std::string> replays;  // in the folder, the writer's own among them
        std::string own;
        bool everyCounted;
        std::string countedAfter;
    };
    const Case cases[] = {
        {"a file from before counted_through", "", {a, b, kReplay}, kReplay, true, kReplay},
        {"counted through the newest other replay", b, {a, b, kReplay}, kReplay, true, kReplay},
        {"a newer replay no session counted", a, {a, b, kReplay}, kReplay, false, kReplay},
        {"-10 came after the -9 counted", nine, {nine, ten, kReplay}, kReplay, false, kReplay},
        {"an older session writes after a newer one", ten, {nine, ten}, nine, true, ten},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const std::string path = scratch.path + "/records", folder = scratch.path + "/replays";
        std::string error;
        ASSERT_TRUE(UserFiles::makeFolders(folder, error)) << error;
        for (const std::string& name : c.replays) write(folder + "/" + name, "a session");
        write(path, "format 1\nevery_replay_counted yes\n" +
                        (c.countedThrough.empty() ? "" : "counted_through " + c.countedThrough + "\n") +
                        "speed 100\nruns_started 1\nvictories 1\nvictory_replay " + a + "\n");

        std::string message;
        ASSERT_TRUE(RecordsFile::update(path, folder, c.own,
                                        [](Records& r) { r.add(100, victory(1100, 499)); }, message));
        EXPECT_EQ(message, "");
        const RecordsFile::Loaded loaded = RecordsFile::read(path);
        ASSERT_EQ(loaded.state, RecordsFile::State::Read) << loaded.problem;
        EXPECT_EQ(loaded.records.everyReplayCounted, c.everyCounted);
        EXPECT_EQ(loaded.records.countedThrough, c.countedAfter);
        EXPECT_EQ(loaded.records.bySpeed.at(100).victories, 2u) << "what the file held is kept";
        EXPECT_EQ(loaded.records.bySpeed.at(100).victoryReplays[0], a);
    }
}

// A folder that cannot be read (a file stands where it should be) or written
// (under /proc): one line, nothing written, and the caller plays on.
TEST(RecordsFile, AFolderThatCannotBeReadOrWrittenCostsOneLine) {
    ScratchFolder scratch;
    write(scratch.path + "/data", "a file, not a folder");
    struct Case {
        std::string path;
        bool readable;  // the records could be read (there are none)
        const char* starts;
    };
    const Case cases[] = {
        {scratch.path + "/data/records", false, "Records are not kept: the records file cannot open "},
        {"/proc/quillmarsh-test/records", true,
         "Records are not saved: cannot make the folder /proc/quillmarsh-test"},
    };
    for (const Case& c : cases) {
        std::string message;
        bool changed = false;
        EXPECT_FALSE(RecordsFile::update(c.path, scratch.path + "/replays", kReplay,
                                         [&](Records&) { changed = true; }, message));
        EXPECT_EQ(message.rfind(c.starts, 0), 0u) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        EXPECT_EQ(changed, c.readable) << "records are changed only once they were read";
    }
    EXPECT_EQ(read(scratch.path + "/data"), "a file, not a folder");
}

// The disk fills while the new records are written: the old file stays whole.
TEST(RecordsFile, AWriteCutOffHalfWayLeavesTheOldFileWhole) {
    ScratchFolder scratch;
    const std::string path = scratch.path + "/records";
    Records old;
    old.add(100, victory(1100, 499));
    std::string error;
    ASSERT_TRUE(RecordsFile::write(path, old, error)) << error;
    const std::string before = read(path);

    Records bigger = old;
    for (int i = 0; i < 50; ++i) bigger.add(50 + i, victory(1000 + i, 500));
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = before.size() + 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = RecordsFile::write(path, bigger, error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_EQ(read(path), before);
    EXPECT_EQ(scratch.entries(), std::vector<std::string>{"records"}) << "the partial file is removed";
}

// The death-and-restart replay played as a live session: its first run counts
// when the player dies, the second when the session ends during it.
TEST(SessionRecords, EachRunCountsWhenItEndsAndTheOpenOneWhenTheSessionDoes) {
    ReplayData data;
    std::string error;
    ASSERT_TRUE(ReplayFile::load("tests/replays/death-restart.qmreplay", data, error)) << error;
    ScratchFolder scratch;
    const std::string path = scratch.path + "/records";
    const std::string replay = scratch.path + "/replays/" + kReplay;

    Random::seed(data.seed);
    Game game;
    PlaybackDevices player(data);
    game.input.devices = &player;
    ReplayReport report(game);
    SessionRecords records(report, 100, path);
    GamePass replayed;
    replayed.player = &player;
    replayed.report = &report;
    unsigned long runsAtDeath = 0;
    while (replayed.play(game)) {
        records.update(replay, false);
        if (!report.facts().empty() && report.facts().back().kind == ReplayReport::Fact::Death &&
            runsAtDeath == 0)
            runsAtDeath = RecordsFile::read(path).records.bySpeed[100].runs;
    }
    EXPECT_EQ(runsAtDeath, 1u);
    EXPECT_EQ(RecordsFile::read(path).records.bySpeed[100].runs, 1u) << "the second run is under way";
    records.update(replay, true);
    records.update(replay, true);

    const RecordsFile::Loaded loaded = RecordsFile::read(path);
    ASSERT_EQ(loaded.state, RecordsFile::State::Read);
    const Records::Tally& tally = loaded.records.bySpeed.at(100);
    EXPECT_EQ(tally.runs, 2u);
    EXPECT_EQ(tally.deaths, 1u);
    EXPECT_EQ(tally.victories, 0u);
    EXPECT_EQ(tally.furthest.wave, 4);
    EXPECT_EQ(tally.furthest.replay, kReplay);
    EXPECT_EQ(tally.furthest.date, "2026-12-15");
    EXPECT_TRUE(player.finish(game)) << player.verdict();
}
