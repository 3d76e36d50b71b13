#pragma once

// The one source of random numbers. Game rules draw values from 0 to 32767 and
// form fractions as value / 32767, so every draw goes through next(), in the
// order the rules give, and a test can replay a sequence after seed().
//
// The generator is the game's own, so that a replay plays the same on any
// system: the additive feedback generator of the GNU C library's rand()
// (31 words of state, taps 3 apart, seeded by a Lehmer sequence and run 310
// steps before its first value), which every replay was recorded with.
namespace Random {

/// Seeds the generator, as the GNU C library's srand(value) does.
void seed(unsigned value);

/// Draws the next value, 0 to 32767: the top 15 of the generator's 31 bits,
/// as the GNU C library's rand() >> 16.
int next();

/// How many values have been drawn since the program began; seed() does not
/// reset it. A missed or an extra draw shows in the count of the pass it is in.
unsigned long long drawn();

}  // namespace Random
