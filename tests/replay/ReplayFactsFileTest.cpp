/*
 * Tests the text file that remembers, for each replay, what checking it found, so that the result
 * can be looked up by the replay's name. The tests go from the inside out: text() and parse() turn
 * the facts into lines and back, verified() reduces a replay's list of facts to its furthest wave
 * and best victory, and read() and write() add the file on disk. remember() joins these: it reads
 * the file, puts in the saved replay's facts, drops replays that have left the folder, and writes
 * only if something changed. One rule runs through the tests: a file that cannot be understood is
 * reported and never overwritten.
 */
#include "ReplayFactsFile.h"

#include "ScratchFolder.h"
#include "UserFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Fact = ReplayReport::Fact;

// Seed, passes and digest are the same in each entry, so two entries differ only in what was
// found. The verdict is not set: it belongs to a replay that could not be verified.
ReplayFactsFile::Facts verifiedAt(int wave, bool won = false, int score = 0, int seconds = 0) {
    ReplayFactsFile::Facts facts;
    facts.seed = 7;
    facts.passes = 31647;
    facts.digest = 0x8a3b8c75478d62b4ull;
    facts.verified = true;
    facts.furthestWave = wave;
    facts.won = won;
    facts.score = score;
    facts.seconds = seconds;
    return facts;
}

TEST(ReplayFactsFile, WhatIsWrittenReadsBackTheSame) {
    ReplayFactsFile::ByReplay facts;
    facts["2026-12-15_17-30-05.qmreplay"] = verifiedAt(11, true, 1100, 499);
    facts["2026-12-14_10-00-00.qmreplay"] = verifiedAt(4);
    // Wave 0 is a verified replay in which no wave began. The "-2" before the ending is part of a
    // name the file must accept.
    facts["2026-12-14_10-00-00-2.qmreplay"] = verifiedAt(0);
    ReplayFactsFile::Facts unverified;
    // The largest seed that fits in 32 bits; the next number up, 4294967296, is refused in the
    // test below.
    unverified.seed = 4294967295u;
    unverified.passes = 100000000;
    // A digest of 0 still has to be written with its full 16 digits, since parse() refuses a
    // shorter one.
    unverified.digest = 0;
    // The verdict is free text up to the end of the line. Its two spaces in a row must survive, so
    // it cannot be read word by word and joined again.
    unverified.verdict = "replay desynchronised at pass 12, isKeyPressed(3)  asked where the replay has hasAxis(0, 1)";
    facts["2027-01-01_00-00-00.qmreplay"] = unverified;

    ReplayFactsFile::ByReplay read;
    std::string error;
    ASSERT_TRUE(ReplayFactsFile::parse(ReplayFactsFile::text(facts), read, error)) << error;
    EXPECT_EQ(read, facts);
    // Pins the line itself, because files already written have to stay readable: name, seed,
    // passes, digest as 16 lower-case hex digits, then what was found. A victory adds its score
    // and seconds after the wave.
    EXPECT_NE(ReplayFactsFile::text(facts).find(
                  "2026-12-15_17-30-05.qmreplay 7 31647 8a3b8c75478d62b4 verified 11 victory 1100 499\n"),
              std::string::npos);
}

TEST(ReplayFactsFile, ALineThatIsNotOneIsRefusedByItsNumber) {
    const std::string head = "# a comment\nformat 1\n";
    // Complete up to the digest, with the space behind it; the cases add what was found, or leave
    // it out.
    const std::string line = "2026-12-14_10-00-00.qmreplay 11 11784 2ea90e1b65820023 ";
    struct Case { std::string text, error; };
    // The messages come in two kinds. The first four fields are judged together: a name without a
    // date, an upper-case or 15-digit digest, a seed past 32 bits or with a minus sign. What
    // follows the digest is judged after that: wave 12 is refused where 11 is read, a victory
    // needs both its numbers, and not_verified needs its verdict.
    const Case cases[] = {
        {"", "line 1: no format line"},
        {"2026-12-14_10-00-00.qmreplay 11 11784 2ea90e1b65820023 verified 4\n", "line 1: no format line"},
        {"format 2\n", "line 1: facts format 2; this version of Quillmarsh reads format 1"},
        {head + "replay.qmreplay 11 11784 2ea90e1b65820023 verified 4\n", "line 3: a line needs"},
        {head + "2026-12-14_10-00-00.qmreplay 11 11784 2EA90E1B65820023 verified 4\n", "line 3: a line needs"},
        {head + "2026-12-14_10-00-00.qmreplay 11 11784 2ea90e1b6582002 verified 4\n", "line 3: a line needs"},
        {head + "2026-12-14_10-00-00.qmreplay 4294967296 11784 2ea90e1b65820023 verified 4\n", "line 3: a line needs"},
        {head + "2026-12-14_10-00-00.qmreplay -11 11784 2ea90e1b65820023 verified 4\n", "line 3: a line needs"},
        {head + line + "\n", "line 3: a line needs"},
        {head + line + "verified 12\n", "line 3: after the digest"},
        {head + line + "verified\n", "line 3: after the digest"},
        {head + line + "verified 11 victory 1100\n", "line 3: after the digest"},
        {head + line + "verified 11 defeat 1100 499\n", "line 3: after the digest"},
        {head + line + "not_verified\n", "line 3: after the digest"},
        {head + line + "checked 4\n", "line 3: after the digest"},
        {head + line + "verified 4\n" + line + "verified 4\n", "line 4: 2026-12-14_10-00-00.qmreplay given twice"},
    };
    for (const Case& c : cases) {
        ReplayFactsFile::ByReplay read;
        // An entry put straight into the map, to show that a refused text neither clears nor adds
        // to what the caller holds.
        read["kept.qmreplay"] = verifiedAt(1);
        std::string error;
        EXPECT_FALSE(ReplayFactsFile::parse(c.text, read, error)) << c.text;
        // rfind() from position 0 can match only at the start, so this compares the beginning of
        // the message and leaves its wording after that free.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " said: " << error;
        EXPECT_EQ(read.size(), 1u) << "what was held is left as it was: " << c.text;
    }
}

