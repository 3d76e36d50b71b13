#include "Scenes.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/OpenGL.hpp>

#include <benchmark/benchmark.h>

namespace {

const sf::Color kPaper(222, 238, 214, 255);

// One frame into an 800x600 render texture as the frame loop draws it into
// the window: clear, Game::draw (which applies the game view), display. The
// glFinish waits for the software rasteriser, so the figure is the whole frame
// and not only its submission; the CPU column counts every thread of the
// process, the rasteriser's included. The scene is built once and not updated.
void drawFrame(benchmark::State& state, void (*build)(Game&)) {
    FakeDevices devices;
    auto game = Scenes::arena(devices, 1);
    build(*game);
    game->update();  // the first frame of the scene, as the player sees it
    sf::RenderTexture target;
    target.create(800, 600);
    target.setActive(true);
    for (auto _ : state) {
        target.clear(kPaper);
        game->draw(target);
        target.display();
        glFinish();
    }
    state.counters["entities"] = static_cast<double>(game->entities.size());
}

void atRest(Game&) {}

// The floor under every figure above: the same frame with nothing drawn.
void clearOnly(benchmark::State& state) {
    sf::RenderTexture target;
    target.create(800, 600);
    target.setActive(true);
    for (auto _ : state) {
        target.clear(kPaper);
        target.display();
        glFinish();
    }
}

// The arena's tiles alone, through the game view, over the same clear.
void levelOnly(benchmark::State& state) {
    FakeDevices devices;
    auto game = Scenes::arena(devices, 1);
    sf::RenderTexture target;
    target.create(800, 600);
    target.setActive(true);
    for (auto _ : state) {
        target.clear(kPaper);
        target.setView(game->view);
        game->level.draw(target);
        target.display();
        glFinish();
    }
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
