// What a replay the game saves holds is remembered as it is saved, so that
// --list-replays plays none of them: the player's own session at each run's
// end and at its end, a try taken over from a replay, and a session cut short
// taken in at the next start. Each is listed from what was remembered without
// a playback (a remembered stage no playback gives shows), with the line and
// the facts a listing that checks it gives. A facts file that cannot be read
// is left as it is, said once in the process, and the replays are still
// saved.

#include "FrameLoop.h"
#include "Game.h"
#include "Heard.h"
#include "LiveRecording.h"
#include "LiveTry.h"
#include "Player.h"
#include "RecordingJournal.h"
#include "ReplayCheck.h"
#include "ReplayFactsFile.h"
#include "ReplayFile.h"
#include "ReplayHarness.h"
#include "ReplayKeeper.h"
#include "ReplayListing.h"
#include "PlaybackDevices.h"
#include "SeekableReplay.h"
#include "RulesOnlyAssets.h"
#include "ScratchFolder.h"
#include "UnpaintedTarget.h"
#include "UserFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string readFile(const std::string& path) {
    std::string bytes, error;
    EXPECT_TRUE(UserFiles::readWhole(path, bytes, error)) << error;
    return bytes;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::string error;
    ASSERT_TRUE(UserFiles::makeFolders(UserFiles::folderOf(path), error)) << error;
    ASSERT_TRUE(UserFiles::writeAtomically(path, bytes, error)) << error;
}

std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The line of `name` in `list`, empty when there is none.
std::string lineOf(const std::string& list, const std::string& name) {
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + "  ", 0) == 0) return line;
    return "";
}

// The replay `name` in `folder` is listed from what its save remembered,
// without being played: a remembered stage that no playback of it gives
// shows. Listed once more with nothing remembered, it is checked, and the
// check gives the same line and remembers the same facts.
void expectListedAsACheckFindsItWithoutPlaying(const std::string& folder, const std::string& name) {
    const std::string factsPath = ReplayFactsFile::besideReplays(folder);
    const ReplayFactsFile::Loaded remembered = ReplayFactsFile::read(factsPath);
    ASSERT_EQ(remembered.state, ReplayFactsFile::State::Read) << remembered.problem;
    ASSERT_EQ(remembered.facts.count(name), 1u) << "nothing is remembered of " << name;
    const std::string rememberedBytes = readFile(factsPath);
    const std::string listed = lineOf(ReplayListing::text(folder, factsPath), name);
    ASSERT_FALSE(listed.empty()) << name << " is not listed";
    EXPECT_EQ(readFile(factsPath), rememberedBytes) << "the listing found something to remember of " << name;

    ReplayFactsFile::ByReplay changed = remembered.facts;
    ReplayFactsFile::Facts& stage = changed.at(name);
    stage.verified = true;
    stage.won = false;
    stage.furthestWave = stage.furthestWave == 7 ? 8 : 7;
    std::string error;
    ASSERT_TRUE(ReplayFactsFile::write(factsPath, changed, error)) << error;
    const std::string stageShown = "  wave " + std::to_string(stage.furthestWave) + "  ";
    EXPECT_NE(lineOf(ReplayListing::text(folder, factsPath), name).find(stageShown), std::string::npos)
        << name << " was played: what its save remembered is not what the listing reads";

    ASSERT_EQ(std::remove(factsPath.c_str()), 0);
    EXPECT_EQ(lineOf(ReplayListing::text(folder, factsPath), name), listed);
    const ReplayFactsFile::Loaded checked = ReplayFactsFile::read(factsPath);
    ASSERT_EQ(checked.state, ReplayFactsFile::State::Read) << checked.problem;
    ASSERT_EQ(checked.facts.count(name), 1u);
    EXPECT_EQ(checked.facts.at(name), remembered.facts.at(name)) << "of " << name << ", the save remembered\n"
                                                                  << rememberedBytes << "where a check finds\n"
                                                                  << readFile(factsPath);
}