// The furthest wave any run began, and of the victories the best by score.
TEST(ReplayFactsFile, AVerifiedReplayKeepsItsFurthestStageAndBestVictory) {
    // The pass is 0 throughout, as none of the results expected here depends on it.
    auto began = [](int wave) { return Fact{Fact::WaveBegan, 0, wave, 0, 0}; };
    const Fact death{Fact::Death, 0, 3, 0, 0};
    const Fact victory900{Fact::Victory, 0, 11, 900, 520}, victory1100{Fact::Victory, 0, 11, 1100, 499};
    struct Case { std::vector<Fact> facts; int wave; bool won; int score, seconds; };
    // The second case ends at wave 2 but keeps 3, so the furthest wave is a maximum over the runs,
    // not the last one seen. The two victories come in both orders, and 1100 wins each time with
    // its own 499 seconds. In the last case a death follows the victories and does not take them
    // away.
    const Case cases[] = {
        {{}, 0, false, 0, 0},
        {{began(1), began(2), began(3), death, began(1), began(2)}, 3, false, 0, 0},
        {{began(1), began(9), began(10)}, 10, false, 0, 0},
        {{began(1), began(10), began(11), victory900, began(1), began(11), victory1100}, 11, true, 1100, 499},
        {{began(1), began(11), victory1100, began(1), began(11), victory900, began(1), death}, 11, true, 1100, 499},
    };
    for (const Case& c : cases) {
        const ReplayFactsFile::Facts found = ReplayFactsFile::verified(c.facts);
        // Holds for the empty list too: a replay in which nothing happened is still a verified
        // one, at wave 0.
        EXPECT_TRUE(found.verified);
        EXPECT_EQ(found.furthestWave, c.wave) << c.facts.size() << " facts";
        EXPECT_EQ(found.won, c.won) << c.facts.size() << " facts";
        EXPECT_EQ(found.score, c.score) << c.facts.size() << " facts";
        EXPECT_EQ(found.seconds, c.seconds) << c.facts.size() << " facts";
    }
}

TEST(ReplayFactsFile, AFileThatCannotBeReadIsSaidSoAndLeftAsItIs) {
    ScratchFolder scratch;
    // The file lies next to the replays' folder, not in it: the last part of the path is replaced.
    const std::string path = ReplayFactsFile::besideReplays(scratch.path + "/replays");
    EXPECT_EQ(path, scratch.path + "/replay-facts");
    // Missing is kept apart from Unreadable because the two are treated differently: remember()
    // starts a new file for the first and leaves the second alone.
    EXPECT_EQ(ReplayFactsFile::read(path).state, ReplayFactsFile::State::Missing);

    std::string error;
    ReplayFactsFile::ByReplay facts{{"2026-12-14_10-00-00.qmreplay", verifiedAt(4)}};
    ASSERT_TRUE(ReplayFactsFile::write(path, facts, error)) << error;
    const ReplayFactsFile::Loaded loaded = ReplayFactsFile::read(path);
    EXPECT_EQ(loaded.state, ReplayFactsFile::State::Read);
    EXPECT_EQ(loaded.facts, facts);

    // Written past ReplayFactsFile::write(), which could only produce lines that parse.
    ASSERT_TRUE(UserFiles::writeAtomically(path, "format 1\nnot a line\n", error)) << error;
    const ReplayFactsFile::Loaded damaged = ReplayFactsFile::read(path);
    EXPECT_EQ(damaged.state, ReplayFactsFile::State::Unreadable);
    // The message wraps parse()'s own error, line number included, and adds the path, which
    // parse() does not know.
    EXPECT_EQ(damaged.problem, "the replays' facts file " + path + " is damaged (line 2: a line needs a replay's "
                               "name, its seed, passes and digest, and what was found)");
    // Nothing is handed on from a damaged file, not even lines read before the bad one.
    EXPECT_TRUE(damaged.facts.empty());
}

