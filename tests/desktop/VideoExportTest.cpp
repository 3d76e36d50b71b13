// The video export through the real binary: a short segment of a committed
// replay, read back with FFmpeg's command-line tools, against the game's own
// drawing of the same passes and against a longer export of the same place.

#include "ReplayHarness.h"
#include "ScratchFolder.h"
#include "VideoExport.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sys/wait.h>
#include <string>
#include <vector>

#ifndef QUILLMARSH_BINARY
#error "QUILLMARSH_BINARY is the game's path, set by tests/CMakeLists.txt"
#endif

namespace {

TEST(VideoExport, TheSegmentHoldsThePassesFromItsStartToBeforeItsEnd) {
    struct Case {
        std::int64_t from;
        std::optional<std::int64_t> to;
        int speed;
        std::uint64_t first, end;
    };
    const std::uint64_t passes = 6000;
    const Case cases[] = {
        {0, std::nullopt, 100, 0, 6000},
        {1000000, 2000000, 100, 60, 120},       // pass 120 begins at 2 s: not in
        {1000001, 2000001, 100, 61, 121},       // a pass a microsecond before is not in, one after is
        {95500000, std::nullopt, 100, 5730, 6000},
        {1000000, 2000000, 90, 54, 108},        // 54 passes a second at 90 %
        {10000, 20000, 90, 1, 2},               // 0.54 and 1.08 passes: pass 1 alone
        {1000, 2000, 100, 1, 1},                // no pass begins between 1 and 2 ms
        {0, 500000000, 100, 0, 6000},           // past the end: the end
        {200000000, std::nullopt, 100, 6000, 6000},  // starting past the end: nothing
    };
    for (const Case& c : cases) {
        const VideoExport::Segment segment = VideoExport::segmentOf(c.from, c.to, passes, c.speed);
        EXPECT_EQ(segment.first, c.first) << c.from << " us at " << c.speed << " %";
        EXPECT_EQ(segment.end, c.end) << c.from << " us at " << c.speed << " %";
    }
}

// Runs a command with the game's files in `home`; its output goes to `log`.
int runQuietly(const std::string& home, const std::string& command, const std::string& log) {
    const std::string line = "env HOME='" + home + "' XDG_CONFIG_HOME='" + home + "/config' XDG_DATA_HOME='" +
                             home + "/data' " + command + " > '" + log + "' 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string outputOf(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
        ::pclose(pipe);
    }
    return out;
}

// One stream's entry as ffprobe gives it, e.g. "nb_frames" of the video.
std::string probe(const std::string& file, const std::string& stream, const std::string& entry) {
    std::string value = outputOf("ffprobe -v error -select_streams " + stream + " -count_frames -show_entries stream=" +
                                 entry + " -of default=noprint_wrappers=1:nokey=1 '" + file + "'");
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
}

