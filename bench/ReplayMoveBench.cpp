// A watched replay moved to another pass, as the viewer moves it: the passes
// between played through the rules alone and unheard (SeekableReplay::moveTo),
// then the pass itself played and painted into an 800x600 picture, as the
// window shows it. The victory, 31,647 passes; each case starts from the
// pass shown and moves once:
//   back_from_the_end     31,600 to 30,000: played again from the first pass
//   forward_to_the_end    1,000 to 31,600: played on
//   back_to_the_start     31,600 to 1,000
//   take_over_at_8_00     a new watch to 8:00 (pass 28,800), as --take-over 8:00
//                         shows its first pass once the window is open

#include "Assets.h"
#include "ReplayHarness.h"
#include "SeekableReplay.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The pass moved to, painted as the viewer paints it.
void showNextPass(SeekableReplay& watch, PassCanvas& canvas) {
    if (!watch.playPass([&] { canvas.paint(watch.game()); })) std::abort();
}

void moveOnce(benchmark::State& state, std::uint64_t from, std::uint64_t to) {
    const ReplayData data = committedReplay("victory");
    PassCanvas canvas(true);
    Assets::holdSound();
    for (auto _ : state) {
        state.PauseTiming();
        auto watch = std::make_unique<SeekableReplay>(data, SeekableReplay::Comfort{});
        if (from > 0) watch->moveTo(from);
        state.ResumeTiming();
        watch->moveTo(to);
        showNextPass(*watch, canvas);
        state.PauseTiming();
        watch.reset();
        state.ResumeTiming();
    }
    Assets::resetMusic();
    Assets::resumeSound(0);
}

void back_from_the_end(benchmark::State& state) { moveOnce(state, 31600, 30000); }
void forward_to_the_end(benchmark::State& state) { moveOnce(state, 1000, 31600); }
void back_to_the_start(benchmark::State& state) { moveOnce(state, 31600, 1000); }
void take_over_at_8_00(benchmark::State& state) { moveOnce(state, 0, 28800); }

}  // namespace

BENCHMARK(back_from_the_end)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(forward_to_the_end)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(back_to_the_start)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(take_over_at_8_00)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
