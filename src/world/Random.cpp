#include "Random.h"

#include <cstdlib>

namespace Random {

namespace {
unsigned long long draws = 0;
}

void seed(unsigned value) { std::srand(value); }

// glibc's rand() reaches 2147483647; the top 15 bits give the 0..32767 range
// the rules are written for.
int next() {
    ++draws;
    return std::rand() >> 16;
}

unsigned long long drawn() { return draws; }

}  // namespace Random
