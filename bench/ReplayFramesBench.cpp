// Plays a committed replay unpaced in a real window, as the frame loop does,
// and times every pass: update, clear, draw and present, with glFinish after
// the buffer swap so the software rasteriser's work is inside each figure.
// One iteration is the whole replay. Counters (milliseconds of wall time):
//   median_ms, p90_ms, p99_ms, max_ms   over the passes after the first second
//   over_budget     passes after the first second longer than a 60 Hz frame
//   longest_over    the longest stretch of such passes in a row, and
//   longest_at      the pass it starts at, longest_wave the wave it falls in
//                   (-1 the title, 0 to 8 the waves, 9 the boss, 10 the way
//                   out, 11 the ending)
//   ordinary_median_ms  the median of the passes without the final explosion
//   explosion_passes, explosion_median_ms, explosion_max_ms  the passes that
//                   draw the final explosion's flashes
// QUILLMARSH_PASS_TIMES=file writes every pass as "pass wave flashes ms".

#include "Game.h"
#include "GamePass.h"
#include "GameTestSupport.h"
#include "GameWindow.h"
#include "Random.h"
#include "ReplayFile.h"
#include "PlaybackDevices.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/OpenGL.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr std::size_t kFirstSecond = 60;

struct PassTime {
    double ms;
    int wave;      ///< see the counters above
    bool flashes;  ///< the final explosion's flashes were drawn
};

int waveOf(const Game& game) {
    if (game.titleActive) return -1;
    if (game.endingActive) return 11;
    return game.waveIndex;
}

bool drawsFlashes(const Game& game) {
    return std::any_of(game.entities.begin(), game.entities.end(), isFlash);
}

double quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    const auto at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

std::vector<PassTime> playTimed(const ReplayData& data, GameWindow& screen, bool reducedFlashing) {
    sf::RenderWindow& window = screen.renderWindow();
    Random::seed(data.seed);
    Game game;
    game.reducedFlashing = reducedFlashing;
    PlaybackDevices player(data);
    game.input.devices = &player;
    std::vector<PassTime> times;
    times.reserve(static_cast<std::size_t>(player.passCount()));
    using Clock = std::chrono::steady_clock;
    GamePass replayed;
    replayed.player = &player;
    bool flashes = false;
    const GamePass::Paint paint = [&] {
        flashes = drawsFlashes(game);
        screen.clear();
        game.view.setViewport(screen.pictureViewport());
        game.draw(window);
    };
    for (;;) {
        const Clock::time_point start = Clock::now();
        sf::Event event;
        while (window.pollEvent(event)) {}
        if (!replayed.play(game, true, paint)) break;
        window.display();
        glFinish();
        const std::chrono::duration<double, std::milli> took = Clock::now() - start;
        times.push_back({took.count(), waveOf(game), flashes});
    }
    if (!player.finish(game)) std::fprintf(stderr, "%s\n", player.verdict().c_str());
    return times;
}

void report(benchmark::State& state, const std::vector<PassTime>& times) {
    std::vector<double> all, ordinary, explosion;
    int over = 0, run = 0, longest = 0, longestAt = 0, longestWave = 0;
    for (std::size_t i = kFirstSecond; i < times.size(); ++i) {
        const PassTime& t = times[i];
        all.push_back(t.ms);
        (t.flashes ? explosion : ordinary).push_back(t.ms);
        if (t.ms <= kFrameMs) {
            run = 0;
            continue;
        }
        ++over;
        if (++run > longest) {
            longest = run;
            longestAt = static_cast<int>(i + 2 - static_cast<std::size_t>(run));  // passes count from 1
            longestWave = times[i + 1 - static_cast<std::size_t>(run)].wave;
        }
    }
    state.counters["passes"] = static_cast<double>(times.size());
    state.counters["median_ms"] = quantile(all, 0.5);
    state.counters["p90_ms"] = quantile(all, 0.9);
    state.counters["p99_ms"] = quantile(all, 0.99);
    state.counters["max_ms"] = all.empty() ? 0 : *std::max_element(all.begin(), all.end());
    state.counters["over_budget"] = over;
    state.counters["longest_over"] = longest;
    state.counters["longest_at"] = longestAt;
    state.counters["longest_wave"] = longestWave;
    state.counters["ordinary_median_ms"] = quantile(ordinary, 0.5);
    state.counters["explosion_passes"] = static_cast<double>(explosion.size());
    state.counters["explosion_median_ms"] = quantile(explosion, 0.5);
    state.counters["explosion_max_ms"] =
        explosion.empty() ? 0 : *std::max_element(explosion.begin(), explosion.end());

    if (const char* path = std::getenv("QUILLMARSH_PASS_TIMES")) {
        if (std::FILE* out = std::fopen(path, "w")) {
            for (std::size_t i = 0; i < times.size(); ++i)
                std::fprintf(out, "%zu %d %d %.3f\n", i + 1, times[i].wave, times[i].flashes ? 1 : 0,
                             times[i].ms);
            std::fclose(out);
        }
    }
}

// Args: window width and height (0 for fullscreen on the whole desktop, the
// picture letterboxed), and 1 to draw with reduced flashing.
void replayPasses(benchmark::State& state, const char* path) {
    ReplayData data;
    std::string error;
    if (!ReplayFile::load(path, data, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const bool fullscreen = state.range(0) == 0;
    sf::RenderWindow window;
    const sf::Image noIcon;
    GameWindow screen(window, noIcon);
    screen.open(fullscreen, sf::Vector2u(static_cast<unsigned>(state.range(0)),
                                         static_cast<unsigned>(state.range(1))));
    std::vector<PassTime> times;
    for (auto _ : state) times = playTimed(data, screen, state.range(2) != 0);
    report(state, times);
    state.SetLabel(std::to_string(window.getSize().x) + "x" + std::to_string(window.getSize().y));
}

}  // namespace

BENCHMARK_CAPTURE(replayPasses, victory, "tests/replays/victory.qmreplay")
    ->ArgNames({"width", "height", "reduced"})
    ->Args({800, 600, 0})
    ->Args({0, 0, 0})
    ->Args({800, 600, 1})
    ->Args({0, 0, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
