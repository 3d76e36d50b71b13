// The rules' random numbers and float functions are the same on every system
// the game is built for: digests of the generator's sequence and of the
// rules' sine, cosine and arc tangent over many inputs equal those of the GNU
// C library, which every replay was recorded with. Where that library is
// here, the digests are taken from it as well; elsewhere (Windows, under
// Wine) the figures below, taken from it on Linux, stand for it.

#include "Random.h"
#include "RulesMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr std::uint64_t kSequenceDigest = 0xd74f842fe085b839ull;
constexpr std::uint64_t kSineCosineDigest = 0x8b7c3fee582f2d3dull;
constexpr std::uint64_t kArcTangentDigest = 0x0ca5676d8b97016full;

struct Digest {
    std::uint64_t value = 14695981039346656037ull;  // FNV-1a, 64 bits
    void add(std::uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            value ^= (word >> (8 * i)) & 0xFF;
            value *= 1099511628211ull;
        }
    }
    void add(float number) {
        std::uint32_t bits;
        std::memcpy(&bits, &number, sizeof bits);
        add(bits);
    }
};

// A thousand seeds, the corner ones among them, ten thousand draws each.
std::uint64_t sequenceDigest(const std::function<void(unsigned)>& seed, const std::function<int()>& next) {
    std::vector<unsigned> seeds = {0u, 1u, 2u, 127773u, 2147483646u, 2147483647u, 2147483648u, 4294967295u};
    for (unsigned i = 0; seeds.size() < 1000; ++i) seeds.push_back(i * 2654435761u + 12345u);
    Digest digest;
    for (unsigned value : seeds) {
        seed(value);
        for (int draw = 0; draw < 10000; ++draw) digest.add(static_cast<std::uint32_t>(next()));
    }
    return digest.value;
}

// Every 101st float from 0 to pi, and its negative: the angles atan2 gives.
std::uint64_t sineCosineDigest(float (*sine)(float), float (*cosine)(float)) {
    float pi = 3.14159265f;
    std::uint32_t last;
    std::memcpy(&last, &pi, sizeof last);
    Digest digest;
    for (std::uint32_t bits = 0; bits <= last; bits += 101) {
        float angle;
        std::memcpy(&angle, &bits, sizeof angle);
        for (float a : {angle, -angle}) {
            digest.add(sine(a));
            digest.add(cosine(a));
        }
    }
    return digest.value;
}

// Two million differences of places in the arena (800 by 600, in 256ths),
// from a generator the C++ standard defines bit for bit.
std::uint64_t arcTangentDigest(float (*arcTangent)(float, float)) {
    std::mt19937 places(20270102u);
    Digest digest;
    for (int i = 0; i < 2000000; ++i) {
        const float dx = static_cast<float>(static_cast<int>(places() % 409600u) - 204800) / 256.0f;
        const float dy = static_cast<float>(static_cast<int>(places() % 307200u) - 153600) / 256.0f;
        digest.add(arcTangent(dy, dx));
    }
    return digest.value;
}

float rulesSine(float a) { return RulesMath::sin(a); }
float rulesCosine(float a) { return RulesMath::cos(a); }
float rulesArcTangent(float y, float x) { return RulesMath::atan2(y, x); }

}  // namespace

TEST(CrossSystem, TheGeneratorGivesTheCLibrarysSequence) {
    EXPECT_EQ(sequenceDigest(Random::seed, Random::next), kSequenceDigest);
#ifdef __GLIBC__
    EXPECT_EQ(sequenceDigest(std::srand, [] { return std::rand() >> 16; }), kSequenceDigest);
#endif
}

TEST(CrossSystem, TheRulesFloatFunctionsGiveTheCLibrarysBits) {
    EXPECT_EQ(sineCosineDigest(rulesSine, rulesCosine), kSineCosineDigest);
    EXPECT_EQ(arcTangentDigest(rulesArcTangent), kArcTangentDigest);
#ifdef __GLIBC__
    EXPECT_EQ(sineCosineDigest(::sinf, ::cosf), kSineCosineDigest);
    EXPECT_EQ(arcTangentDigest(::atan2f), kArcTangentDigest);
#endif
}
