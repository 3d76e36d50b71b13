#include "Random.h"

#include <cstdint>

namespace Random {

namespace {

constexpr int kWords = 31;      // the state's length
constexpr int kSeparation = 3;  // how far the front tap runs ahead of the rear one

std::uint32_t state[kWords];
int front = kSeparation;
int rear = 0;
unsigned long long draws = 0;

// One step: the front word takes the rear one's value added, the low bit of
// the sum is dropped, and both taps move on around the state.
std::uint32_t step() {
    state[front] += state[rear];
    const std::uint32_t value = state[front] >> 1;
    front = (front + 1) % kWords;
    rear = (rear + 1) % kWords;
    return value;
}

}  // namespace

// The Lehmer sequence 16807^i * seed mod (2^31 - 1) by Schrage's method,
// exactly as the C library computes it: a seed of 0 is taken as 1, and the
// running word is a signed 32-bit one, so a seed of 2^31 or more starts
// negative and a step may wrap around.
void seed(unsigned value) {
    if (value == 0) value = 1;
    state[0] = value;
    auto word = static_cast<std::int32_t>(value);
    for (int i = 1; i < kWords; ++i) {
        const std::int64_t high = word / 127773, low = word % 127773;
        word = static_cast<std::int32_t>(static_cast<std::uint32_t>(16807 * low - 2836 * high));
        if (word < 0) word += 2147483647;
        state[i] = static_cast<std::uint32_t>(word);
    }
    front = kSeparation;
    rear = 0;
    for (int i = 0; i < 10 * kWords; ++i) step();
}

int next() {
    ++draws;
    return static_cast<int>(step() >> 16);
}

unsigned long long drawn() { return draws; }

}  // namespace Random