// The committed death-and-restart session played again as the player's own,
// through LiveRecording over its replay's answers, kept as the frame loop
// keeps a session: saved when the player dies, when a victory begins, and at
// the end.
class OwnSession {
public:
    OwnSession(const std::string& folder, const std::string& recordsPath)
        : data(committedReplay("death-restart")), player(data) {
        Random::seed(data.seed);
        game = std::make_unique<Game>();
        recording = std::make_unique<LiveRecording>(*game, data.seed, data.speedPercent, folder, recordsPath, player);
        recording->attach(session);
        session.livePass.player = &player;
        session.livePass.runEnded = [this] {
            recording->save();
            if (afterSave) afterSave();
        };
    }

    /// Plays until `last` passes are played or the replay ends, calling
    /// `then` after each save at a run's end.
    void playTo(std::uint64_t last, const std::function<void()>& then = {}) {
        afterSave = then;
        while (session.livePass.report->passes() < last)
            if (!session.livePass.play(*game)) break;
    }
    /// The window closed: the last save, and the session over.
    void close() {
        recording->save();
        recording->end();
    }

    ReplayData data;
    PlaybackDevices player;
    std::unique_ptr<Game> game;
    FrameLoop::Hooks session;
    std::unique_ptr<LiveRecording> recording;
    std::function<void()> afterSave;
};

// A try at the committed victory, taken over at `at` with nobody at the
// keys, kept as the game keeps one: saved when its victory begins and at
// its end (`close`), or cut short after `passes` of its own. Its replay's path.
std::string playATry(const std::string& folder, std::uint64_t at, int passes, bool close) {
    const ReplayData victory = committedReplay("victory");
    SeekableReplay watch(victory, {});
    watch.moveTo(at + 1);
    FrameLoop::Hooks session;
    LiveRecording attempt(watch.game(), victory, at, "2026-12-15_17-30-05.qmreplay", watch.report(), folder);
    attempt.attach(session);
    playLiveTry(watch, session, passes);
    if (close) {
        attempt.save();
        attempt.end();
    }
    return attempt.replayPath();
}

class RememberedAtSave : public ::testing::Test {
protected:
    const RulesOnlyAssets rulesOnly;
    ScratchFolder scratch;
    const std::string folder = scratch.path + "/quillmarsh/replays";
    const std::string recordsPath = scratch.path + "/quillmarsh/records";
    const std::string factsPath = ReplayFactsFile::besideReplays(folder);
};

// Each save remembers the replay as it then stands: the death's save, of
// the first run, and the last, of both runs, are each listed as a check of
// that save finds it. The session's saves also drop what is remembered of a
// replay pruned or gone.
TEST_F(RememberedAtSave, ThePlayersOwnSessionAtEachSave) {
    ReplayFactsFile::Facts ofAReplayGone;
    ofAReplayGone.verified = true;
    writeFile(factsPath, ReplayFactsFile::text({{"2026-12-01_10-00-00.qmreplay", ofAReplayGone}}));
    struct Save { std::string replay, facts; };
    std::vector<Save> saves;
    std::string name;
    {
        OwnSession own(folder, recordsPath);
        own.playTo(UINT64_MAX, [&] {
            saves.push_back({readFile(own.recording->replayPath()), readFile(factsPath)});
        });
        own.close();
        name = nameOf(own.recording->replayPath());
        saves.push_back({readFile(own.recording->replayPath()), readFile(factsPath)});
    }
    ASSERT_EQ(saves.size(), 2u) << "one death and the end";
    EXPECT_EQ(ReplayFactsFile::read(factsPath).facts.count("2026-12-01_10-00-00.qmreplay"), 0u)
        << "what is remembered of a replay no longer kept stayed";

    const std::uint64_t passes[] = {4619, 11784};  // the death, the end: from death-restart.facts
    for (std::size_t i = 0; i < saves.size(); ++i) {
        SCOPED_TRACE("save " + std::to_string(i + 1));
        const std::string at = scratch.path + "/save-" + std::to_string(i + 1) + "/quillmarsh";
        writeFile(at + "/replays/" + name, saves[i].replay);
        writeFile(at + "/replay-facts", saves[i].facts);
        ASSERT_EQ(ReplayFactsFile::read(at + "/replay-facts").facts.at(name).passes, passes[i]);
        expectListedAsACheckFindsItWithoutPlaying(at + "/replays", name);
    }
}

