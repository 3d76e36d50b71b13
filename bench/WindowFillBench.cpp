// What laying one picture over the whole window costs the renderer, against
// a pass that draws nothing: the floor under any way of drawing the final
// explosion's light, which must touch every pixel of the picture. Each
// variant is timed over 300 passes in a real window (clear, draw, present,
// glFinish), after 30 left out. Counters: median_ms, p90_ms.
//   nothing        clear and present only
//   opaque         one white rectangle over the view, blending off
//   blended        one white rectangle at alpha 128, blended
//   textured       a 400x300 texture of white cells of many alphas, scaled
//                  to the view and blended: the light as the explosion lays it
//   opaque_tiles   the opaque white as 16 by 16 world-pixel squares

#include "GameWindow.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/OpenGL.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

enum Fill { kNothing, kOpaque, kBlended, kTextured, kOpaqueTiles };

constexpr int kWarmUp = 30, kPasses = 300;

sf::VertexArray whiteTiles(float size) {
    sf::VertexArray tiles(sf::Triangles);
    for (float y = 0; y < 300; y += size)
        for (float x = 0; x < 400; x += size) {
            const sf::Vector2f corners[6] = {{x, y},        {x + size, y},        {x + size, y + size},
                                             {x, y},        {x + size, y + size}, {x, y + size}};
            for (const sf::Vector2f& c : corners) tiles.append(sf::Vertex(c, sf::Color::White));
        }
    return tiles;
}

// Args: window width and height (0 for fullscreen, the picture letterboxed),
// and the Fill.
void windowFills(benchmark::State& state) {
    sf::RenderWindow window;
    const sf::Image noIcon;
    GameWindow screen(window, noIcon);
    screen.open(state.range(0) == 0, sf::Vector2u(static_cast<unsigned>(state.range(0)),
                                                  static_cast<unsigned>(state.range(1))));
    sf::View view(sf::FloatRect(0, 0, 400, 300));
    view.setViewport(screen.pictureViewport());

    sf::Texture cells;
    cells.create(400, 300);
    std::vector<sf::Uint8> pixels(400 * 300 * 4, 255);
    for (std::size_t i = 0; i < 400 * 300; ++i) pixels[4 * i + 3] = static_cast<sf::Uint8>(i * 7 % 256);
    cells.update(pixels.data());
    const sf::Sprite layer(cells);
    sf::RectangleShape rectangle(sf::Vector2f(400, 300));
    const sf::VertexArray tiles = whiteTiles(16);

    const Fill fill = static_cast<Fill>(state.range(2));
    std::vector<double> times;
    for (auto _ : state) {
        times.clear();
        for (int pass = 0; pass < kWarmUp + kPasses; ++pass) {
            const auto start = std::chrono::steady_clock::now();
            screen.clear();
            window.setView(view);
            if (fill == kOpaque || fill == kBlended) {
                rectangle.setFillColor(sf::Color(255, 255, 255, fill == kOpaque ? 255 : 128));
                window.draw(rectangle, fill == kOpaque ? sf::BlendNone : sf::BlendAlpha);
            }
            if (fill == kTextured) window.draw(layer);
            if (fill == kOpaqueTiles) window.draw(tiles, sf::BlendNone);
            window.display();
            glFinish();
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            if (pass >= kWarmUp) times.push_back(took.count());
        }
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p90_ms"] = times[times.size() * 9 / 10];
    const char* names[] = {"nothing", "opaque", "blended", "textured", "opaque_tiles"};
    state.SetLabel(std::string(names[fill]) + " " + std::to_string(window.getSize().x) + "x" +
                   std::to_string(window.getSize().y));
}

}  // namespace

BENCHMARK(windowFills)
    ->ArgNames({"width", "height", "fill"})
    ->ArgsProduct({{800}, {600}, {kNothing, kOpaque, kBlended, kTextured, kOpaqueTiles}})
    ->ArgsProduct({{0}, {0}, {kNothing, kOpaque, kBlended, kTextured, kOpaqueTiles}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
