#include "FileSizeLimit.h"
#include "ScratchFolder.h"
#include "VideoEncoder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The files are checked from outside, with the ffprobe and ffmpeg programs
// (Debian's ffmpeg, which tools/setup.sh installs), as a player's tools see them.

namespace {

constexpr int kArtWidth = 400, kArtHeight = 300;
constexpr int kFrames = 90;
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

constexpr Rgb kSky{109, 194, 202}, kStone{78, 74, 78}, kPaper{222, 238, 214};
constexpr Rgb kRed{208, 70, 72}, kBlue{89, 125, 206}, kOrange{245, 105, 4};

// A made-up moving picture in the game's colours: sky over a stone floor, a
// paper block walking right, an orange line one pixel wide walking left, and a
// checker of single red and blue pixels that only whole-pixel scaling keeps.
Rgb artAt(int frame, int x, int y) {
    if (x >= 300 && x < 332 && y >= 20 && y < 52) return (x + y) % 2 ? kRed : kBlue;
    if (x == 250 - frame) return kOrange;
    if (x >= 20 + 3 * frame && x < 60 + 3 * frame && y >= 100 && y < 130) return kPaper;
    return y < 220 ? kSky : kStone;
}

std::vector<std::uint8_t> pictureAt(int frame) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < kArtHeight; ++y)
        for (int x = 0; x < kArtWidth; ++x) {
            const Rgb c = artAt(frame, x, y);
            rgba.insert(rgba.end(), {c.r, c.g, c.b, 255});
        }
    return rgba;
}

// What `command` prints. The commands are fixed text around paths the test
// made itself, single-quoted.
std::string outputOf(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "could not run " << command;
        return out;
    }
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = ::pclose(pipe);
    EXPECT_EQ(status, 0) << command;
    return out;
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// ffprobe's key=value lines for the first stream of one kind ("v" or "a").
std::map<std::string, std::string> probe(const std::string& path, const char* kind) {
    std::istringstream lines(outputOf(
        std::string("ffprobe -v error -count_frames -select_streams ") + kind +
        ":0 -show_entries stream=codec_name,pix_fmt,width,height,nb_read_frames,color_range,"
        "color_space,color_primaries,color_transfer,duration:stream_tags=DURATION "
        "-of default=noprint_wrappers=1 " +
        quoted(path)));
    std::map<std::string, std::string> fields;
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return fields;
}

