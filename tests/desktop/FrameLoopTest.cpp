#include "FrameLoop.h"
#include "FrameSchedule.h"
#include "Game.h"
#include "GameDigest.h"
#include "PlaybackDevices.h"
#include "GameWindow.h"
#include "Random.h"
#include "RefreshSchedule.h"
#include "ReplayHarness.h"
#include "ReplayTimeline.h"
#include "ReplayViewer.h"
#include "SeekableReplay.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A schedule that says, frame by frame, the passes given, then closes the window.
class ScriptedSchedule : public FrameSchedule {
public:
    ScriptedSchedule(std::vector<int> dues, sf::RenderWindow& window) : dues(std::move(dues)), window(window) {}
    int passesDue() override { return dues[frame]; }
    void frameShown(std::int64_t) override {
        if (++frame == dues.size()) window.close();
    }
    bool verticalSync() const override { return false; }
    bool keepsPicture() const override { return true; }

    std::vector<int> dues;
    std::size_t frame = 0;
    sf::RenderWindow& window;
};

// A clock that moves half a refresh at each look: the frame's start and its
// swap's return half a refresh apart, a refresh from one frame to the next.
class RefreshClock : public FramePacer::Clock {
public:
    explicit RefreshClock(double hertz) : step(static_cast<std::int64_t>(5e8 / hertz)) {}
    std::int64_t now() override { return time += step; }
    void sleepUntil(std::int64_t until) override { time = std::max(time, until); }
    std::int64_t step;
    std::int64_t time = 1000000000;
};

sf::Image pictureOf(sf::RenderWindow& window) {
    sf::Texture texture;
    texture.create(window.getSize().x, window.getSize().y);
    texture.update(window);
    return texture.copyToImage();
}

bool samePicture(const sf::Image& a, const sf::Image& b) {
    return a.getSize() == b.getSize() &&
           std::equal(a.getPixelsPtr(), a.getPixelsPtr() + 4 * a.getSize().x * a.getSize().y, b.getPixelsPtr());
}

}  // namespace

