// A committed replay taken over at a pass and played on: the recorder holds
// the replay's passes up to there exactly as recording them would have, the
// file it writes says where and from which replay it was taken over and
// verifies on its own; a taken-over session killed partway is recovered into
// such a replay, and counts in no record.

#include "GameDigest.h"
#include "Printed.h"
#include "RecordingJournal.h"
#include "Records.h"
#include "RecordsFile.h"
#include "ReplayHarness.h"
#include "ReplayKeeper.h"
#include "ReplayStore.h"
#include "RulesOnlyAssets.h"
#include "ScratchFolder.h"
#include "TakenOverSession.h"
#include "UserFiles.h"

#include <SFML/Window/Keyboard.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace {

// 2026-12-16 08:00:00 UTC, the name of the taken-over session's replay.
constexpr std::time_t kStart = 1797408000;
constexpr std::uint64_t kVictoryPass = 31174;  // from victory.facts

std::string readFile(const std::string& path) {
    std::string bytes, error;
    UserFiles::readWhole(path, bytes, error);
    return bytes;
}

ReplayData load(const std::string& path) {
    ReplayData data;
    std::string error;
    EXPECT_TRUE(ReplayFile::load(path, data, error)) << error;
    return data;
}

// A format-1 file (the committed replays are release 1.0.0's) as format 2
// lays it out: the rules version and the full speed after the game version.
std::string inFormatTwo(std::string bytes) {
    const std::size_t rulesAt = 8 + 2 + 1 + static_cast<unsigned char>(bytes[10]);
    EXPECT_EQ(bytes[8], 1);
    bytes[8] = 2;
    bytes.insert(rulesAt, std::string("\x01\x00\x64", 3));
    bytes.resize(bytes.size() - 8);
    std::uint64_t checksum = ReplayFile::fnv1a(bytes.data(), bytes.size());
    for (int i = 0; i < 8; ++i, checksum >>= 8) bytes.push_back(static_cast<char>(checksum & 0xff));
    return bytes;
}

// Every pass of `data` in order, at most `most` of them.
std::vector<ReplayPass> passesOf(const ReplayData& data, std::uint64_t most = UINT64_MAX) {
    std::vector<ReplayPass> passes;
    for (const ReplayRun& run : data.runs)
        for (std::uint32_t i = 0; i < run.count && passes.size() < most; ++i) passes.push_back(data.kinds[run.kind]);
    return passes;
}

// Some play of the session's own: a key held, two at once, then none.
void playOn(TakenOverSession& session, int passes) {
    for (int i = 0; i < passes; ++i) {
        session.devices.releaseAll();
        if (i % 90 < 30) session.devices.press(sf::Keyboard::Right);
        if (i % 90 >= 30 && i % 90 < 60) {
            session.devices.press(sf::Keyboard::Left);
            session.devices.press(sf::Keyboard::Space);
        }
        session.pass();
    }
}

struct Takeover {
    const char* file;
    std::uint64_t at;
};

class TakenOverReplay : public ::testing::TestWithParam<Takeover> {};

