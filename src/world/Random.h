#pragma once

// The one source of random numbers. Game rules draw values from 0 to 32767 and
// form fractions as value / 32767, so every draw goes through next(), in the
// order the rules give, and a test can replay a sequence after seed().
namespace Random {

/// Seeds the C library's generator (std::srand).
void seed(unsigned value);

/// Draws the next value, 0 to 32767 (std::rand() >> 16).
int next();

/// How many values have been drawn since the program began; seed() does not
/// reset it. A missed or an extra draw shows in the count of the pass it is in.
unsigned long long drawn();

}  // namespace Random