// The decoded sound, mono floats at 44,100 Hz.
std::vector<float> soundOf(const std::string& file) {
    const std::string bytes = outputOf("ffmpeg -v error -i '" + file + "' -f f32le -ac 1 -ar 44100 -");
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

double loudness(const std::vector<float>& samples, std::size_t from, std::size_t count) {
    double sum = 0;
    for (std::size_t i = from; i < from + count; ++i) sum += samples[i] * samples[i];
    return std::sqrt(sum / static_cast<double>(count));
}

class ExportedSegment : public ::testing::Test {
protected:
    // Passes 600 to 629 of the death-and-restart replay: the arena, the
    // player and the wave music under way since pass 1 or so.
    static constexpr int kFirstPass = 600, kFrames = 30;

    std::string exportSegment(const std::string& name, const std::string& from, const std::string& to) {
        const std::string out = folder.path + "/" + name;
        const int status = runQuietly(folder.path,
                                      std::string("'") + QUILLMARSH_BINARY +
                                          "' --replay tests/replays/death-restart.qmreplay --export-video '" + out +
                                          "' --from " + from + " --to " + to,
                                      folder.path + "/" + name + ".log");
        EXPECT_EQ(status, 0) << outputOf("cat '" + folder.path + "/" + name + ".log'");
        return out;
    }

    ScratchFolder folder;
};

TEST_F(ExportedSegment, HasAFrameAPassAndSoundAsLongAsThePicture) {
    const std::string video = exportSegment("segment.mp4", "10", "10.5");
    EXPECT_EQ(probe(video, "v:0", "codec_name,pix_fmt,width,height"), "h264\n800\n600\nyuv420p");
    EXPECT_EQ(probe(video, "v:0", "nb_read_frames"), std::to_string(kFrames));
    EXPECT_EQ(probe(video, "a:0", "codec_name,sample_rate,channels"), "aac\n44100\n1");
    // The decoded sound against the picture's half second: the encoder's
    // last frame of 1024 samples is the most it may differ by.
    const std::vector<float> sound = soundOf(video);
    EXPECT_NEAR(static_cast<double>(sound.size()), kFrames * 735.0, 1024.0);
}

TEST_F(ExportedSegment, FramesAreTheGamesOwnDrawingOfTheirPasses) {
    const std::string video = exportSegment("segment.mp4", "10", "10.5");
    const std::string frames = outputOf("ffmpeg -v error -i '" + video + "' -f rawvideo -pix_fmt rgb24 -");
    ASSERT_EQ(frames.size(), std::size_t(kFrames) * 800 * 600 * 3);

    // The game's own drawing: each pass into an 800x600 picture, as into the
    // window at that size.
    ReplayData replay;
    std::string error;
    ASSERT_TRUE(ReplayFile::load("tests/replays/death-restart.qmreplay", replay, error)) << error;
    Random::seed(replay.seed);
    auto game = std::make_unique<Game>();
    PlaybackDevices player(replay);
    game->input.devices = &player;
    PassCanvas canvas(true);
    GamePass replayed;
    replayed.player = &player;
    for (int pass = 0; pass < kFirstPass + kFrames && replayed.play(*game, true, [&] { canvas.paint(*game); });
         ++pass) {
        if (pass < kFirstPass || (pass - kFirstPass) % 7 != 0) continue;
        const sf::Image drawn = static_cast<sf::RenderTexture&>(canvas.target()).getTexture().copyToImage();
        const unsigned char* frame =
            reinterpret_cast<const unsigned char*>(frames.data()) + std::size_t(pass - kFirstPass) * 800 * 600 * 3;
        // Lossy compression and the colours' round trip through yuv420p
        // move a pixel a little; text drawn at the window's size rather
        // than scaled up moves a few more. The bound: on average within 2 of
        // 255 a channel, and at most 0.15 % of the pixels more than 24 off
        // in a channel. Measured: 0.91 to 0.96, and 0.02 to 0.05 %; the
        // next pass's frame in place of this one's is 0.33 to 0.42 % off.
        double difference = 0;
        std::size_t far = 0;
        for (std::size_t i = 0; i < 800u * 600u; ++i) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(int(drawn.getPixelsPtr()[i * 4 + c]) - int(frame[i * 3 + c]));
                difference += d;
                worst = std::max(worst, d);
            }
            if (worst > 24) ++far;
        }
        EXPECT_LT(difference / (800.0 * 600 * 3), 2.0) << "pass " << pass;
        EXPECT_LT(static_cast<double>(far) / (800.0 * 600), 0.0015) << "pass " << pass;
    }
}

TEST_F(ExportedSegment, SoundIsTheLongerExportsAtTheSamePlace) {
    const std::vector<float> segment = soundOf(exportSegment("segment.mp4", "10", "11"));
    const std::vector<float> longer = soundOf(exportSegment("longer.mp4", "9", "12"));
    ASSERT_GE(segment.size(), 44100u - 1024);
    ASSERT_GE(longer.size(), 3u * 44100 - 1024);
    // Both are the same mix, each encoded in frames of its own, so compare
    // what is heard: the difference stays far below the sound itself
    // (measured: 5 % of its loudness).
    const std::size_t count = 44100 - 2048;
    std::vector<float> difference(count);
    for (std::size_t i = 0; i < count; ++i) difference[i] = segment[i + 1024] - longer[44100 + i + 1024];
    const double heard = loudness(segment, 1024, count);
    ASSERT_GT(heard, 0.01) << "the wave music plays here";
    EXPECT_LT(loudness(difference, 0, count), heard * 0.1);
}

}  // namespace
