// The victory replay checked through the rules alone, as --verify checks it
// (ReplayCheck::play: every pass updated and drawn unpainted). One iteration
// is the whole replay, 31,647 passes, 527 s of play. Counters:
//   times_real_time  the play's length over the time the check took
//   us_per_pass      the mean time of a pass
// unpaintedPassParts plays it pass by pass and splits that time:
//   update_us, draw_us, checks_us  a pass's update, its unpainted draw, and
//                                  the player's and the report's look at it

#include "Game.h"
#include "Random.h"
#include "ReplayCheck.h"
#include "ReplayFile.h"
#include "PlaybackDevices.h"
#include "ReplayReport.h"
#include "RulesOnlyAssets.h"
#include "UnpaintedTarget.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

ReplayData victory() {
    ReplayData data;
    std::string error;
    if (!ReplayFile::load("tests/replays/victory.qmreplay", data, error)) std::abort();
    return data;
}

void checkedReplay(benchmark::State& state) {
    const RulesOnlyAssets rulesOnly;
    const ReplayData data = victory();
    const double playSeconds = static_cast<double>(data.passCount()) / 60.0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const ReplayCheck::Outcome outcome = ReplayCheck::play(data);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!outcome.verified) state.SkipWithError(outcome.verdict.c_str());
    }
    const double each = seconds / static_cast<double>(state.iterations());
    state.counters["times_real_time"] = playSeconds / each;
    state.counters["us_per_pass"] = each * 1e6 / static_cast<double>(data.passCount());
}

void unpaintedPassParts(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const RulesOnlyAssets rulesOnly;
    const ReplayData data = victory();
    double update = 0, draw = 0, checks = 0;
    std::uint64_t passes = 0;
    for (auto _ : state) {
        Random::seed(data.seed);
        auto game = std::make_unique<Game>();
        PlaybackDevices player(data);
        ReplayReport report(*game, data.speedPercent);
        game->input.devices = &player;
        UnpaintedTarget unseen;
        bool updates = true;
        for (;;) {
            player.beginFrame();
            if (!player.beginPass(updates)) break;
            const auto t0 = Clock::now();
            if (updates) game->update();
            const auto t1 = Clock::now();
            game->draw(unseen);
            const auto t2 = Clock::now();
            player.afterPass(*game);
            report.afterPass();
            const auto t3 = Clock::now();
            update += std::chrono::duration<double>(t1 - t0).count();
            draw += std::chrono::duration<double>(t2 - t1).count();
            checks += std::chrono::duration<double>(t3 - t2).count();
            ++passes;
        }
        if (!player.finish(*game)) state.SkipWithError(player.verdict().c_str());
    }
    state.counters["update_us"] = update * 1e6 / static_cast<double>(passes);
    state.counters["draw_us"] = draw * 1e6 / static_cast<double>(passes);
    state.counters["checks_us"] = checks * 1e6 / static_cast<double>(passes);
}

}  // namespace

BENCHMARK(checkedReplay)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(unpaintedPassParts)->Unit(benchmark::kMillisecond)->Iterations(3);
