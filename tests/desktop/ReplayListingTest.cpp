// --list-replays' list of a folder made as the game makes its replays: the
// victory, a practice taken over from it (recorded as the game records a
// takeover), a session cut short, one whose passes no longer lead to its
// digest and a damaged file, each a line with what it holds; and what is
// remembered of the replays follows the folder.

#include "ReplayFactsFile.h"
#include "ReplayFile.h"
#include "ReplayListing.h"
#include "RulesOnlyAssets.h"
#include "ScratchFolder.h"
#include "TakenOverSession.h"
#include "UserFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The line of `name` in `list`, empty when there is none.
std::string lineOf(const std::string& list, const std::string& name) {
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + "  ", 0) == 0 || line == name) return line;
    return "";
}

class ReplayListingOfAFolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(UserFiles::makeFolders(folder, error)) << error; }

    void keep(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(UserFiles::writeAtomically(folder + "/" + name, bytes, error)) << error;
    }

    ScratchFolder scratch;
    const std::string folder = scratch.path + "/quillmarsh/replays";
    const std::string factsPath = scratch.path + "/quillmarsh/replay-facts";
    std::string error;
};

TEST_F(ReplayListingOfAFolder, EachReplayIsALineWithWhatItHolds) {
    const RulesOnlyAssets rulesOnly;
    const ReplayData victory = committedReplay("victory");
    keep("2026-12-15_17-30-05.qmreplay", ReplayFile::encode(victory));
    // Taken over after the victory's last wave began, played on a little.
    TakenOverSession practice(victory, 31184, "2026-12-15_17-30-05.qmreplay");
    for (int i = 0; i < 120; ++i) practice.pass();
    keep("2026-12-16_08-00-00.qmreplay", practice.recorder->encode(*practice.game));
    ReplayData cutShort = committedReplay("death-restart");
    cutShort.interrupted = true;
    keep("2026-12-16_09-00-00.qmreplay", ReplayFile::encode(cutShort));
    ReplayData changed = committedReplay("death-restart");
    changed.digest ^= 1;
    keep("2026-12-16_10-00-00.qmreplay", ReplayFile::encode(changed));
    keep("2026-12-16_11-00-00.qmreplay", "QMREPLAY");

    const std::string list = ReplayListing::text(folder, factsPath);
    struct Row { const char* name; std::vector<std::string> holds; };
    const Row rows[] = {
        {"2026-12-15_17-30-05.qmreplay", {"  2026-12-15 17:30:05  8:47  ", "  victory, score 1100, time 499 s  ", "  100 %"}},
        {"2026-12-16_08-00-00.qmreplay",
         {"  8:41  ", "  victory, score 1100, time 499 s  ",
          "  taken over at pass 31184 from 2026-12-15_17-30-05.qmreplay"}},
        {"2026-12-16_09-00-00.qmreplay", {"  3:16  ", "  wave 4  ", "  100 %  interrupted"}},
        {"2026-12-16_10-00-00.qmreplay",
         {"  3:16  ", "  -  ", "does not play back as recorded: replay desynchronised after the last pass (11784)"}},
        {"2026-12-16_11-00-00.qmreplay", {"  2026-12-16 11:00:00  the replay is truncated: it ends inside its header"}},
    };
    std::size_t at = 0;
    for (const Row& row : rows) {
        const std::string line = lineOf(list, row.name);
        ASSERT_FALSE(line.empty()) << row.name << " is not listed:\n" << list;
        for (const std::string& held : row.holds) EXPECT_NE(line.find(held), std::string::npos) << held << "\n" << line;
        // Newest first: each row, newer than the one before it, is above it.
        const std::size_t place = list.find(line);
        if (at > 0) {
            EXPECT_LT(place, at) << row.name << " is not above the replay before it\n" << list;
        }
        at = place;
    }
    EXPECT_EQ(list.rfind("replay  ", 0), 0u) << list;
    EXPECT_NE(list.find("\nkept in " + folder + "\n"), std::string::npos) << list;
    EXPECT_EQ(list.substr(list.size() - folder.size() - 1), folder + "\n") << "the folder comes last";

    // Every readable replay is remembered, the one that does not play back too.
    const ReplayFactsFile::Loaded facts = ReplayFactsFile::read(factsPath);
    ASSERT_EQ(facts.state, ReplayFactsFile::State::Read) << facts.problem;
    EXPECT_EQ(facts.facts.size(), 4u);
    EXPECT_FALSE(facts.facts.at("2026-12-16_10-00-00.qmreplay").verified);
    EXPECT_EQ(facts.facts.at("2026-12-16_09-00-00.qmreplay").furthestWave, 4);
}

// A replay gone from the folder takes what was remembered of it along; what
// is remembered of the others is read, not found again.
TEST_F(ReplayListingOfAFolder, WhatIsRememberedFollowsTheFolder) {
    const RulesOnlyAssets rulesOnly;
    keep("2026-12-14_10-00-00.qmreplay", ReplayFile::encode(committedReplay("death-restart")));
    keep("2026-12-15_17-30-05.qmreplay", ReplayFile::encode(committedReplay("victory")));
    ReplayListing::text(folder, factsPath);
    ReplayFactsFile::Loaded facts = ReplayFactsFile::read(factsPath);
    ASSERT_EQ(facts.facts.size(), 2u) << facts.problem;

    // Remembered as reaching wave 7, the death is listed so.
    facts.facts.at("2026-12-14_10-00-00.qmreplay").furthestWave = 7;
    ASSERT_TRUE(ReplayFactsFile::write(factsPath, facts.facts, error)) << error;
    ASSERT_EQ(std::remove((folder + "/2026-12-15_17-30-05.qmreplay").c_str()), 0);
    const std::string list = ReplayListing::text(folder, factsPath);
    EXPECT_NE(lineOf(list, "2026-12-14_10-00-00.qmreplay").find("  wave 7  "), std::string::npos) << list;
    EXPECT_EQ(lineOf(list, "2026-12-15_17-30-05.qmreplay"), "") << list;
    facts = ReplayFactsFile::read(factsPath);
    EXPECT_EQ(facts.facts.size(), 1u);
    EXPECT_EQ(facts.facts.count("2026-12-14_10-00-00.qmreplay"), 1u);
}

}  // namespace
