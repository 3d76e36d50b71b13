#include "FileSizeLimit.h"
#include "FrameLoop.h"
#include "Game.h"
#include "GameTestSupport.h"
#include "GameWindow.h"
#include "Level.h"
#include "PracticeMark.h"
#include "Random.h"
#include "ReplayHarness.h"
#include "ScopedEnvironment.h"
#include "ScratchFolder.h"
#include "Screenshot.h"
#include "ViewerWindow.h"
#include "WindowMessage.h"
#include "WindowPicture.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, Status...) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// A pass drawn the usual way, straight into a target of the picture's size.
sf::Image drawnStraight(Game& game, sf::Vector2u size) {
    // The viewport is set to the whole target, which changes the game's view, so this is used on
    // the twin and not on the game whose view is checked later. display() comes before the copy,
    // as a render texture's contents are complete only then.
    sf::RenderTexture target;
    target.create(size.x, size.y);
    target.clear(GameWindow::paper);
    game.view.setViewport(sf::FloatRect(0, 0, 1, 1));
    game.draw(target);
    target.display();
    return target.getTexture().copyToImage();
}

// What the window holds now (drawn, not yet displayed).
sf::Image windowPixels(sf::RenderWindow& window) {
    sf::Texture texture;
    texture.create(window.getSize().x, window.getSize().y);
    texture.update(window);
    return texture.copyToImage();
}

bool samePixels(const sf::Image& a, const sf::Image& b) {
    // The sizes are compared first, so memcmp never reads past the smaller image; a pixel takes 4
    // bytes.
    return a.getSize() == b.getSize() &&
           std::memcmp(a.getPixelsPtr(), b.getPixelsPtr(), 4u * a.getSize().x * a.getSize().y) == 0;
}

// The pixels of `shot` amid a 3x3 square of their own colour that `window`
// does not show at their place in `area` (scaled to it): a picture drawn
// elsewhere or of another pass shows many.
int misplacedPixels(const sf::Image& shot, const sf::Image& window, const sf::IntRect& area) {
    int wrong = 0;
    const sf::Vector2u size = shot.getSize();
    // Looks at one pixel in 49. Starting at 1 and stopping one short of the edge keeps the 3x3
    // square inside the image, and y + 1 < size.y, unlike a subtraction, cannot wrap round at size
    // 0.
    for (unsigned y = 1; y + 1 < size.y; y += 7) {
        for (unsigned x = 1; x + 1 < size.x; x += 7) {
            const sf::Color colour = shot.getPixel(x, y);
            bool even = true;
            for (unsigned dy = 0; dy < 3; ++dy)
                for (unsigned dx = 0; dx < 3; ++dx) even = even && shot.getPixel(x + dx - 1, y + dy - 1) == colour;
            // The pixel's centre is scaled, not its corner: for a 1200x900 shot shown at 1280x960
            // below a 32-pixel bar, y = 1 gives 32 + 1.5 * 960 / 900 = 33.6, so row 33.
            const auto wx = static_cast<unsigned>(area.left + (x + 0.5) * area.width / size.x);
            const auto wy = static_cast<unsigned>(area.top + (y + 0.5) * area.height / size.y);
            if (even && window.getPixel(wx, wy) != colour) ++wrong;
        }
    }
    return wrong;
}

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture with no two neighbouring pixels alike, and no run a PNG packs small.
sf::Image noise(unsigned width, unsigned height) {
    sf::Image image;
    image.create(width, height);
    unsigned state = 12345;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            // The fixed start makes every call give the same picture. The low byte is left out, as
            // the lowest bits of such a generator repeat after a few steps.
            state = state * 1103515245u + 12345u;
            image.setPixel(x, y, sf::Color(static_cast<sf::Uint8>(state >> 24), static_cast<sf::Uint8>(state >> 16),
                                           static_cast<sf::Uint8>(state >> 8)));
        }
    return image;
}

// Sends `window` a press of F12 as the X server sends a real one: the window
// library reads it among the window's events, as the frame loop polls them.
void pressF12(sf::WindowHandle window) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(display, XK_F12);
    XSendEvent(display, window, True, KeyPressMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
}

const std::string kSaved = "Screenshot saved: ";

// What a frame loop showed when F12 was pressed over a message: the window
// as it was drawn on the shot's frame, the shot, and what the window drew
// over the game there, in window pixels.
struct ShotOverAMessage {
    sf::Image window, shot;
    std::vector<sf::IntRect> over;
};

}  // namespace

