// The viewer of a replay through the real frame loop and window: its keys
// move the pass shown where they should, a pause holds it, and a takeover
// plays on from the pass shown, each try from the same game, recorded as a
// replay that holds the source's passes and verifies on its own.

#include "Assets.h"
#include "FrameLoop.h"
#include "GamePass.h"
#include "GameWindow.h"
#include "Player.h"
#include "ReplayCheck.h"
#include "ReplayHarness.h"
#include "ReplayTimeline.h"
#include "ReplayViewer.h"
#include "SeekableReplay.h"
#include "ViewerWindow.h"
#include "WindowMessage.h"
#include "WindowPicture.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

sf::Event::KeyEvent key(sf::Keyboard::Key code) {
    sf::Event::KeyEvent event{};
    event.code = code;
    return event;
}

TEST(ReplayViewer, KeysMoveThePassShownAndAPauseHoldsIt) {
    const ReplayData data = committedReplay("death-restart");
    const FakeDevices devices;
    ViewerWindow viewing(data, devices);
    ReplayViewer& viewer = viewing.viewer;
    const auto& starts = viewer.timeline().waveStarts;
    ASSERT_GE(starts.size(), 3u);
    struct Step {
        sf::Keyboard::Key key;
        std::uint64_t shown;  ///< the pass shown on the frame after the key
    };
    const std::vector<Step> steps = {
        {sf::Keyboard::Space, 401},  // paused once the next pass is shown
        {sf::Keyboard::Unknown, 401},
        {sf::Keyboard::Comma, 400},
        {sf::Keyboard::Comma, 399},
        {sf::Keyboard::Period, 400},
        {sf::Keyboard::Right, 700},
        {sf::Keyboard::Left, 400},
        {sf::Keyboard::Left, 100},
        {sf::Keyboard::Left, 1},
        {sf::Keyboard::PageDown, starts[0].pass},
        {sf::Keyboard::PageDown, starts[1].pass},
        {sf::Keyboard::PageUp, starts[0].pass},
        {sf::Keyboard::End, starts[0].pass},  // not the viewer's
        {sf::Keyboard::Home, 1},
        {sf::Keyboard::Space, 2},  // playing again
        {sf::Keyboard::Unknown, 3},
    };
    std::vector<std::uint64_t> shown;
    std::size_t next = 0;
    std::uint64_t shownAfterTheRefusal = 0;
    viewing.run([&](int frame) {
        // Enter on the title screen is refused, and the replay plays on.
        if (frame == 10) viewer.onKeyPressed(key(sf::Keyboard::Enter));
        if (frame == 20) shownAfterTheRefusal = viewer.passShown();
        if (frame < 400) return true;
        if (frame > 400) shown.push_back(viewer.passShown());
        if (next == steps.size()) return false;
        if (steps[next].key != sf::Keyboard::Unknown) viewer.onKeyPressed(key(steps[next].key));
        ++next;
        return true;
    });
    EXPECT_EQ(shownAfterTheRefusal, 20u);
    ASSERT_EQ(shown.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(shown[i], steps[i].shown) << "after step " << i + 1;
}

// The victory taken over where wave 1's countdown begins: the countdown, then
// the bot's passes, then F5, twice over.
TEST(ReplayViewer, TakeoverPlaysOnAndEveryTryBeginsFromTheSameGame) {
    const ReplayData source = committedReplay("victory");
    const FakeDevices noPads;
    BotDevices bot;
    std::unique_ptr<RecordingDevices> recorder;
    std::vector<std::uint64_t> digestsAtTheTakeover;
    std::vector<std::string> tries;
    ViewerWindow* viewing = nullptr;
    ReplayViewer::Tries hooks;
    hooks.begin = [&](std::uint64_t pass) {
        SeekableReplay& watch = viewing->watch;
        digestsAtTheTakeover.push_back(GameDigest::of(watch.game()));
        recorder = std::make_unique<RecordingDevices>(bot, watch.data(), pass, "victory.qmreplay");
        watch.game().input.devices = recorder.get();
        viewing->session.livePass.recorder = recorder.get();
        return true;
    };
    hooks.end = [&] {
        tries.push_back(recorder->encode(viewing->watch.game()));
        viewing->session.livePass.recorder = nullptr;
    };
    ViewerWindow window(source, noPads, hooks);
    viewing = &window;
    const std::uint64_t wave1 = window.viewer.timeline().waveStarts.at(0).pass;
    window.run([&](int frame) {
        ReplayViewer& viewer = window.viewer;
        if (frame == 1) viewer.takeOverAt(wave1);
        if (viewer.mode() != ReplayViewer::Mode::Live) return true;
        const std::uint64_t live = recorder->passCount() - wave1;
        if (live % 50 < 30) bot.press(sf::Keyboard::D); else bot.release(sf::Keyboard::D);
        if (live == 100 && tries.size() < 2) viewer.onKeyPressed(key(sf::Keyboard::F5));
        return digestsAtTheTakeover.size() < 3 || live < 10;
    });
    ASSERT_EQ(tries.size(), 2u);
    ASSERT_EQ(digestsAtTheTakeover.size(), 3u);
    EXPECT_EQ(digestsAtTheTakeover[1], digestsAtTheTakeover[0]);
    EXPECT_EQ(digestsAtTheTakeover[2], digestsAtTheTakeover[0]);
    for (const std::string& bytes : tries) {
        ReplayData taken;
        std::string error;
        ASSERT_TRUE(ReplayFile::decode(bytes, taken, error)) << error;
        EXPECT_EQ(taken.takeover.pass, wave1);
        EXPECT_EQ(taken.takeover.source, "victory.qmreplay");
        EXPECT_EQ(taken.passCount(), wave1 + 100);
        // The source's passes, one by one, then the try's own.
        std::vector<std::uint32_t> sourceKinds, takenKinds;
        for (const ReplayRun& run : source.runs) sourceKinds.insert(sourceKinds.end(), run.count, run.kind);
        for (const ReplayRun& run : taken.runs) takenKinds.insert(takenKinds.end(), run.count, run.kind);
        for (std::uint64_t pass = 0; pass < wave1; ++pass)
            ASSERT_EQ(taken.kinds[takenKinds[pass]], source.kinds[sourceKinds[pass]]) << "pass " << pass + 1;
        const ReplayCheck::Outcome outcome = ReplayCheck::play(taken);
        EXPECT_TRUE(outcome.verified) << outcome.verdict;
        EXPECT_NE(outcome.verdict.find("taken over at pass " + std::to_string(wave1)), std::string::npos)
            << outcome.verdict;
    }
}

// death-restart is played with a gamepad.
TEST(ReplayViewer, ATakeoverIsRefusedOnTheTitleAndWithoutTheReplaysGamepad) {
    const ReplayData data = committedReplay("death-restart");
    FakeDevices devices;
    int begun = 0;
    ReplayViewer::Tries hooks;
    hooks.begin = [&](std::uint64_t) { return ++begun > 0; };
    SeekableReplay watch(data, {});
    WindowMessage message;
    ReplayViewer viewer(watch, ReplayTimeline::of(data), devices, message, hooks);
    const std::uint64_t bound = viewer.timeline().controlsBoundAt;
    ASSERT_GT(bound, 1u);

    watch.moveTo(bound - 1);
    EXPECT_FALSE(viewer.takeOver()) << "on the title screen";
    watch.moveTo(bound + 200);
    ASSERT_TRUE(watch.game().input.useJoystick);
    EXPECT_FALSE(viewer.takeOver()) << "without the gamepad";
    EXPECT_EQ(viewer.mode(), ReplayViewer::Mode::Watching);
    EXPECT_EQ(begun, 0);
    devices.pads[static_cast<std::size_t>(watch.game().input.joystickId)].connected = true;
    EXPECT_TRUE(viewer.takeOver());
    EXPECT_EQ(viewer.mode(), ReplayViewer::Mode::Countdown);
    EXPECT_EQ(viewer.takenOverAt(), bound + 199);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(message.text(), "Take over refused: the replay's gamepad 0 is not connected.")
        << "the last refusal is not said in the window";
    Assets::resetMusic();
    Assets::resumeSound(0);
}

// Enter on the title screen, through the frame loop: the refusal is up in
// the window from that frame on, while the replay plays on beneath it.
TEST(ReplayViewer, ARefusalIsSaidInTheWindow) {
    const ReplayData data = committedReplay("victory");
    const FakeDevices devices;
    ViewerWindow viewing(data, devices);
    const WindowMessage& message = viewing.session.message;
    std::vector<std::string> said;
    viewing.run([&](int frame) {
        if (frame == 10) viewing.viewer.onKeyPressed(key(sf::Keyboard::Enter));
        said.push_back(message.text());
        return frame < 20;
    });
    ASSERT_EQ(said.size(), 20u);
    const std::string refusal = "Take over refused: the replay's controls are not bound yet at this pass.";
    for (std::size_t frame = 0; frame < said.size(); ++frame)
        EXPECT_EQ(said[frame], frame < 10 ? "" : refusal) << "frame " << frame + 1;
    EXPECT_EQ(viewing.viewer.passShown(), 20u);
}

// The victory watched, then taken over at wave 1's countdown: from the
// countdown on every frame shows the mark, none before; the player is
// struck down in the wave taken over, and the hint is in the window on
// exactly the frames the viewer offers F5 for it; F5 then goes back for
// another try, marked again. (The frame loop updates only while the window
// has the focus, which another test's window may take: the death and its
// darkness are the fixture's, not the game's, so the flow holds either way.)
TEST(ReplayViewer, EveryPassOfATryIsMarkedAndTheHintShowsWhereF5TriesTheWave) {
    const ReplayData source = committedReplay("victory");
    const FakeDevices noPads;
    BotDevices bot;
    ViewerWindow* viewing = nullptr;
    ReplayViewer::Tries hooks;
    hooks.begin = [&](std::uint64_t) {
        viewing->watch.game().input.devices = &bot;
        return true;
    };
    ViewerWindow window(source, noPads, hooks);
    viewing = &window;
    ReplayViewer& viewer = window.viewer;
    const std::uint64_t wave1 = viewer.timeline().waveStarts.at(0).pass + 50;
    int frames = 0, mismatched = 0, markedBefore = 0, markedInTries = 0, offered = 0, hinted = 0, liveFrames = 0;
    bool struck = false, triedAgain = false;
    window.session.frameDrawn = [&] {
        const sf::Image picture = windowPicture(window.window);
        const bool marked = showsPracticeMark(picture);
        if (!viewer.takenOver()) markedBefore += marked;
        if (viewer.takenOver()) {
            markedInTries += marked;
            mismatched += !marked;
        }
        Game& game = viewer.game();
        if (game.player && game.player->dead) {
            const bool hint = showsWaveAgain(picture, window.window, game);
            offered += viewer.offersWaveAgain();
            hinted += hint;
            mismatched += hint != viewer.offersWaveAgain();
        }
    };
    window.run([&](int frame) {
        frames = frame;
        if (frame == 30) viewer.takeOverAt(wave1);
        if (viewer.mode() != ReplayViewer::Mode::Live) return frame < 2000;
        Game& game = viewer.game();
        if (++liveFrames == 20 && !triedAgain) {
            game.player->health = 1;
            game.player->hurt();
            game.deathTimer = 0;
            struck = true;
        }
        if (offered >= 30 && !triedAgain) {
            viewer.onKeyPressed(key(sf::Keyboard::F5));
            triedAgain = true;
            liveFrames = 0;
        }
        return frame < 2000 && !(triedAgain && liveFrames == 20);
    });
    EXPECT_LT(frames, 2000) << "the flow did not run through";
    EXPECT_TRUE(struck && triedAgain);
    EXPECT_EQ(markedBefore, 0) << "the mark while only watching";
    EXPECT_GT(markedInTries, 2 * ReplayViewer::kCountdownFrames + 40);
    EXPECT_GE(hinted, 30);
    EXPECT_EQ(mismatched, 0);
    EXPECT_EQ(viewer.takenOverAt(), wave1);
}

// Plays on, live, the replay's own passes from the pass taken over at, to
// the death they lead to; then the pad the replay was played with, left
// alone on the game-over screen, and Jump on it for a new run.
class AfterATakeover {
public:
    /// `moments` found for `data` beforehand: finding them plays the replay with the generator.
    AfterATakeover(const ReplayData& data, const ReplayTimeline& moments, std::uint64_t at)
        : watch(data, {}), viewer(watch, moments, pads, message, starts()) {
        watch.moveTo(at + 1);
        live.player = &watch.player();
        pads.pads[static_cast<std::size_t>(watch.game().input.joystickId)] = pad();
        idle.pads = pads.pads;
        EXPECT_TRUE(viewer.takeOver());
        sf::RenderWindow window(sf::VideoMode(400, 300, 32), "countdown");
        while (viewer.mode() == ReplayViewer::Mode::Countdown) viewer.playFrame(window, false, {}, {});
    }
    ~AfterATakeover() {
        Assets::resetMusic();
        Assets::resumeSound(0);
    }

    /// One live pass; false once the replay has none left to play.
    bool pass() {
        Game& game = watch.game();
        if (replaying && game.player->dead) {
            replaying = false;
            game.input.devices = &idle;
            live.player = nullptr;
        }
        if (!live.play(game)) return false;
        viewer.afterLivePass();
        return true;
    }
    /// Holds the replay's Jump down on its pad.
    void pressJump() {
        const JoyBinding& jump = watch.game().input.joyBinding.at(3);
        FakeDevices::Pad& held = idle.pads[static_cast<std::size_t>(watch.game().input.joystickId)];
        if (jump.isAxis)
            held.axis[static_cast<std::size_t>(jump.axis)] = jump.positive ? 100.f : -100.f;
        else
            held.buttonsDown.insert(static_cast<unsigned>(jump.button));
    }

    SeekableReplay watch;
    FakeDevices pads, idle;
    WindowMessage message;
    ReplayViewer viewer;
    GamePass live;          ///< the replay's player its input until the death
    bool replaying = true;  ///< the replay's passes, until the death they lead to

private:
    static ReplayViewer::Tries starts() {
        ReplayViewer::Tries tries;
        tries.begin = [](std::uint64_t) { return true; };
        return tries;
    }
    static FakeDevices::Pad pad() {
        FakeDevices::Pad connected;
        connected.connected = true;
        connected.buttonCount = 32;
        connected.hasAxis.fill(true);
        return connected;
    }
};

// death-restart dies in wave 3: taken over in wave 3's countdown, its death
// is the wave's, and F5 is offered for it once the game-over screen takes a
// restart, until the new run; taken over in wave 2's countdown, the death is
// in another wave than the one F5 goes back to, and nothing is offered. Nor
// is it for a death in the new run (struck down here), where F5 would still
// go back to the pass taken over at.
TEST(ReplayViewer, OffersTheWaveAgainOnlyAfterADeathInTheWaveTakenOver) {
    const ReplayData data = committedReplay("death-restart");
    const ReplayTimeline moments = ReplayTimeline::of(data);
    ASSERT_GE(moments.waveStarts.size(), 3u);
    ASSERT_EQ(moments.deaths.size(), 1u);
    struct Case {
        const char* what;
        std::uint64_t at;
        bool offers;
    };
    const Case cases[] = {
        {"in wave 3's countdown", moments.waveStarts[2].pass + 50, true},
        {"in wave 2's countdown", moments.waveStarts[1].pass + 50, false},
    };
    for (const Case& c : cases) {
        AfterATakeover session(data, moments, c.at);
        ASSERT_EQ(session.viewer.mode(), ReplayViewer::Mode::Live) << c.what;
        Game& game = session.watch.game();
        enum class Run { TakenOver, GameOver, New, NewGameOver } run = Run::TakenOver;
        int offered = 0, wrong = 0, restartPasses = 0, newRunPasses = 0, newRestartPasses = 0;
        while (newRestartPasses < 30 && newRunPasses < 2000 && session.pass()) {
            if (run == Run::TakenOver && game.player->dead) run = Run::GameOver;
            if (run == Run::GameOver && !game.player->dead) run = Run::New;
            if (run == Run::New && game.player->dead) run = Run::NewGameOver;
            const bool offers = session.viewer.offersWaveAgain();
            offered += offers;
            wrong += offers != (c.offers && run == Run::GameOver && game.acceptsRestart());
            if (run == Run::GameOver && game.acceptsRestart() && ++restartPasses == 30) session.pressJump();
            if (run == Run::New && ++newRunPasses == 150) {
                game.player->health = 1;
                game.player->hurt();
            }
            if (run == Run::NewGameOver && game.acceptsRestart()) ++newRestartPasses;
        }
        EXPECT_EQ(run, Run::NewGameOver) << c.what << ": no death in a new run";
        EXPECT_EQ(newRestartPasses, 30) << c.what;
        EXPECT_EQ(wrong, 0) << c.what;
        EXPECT_EQ(offered > 0, c.offers) << c.what << ": offered on " << offered << " passes";
    }
}

}  // namespace
