#include "Scenes.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/OpenGL.hpp>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

const sf::Color kPaper(222, 238, 214, 255);

// Times whole frames into an 800x600 render texture, as the frame loop draws
// into the window: clear, `draw`, display. The glFinish waits for the
// software rasteriser, so the figure is the whole frame and not only its
// submission; the CPU column counts every thread of the process, the
// rasteriser's included.
void timeFrames(benchmark::State& state, const std::function<void(sf::RenderTarget&)>& draw,
                sf::Vector2u size = {800, 600}) {
    sf::RenderTexture target;
    target.create(size.x, size.y);
    target.setActive(true);
    for (auto _ : state) {
        target.clear(kPaper);
        draw(target);
        target.display();
        glFinish();
    }
}

// Game::draw (which applies the game view) of a scene built once and not
// updated, into a target of `width` by `height` (800x600 by default).
void drawFrame(benchmark::State& state, void (*build)(Game&), unsigned width = 800,
               unsigned height = 600) {
    FakeDevices devices;
    auto game = Scenes::arena(devices, 1);
    build(*game);
    game->update();  // the first frame of the scene, as the player sees it
    timeFrames(state, [&](sf::RenderTarget& target) { game->draw(target); }, {width, height});
    state.counters["entities"] = static_cast<double>(game->entities.size());
}

void atRest(Game&) {}

// The floor under every figure above: the same frame with nothing drawn.
void clearOnly(benchmark::State& state) {
    timeFrames(state, [](sf::RenderTarget&) {});
}

// The arena's tiles alone, through the game view, over the same clear.
void levelOnly(benchmark::State& state) {
    FakeDevices devices;
    auto game = Scenes::arena(devices, 1);
    timeFrames(state, [&](sf::RenderTarget& target) {
        target.setView(game->view);
        game->level.draw(target);
    });
}

}  // namespace

BENCHMARK(levelOnly)->Repetitions(5)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(clearOnly)->Repetitions(5)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The scene of the CPU comparison: the player standing in the arena.
BENCHMARK_CAPTURE(drawFrame, arena_at_rest, &atRest)
    ->Repetitions(5)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawFrame, ordinary_wave, &Scenes::ordinaryWave)
    ->Repetitions(5)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawFrame, boss_entrance_24_suiciders, &Scenes::bossEntrance)
    ->Repetitions(5)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawFrame, final_detonation, &Scenes::detonation)
    ->Repetitions(5)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
// The picture of fullscreen on a 1280x1024 screen.
BENCHMARK_CAPTURE(drawFrame, arena_at_rest_1280x960, &atRest, 1280, 960)
    ->Repetitions(5)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawFrame, final_detonation_1280x960, &Scenes::detonation, 1280, 960)
    ->Repetitions(5)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
