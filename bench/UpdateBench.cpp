#include "Scenes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

constexpr int kFrames = 120;

// CPU time of this thread: unlike the wall clock it does not count the time
// the scheduler of a shared machine gives to other processes.
double threadMs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec * 1e-6;
}

// Times each of the first 120 updates of a fresh scene, one scene per
// iteration. Counters: the median update and the worst single update of the
// scene in milliseconds of thread CPU time, and the worst in wall-clock time;
// repetitions give their spread over several scenes. QUILLMARSH_FRAMES=1
// prints every frame's time.
void heavyUpdates(benchmark::State& state, void (*build)(Game&)) {
    using Clock = std::chrono::steady_clock;
    unsigned seed = 1;
    std::vector<double> medians, worsts, wallWorsts;
    const bool printFrames = std::getenv("QUILLMARSH_FRAMES") != nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        FakeDevices devices;
        auto game = Scenes::arena(devices, seed++);
        build(*game);
        state.ResumeTiming();

        std::vector<double> ms(kFrames), wall(kFrames);
        for (int frame = 0; frame < kFrames; ++frame) {
            const auto start = Clock::now();
            const double cpuStart = threadMs();
            game->update();
            ms[frame] = threadMs() - cpuStart;
            wall[frame] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }

        state.PauseTiming();
        if (printFrames)
            for (int frame = 0; frame < kFrames; ++frame)
                std::printf("frame %3d cpu %.4f wall %.4f\n", frame, ms[frame], wall[frame]);
        worsts.push_back(*std::max_element(ms.begin(), ms.end()));
        wallWorsts.push_back(*std::max_element(wall.begin(), wall.end()));
        std::nth_element(ms.begin(), ms.begin() + kFrames / 2, ms.end());
        medians.push_back(ms[kFrames / 2]);
        game.reset();
        state.ResumeTiming();
    }
    auto average = [](const std::vector<double>& v) {
        double sum = 0;
        for (double x : v) sum += x;
        return v.empty() ? 0 : sum / v.size();
    };
    state.counters["median_ms"] = average(medians);
    state.counters["worst_ms"] = average(worsts);
    state.counters["wall_worst_ms"] = average(wallWorsts);
}

double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

}  // namespace

BENCHMARK_CAPTURE(heavyUpdates, boss_entrance_24_suiciders, &Scenes::bossEntrance)
    ->Iterations(1)->Repetitions(9)->ComputeStatistics("max", maxOf)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(heavyUpdates, final_detonation, &Scenes::detonation)
    ->Iterations(1)->Repetitions(9)->ComputeStatistics("max", maxOf)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(heavyUpdates, ordinary_wave, &Scenes::ordinaryWave)
    ->Iterations(1)->Repetitions(9)->ComputeStatistics("max", maxOf)
    ->Unit(benchmark::kMillisecond);