// A try holds the replay's passes before its own: what it holds is what
// the whole of it played from the first pass finds, its victory too.
TEST_F(RememberedAtSave, ATryTakenOverFromAReplay) {
    const std::string name = nameOf(playATry(folder, 31100, 400, true));
    const ReplayFactsFile::Loaded remembered = ReplayFactsFile::read(factsPath);
    ASSERT_EQ(remembered.facts.count(name), 1u) << "the try is not remembered";
    const ReplayFactsFile::Facts& facts = remembered.facts.at(name);
    EXPECT_TRUE(facts.won) << "the try's victory is not remembered";
    EXPECT_EQ(facts.furthestWave, 11);
    expectListedAsACheckFindsItWithoutPlaying(folder, name);
}

// Killed after its death was saved, the session is taken in at the next
// start up to its last whole chunk, and what that replay holds is
// remembered from the facts its recording carries. A try cut short carries
// none of its own: whatever is remembered of it, it is listed as a check
// finds it.
TEST_F(RememberedAtSave, ASessionCutShortTakenInAtTheNextStart) {
    std::string replayPath;
    {
        OwnSession own(folder, recordsPath);
        own.playTo(5200);  // the second run began at 5009
        replayPath = own.recording->replayPath();
    }  // killed: the recording stays
    ASSERT_EQ(ReplayFactsFile::read(factsPath).facts.at(nameOf(replayPath)).passes, 4619u);
    const std::string tryName = nameOf(playATry(folder, 31100, 200, false));

    testing::internal::CaptureStdout();
    EXPECT_EQ(ReplayKeeper::recoverUnfinished(folder, recordsPath), 2);
    testing::internal::GetCapturedStdout();
    ReplayData kept;
    std::string error;
    ASSERT_TRUE(ReplayFile::load(replayPath, kept, error)) << error;
    ASSERT_TRUE(kept.interrupted);
    const ReplayFactsFile::Loaded remembered = ReplayFactsFile::read(factsPath);
    ASSERT_EQ(remembered.facts.count(nameOf(replayPath)), 1u);
    EXPECT_EQ(remembered.facts.at(nameOf(replayPath)).passes, kept.passCount());
    EXPECT_EQ(remembered.facts.at(nameOf(replayPath)).furthestWave, 3);
    const std::string tryListed = lineOf(ReplayListing::text(folder, factsPath), tryName);
    expectListedAsACheckFindsItWithoutPlaying(folder, nameOf(replayPath));
    // The facts file now holds what the checks found, of the try too.
    EXPECT_EQ(lineOf(ReplayListing::text(folder, factsPath), tryName), tryListed);
}

// Two saves with a damaged facts file: the process says so once, the file is
// left byte for byte, and the replay is saved whole all the same. The
// session plays in a process of its own, so that nothing said before counts.
TEST_F(RememberedAtSave, AFactsFileThatCannotBeReadIsLeftAsItIsAndSaidOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    writeFile(factsPath, "format 9\n");
    std::string said;
    EXPECT_EXIT(
        {
            OwnSession own(folder, recordsPath);
            own.playTo(UINT64_MAX);
            own.close();
            ReplayData saved;
            std::string error;
            const bool kept = ReplayFile::load(own.recording->replayPath(), saved, error) &&
                              saved.passCount() == 11784 && ReplayCheck::play(saved).verified;
            const bool leftAsItIs = readFile(factsPath) == "format 9\n";
            std::fflush(stdout);
            std::_Exit(kept && leftAsItIs ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), ::testing::MakeMatcher(new Heard(said)))
        << "the replay was not saved whole, or the facts file was written";
    const std::string childFacts = said.substr(said.find(" facts file ") + 12, factsPath.size());
    EXPECT_EQ(said, "quillmarsh: the replays' facts file " + childFacts +
                        " is damaged (line 1: facts format 9; this version of Quillmarsh reads format 1); it is "
                        "left as it is, and what the replays saved hold is not remembered\n");
}

}  // namespace
