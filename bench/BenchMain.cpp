#include "Assets.h"

#include <SFML/Window/Context.hpp>

#include <benchmark/benchmark.h>

// Loads the real assets once, as the game does, under one display connection.
int main(int argc, char** argv) {
    sf::Context context;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Assets::loadAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Assets::unloadAll();
    return 0;
}
