// The X display lost in the middle of a pass. The renderer speaks to the
// server at the first draw of each pass, so a display that goes away while a
// pass updates is found while that pass is drawn: its update is whole, and
// the session must be kept with that pass in it.
#include "FrameLoop.h"
#include "GameWindow.h"
#include "Heard.h"
#include "ReplayHarness.h"
#include "Shutdown.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// Every socket of this process shut, as if the server had gone: the window
// library's connection to it is one of them.
void loseTheDisplay() {
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds) return;
    while (dirent* entry = ::readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        struct stat info {};
        if (fd > 2 && ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode)) ::shutdown(fd, SHUT_RDWR);
    }
    ::closedir(fds);
}

// No key is ever down; the display goes in the update of frame `lossFrame`.
class LosingDevices : public BotDevices {
public:
    explicit LosingDevices(int lossFrame) : lossFrame(lossFrame) {}
    void beginFrame() override { ++frame; }
    bool isKeyPressed(int key) const override {
        if (frame == lossFrame && !lost) {
            lost = true;
            loseTheDisplay();
        }
        return BotDevices::isKeyPressed(key);
    }

private:
    int lossFrame;
    int frame = 0;
    mutable bool lost = false;
};

// A recorded session through the real frame loop, whose display goes in the
// update of its 40th pass. Xlib's handler ends the process; it never returns here.
[[noreturn]] void playUntilTheDisplayIsLost() {
    constexpr std::uint32_t kSeed = 4242;
    sf::RenderWindow window(sf::VideoMode(800, 600, 32), "Quillmarsh");
    const sf::Image noIcon;
    GameWindow screen(window, noIcon);
    LosingDevices devices(40);
    RecordingDevices recorder(devices, kSeed, 100);
    Random::seed(kSeed);
    Game game;
    game.input.devices = &recorder;
    ReplayReport report(game, 100);
    FrameLoop::Hooks session;
    session.livePass.recorder = &recorder;
    session.livePass.report = &report;
    // What the game would keep goes to standard error, which the test reads.
    Shutdown::onLostDisplay([&] {
        const std::uint64_t factsBefore = report.passes();
        if (!FrameLoop::closeCutPass(session)) return;
        std::fprintf(stderr, "kept %llu %llu %llu\n", static_cast<unsigned long long>(recorder.passCount()),
                     static_cast<unsigned long long>(factsBefore),
                     static_cast<unsigned long long>(report.passes()));
        for (unsigned char byte : recorder.encode(game)) std::fprintf(stderr, "%02x", byte);
        std::fprintf(stderr, "\n");
    });
    FrameLoop::run(screen, &game, session);
    std::_Exit(2);  // the loop ended without the display being lost
}

}  // namespace

TEST(LostDisplayDeathTest, WhileAPassIsDrawnKeepsThatPass) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string said;
    EXPECT_EXIT(playUntilTheDisplayIsLost(), ::testing::ExitedWithCode(Shutdown::kLostDisplayStatus),
                ::testing::MakeMatcher(new Heard(said)));

    const std::size_t at = said.find("kept ");
    ASSERT_NE(at, std::string::npos) << "the handler kept nothing:\n" << said;
    std::istringstream kept(said.substr(at + 5));
    std::uint64_t recorded = 0, factsBefore = 0, factsAfter = 0;
    std::string hex;
    kept >> recorded >> factsBefore >> factsAfter >> hex;
    // Found while the 40th pass was drawn: its facts were not yet noted.
    EXPECT_EQ(recorded, 40u);
    EXPECT_EQ(factsBefore, 39u) << "the display was not found lost while a pass was drawn";
    EXPECT_EQ(factsAfter, 40u);

    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    ReplayData data;
    std::string error;
    ASSERT_TRUE(ReplayFile::decode(bytes, data, error)) << error;
    EXPECT_EQ(data.passCount(), 40u);
    PassCanvas canvas(true);
    const PlaybackResult played = playBack(data, canvas);
    EXPECT_TRUE(played.verified) << played.verdict;
}