// The cases fit a 400x300 picture enlarged by whole steps, rounded down but never below 1:
// 1920x1080 shows a picture 1440 wide, 1440 / 400 = 3.6, so 3, while 200x150 still gives 1.
TEST(Screenshot, TheScaleIsTheWholePixelsOfThePictureWithoutTheBars) {
    struct Case {
        sf::Vector2u window;
        bool fullscreen;
        unsigned scale;
    };
    const Case cases[] = {
        {{800, 600}, false, 2},     {{1000, 750}, false, 2},   {{1199, 899}, false, 2},
        {{1200, 900}, false, 3},    {{400, 300}, false, 1},    {{200, 150}, false, 1},
        {{1280, 1024}, true, 3},    {{1920, 1080}, true, 3},   {{1366, 768}, true, 2},
        {{3840, 2160}, true, 7},
    };
    for (const Case& c : cases) {
        const sf::FloatRect viewport =
            c.fullscreen ? GameWindow::letterbox(c.window) : sf::FloatRect(0, 0, 1, 1);
        EXPECT_EQ(Screenshot::scaleFor(c.window, viewport), c.scale)
            << c.window.x << "x" << c.window.y << (c.fullscreen ? " fullscreen" : "");
    }
}

// A shaking arena takes two random numbers a drawn pass and counts the shake
// down by one: a pass drawn twice for its shot would take four and two.
TEST(Screenshot, TheShotIsThePassTheWindowShowsDrawnOnce) {
    struct Case {
        const char* what;
        bool fullscreen;
        sf::Vector2u shotSize;
        sf::IntRect picture;  // in the window
    };
    const Case cases[] = {
        {"800x600 window", false, {800, 600}, {0, 0, 800, 600}},
        {"fullscreen at 1280x1024", true, {1200, 900}, {0, 32, 1280, 960}},
    };
    for (const Case& c : cases) {
        sf::RenderWindow window;
        sf::Image icon;
        GameWindow screen(window, icon);
        screen.open(c.fullscreen, {800, 600});
        // The window is as high as the picture and two equal bars: 960 + 2 * 32 = 1024.
        ASSERT_EQ(window.getSize(), sf::Vector2u(c.picture.width, c.picture.height + 2 * c.picture.top))
            << c.what << ": the test display is 1280x1024";

        // Each game is built right after the same seed, so whatever its construction draws at
        // random comes out alike.
        Random::seed(3);
        Game twin;
        Random::seed(3);
        Game game;
        for (Game* g : {&twin, &game}) {
            g->titleActive = false;
            g->level.shake(5, 20);
        }
        Random::seed(9);
        const sf::Image expected = drawnStraight(twin, c.shotSize);
        // The number that follows the twin's drawing marks how far the generator went; drawPass()
        // must leave it at the same place.
        const int nextDraw = Random::next();

        Random::seed(9);
        Screenshot shot;
        ASSERT_TRUE(shot.make(Screenshot::scaleFor(window.getSize(), screen.pictureViewport())));
        screen.clear();
        shot.drawPass(screen, game);
        EXPECT_EQ(Random::next(), nextDraw) << c.what;
        EXPECT_EQ(game.level.shakeDuration, twin.level.shakeDuration) << c.what;
        const sf::Image image = shot.image();
        ASSERT_EQ(image.getSize(), c.shotSize) << c.what;
        EXPECT_TRUE(samePixels(image, expected)) << c.what;
        EXPECT_EQ(game.view.getViewport(), screen.pictureViewport()) << c.what;

        const sf::Image shown = windowPixels(window);
        EXPECT_EQ(misplacedPixels(image, shown, c.picture), 0) << c.what;
        // Rows 31 and 992 are the last of the upper bar and the first of the lower one, as 32 +
        // 960 = 992.
        if (c.picture.top > 0) {
            EXPECT_EQ(shown.getPixel(640, c.picture.top - 1), sf::Color::Black) << "bar above";
            EXPECT_EQ(shown.getPixel(640, c.picture.top + c.picture.height), sf::Color::Black)
                << "bar below";
        } else {
            // Shot and window are both 800x600 here, so nothing is scaled and every pixel must
            // match.
            EXPECT_TRUE(samePixels(shown, image)) << c.what << ": the window shows the shot as it is";
        }
    }
}

