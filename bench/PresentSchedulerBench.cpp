// What the present scheduler costs a refresh: one passesDue() at the frame's
// start and one swapReturned() after its swap, with the fit over the latest
// 64 returns, on a simulated display whose swaps return up to 0.3 ms late and
// frames begin up to 2 ms after. Per refresh:
//   presentSchedulerRefresh/144   by the clock (2 or 3 refreshes a pass)
//   presentSchedulerRefresh/60    following the display, one pass a refresh
// A refresh at 144 Hz lasts 6.9 ms; the aim is under 1 % of it.

#include "PresentScheduler.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

void presentSchedulerRefresh(benchmark::State& state) {
    const double hz = static_cast<double>(state.range(0));
    const double period = 1e9 / hz;
    std::uint64_t noise = 1;
    auto upTo = [&noise](std::int64_t most) {
        noise = noise * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::int64_t>((noise >> 33) % static_cast<std::uint64_t>(most));
    };
    const std::int64_t origin = 1000000000;
    PresentScheduler scheduler(hz, 100, origin);
    std::int64_t blank = 0;
    std::int64_t passes = 0;
    for (auto _ : state) {
        const std::int64_t blankTime = origin + static_cast<std::int64_t>(static_cast<double>(blank) * period);
        passes += scheduler.passesDue(blankTime + upTo(2000000));
        ++blank;
        scheduler.swapReturned(origin + static_cast<std::int64_t>(static_cast<double>(blank) * period) + upTo(300000));
    }
    benchmark::DoNotOptimize(passes);
    state.counters["passes/refresh"] = static_cast<double>(passes) / static_cast<double>(blank);
}

}  // namespace

BENCHMARK(presentSchedulerRefresh)->Arg(144)->Arg(60);
