#include "Scenes.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/OpenGL.hpp>

#include <benchmark/benchmark.h>

namespace {

const sf::Color kPaper(222, 238, 214, 255);

// One frame into an 800x600 render texture as the frame loop draws it into
// the window: clear, Game::draw (which applies the game view), display. The
// glFinish waits for the software rasteriser, so the figure is the whole frame
// and not only its submission. The scene is built once and not updated.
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

}  // namespace

BENCHMARK_CAPTURE(drawFrame, ordinary_wave, &Scenes::ordinaryWave)
    ->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawFrame, boss_entrance_24_suiciders, &Scenes::bossEntrance)
    ->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawFrame, final_detonation, &Scenes::detonation)
    ->Repetitions(5)->Unit(benchmark::kMillisecond);
