// Replays checked side by side, one process each, as --verify and the
// records' rebuild check them: each file's result comes back in the order
// given, the same as checking it in this process.

#include "ReplayCheckPool.h"
#include "ReplayFile.h"
#include "RulesOnlyAssets.h"
#include "ScratchFolder.h"
#include "UserFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// EXPECT rather than ASSERT, since ASSERT returns without a value and cannot stand in a function
// that returns a string; after a failed read the caller still gets whatever bytes holds.
std::string bytesOf(const std::string& path) {
    std::string bytes, error;
    EXPECT_TRUE(UserFiles::readWhole(path, bytes, error)) << error;
    return bytes;
}

// A failed ASSERT leaves only this helper: the test is marked failed but goes on.
void write(const std::string& path, const std::string& bytes) {
    std::string error;
    ASSERT_TRUE(UserFiles::writeAtomically(path, bytes, error)) << error;
}

}  // namespace

TEST(ReplayCheckPool, GiveEachFileItsOwnResultInTheOrderGiven) {
    const RulesOnlyAssets rulesOnly;
    ScratchFolder scratch;
    const std::string victory = "tests/replays/victory.qmreplay";
    const std::string death = "tests/replays/death-restart.qmreplay";
    // Cut short, and whole but with its recorded digest changed (the checksum made good).
    const std::string truncated = scratch.path + "/truncated.qmreplay";
    write(truncated, bytesOf(victory).substr(0, 300));
    std::string changedBytes = bytesOf(death);
    // The last 8 bytes hold the checksum of everything before them, so body is both the length it
    // covers and the place where it starts.
    const std::size_t body = changedBytes.size() - 8;
    // XOR with a value other than zero is sure to change the byte, whatever the replay holds
    // there.
    changedBytes[body - 1] = static_cast<char>(changedBytes[body - 1] ^ 0x5a);
    std::uint64_t checksum = ReplayFile::fnv1a(changedBytes.data(), body);
    // Stored lowest byte first: each turn writes the low 8 bits, then shifts the next ones down.
    for (std::size_t i = 0; i < 8; ++i, checksum >>= 8) changedBytes[body + i] = static_cast<char>(checksum & 0xff);
    const std::string changed = scratch.path + "/changed.qmreplay";
    write(changed, changedBytes);

    // The victory stands at both ends, so a path given twice must get two results, and neighbours
    // differ in status, so swapped results would show.
    const std::vector<std::string> files = {victory, truncated, death, changed, victory};
    std::vector<std::size_t> order;
    std::vector<ReplayCheckPool::Result> results;
    // Each call overwrites the last, leaving the final running total over all files.
    std::uint64_t lastPlayed = 0;
    ReplayCheckPool::run(
        files,
        [&](std::size_t i, const ReplayCheckPool::Result& result) {
            order.push_back(i);
            results.push_back(result);
        },
        [&](std::uint64_t played) { lastPlayed = played; });
    // Stops the test here if a result is missing, as results is indexed by file below.
    ASSERT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    // 0 for a replay that verifies, 1 for one that plays but desynchronises, 2 for one that cannot
    // be read.
    const int statuses[] = {0, 2, 0, 1, 0};
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        const ReplayCheckPool::Result here = ReplayCheckPool::checkOne(files[i]);
        const ReplayCheckPool::Result& there = results[i];
        EXPECT_EQ(there.status, statuses[i]);
        EXPECT_EQ(there.status, here.status);
        EXPECT_EQ(there.error, here.error);
        EXPECT_EQ(there.passes, here.passes);
        EXPECT_EQ(there.speedPercent, here.speedPercent);
        EXPECT_EQ(there.outcome.verified, here.outcome.verified);
        EXPECT_EQ(there.outcome.verdict, here.outcome.verdict);
        EXPECT_EQ(there.outcome.report, here.outcome.report);
        ASSERT_EQ(there.outcome.facts.size(), here.outcome.facts.size());
        for (std::size_t f = 0; f < here.outcome.facts.size(); ++f) {
            const ReplayReport::Fact &a = there.outcome.facts[f], &b = here.outcome.facts[f];
            EXPECT_TRUE(a.kind == b.kind && a.pass == b.pass && a.wave == b.wave && a.score == b.score &&
                        a.seconds == b.seconds)
                << "fact " << f;
        }
    }
    EXPECT_NE(results[3].outcome.verdict.find("desynchronised"), std::string::npos) << results[3].outcome.verdict;
    EXPECT_NE(results[1].error.find(truncated), std::string::npos) << results[1].error;
    // The victory counts twice, the truncated file adds nothing, and the changed one counts
    // although it fails.
    EXPECT_EQ(lastPlayed, 2 * results[0].passes + results[2].passes + results[3].passes);
}
