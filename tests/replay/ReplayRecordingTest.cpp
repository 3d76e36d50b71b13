// Records the replays committed under tests/replays/: whole runs played by a
// bot that acts only through the controls (InputBot.h), through the frame
// loop's exact pass sequence, every pass drawn into an 800x600 render
// texture. Disabled in the suite; docs/replays.md gives the command that
// re-records them.
//
// The bot alone loses hearts, so each run is searched for: whenever the
// player is hurt, the session is rebuilt from its seed with the controls
// played so far, up to a pass a little earlier, and the bot tries again with
// other choices; after many tries at one place the hurt is kept. Deaths are
// never kept (but the one the death run walks into).

#include "InputBot.h"
#include "UserFiles.h"

#include <SFML/System/Err.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// The search runs the game hundreds of times faster than its sounds play out:
// the audio library runs out of voices and says so for every sound. Those
// messages are muted while the recording runs.
class QuietAudio {
public:
    QuietAudio() : saved(sf::err().rdbuf(nullptr)) {}
    ~QuietAudio() { sf::err().rdbuf(saved); }
    QuietAudio(const QuietAudio&) = delete;
    QuietAudio& operator=(const QuietAudio&) = delete;

private:
    std::streambuf* saved;
};

// One pass of the search's log.
struct LoggedPass {
    Controls controls;
    bool updates = true;
};

// A session that can be taken back to any earlier pass by playing it again
// from its seed, without drawing (the draws' random numbers are still taken).
class RunSearch {
public:
    RunSearch(std::uint32_t seed, bool gamepad)
        : seed(seed), gamepad(gamepad), canvas(false), started(std::chrono::steady_clock::now()) {
        rebuild(0);
    }

    Game& game() { return *session->game; }
    std::size_t passes() const { return log.size(); }

    void play(const Controls& c, bool updates = true) {
        applyControls(session->devices, c, gamepad);
        session->pass(updates);
        log.push_back({c, updates});
        ++simulated;
    }

    // Back to the state after `passes` passes of the log.
    void rebuild(std::size_t passes) {
        log.resize(std::min(passes, log.size()));
        session.reset();
        session = std::make_unique<RecordedSession>(seed, canvas);
        for (const LoggedPass& p : log) {
            applyControls(session->devices, p.controls, gamepad);
            session->pass(p.updates);
            ++simulated;
        }
    }

    // Plays the bot until `done` holds. A hurt, or 3000 passes without the
    // wave moving on, takes the session back 45 passes (more after each
    // failure at the same place) and the bot on with another variation; after
    // 25 failures at one place a hurt is kept. Never goes back before the
    // pass it started from. False when the budget of simulated passes ran out.
    template <typename Done>
    bool fight(Done done, std::uint64_t budget = 8000000) {
        const std::size_t start = log.size();
        std::size_t place = start;  // where the failures now being retried happen
        int tries = 0;
        std::uint32_t variation = seed * 7919u;
        auto bot = std::make_unique<FightBot>(game(), variation);
        std::size_t progressAt = start;
        int progress = progressOf();
        while (!done(game())) {
            if (simulated > budget) return false;
            const int health = game().player->health;
            play(bot->next());
            if (progressOf() != progress) {
                progress = progressOf();
                progressAt = log.size();
            }
            if (game().waveIndex > furthestWave) {
                furthestWave = game().waveIndex;
                std::printf("wave %d reached at pass %zu, health %d: %llu passes simulated, %d "
                            "retries, %d hurts kept, %.0f s\n",
                            furthestWave + 1, log.size(), game().player->health,
                            static_cast<unsigned long long>(simulated), retries, kept, elapsed());
                std::fflush(stdout);
            }
            const bool hurt = game().player->health < health;
            const bool stuck = log.size() - progressAt > 3000;
            if (!hurt && !stuck) continue;
            const std::size_t failedAt = log.size();
            if (failedAt > place + 120) {
                place = failedAt;
                tries = 0;
            }
            ++tries;
            if (hurt && !game().player->dead && tries > 25) {
                ++kept;
                tries = 0;
                continue;
            }
            const std::size_t back = 45 + 15 * static_cast<std::size_t>(tries) + (stuck ? 600 : 0);
            rebuild(failedAt > start + back ? failedAt - back : start);
            bot = std::make_unique<FightBot>(game(), ++variation);
            progressAt = log.size();
            progress = progressOf();
            ++retries;
        }
        return true;
    }

