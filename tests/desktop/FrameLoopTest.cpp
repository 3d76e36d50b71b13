#include "FrameLoop.h"
#include "GameWindow.h"
#include "ReplayHarness.h"
#include "ReplayTimeline.h"
#include "ReplayViewer.h"
#include "SeekableReplay.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include <gtest/gtest.h>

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