TEST_P(TakenOverReplay, HoldsTheReplaysPassesAsRecordingThemWouldAndMarksWhereItWasTakenOver) {
    const RulesOnlyAssets rulesOnly;
    const Takeover& c = GetParam();
    const std::string path = std::string("tests/replays/") + c.file;
    const ReplayData source = load(path);
    // An untouched replay encodes as it always has, in format 2.
    EXPECT_TRUE(ReplayFile::encode(source) == inFormatTwo(readFile(path)));

    // What recording those passes from the start writes.
    ReplayedSession recorded(source);
    while (recorded.recorder.passCount() < c.at) ASSERT_TRUE(recorded.pass());
    const std::string recordedBytes = recorded.recorder.encode(*recorded.game);

    TakenOverSession session(source, c.at, "/home/someone/" + std::string(c.file));
    ASSERT_EQ(session.watchedTo, c.at);
    EXPECT_EQ(session.recorder->passCount(), c.at);
    EXPECT_EQ(session.recorder->takeover(), (ReplayTakeover{c.at, c.file}));
    EXPECT_EQ(GameDigest::of(*session.game), GameDigest::of(*recorded.game));

    // At the takeover: the same file as recording them, but for the mark.
    ReplayData atTakeover;
    std::string error;
    ASSERT_TRUE(ReplayFile::decode(session.recorder->encode(*session.game), atTakeover, error)) << error;
    EXPECT_TRUE(atTakeover.takenOver());
    EXPECT_EQ(atTakeover.takeover, (ReplayTakeover{c.at, c.file}));
    atTakeover.takeover = {};
    EXPECT_EQ(recordedBytes[8], 2);
    EXPECT_TRUE(ReplayFile::encode(atTakeover) == recordedBytes);

    playOn(session, 400);
    const std::string bytes = session.recorder->encode(*session.game);
    EXPECT_EQ(bytes[8], 4);
    ReplayData back;
    ASSERT_TRUE(ReplayFile::decode(bytes, back, error)) << error;
    EXPECT_EQ(back.takeover, (ReplayTakeover{c.at, c.file}));
    EXPECT_EQ(back.seed, source.seed);
    EXPECT_EQ(back.passCount(), c.at + 400);
    EXPECT_TRUE(passesOf(back, c.at) == passesOf(source, c.at));
    // Lean: only the pass kinds its passes use, each once.
    std::vector<bool> used(back.kinds.size(), false);
    for (const ReplayRun& run : back.runs) used[run.kind] = true;
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);
    for (std::size_t k = 0; k < back.kinds.size(); ++k)
        EXPECT_EQ(std::count(back.kinds.begin(), back.kinds.end(), back.kinds[k]), 1) << k;
    EXPECT_TRUE(ReplayFile::encode(back) == bytes);

    PassCanvas canvas(false);
    const PlaybackResult played = playBack(back, canvas);
    EXPECT_TRUE(played.verified) << played.verdict;
    EXPECT_EQ(played.verdict, "replay verified: " + std::to_string(c.at + 400) + " passes, digest " +
                                  GameDigest::hex(GameDigest::of(*session.game)) + " matches, taken over at pass " +
                                  std::to_string(c.at) + " from " + c.file);
}

INSTANTIATE_TEST_SUITE_P(Passes, TakenOverReplay,
                         ::testing::Values(Takeover{"victory.qmreplay", 28000},
                                           Takeover{"victory.qmreplay", kVictoryPass + 10},
                                           Takeover{"death-restart.qmreplay", 4619},  // its death
                                           Takeover{"death-restart.qmreplay", 1},
                                           Takeover{"death-restart.qmreplay", 11784}),  // its last
                         [](const auto& info) {
                             return std::string(info.param.file[0] == 'v' ? "Victory" : "DeathRestart") +
                                    "At" + std::to_string(info.param.at);
                         });

bool exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The practice session, written down as it goes: a journal started at the
// takeover, then `passes` of its own; killed when it goes out of scope.
std::uint64_t practiseAndDie(const std::string& folder, int passes) {
    TakenOverSession session(load("tests/replays/victory.qmreplay"), kVictoryPass + 10, "victory.qmreplay");
    ReplayStore store(folder, kStart);
    RecordingJournal journal(*session.recorder, *session.game, *session.report);
    std::string error;
    EXPECT_TRUE(store.claimName(error) && journal.start(ReplayStore::recordingPathOf(store.path()), error))
        << error;
    for (int i = 0; i < passes; ++i) {
        session.pass();
        journal.afterPass();
    }
    return journal.passesWritten();
}