TEST(Screenshot, NamedAfterTheLocalTime) {
    struct Case {
        const char* tz;
        std::time_t when;
        const char* name;
    };
    const Case cases[] = {
        {"UTC0", 1797429787, "2026-12-16_14-03-07"},
        {"XYZ-2", 1797429787, "2026-12-16_16-03-07"},
        {"ABC15", 1797429787, "2026-12-15_23-03-07"},
        {"UTC0", 0, "1970-01-01_00-00-00"},
    };
    for (const Case& c : cases) {
        ScopedEnvironment env;
        // In a POSIX TZ string the offset counts hours west of UTC: XYZ-2 is two hours ahead, so
        // 14:03 becomes 16:03, and ABC15 is fifteen behind, 23:03 of the day before. tzset() makes
        // the C library read each new TZ.
        env.set("TZ", c.tz);
        ::tzset();
        EXPECT_EQ(Screenshot::nameAt(c.when), c.name) << c.tz;
    }
    ::tzset();
}

// A taken name, even by a folder, gets the next number; the files before
// stay as they were, and no temporary file is left beside them.
TEST(Screenshot, SavedWholeUnderTheTimeAndNeverOverAnything) {
    ScratchFolder scratch;
    const std::string folder = scratch.path + "/Pictures/Quillmarsh";
    const std::time_t when = 1797429787;
    const std::string base = folder + "/" + Screenshot::nameAt(when);
    const sf::Image image = noise(40, 30);
    std::string error, first;
    for (const char* suffix : {"", "-2", "-3", "-5"}) {
        // The folder takes number 4 just before the last save, which must pass over it to 5.
        if (std::string(suffix) == "-5") ::mkdir((base + "-4.png").c_str(), 0700);
        const std::string path = Screenshot::save(image, folder, when, error);
        ASSERT_EQ(path, base + suffix + ".png") << error;
        sf::Image read;
        ASSERT_TRUE(read.loadFromFile(path));
        EXPECT_TRUE(samePixels(read, image)) << path;
        struct stat info;
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0644u) << path;
        if (first.empty()) first = contentsOf(path);
    }
    EXPECT_EQ(contentsOf(base + ".png"), first);
    // The whole listing is compared, so a temporary left behind would show as a sixth name.
    const std::vector<std::string> names = scratch.entries(folder);
    const std::string name = Screenshot::nameAt(when);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{name + ".png", name + "-2.png", name + "-3.png", name + "-4.png",
                                     name + "-5.png"}));
}

// Tests run as root, which no permission stops: a file where the folder
// should be, or a file size limit, makes the save fail.
TEST(Screenshot, AFailedSaveSaysWhyAndLeavesNothing) {
    ScratchFolder scratch;
    const std::string blocker = scratch.path + "/Pictures";
    std::ofstream(blocker) << "not a folder";
    const std::string folder = scratch.path + "/Quillmarsh";
    struct Case {
        const char* what;
        std::string folder;
        bool diskFull;
        const char* said;
    };
    const Case cases[] = {
        {"the folder cannot be made", blocker + "/Quillmarsh", false, "Pictures"},
        {"no folder known", "", false, "HOME"},
        {"the disk is full", folder, true, "disk full"},
    };
    for (const Case& c : cases) {
        std::string error, path;
        {
            std::optional<FileSizeLimit> limit;
            // The noise has 400 * 300 * 3 = 360000 bytes of colour, far more than 4096 even as a
            // PNG. The limit ends with this block, before the checks run.
            if (c.diskFull) limit.emplace(4096);
            path = Screenshot::save(noise(400, 300), c.folder, 1797429787, error);
        }
        EXPECT_EQ(path, "") << c.what;
        EXPECT_NE(error.find(c.said), std::string::npos) << c.what << ": " << error;
    }
    EXPECT_EQ(contentsOf(blocker), "not a folder");
    EXPECT_TRUE(scratch.entries(folder).empty()) << "a file left after the disk was full";
}