TEST(FrameLoop, ResizedWindowsAreKeptAt4By3) {
    struct Case {
        unsigned width, height;
        sf::Vector2u expected;
    };
    const Case cases[] = {
        {1000, 600, {1000, 750}},  // too wide: height follows the width
        {800, 900, {1200, 900}},   // too tall: width follows the height
        {800, 600, {800, 600}},
        {401, 300, {401, 300}},    // 300.75 truncated
        {1, 1, {1, 1}},            // 1.33 truncated
        {2, 1, {2, 1}},            // 1.5 truncated
        {3, 4, {5, 4}},            // 5.33 truncated
        {1600, 1200, {1600, 1200}},
        {0, 600, {0, 600}},        // zero sizes come back as they are
        {800, 0, {800, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameLoop::keepAspect(c.width, c.height), c.expected)
            << c.width << " x " << c.height;
}

TEST(FrameLoop, EveryExactFourByThreeSizeIsLeftAlone) {
    for (unsigned n = 1; n <= 2000; ++n)
        ASSERT_EQ(FrameLoop::keepAspect(4 * n, 3 * n), sf::Vector2u(4 * n, 3 * n)) << n;
}

// The icon is read at the image's own size, whatever the picture holds.
TEST(FrameLoop, IconsOfAnySizeAreReadWithinTheImage) {
    sf::RenderWindow window(sf::VideoMode(64, 48), "icon");
    for (sf::Vector2u size : {sf::Vector2u(32, 32), sf::Vector2u(16, 16), sf::Vector2u(48, 20),
                              sf::Vector2u(0, 0)}) {
        sf::Image icon;
        if (size.x > 0) icon.create(size.x, size.y, sf::Color(109, 194, 202));
        FrameLoop::setIcon(window, icon);
        EXPECT_TRUE(window.isOpen());
    }
}

// The verdict of a watched replay can be said as soon as it ends: the loop
// says so once, at its last pass, then keeps the last picture up until the
// window is closed, five frames later.
TEST(FrameLoop, AWatchedReplaySaysOnceThatItHasEnded) {
    PassCanvas canvas(false);
    RecordedSession recorded(77, canvas);
    for (int pass = 0; pass < 90; ++pass) {
        if (pass % 20 < 10)
            recorded.devices.press(sf::Keyboard::A);
        else
            recorded.devices.release(sf::Keyboard::A);
        recorded.pass();
    }
    ReplayData data;
    std::string error;
    ASSERT_TRUE(ReplayFile::decode(recorded.recorder.encode(*recorded.game), data, error)) << error;

    sf::RenderWindow window(sf::VideoMode(800, 600, 32), "Quillmarsh replay");
    const sf::Image noIcon;
    GameWindow screen(window, noIcon);
    const FakeDevices devices;
    SeekableReplay watch(data, {});
    FrameLoop::Hooks session;
    ReplayViewer viewer(watch, ReplayTimeline{}, devices, session.message, {});
    session.viewer = &viewer;
    session.unpaced = true;
    int endings = 0, framesAfterTheEnd = 0;
    std::uint64_t endedAt = 0;
    bool verified = false;
    session.replayEnded = [&] {
        ++endings;
        endedAt = watch.player().pass();
        verified = watch.player().finish(watch.game());
    };
    session.frameShown = [&] {
        if (endings > 0 && ++framesAfterTheEnd == 5) window.close();
    };
    EXPECT_EQ(FrameLoop::run(screen, nullptr, session), 0);
    EXPECT_EQ(endings, 1);
    EXPECT_EQ(endedAt, 90u);
    EXPECT_TRUE(verified) << watch.player().verdict();
}

// A refresh with no pass due shows the picture kept from the last one painted
// and runs nothing of the game: its state and the random numbers stay as they
// were. One with three due plays all three, and the picture is the third's.
// Played so, the game is the one its passes make by themselves: the session
// is recorded (whether each pass updated: the window may lose the focus to
// another test's) and played back pass by pass beside it.
TEST(FrameLoop, ARefreshPlaysThePassesDueOrShowsTheKeptPicture) {
    const std::vector<int> dues = {1, 0, 3, 0, 0, 2, 1};
    sf::RenderWindow window(sf::VideoMode(400, 300, 32), "Quillmarsh");
    const sf::Image noIcon;
    GameWindow screen(window, noIcon);
    PassCanvas unseen(false);
    RecordedSession recorded(9, unseen);
    recorded.devices.press(sf::Keyboard::A);  // on the title screen, the key held is being bound: the game moves
    ScriptedSchedule schedule(dues, window);
    FrameLoop::Hooks hooks;
    hooks.schedule = &schedule;
    hooks.livePass.recorder = &recorded.recorder;
    std::vector<std::uint64_t> digests;
    std::vector<sf::Image> pictures;
    hooks.frameDrawn = [&] {
        digests.push_back(GameDigest::of(*recorded.game));
        pictures.push_back(pictureOf(window));
    };
    EXPECT_EQ(FrameLoop::run(screen, recorded.game.get(), hooks), 0);
    const int drawAfter = Random::next();
    ASSERT_EQ(digests.size(), dues.size());
    ReplayData data;
    std::string error;
    ASSERT_TRUE(ReplayFile::decode(recorded.recorder.encode(*recorded.game), data, error)) << error;
    EXPECT_EQ(data.passCount(), 7u);

    // The same passes, one by one, the last of each frame painted as the loop paints.
    sf::RenderWindow referenceWindow(sf::VideoMode(400, 300, 32), "reference");
    GameWindow reference(referenceWindow, noIcon);
    Random::seed(data.seed);
    Game same;
    PlaybackDevices player(data);
    same.input.devices = &player;
    GamePass pass;
    pass.player = &player;
    for (std::size_t frame = 0; frame < dues.size(); ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame) + ", " + std::to_string(dues[frame]) + " due");
        for (int n = 1; n <= dues[frame]; ++n) {
            if (n < dues[frame]) {
                ASSERT_TRUE(pass.play(same));
                continue;
            }
            ASSERT_TRUE(pass.play(same, true, [&] {
                reference.clear();
                same.view.setViewport(reference.pictureViewport());
                same.draw(referenceWindow);
            }));
            EXPECT_TRUE(samePicture(pictures[frame], pictureOf(referenceWindow))) << "not the last pass's picture";
        }
        EXPECT_EQ(digests[frame], GameDigest::of(same));
        if (dues[frame] == 0) {
            EXPECT_EQ(digests[frame], digests[frame - 1]);
            EXPECT_TRUE(samePicture(pictures[frame], pictures[frame - 1])) << "not the kept picture";
        }
    }
    EXPECT_EQ(drawAfter, Random::next()) << "another count of random numbers drawn";
    EXPECT_TRUE(player.finish(same)) << player.verdict();
}

