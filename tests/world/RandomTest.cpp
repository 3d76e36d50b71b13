// The game's generator gives the GNU C library's rand() sequence, which
// every replay was recorded with, for any seed: the corner seeds (0, which
// the library takes as 1, and those at and beyond 2^31) and a thousand
// others, ten thousand draws each.

#include "Random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#ifdef __GLIBC__
TEST(Random, GivesTheCLibrarysSequenceForEverySeed) {
    std::vector<unsigned> seeds = {0u, 1u, 2u, 127773u, 2147483646u, 2147483647u, 2147483648u,
                                   4294967295u};
    for (unsigned i = 0; seeds.size() < 1000; ++i) seeds.push_back(i * 2654435761u + 12345u);
    for (unsigned seed : seeds) {
        Random::seed(seed);
        std::srand(seed);
        for (int draw = 0; draw < 10000; ++draw)
            ASSERT_EQ(Random::next(), std::rand() >> 16) << "seed " << seed << ", draw " << draw + 1;
    }
}
#endif
