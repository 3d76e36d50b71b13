// --practice finding its run among kept replays: copies of the committed
// replays in a scratch folder, the furthest run that reached the stage and
// its countdown's start, told by the facts recorded beside each replay.

#include "Game.h"
#include "Practice.h"
#include "ReplayFile.h"
#include "RulesOnlyAssets.h"
#include "ScratchFolder.h"
#include "UserFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string bytesOf(const std::string& path) {
    std::string bytes, error;
    EXPECT_TRUE(UserFiles::readWhole(path, bytes, error)) << error;
    return bytes;
}

// The committed replay `name`'s file, its recorded digest changed and the
// checksum made good: it reads, and desynchronises at its end.
std::string desynchronised(const std::string& name) {
    std::string bytes = bytesOf("tests/replays/" + name + ".qmreplay");
    const std::size_t body = bytes.size() - 8;
    bytes[body - 1] = static_cast<char>(bytes[body - 1] ^ 0x5a);
    std::uint64_t checksum = ReplayFile::fnv1a(bytes.data(), body);
    for (std::size_t i = 0; i < 8; ++i, checksum >>= 8) bytes[body + i] = static_cast<char>(checksum & 0xff);
    return bytes;
}

// The pass the countdown of the `nth` (from 0) "wave W began" of the
// committed replay's facts began at: a whole countdown and the pass of its
// last count before.
std::uint64_t countdownStart(const std::string& name, int wave, int nth = 0) {
    const std::string facts = bytesOf("tests/replays/" + name + ".facts");
    const std::string line = "wave " + std::to_string(wave) + " began at pass ";
    std::size_t at = 0;
    for (int seen = 0;; ++seen) {
        at = facts.find(line, at);
        EXPECT_NE(at, std::string::npos) << name << " has no " << line;
        if (at == std::string::npos) return 0;
        at += line.size();
        if (seen == nth) break;
    }
    return std::stoull(facts.substr(at)) - Game::kCountdownFrames - 1;
}

// A kept replay: its name in the folder, oldest first, and its bytes.
struct Kept {
    std::string name;
    std::string bytes;
};

void keep(const ScratchFolder& folder, const std::vector<Kept>& replays) {
    for (const Kept& kept : replays) {
        std::string error;
        ASSERT_TRUE(UserFiles::writeAtomically(folder.path + "/" + kept.name, kept.bytes, error)) << error;
    }
}

Kept copyOf(const std::string& name, const std::string& as) {
    return {as, bytesOf("tests/replays/" + name + ".qmreplay")};
}

// Practice::find over a folder that keeps `kept`; a file chosen in it is
// named without the folder.
bool findIn(const std::vector<Kept>& kept, int stage, Practice::Choice& choice, std::string& message) {
    ScratchFolder scratch;
    keep(scratch, kept);
    const bool found = Practice::find(scratch.path, stage, choice, message);
    if (choice.file.rfind(scratch.path + "/", 0) == 0) choice.file.erase(0, scratch.path.size() + 1);
    return found;
}

}  // namespace

TEST(Practice, TakesTheFurthestRunThatReachedTheStageWhereItsCountdownBegins) {
    const std::string victory = "victory", death = "death-restart";
    const std::string older = "2026-01-10_09-00-00.qmreplay", newer = "2026-01-11_09-00-00.qmreplay";
    struct Case {
        const char* what;
        std::vector<Kept> kept;
        int stage;
        std::string file;     // the name chosen
        std::uint64_t pass;
    };
    const Case cases[] = {
        {"the victory's wave 8", {copyOf(victory, older)}, 8, older, countdownStart(victory, 8)},
        {"the victory's boss", {copyOf(victory, older)}, 10, older, countdownStart(victory, 10)},
        {"wave 4, reached by the run after the death", {copyOf(death, older)}, 4, older,
         countdownStart(death, 4)},
        {"wave 2 of the run that went on to wave 4, not of the one that died in wave 3",
         {copyOf(death, older)}, 2, older, countdownStart(death, 2, 1)},
        {"wave 1, in a victory older than a run that got to wave 4",
         {copyOf(victory, older), copyOf(death, newer)}, 1, older, countdownStart(victory, 1)},
        {"two runs as far: the newer replay", {copyOf(victory, older), copyOf(victory, newer)}, 5, newer,
         countdownStart(victory, 5)},
        {"a newer victory that does not verify, and a file that cannot be read, left out",
         {copyOf(death, older), {newer, desynchronised(victory)},
          {"2026-01-12_09-00-00.qmreplay", bytesOf("tests/replays/victory.qmreplay").substr(0, 200)}},
         3, older, countdownStart(death, 3, 1)},
    };
    const RulesOnlyAssets rulesOnly;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Practice::Choice choice;
        std::string message;
        ASSERT_TRUE(findIn(c.kept, c.stage, choice, message)) << message;
        EXPECT_EQ(choice.file, c.file);
        EXPECT_EQ(choice.pass, c.pass);
        EXPECT_EQ(choice.stage, c.stage);
        EXPECT_TRUE(message.empty()) << message;
    }
}

TEST(Practice, SaysSoInOneLineWhenNoKeptRunReachedTheStage) {
    struct Case {
        const char* what;
        std::vector<Kept> kept;
        int stage;
        const char* message;
    };
    const Case cases[] = {
        {"a wave beyond the death run's", {copyOf("death-restart", "2026-01-10_09-00-00.qmreplay")}, 7,
         "No kept run reached wave 7: play one that does, then practise it."},
        {"the boss", {copyOf("death-restart", "2026-01-10_09-00-00.qmreplay")}, 10,
         "No kept run reached the boss: play one that does, then practise it."},
        {"only a victory that does not verify", {{"2026-01-10_09-00-00.qmreplay", desynchronised("victory")}}, 5,
         "No kept run reached wave 5: play one that does, then practise it."},
        {"no replays at all", {}, 1, "No kept run reached wave 1: play one that does, then practise it."},
    };
    const RulesOnlyAssets rulesOnly;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Practice::Choice choice;
        std::string message;
        EXPECT_FALSE(findIn(c.kept, c.stage, choice, message));
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(choice.file.empty()) << choice.file;
    }
}