// Killed partway, a practice session comes back at the next start as its
// replay, taken over and interrupted, which verifies at the takeover and at
// every chunk after it; the records file is not touched, and later sessions
// still find every replay counted. One killed before a second of its own
// leaves nothing.
TEST(TakenOverReplay, ASessionKilledPartwayIsRecoveredMarkedAndCountedNowhere) {
    const RulesOnlyAssets rulesOnly;
    ScratchFolder scratch;
    const std::string folder = scratch.path + "/replays", recordsPath = scratch.path + "/records";
    // A normal session's replay before it, its run counted.
    std::string error, message;
    ASSERT_TRUE(UserFiles::makeFolders(folder, error)) << error;
    const std::string counted = "2026-12-15_17-30-05.qmreplay";
    ASSERT_TRUE(UserFiles::writeAtomically(folder + "/" + counted,
                                           readFile("tests/replays/death-restart.qmreplay"), error));
    ASSERT_TRUE(RecordsFile::update(recordsPath, folder, counted, [&](Records& records) {
        Records::Run run;
        run.end = Records::Run::End::Death;
        run.furthestWave = 3;
        run.replay = counted;
        records.add(100, run);
    }, message)) << message;
    const std::string recordsBefore = readFile(recordsPath);

    const std::uint64_t written = practiseAndDie(folder, 200);
    const std::uint64_t at = kVictoryPass + 10;
    ASSERT_EQ(written, at + 180);
    const std::string replayPath = folder + "/2026-12-16_08-00-00.qmreplay";
    ASSERT_TRUE(exists(ReplayStore::recordingPathOf(replayPath)));

    const Printed printed = printedBy([&] { EXPECT_EQ(ReplayKeeper::recoverUnfinished(folder, recordsPath), 1); });
    const std::string& out = printed.out;
    EXPECT_EQ(printed.err, "");
    const std::string passes = std::to_string(written);
    EXPECT_EQ(out, "Recovered a session cut short: " + replayPath + ", " + passes + " passes (8:42 of play), "
                   "interrupted at pass " + passes + ", taken over at pass " + std::to_string(at) +
                   " from victory.qmreplay\n");
    EXPECT_FALSE(exists(ReplayStore::recordingPathOf(replayPath)));
    EXPECT_EQ(readFile(recordsPath), recordsBefore);

    const ReplayData kept = load(replayPath);
    EXPECT_EQ(readFile(replayPath)[8], 4);
    EXPECT_TRUE(kept.interrupted);
    EXPECT_EQ(kept.takeover, (ReplayTakeover{at, "victory.qmreplay"}));
    ASSERT_EQ(kept.checkpoints.size(), 4u);
    EXPECT_EQ(kept.checkpoints[0].pass, at);
    PassCanvas canvas(false);
    const PlaybackResult played = playBack(kept, canvas);
    EXPECT_TRUE(played.verified) << played.verdict;
    EXPECT_EQ(played.verdict, "replay verified: " + passes + " passes, digest " + GameDigest::hex(kept.digest) +
                                  " matches, and 4 checkpoints; interrupted at pass " + passes +
                                  ", taken over at pass " + std::to_string(at) + " from victory.qmreplay");
    // The game's digest at the takeover is checked: a wrong one stops the playback there.
    ReplayData wrong = kept;
    wrong.checkpoints[0].digest ^= 1;
    EXPECT_EQ(playBack(wrong, canvas).desyncPass, at);

    // A later session's records still count every replay, so pruning goes on.
    ASSERT_TRUE(RecordsFile::update(recordsPath, folder, "2026-12-16_09-00-00.qmreplay", [](Records&) {}, message))
        << message;
    const RecordsFile::Loaded later = RecordsFile::read(recordsPath);
    EXPECT_TRUE(later.records.everyReplayCounted);
    EXPECT_EQ(later.records.bySpeed.at(100).runs, 1u);
    EXPECT_EQ(later.records.bySpeed.at(100).victories, 0u);

    // Killed within its first second of its own: nothing to keep, nothing counted.
    ASSERT_EQ(::unlink(replayPath.c_str()), 0);
    const std::string recordsNow = readFile(recordsPath);
    EXPECT_EQ(practiseAndDie(folder, 40), at);
    EXPECT_EQ(ReplayKeeper::recoverUnfinished(folder, recordsPath), 1);
    EXPECT_FALSE(exists(replayPath));
    EXPECT_FALSE(exists(ReplayStore::recordingPathOf(replayPath)));
    EXPECT_EQ(readFile(recordsPath), recordsNow);
}

}  // namespace