// A committed replay watched on a simulated 144 Hz display, each pass shown 2
// or 3 refreshes and many refreshes playing none, verifies: the passes are the
// same whatever the schedule.
TEST(FrameLoop, ACommittedReplayVerifiesOnTheBeatOfA144HzDisplay) {
    const ReplayData data = committedReplay("death-restart");
    sf::RenderWindow window(sf::VideoMode(160, 120, 32), "Quillmarsh replay");
    const sf::Image noIcon;
    GameWindow screen(window, noIcon);
    const FakeDevices devices;
    SeekableReplay watch(data, {});
    FrameLoop::Hooks session;
    ReplayViewer viewer(watch, ReplayTimeline{}, devices, session.message, {});
    session.viewer = &viewer;
    RefreshClock clock(144);
    RefreshSchedule schedule(clock, 144, data.speedPercent);
    session.schedule = &schedule;
    session.clock = &clock;
    std::uint64_t frames = 0, framesWithoutAPass = 0, lastShown = 0;
    bool verified = false, ended = false;
    session.replayEnded = [&] {
        ended = true;
        verified = watch.player().finish(watch.game());
    };
    session.frameShown = [&] {
        ++frames;
        if (viewer.passShown() == lastShown) ++framesWithoutAPass;
        lastShown = viewer.passShown();
        if (ended) window.close();
    };
    EXPECT_EQ(FrameLoop::run(screen, nullptr, session), 0);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(verified) << watch.player().verdict();
    EXPECT_FALSE(schedule.givenUp());
    EXPECT_EQ(watch.player().pass(), data.passCount());
    // 2.4 refreshes a pass, within a refresh a wave.
    EXPECT_NEAR(static_cast<double>(frames) / data.passCount(), 2.4, 0.01);
    EXPECT_GT(framesWithoutAPass, frames / 2);
}

// Every committed replay played refresh by refresh as the schedule of a
// simulated 144 Hz display decides, the last pass of each refresh painted and
// those before it unpainted, as the frame loop plays them, verifies.
TEST(FrameLoop, EveryCommittedReplayVerifiesOnTheScheduleOfA144HzDisplay) {
    sf::RenderTexture picture;
    ASSERT_TRUE(picture.create(160, 120));
    for (const char* name : {"death-restart", "victory"}) {
        SCOPED_TRACE(name);
        const ReplayData data = committedReplay(name);
        SeekableReplay watch(data, {});
        RefreshClock clock(144);
        RefreshSchedule schedule(clock, 144, data.speedPercent);
        std::uint64_t frames = 0, framesWithoutAPass = 0;
        for (bool playing = true; playing; ++frames) {
            const int due = schedule.passesDue();
            if (due == 0) ++framesWithoutAPass;
            for (int pass = 1; pass <= due && playing; ++pass) {
                if (pass < due) {
                    playing = watch.playPass();
                } else {
                    playing = watch.playPass([&] {
                        picture.clear();
                        watch.game().draw(picture);
                    });
                }
            }
            schedule.frameShown(clock.now());
        }
        EXPECT_TRUE(watch.player().finish(watch.game())) << watch.player().verdict();
        EXPECT_EQ(watch.player().pass(), data.passCount());
        EXPECT_FALSE(schedule.givenUp());
        EXPECT_NEAR(static_cast<double>(frames) / data.passCount(), 2.4, 0.01);
        EXPECT_GT(framesWithoutAPass, frames / 2);
    }
}