    int progressOf() { return game().waveIndex * 100000 + std::min(game().waveFrame, 99999); }
    double elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }

    std::uint32_t seed;
    bool gamepad;
    PassCanvas canvas;
    std::chrono::steady_clock::time_point started;
    std::unique_ptr<RecordedSession> session;
    std::vector<LoggedPass> log;
    std::uint64_t simulated = 0;
    int retries = 0, kept = 0;
    int furthestWave = 0;
};

void playTitleAndEntry(RunSearch& run) {
    TitlePlayer title(run.gamepad);
    while (run.game().titleActive) run.play(title.next(run.game()));
    Controls last;
    while (!run.game().runStarted) {
        last = walkToPedestal(run.game(), last);
        run.play(last);
        ASSERT_LT(run.passes(), 3000u);
    }
}

// Records the log through the frame loop's pass, drawn into a render texture,
// writes the replay and its facts beside it, and prints them.
void recordAndWrite(const RunSearch& run, const std::string& name) {
    PassCanvas canvas(true);
    RecordedSession session(run.seed, canvas);
    for (const LoggedPass& p : run.log) {
        applyControls(session.devices, p.controls, run.gamepad);
        session.pass(p.updates);
    }
    const std::string bytes = session.recorder.encode(*session.game);
    const std::string path = "tests/replays/" + name + ReplayFile::kExtension;
    std::string error;
    ASSERT_TRUE(UserFiles::makeFolders("tests/replays", error)) << error;
    ASSERT_TRUE(UserFiles::writeAtomically(path, bytes, error)) << error;
    const std::string facts = session.report->text();
    ASSERT_TRUE(UserFiles::writeAtomically("tests/replays/" + name + ".facts", facts, error)) << error;
    std::printf("%s: %zu bytes, seed %u, digest %s\n%s", path.c_str(), bytes.size(), run.seed,
                GameDigest::hex(GameDigest::of(*session.game)).c_str(), facts.c_str());
    std::printf("search: %llu passes simulated, %d retries, %d hurts kept, %.0f s\n",
                static_cast<unsigned long long>(run.simulated), run.retries, run.kept,
                run.elapsed());
}

TEST(DISABLED_ReplayRecording, Victory) {
    const QuietAudio quiet;
    const std::uint32_t seed = 7;
    RunSearch run(seed, false);
    playTitleAndEntry(run);
    const bool won = run.fight([](const Game& g) { return g.endingActive; });
    EXPECT_TRUE(won) << "reached wave " << run.game().waveIndex + 1;
    // The ending runs on to its results.
    while (won && !(run.game().endingNightPhase && run.game().endingTimer > 260))
        run.play(Controls());
    recordAndWrite(run, "victory");
}

// With the gamepad: waves 1 and 2, then into the enemies of wave 3 until the
// player dies, a restart with Jump, and waves 1 to 3 again until wave 4 begins.
TEST(DISABLED_ReplayRecording, DeathAndRestart) {
    const QuietAudio quiet;
    RunSearch run(11, true);
    playTitleAndEntry(run);
    const auto waveBegan = [](int index) {
        return [index](const Game& g) { return g.waveIndex == index && g.waveFrame > 0; };
    };
    ASSERT_TRUE(run.fight(waveBegan(2)));
    FightBot reckless(run.game(), 1);
    reckless.reckless = true;
    while (!run.game().player->dead) {
        run.play(reckless.next());
        ASSERT_EQ(run.game().waveIndex, 2);
    }
    while (run.game().deathTimer > 0 || !run.game().player->onGround) run.play(Controls());
    Controls restart;
    restart.held[Controls::Jump] = true;
    run.play(restart);
    ASSERT_FALSE(run.game().player->dead);
    Controls last;
    while (!run.game().runStarted) {
        last = walkToPedestal(run.game(), last);
        run.play(last);
    }
    ASSERT_TRUE(run.fight(waveBegan(3)));
    for (int i = 0; i < 60; ++i) run.play(Controls());
    recordAndWrite(run, "death-restart");
}

}  // namespace
