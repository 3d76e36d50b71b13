// A close request ends the frame loop with status 0 on every screen. Each case
// opens a real window, puts the game in one screen and runs the frame loop;
// a second display connection watches the window until that screen is on
// it, then sends the request a window manager sends when the user clicks the
// close button.
#include "FrameLoop.h"
#include "GameWindow.h"
#include "GameTestSupport.h"
#include "Player.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Bool, Status...) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A point of the 800x600 window and the colour the screen shows there.
struct Spot {
    int x, y;
    sf::Color colour;
};

// The colour of one pixel of the window, or nothing while it is not shown.
bool readPixel(Display* display, Window window, int x, int y, sf::Color& colour) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    auto channel = [pixel](unsigned long mask) {
        unsigned long value = pixel & mask;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            value >>= 1;
        }
        return static_cast<sf::Uint8>(value);
    };
    colour = sf::Color(channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask));
    XDestroyImage(image);
    return true;
}

bool near(sf::Color a, sf::Color b) {
    auto close = [](int u, int v) { return std::abs(u - v) <= 3; };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

// Watches the window from its own display connection until every spot shows
// its colour (or 30 seconds pass), then asks the window to close.
class CloseRequester {
public:
    CloseRequester(sf::WindowHandle window, std::vector<Spot> spots)
        : thread([this, window, spots] { watchThenClose(window, spots); }) {}
    ~CloseRequester() {
        if (thread.joinable()) thread.join();
    }
    CloseRequester(const CloseRequester&) = delete;
    CloseRequester& operator=(const CloseRequester&) = delete;

    /// Whether the screen was seen before the request went out.
    bool sawScreen() {
        if (thread.joinable()) thread.join();
        return seen;
    }

private:
    void watchThenClose(Window window, const std::vector<Spot>& spots) {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!seen && std::chrono::steady_clock::now() < giveUp) {
            bool all = true;
            for (const Spot& spot : spots) {
                sf::Color colour;
                all = all && readPixel(display, window, spot.x, spot.y, colour) &&
                      near(colour, spot.colour);
            }
            seen = all;
            if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XCloseDisplay(display);  // flushes the request
    }

    std::atomic<bool> seen{false};
    std::thread thread;
};

const sf::Color kStone(78, 74, 78), kPaper(222, 238, 214), kBlack(0, 0, 0);
// Paper under the pause's black at alpha 100.
const sf::Color kDimmedPaper(135, 145, 130);

// Lets the player drop in and land on the central platform.
void landPlayer(Game& game) {
    for (int i = 0; i < 90; ++i) game.update();
}

struct Screen {
    const char* name;
    std::function<void(Game&, FakeDevices&)> enter;
    std::vector<Spot> spots;
    std::function<bool(const Game&)> stillShown;
};

const Screen kScreens[] = {
    {"Title", [](Game& game, FakeDevices& keys) { game.input.devices = &keys; },
     {{40, 40, kStone}, {20, 560, kStone}},
     [](const Game& game) { return game.titleActive; }},
    {"Arena",
     [](Game& game, FakeDevices& keys) {
         skipTitle(game, keys);
         landPlayer(game);
     },
     // Open air, and the left wall.
     {{120, 96, kPaper}, {16, 296, kStone}},
     [](const Game& game) { return !game.titleActive && !game.paused && !game.player->dead; }},
    {"Paused",
     [](Game& game, FakeDevices& keys) {
         skipTitle(game, keys);
         landPlayer(game);
         keys.press(sf::Keyboard::Escape);
         game.update();
     },
     {{120, 96, kDimmedPaper}},
     [](const Game& game) { return game.paused; }},
    {"GameOver",
     [](Game& game, FakeDevices& keys) {
         skipTitle(game, keys);
         landPlayer(game);
         game.player->health = 1;
         game.player->hurt();
     },
     // The darkness has closed in on the body on the central platform, with
     // light left just above it (a new window is black all over).
     {{60, 500, kBlack}, {760, 500, kBlack}, {300, 150, kPaper}},
     [](const Game& game) { return game.player->dead; }},
    {"Ending",
     [](Game& game, FakeDevices& keys) {
         game.input.devices = &keys;
         game.titleActive = false;
         game.bossDefeated = true;
         game.endingActive = true;
     },
     // The night: the dark sky over the grey globe.
     {{400, 10, kBlack}, {340, 300, kStone}},
     [](const Game& game) { return game.endingActive && game.endingNightPhase; }},
};

void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

class CloseRequest : public ::testing::TestWithParam<Screen> {};

TEST_P(CloseRequest, EndsTheFrameLoopWithStatusZero) {
    const Screen& screen = GetParam();
    sf::RenderWindow window(sf::VideoMode(800, 600, 32), "Quillmarsh", sf::Style::Default,
                            sf::ContextSettings());
    window.setKeyRepeatEnabled(false);
    FakeDevices keys;
    Game game;
    screen.enter(game, keys);

    CloseRequester requester(window.getSystemHandle(), screen.spots);
    const sf::Image noIcon;
    GameWindow gameWindow(window, noIcon);
    const int status = FrameLoop::run(gameWindow, game);

    EXPECT_TRUE(requester.sawScreen()) << "the screen never showed in the window";
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(window.isOpen());
    EXPECT_TRUE(screen.stillShown(game));
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, CloseRequest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