// A replay the game saves is remembered beside what was there: the other
// replays still in the folder keep theirs, those gone lose theirs, and the
// saved one's earlier facts (its session went on) are replaced. The file is
// written only when that changes it, and one that cannot be read is never
// written.
TEST(ReplayFactsFile, ASavedReplayIsRememberedBesideTheReplaysStillKept) {
    ScratchFolder scratch;
    const std::string folder = scratch.path + "/quillmarsh/replays";
    const std::string path = ReplayFactsFile::besideReplays(folder);
    const std::string saved = "2026-12-16_08-00-00.qmreplay", kept = "2026-12-14_10-00-00.qmreplay",
                      gone = "2026-12-15_17-30-05.qmreplay";
    std::string error, problem;
    ASSERT_TRUE(UserFiles::makeFolders(folder, error)) << error;
    // Only two of the three replays get a file. What the file holds does not matter, only that the
    // name is in the folder; gone has none, so its facts are to be dropped.
    for (const std::string& name : {saved, kept})
        ASSERT_TRUE(UserFiles::writeAtomically(folder + "/" + name, "a replay", error)) << error;
    // The file's inode number, or 0 when there is no file. An atomic write puts a new file in
    // place of the old one, so a changed number shows that a write took place even if the bytes
    // are the same.
    auto fileOf = [&] {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    };

    // No file yet: one with the saved replay alone.
    ASSERT_TRUE(ReplayFactsFile::remember(folder, saved, verifiedAt(1), problem)) << problem;
    ReplayFactsFile::Loaded loaded = ReplayFactsFile::read(path);
    ASSERT_EQ(loaded.state, ReplayFactsFile::State::Read) << loaded.problem;
    EXPECT_EQ(loaded.facts, (ReplayFactsFile::ByReplay{{saved, verifiedAt(1)}}));

    // The same replay after its session went on: a further wave and more passes, so an entry
    // merely kept from before would be noticed.
    ReplayFactsFile::Facts later = verifiedAt(3);
    later.passes = 40000;
    const ReplayFactsFile::ByReplay listed{{saved, verifiedAt(1)}, {kept, verifiedAt(4)}, {gone, verifiedAt(11, true, 1100, 499)}};
    ASSERT_TRUE(ReplayFactsFile::write(path, listed, error)) << error;
    ASSERT_TRUE(ReplayFactsFile::remember(folder, saved, later, problem)) << problem;
    loaded = ReplayFactsFile::read(path);
    // Three entries went in and two come out: saved has its new facts, kept is unchanged, and gone
    // has been dropped.
    EXPECT_EQ(loaded.facts, (ReplayFactsFile::ByReplay{{saved, later}, {kept, verifiedAt(4)}}));

    // Saved again with nothing new: the file stays the one it was.
    const auto before = fileOf();
    // Without this, a file that was missing both times would give 0 twice and pass the comparison
    // below.
    ASSERT_NE(before, 0u);
    ASSERT_TRUE(ReplayFactsFile::remember(folder, saved, later, problem)) << problem;
    EXPECT_EQ(fileOf(), before) << "the facts file was written with nothing new in it";

    // Damaged, or a folder where the file should be: left as it is.
    ASSERT_TRUE(UserFiles::writeAtomically(path, "format 1\nnot a line\n", error)) << error;
    EXPECT_FALSE(ReplayFactsFile::remember(folder, saved, verifiedAt(4), problem));
    // remember() adds to read()'s message what follows from it: the file stays as it is and the
    // new facts are not kept.
    EXPECT_EQ(problem, "the replays' facts file " + path + " is damaged (line 2: a line needs a replay's name, its "
                       "seed, passes and digest, and what was found); it is left as it is, and what the "
                       "replays saved hold is not remembered");
    std::string bytes;
    // Compares the raw bytes, as reading the file through read() would report it damaged whether
    // or not it had been touched.
    ASSERT_TRUE(UserFiles::readWhole(path, bytes, error)) << error;
    EXPECT_EQ(bytes, "format 1\nnot a line\n");
    // The file has to go first, since mkdir() fails where something of that name exists.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    // Emptied so that the message checked below can only come from the next call.
    problem.clear();
    EXPECT_FALSE(ReplayFactsFile::remember(folder, saved, verifiedAt(4), problem));
    // The bracket holds the system's reason, whose wording is left open; only the text up to it is
    // compared.
    EXPECT_EQ(problem.rfind("the replays' facts file " + path + " cannot be read (", 0), 0u) << problem;
    EXPECT_EQ(scratch.entries(path).size(), 0u) << "a file was written into the folder in its place";
}

}  // namespace
