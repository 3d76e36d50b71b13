#include "Scenes.h"
#include "ScratchFolder.h"
#include "VideoEncoder.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr unsigned kWidth = 400, kHeight = 300;
constexpr int kPasses = 120;
constexpr int kSamplesPerPass = 735;  // 44,100 Hz at 60 passes a second

// Two seconds of an ordinary wave as the game draws them, made once: the
// pictures an export encodes, without the cost of drawing them.
const std::vector<std::vector<std::uint8_t>>& wavePictures() {
    static const std::vector<std::vector<std::uint8_t>> pictures = [] {
        FakeDevices devices;
        auto game = Scenes::arena(devices, 1);
        Scenes::ordinaryWave(*game);
        sf::RenderTexture target;
        target.create(kWidth, kHeight);
        std::vector<std::vector<std::uint8_t>> made;
        for (int pass = 0; pass < kPasses; ++pass) {
            game->update();
            target.clear();
            game->draw(target);
            target.display();
            const sf::Image image = target.getTexture().copyToImage();
            made.emplace_back(image.getPixelsPtr(), image.getPixelsPtr() + kWidth * kHeight * 4);
        }
        return made;
    }();
    return pictures;
}

// The processor time of every thread of the process so far, in milliseconds.
double processorMilliseconds() {
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
           (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
}

// One pass a iteration: its picture at scale 2 (800x600) and its sound, a
// square wave as the game's voices are. Real time, as the encoders work on
// threads of their own; cpu_ms_per_pass counts all of them, the drain at the
// end included, and is what an export leaves of two cores for the drawing.
// The size is per minute of video at 60 frames a second.
void encodeWave(benchmark::State& state, VideoEncoder::Format format) {
    const auto& pictures = wavePictures();
    std::vector<float> sound(kSamplesPerPass * kPasses);
    for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = (i / 100) % 2 ? 0.25f : -0.25f;
    ScratchFolder scratch;
    const std::string path = scratch.path + "/wave.partial";
    VideoEncoder encoder;
    std::string error;
    if (!encoder.open(path, format, VideoEncoder::Stream(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::int64_t passes = 0;
    const double processorAtStart = processorMilliseconds();
    for (auto _ : state) {
        const int pass = int(passes++ % kPasses);
        if (!encoder.addFrame(pictures[pass].data(), error) ||
            !encoder.addSound(sound.data() + pass * kSamplesPerPass, kSamplesPerPass, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    if (!encoder.finish(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    struct stat file {};
    ::stat(path.c_str(), &file);
    state.SetItemsProcessed(passes);
    state.counters["cpu_ms_per_pass"] = (processorMilliseconds() - processorAtStart) / double(passes);
    state.counters["MB_per_minute"] = double(file.st_size) / double(passes) * 3600 / 1e6;
}

}  // namespace

// 1,200 passes (20 seconds of video) each, so that the frames still in the
// encoders when the timing ends are few.
BENCHMARK_CAPTURE(encodeWave, mp4_800x600, VideoEncoder::Format::Mp4)
    ->Iterations(1200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodeWave, webm_800x600, VideoEncoder::Format::WebM)
    ->Iterations(1200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
