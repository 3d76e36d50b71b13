// What recording costs the frame loop: beginPass plus the queries of one pass,
// through a RecordingDevices wrapped round devices that answer from a table (as
// the real keyboard answers from its snapshot). One iteration is one pass.

#include "Devices.h"
#include "RecordingDevices.h"

#include <SFML/Window/Keyboard.hpp>

#include <benchmark/benchmark.h>

#include <array>

namespace {

// Answers from arrays: the cost measured is the recorder's.
class TableDevices : public Devices {
public:
    void beginFrame() override {}
    bool isKeyPressed(int key) const override { return key >= 0 && key < keyCount && keys[key]; }
    bool isJoystickConnected(unsigned) const override { return false; }
    unsigned getButtonCount(unsigned) const override { return 0; }
    bool isButtonPressed(unsigned, unsigned) const override { return false; }
    bool hasAxis(unsigned, int) const override { return false; }
    float getAxisPosition(unsigned, int) const override { return 0; }

    std::array<bool, keyCount> keys{};
};

// The bindings of a keyboard player: Left, Down, Right, Jump, Shoot.
constexpr int kBound[5] = {sf::Keyboard::A, sf::Keyboard::S, sf::Keyboard::D, sf::Keyboard::W,
                           sf::Keyboard::J};

// A pass in play: Escape, then the five bound keys. `variants` > 1 changes the
// held keys every pass, so no pass repeats the one before it.
void playPass(benchmark::State& state) {
    const int variants = static_cast<int>(state.range(0));
    TableDevices table;
    RecordingDevices recorder(table, 1);
    Devices& devices = recorder;
    int n = 0;
    for (auto _ : state) {
        const int v = n++ % variants;
        table.keys[kBound[0]] = v & 1;
        table.keys[kBound[4]] = v & 2;
        recorder.beginFrame();
        recorder.beginPass(true);
        benchmark::DoNotOptimize(devices.isKeyPressed(sf::Keyboard::Escape));
        for (int key : kBound) benchmark::DoNotOptimize(devices.isKeyPressed(key));
    }
}

// A pass of the title's device choice: the eight gamepads, then all 101 keys.
void titlePass(benchmark::State& state) {
    const int variants = static_cast<int>(state.range(0));
    TableDevices table;
    RecordingDevices recorder(table, 1);
    Devices& devices = recorder;
    int n = 0;
    for (auto _ : state) {
        table.keys[sf::Keyboard::A] = n++ % variants;
        recorder.beginFrame();
        recorder.beginPass(true);
        for (unsigned pad = 0; pad < 8; ++pad)
            benchmark::DoNotOptimize(devices.isJoystickConnected(pad));
        for (int key = 0; key < Devices::keyCount; ++key)
            benchmark::DoNotOptimize(devices.isKeyPressed(key));
    }
}

}  // namespace

BENCHMARK(playPass)->ArgName("variants")->Arg(1)->Arg(4)->Repetitions(9)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kNanosecond);
BENCHMARK(titlePass)->ArgName("variants")->Arg(1)->Arg(2)->Repetitions(9)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kNanosecond);