// How long a stream lasts, as its file says: MP4 has a number of seconds,
// WebM a tag "HH:MM:SS.fraction".
double secondsOf(std::map<std::string, std::string>& stream) {
    if (stream["duration"] != "N/A") return std::atof(stream["duration"].c_str());
    int hours = 0, minutes = 0;
    double seconds = -1;
    std::sscanf(stream["TAG:DURATION"].c_str(), "%d:%d:%lf", &hours, &minutes, &seconds);
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

// ffprobe's numbers for `entries` of the first stream of one kind ("v" or
// "a"), a row for each packet or frame, sorted.
std::vector<std::vector<double>> rowsOf(const std::string& path, const char* kind,
                                        const std::string& entries) {
    std::istringstream lines(outputOf(std::string("ffprobe -v error -select_streams ") + kind +
                                      ":0 " + entries + " -of csv=p=0 " + quoted(path)));
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::vector<double> row;
        for (std::string field; std::getline(fields, field, ',');) row.push_back(std::atof(field.c_str()));
        if (!row.empty()) rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The sound as a player decodes it, at 44,100 Hz whatever the file's rate.
std::vector<float> soundOf(const std::string& path) {
    const std::string bytes =
        outputOf("ffmpeg -v error -i " + quoted(path) + " -map 0:a -ac 1 -ar 44100 -f f32le -");
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// Decoded frames as RGB, chroma taken as it was made (whole blocks, no smoothing).
std::string framesOf(const std::string& path, int first, int last) {
    return outputOf("ffmpeg -v error -i " + quoted(path) + " -vf \"select='eq(n," +
                    std::to_string(first) + ")+eq(n," + std::to_string(last) +
                    ")',scale=flags=neighbor+accurate_rnd,format=rgb24\" -fps_mode passthrough "
                    "-f rawvideo -");
}

// The mean difference per channel between a decoded picture and its art,
// over the pixels inside flat areas (their art pixel and its eight
// neighbours alike): a wrong colour matrix or range moves it, while the
// ringing of lossy coding at edges does not.
double differenceOnFlatAreas(const std::uint8_t* rgb, int frame, int scale) {
    double sum = 0;
    long count = 0;
    for (int y = 0; y < kArtHeight * scale; ++y)
        for (int x = 0; x < kArtWidth * scale; ++x) {
            const int ax = x / scale, ay = y / scale;
            const Rgb art = artAt(frame, ax, ay);
            bool flat = ax > 0 && ay > 0 && ax < kArtWidth - 1 && ay < kArtHeight - 1;
            for (int dy = -1; flat && dy <= 1; ++dy)
                for (int dx = -1; flat && dx <= 1; ++dx) flat = artAt(frame, ax + dx, ay + dy) == art;
            if (!flat) continue;
            const std::uint8_t* got = rgb + (std::size_t(y) * kArtWidth * scale + x) * 3;
            sum += std::abs(got[0] - art.r) + std::abs(got[1] - art.g) + std::abs(got[2] - art.b);
            count += 3;
        }
    return count ? sum / count : 1e9;
}

// How many pixels of a decoded picture are nearer another of the art's
// colours than their own: a pixel scaled to the wrong place or size, a frame
// out of order or a colour gone astray. At an even scale every pixel counts,
// as each art pixel covers whole chroma blocks; at an odd one only the middle
// pixel of each art pixel does, the others sharing chroma with a neighbour.
int pixelsAstray(const std::uint8_t* rgb, int frame, int scale) {
    const Rgb colours[] = {kSky, kStone, kPaper, kRed, kBlue, kOrange};
    int astray = 0;
    for (int y = 0; y < kArtHeight * scale; ++y)
        for (int x = 0; x < kArtWidth * scale; ++x) {
            if (scale % 2 != 0 && (x % scale != scale / 2 || y % scale != scale / 2)) continue;
            const std::uint8_t* got = rgb + (std::size_t(y) * kArtWidth * scale + x) * 3;
            const Rgb* nearest = colours;
            int best = 1 << 30;
            for (const Rgb& c : colours) {
                const int dr = got[0] - c.r, dg = got[1] - c.g, db = got[2] - c.b;
                if (dr * dr + dg * dg + db * db < best) {
                    best = dr * dr + dg * dg + db * db;
                    nearest = &c;
                }
            }
            astray += !(*nearest == artAt(frame, x / scale, y / scale));
        }
    return astray;
}

struct Kind {
    const char* name;
    VideoEncoder::Format format;
    int framesPerSecond;
    int scale;
    const char* pictureCodec;
    const char* soundCodec;
    double soundFrameSeconds;  ///< one codec frame of sound
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

const Kind kKinds[] = {
    {"Mp4", VideoEncoder::Format::Mp4, 60, 2, "h264", "aac", 1024.0 / 44100},
    {"WebM", VideoEncoder::Format::WebM, 54, 3, "vp9", "opus", 960.0 / 48000},
};

class VideoFile : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        ASSERT_FALSE(outputOf("command -v ffprobe; true").empty())
            << "ffprobe is missing (Debian's ffmpeg; tools/setup.sh installs it)";
        stream.scale = GetParam().scale;
        stream.framesPerSecondNum = GetParam().framesPerSecond;
    }

    ScratchFolder scratch;
    VideoEncoder::Stream stream;
};

// A 440 Hz tone at half strength, for the whole length of the pictures, given
// in pieces of uneven size before and after each frame as a mixer might.
TEST_P(VideoFile, HoldsThePicturesAndTheSoundAsGiven) {
    const Kind& kind = GetParam();
    EXPECT_EQ(VideoEncoder::missingEncoder(kind.format), "");
    const std::string path = scratch.path + "/clip.partial";
    VideoEncoder encoder;
    std::string error;
    ASSERT_TRUE(encoder.open(path, kind.format, stream, error)) << error;
    std::vector<float> tone;
    const long totalSamples = long(kFrames) * stream.sampleRate / kind.framesPerSecond;
    for (long i = 0; i < totalSamples; ++i)
        tone.push_back(float(0.5 * std::sin(2 * kPi * 440 * double(i) / stream.sampleRate)));
    std::size_t given = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        const std::size_t due = std::size_t(totalSamples * (frame + 1) / kFrames);
        const std::size_t before = (due - given) / (1 + frame % 3);
        ASSERT_TRUE(encoder.addSound(tone.data() + given, before, error)) << error;
        ASSERT_TRUE(encoder.addFrame(pictureAt(frame).data(), error)) << error;
        ASSERT_TRUE(encoder.addSound(tone.data() + given + before, due - given - before, error)) << error;
        given = due;
    }
    ASSERT_TRUE(encoder.finish(error)) << error;

    const int width = kArtWidth * kind.scale, height = kArtHeight * kind.scale;
    auto picture = probe(path, "v");
    EXPECT_EQ(picture["codec_name"], kind.pictureCodec);
    EXPECT_EQ(picture["pix_fmt"], "yuv420p");
    EXPECT_EQ(picture["width"], std::to_string(width));
    EXPECT_EQ(picture["height"], std::to_string(height));
    EXPECT_EQ(picture["nb_read_frames"], std::to_string(kFrames));
    EXPECT_EQ(picture["color_range"], "tv");
    EXPECT_EQ(picture["color_space"], "smpte170m");
    EXPECT_EQ(picture["color_primaries"], "bt709");
    EXPECT_EQ(picture["color_transfer"], "iec61966-2-1");
    EXPECT_EQ(probe(path, "a")["codec_name"], kind.soundCodec);

    // Each picture at its own time, the last one shown for a frame too, and
    // the first sound heard with the first picture (1 ms: WebM's clock).
    const auto pictures = rowsOf(path, "v", "-show_entries packet=pts_time");
    ASSERT_EQ(pictures.size(), std::size_t(kFrames));
    for (int frame = 0; frame < kFrames; ++frame)
        EXPECT_NEAR(pictures[frame][0], double(frame) / kind.framesPerSecond, 0.001) << "frame " << frame;
    EXPECT_NEAR(secondsOf(picture), double(kFrames) / kind.framesPerSecond, 0.001);
    const auto firstSound = rowsOf(path, "a", "-read_intervals %+#2 -show_entries frame=pts_time");
    ASSERT_FALSE(firstSound.empty());
    EXPECT_NEAR(firstSound[0][0], 0.0, 0.001);

    // The first and the last frame, each against its own art: the frames are
    // all there, in order, sharp and in the right colours. On flat colour the
    // coding leaves a mean difference of about 1; BT.709's matrix instead of
    // BT.601's, or full range tagged as limited, leaves 4 or more.
    const std::string frames = framesOf(path, 0, kFrames - 1);
    const std::size_t frameBytes = std::size_t(width) * height * 3;
    ASSERT_EQ(frames.size(), 2 * frameBytes);
    for (int i = 0; i < 2; ++i) {
        const auto* rgb = reinterpret_cast<const std::uint8_t*>(frames.data()) + i * frameBytes;
        const int frame = i * (kFrames - 1);
        EXPECT_EQ(pixelsAstray(rgb, frame, kind.scale), 0) << "frame " << frame;
        EXPECT_LT(differenceOnFlatAreas(rgb, frame, kind.scale), 2.0) << "frame " << frame;
    }

    // The sound lasts as long as the pictures, up to the silence that fills its
    // last codec frame (2 ms of slack for resampling), and is the tone given.
    const std::vector<float> sound = soundOf(path);
    const double pictureSeconds = double(kFrames) / kind.framesPerSecond;
    const double soundSeconds = double(sound.size()) / 44100;
    EXPECT_GE(soundSeconds, pictureSeconds - 0.002);
    EXPECT_LE(soundSeconds, pictureSeconds + kind.soundFrameSeconds + 0.002);
    ASSERT_GT(sound.size(), 55000u);
    double energy = 0;
    int rises = 0;
    for (std::size_t i = 11025; i < 55125; ++i) {  // one second from 0.25 s on
        energy += double(sound[i]) * sound[i];
        rises += sound[i - 1] < 0 && sound[i] >= 0;
    }
    EXPECT_NEAR(std::sqrt(energy / 44100), 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(rises, 440, 2);
}

// Writes 12 frames of noise, hard to compress, with a hiss; false at the first call that fails.
bool writeNoise(const std::string& path, const Kind& kind, const VideoEncoder::Stream& stream,
                std::string& error) {
    std::vector<std::uint8_t> noise(std::size_t(kArtWidth) * kArtHeight * 4);
    const std::vector<float> hiss(800, 0.25f);
    unsigned seed = 1;
    VideoEncoder encoder;
    if (!encoder.open(path, kind.format, stream, error)) return false;
    for (int frame = 0; frame < 12; ++frame) {
        for (auto& byte : noise) byte = std::uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
        if (!encoder.addFrame(noise.data(), error) || !encoder.addSound(hiss.data(), hiss.size(), error))
            return false;
    }
    return encoder.finish(error);
}

// A full disk, met early among the frames or only by the file's last byte
// (the index written at the end): false, with one line naming it.
TEST_P(VideoFile, SaysSoWhenTheDiskIsFull) {
    const std::string path = scratch.path + "/clip.partial";
    std::string error;
    ASSERT_TRUE(writeNoise(path, GetParam(), stream, error)) << error;
    struct stat whole {};
    ASSERT_EQ(::stat(path.c_str(), &whole), 0);
    for (const rlim_t limit : {rlim_t(64 * 1024), rlim_t(whole.st_size - 1)}) {
        bool written = true;
        {
            FileSizeLimit full(limit);
            written = writeNoise(path, GetParam(), stream, error);
        }
        EXPECT_FALSE(written) << "a file of " << whole.st_size << " bytes went past a limit of " << limit;
        EXPECT_EQ(error, std::string("could not write the video: ") + std::strerror(EFBIG)) << limit;
    }
}

INSTANTIATE_TEST_SUITE_P(VideoEncoder, VideoFile, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param.name);
                         });

TEST(VideoEncoder, SaysWhyAFileCannotBeMade) {
    ScratchFolder scratch;
    VideoEncoder encoder;
    std::string error;
    EXPECT_FALSE(encoder.open(scratch.path + "/no/such/folder/clip.partial",
                              VideoEncoder::Format::Mp4, VideoEncoder::Stream(), error));
    EXPECT_EQ(error, "could not create " + scratch.path +
                         "/no/such/folder/clip.partial: No such file or directory");
}

}  // namespace