// F12 through the frame loop while the window shows a message: in a session
// of the player's own, in a try at a replay (its PRACTICE mark too), and
// over a watched replay's held picture (its band too). The shot is the
// game's picture alone: the window's pixels are the shot's everywhere but
// where the window drew over the game, and there nearly all differ.
TEST(Screenshot, HoldsTheGameAloneNotWhatTheWindowShowsOverIt) {
    ScratchFolder scratch;
    ScopedEnvironment env;
    env.set("HOME", scratch.path.c_str());
    env.set("XDG_CONFIG_HOME", (scratch.path + "/config").c_str());
    const ReplayData victory = committedReplay("victory");
    const FakeDevices noPads;
    BotDevices bot;

    // Runs `session`'s loop in `window`: a message on the first frame
    // `ready` holds, F12 on the frame after, until the shot is said.
    const auto shotOver = [&](sf::RenderWindow& window, FrameLoop::Hooks& session, GameWindow& screen,
                              Game* game, const std::function<bool()>& ready) {
        ShotOverAMessage seen;
        int frame = 0, messageAt = 0;
        std::string path;
        session.frameDrawn = [&] {
            const std::string& text = session.message.text();
            if (path.empty() && text.rfind(kSaved, 0) == 0) {
                path = text.substr(kSaved.size());
                seen.window = windowPicture(window);
            }
        };
        session.frameShown = [&] {
            ++frame;
            if (messageAt == 0 && ready()) {
                messageAt = frame;
                session.message.show("Cannot try the wave again: no wave began in this run.");
            }
            if (messageAt != 0 && frame == messageAt + 1) pressF12(window.getSystemHandle());
            if (!path.empty() || frame > 5000) window.close();
        };
        FrameLoop::run(screen, game, session);
        EXPECT_FALSE(path.empty()) << "no screenshot said";
        EXPECT_TRUE(seen.shot.loadFromFile(path)) << path;
        const std::size_t lines = WindowMessage::linesOf(kSaved + path, *Assets::getDefaultFont(),
                                                         WindowMessage::kTextWidth).size();
        seen.over.push_back(scaledToWindow(WindowMessage::stripArea(lines), window.getSize()));
        return seen;
    };

    struct Case {
        const char* what;
        std::function<ShotOverAMessage()> shoot;
    };
    const std::vector<Case> cases = {
        {"a session of the player's own",
         [&] {
             sf::RenderWindow window(sf::VideoMode(800, 600, 32), "Quillmarsh");
             const sf::Image noIcon;
             GameWindow screen(window, noIcon);
             FakeDevices keys;
             Game game;
             skipTitle(game, keys);
             FrameLoop::Hooks session;
             session.unpaced = true;
             return shotOver(window, session, screen, &game, [] { return true; });
         }},
        {"a try, live",
         [&] {
             ReplayViewer::Tries hooks;
             ViewerWindow* viewing = nullptr;
             hooks.begin = [&](std::uint64_t) {
                 viewing->watch.game().input.devices = &bot;
                 return true;
             };
             ViewerWindow viewer(victory, noPads, hooks);
             viewing = &viewer;
             viewer.viewer.takeOverAt(viewer.viewer.timeline().waveStarts.at(0).pass);
             ShotOverAMessage seen = shotOver(viewer.window, viewer.session, viewer.screen, nullptr,
                                              [&] { return viewer.viewer.mode() == ReplayViewer::Mode::Live; });
             EXPECT_TRUE(showsPracticeMark(seen.window)) << "no mark in the window";
             seen.over.push_back(scaledToWindow(PracticeMark::plateArea(), seen.window.getSize()));
             return seen;
         }},
        {"a watched replay's held picture",
         [&] {
             ViewerWindow viewer(victory, noPads);
             viewer.viewer.moveTo(viewer.viewer.timeline().waveStarts.at(0).pass);
             viewer.viewer.onKeyPressed([] {
                 sf::Event::KeyEvent space{};
                 space.code = sf::Keyboard::Space;
                 return space;
             }());
             ShotOverAMessage seen = shotOver(viewer.window, viewer.session, viewer.screen, nullptr,
                                              [&] { return viewer.viewer.holdsPicture(); });
             // The viewer's band, along the bottom while paused.
             seen.over.push_back(scaledToWindow(sf::FloatRect(0, 272, 400, 28), seen.window.getSize()));
             return seen;
         }},
    };
    for (const Case& c : cases) {
        const ShotOverAMessage seen = c.shoot();
        ASSERT_EQ(seen.shot.getSize(), sf::Vector2u(800, 600)) << c.what;
        ASSERT_EQ(seen.window.getSize(), sf::Vector2u(800, 600)) << c.what;
        int outsideDiffering = 0;
        std::vector<int> inside(seen.over.size()), insideDiffering(seen.over.size());
        for (unsigned y = 0; y < 600; ++y)
            for (unsigned x = 0; x < 800; ++x) {
                const bool differs = seen.window.getPixel(x, y) != seen.shot.getPixel(x, y);
                bool over = false;
                for (std::size_t i = 0; i < seen.over.size(); ++i) {
                    if (!seen.over[i].contains(static_cast<int>(x), static_cast<int>(y))) continue;
                    over = true;
                    ++inside[i];
                    insideDiffering[i] += differs;
                }
                if (!over) outsideDiffering += differs;
            }
        EXPECT_EQ(outsideDiffering, 0) << c.what << ": the shot is not the pass the window shows";
        for (std::size_t i = 0; i < seen.over.size(); ++i)
            EXPECT_GT(insideDiffering[i], inside[i] * 9 / 10)
                << c.what << ": the shot holds what the window drew over the game, area " << i;
    }
}
