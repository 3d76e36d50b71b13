// The rules' own sine, cosine and arc tangent give the GNU C library's bits,
// which every replay was recorded with.
//
// Sine and cosine: every 23rd float (by bit pattern) from -pi to pi, the
// angles atan2 gives, so every exponent there with over 360,000 floats each;
// every float within 4096 of each place the algorithm changes its path; every
// 4099th float of all, so every exponent beyond; infinities and NaN. The
// C library's sincosf, which the compiler calls when one function takes both
// of one angle, is held to the same bits from -pi to pi.
//
// Arc tangent: 20 million differences of two positions in the arena, 5 million
// pairs of equal magnitude, and every pair of a table of edge values (zeros,
// tiny, subnormal and huge values, infinities, NaN, and the ends of the
// arc tangent's ranges).

#include "RulesMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#ifdef __GLIBC__

#include <math.h>

namespace {

std::uint32_t bitsOf(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

float floatOf(std::uint32_t bits) {
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

std::string hex(float x) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(bitsOf(x)));
    return text;
}

// Both signs of the floats whose magnitudes' bit patterns run from first to
// last, every stride-th of them; sincos, whether the library's sincosf is held
// to them too.
struct Range {
    const char* what;
    std::uint32_t first, last, stride;
    bool sincos;
};

// Checks one float, and says which on the first disagreement.
::testing::AssertionResult sameAsLibrary(float x, bool sincos) {
    const std::uint32_t sine = bitsOf(RulesMath::sin(x)), cosine = bitsOf(RulesMath::cos(x));
    const float librarySine = ::sinf(x), libraryCosine = ::cosf(x);
    if (sine != bitsOf(librarySine) || cosine != bitsOf(libraryCosine))
        return ::testing::AssertionFailure()
               << "at " << x << " (" << hex(x) << "): sin " << hex(RulesMath::sin(x)) << " against "
               << hex(librarySine) << ", cos " << hex(RulesMath::cos(x)) << " against "
               << hex(libraryCosine);
    if (sincos) {
        float s, c;
        ::sincosf(x, &s, &c);
        if (sine != bitsOf(s) || cosine != bitsOf(c))
            return ::testing::AssertionFailure() << "at " << x << " (" << hex(x) << "): sincosf "
                                                 << hex(s) << ", " << hex(c);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameAsLibrary(float y, float x) {
    const float mine = RulesMath::atan2(y, x), library = ::atan2f(y, x);
    if (bitsOf(mine) == bitsOf(library)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "atan2(" << y << ", " << x << "): " << hex(mine)
                                         << " against " << hex(library);
}

}  // namespace

TEST(RulesMath, SineAndCosineAreTheCLibrarys) {
    const std::uint32_t pi = bitsOf(3.14159265f);
    std::vector<Range> ranges = {
        {"-pi to pi", 0, pi, 23, true},
        {"all floats", 0, 0x7f7fffff, 4099, false},
        {"infinity and NaN", 0x7f800000, 0x7fc00000, 0x400000, false},
    };
    // Where the sizes are told apart (2^-12, 0.75, 120, infinity), around pi/4
    // and each multiple of pi/2 up to 120, where the quadrant changes.
    std::vector<std::uint32_t> edges = {0x39800000, 0x3f400000, 0x42f00000, 0x7f7ff000};
    for (int k = 1; k * 1.5707964f < 121; k += 2) edges.push_back(bitsOf(k * 0.78539816f));
    for (int k = 1; k * 1.5707964f < 121; ++k) edges.push_back(bitsOf(k * 1.5707964f));
    for (std::uint32_t edge : edges) ranges.push_back({"near a path's edge", edge - 4096, edge + 4096, 1, false});

    for (const Range& range : ranges)
        for (std::uint64_t bits = range.first; bits <= range.last; bits += range.stride)
            for (std::uint32_t sign : {0u, 0x80000000u}) {
                const float x = floatOf(static_cast<std::uint32_t>(bits) | sign);
                ASSERT_TRUE(sameAsLibrary(x, range.sincos)) << range.what;
            }
}

// Between 17 and 117 the library's two builds part: the one it picks on a
// processor with fused multiply-add takes x - n * pi/2 with one rounding and
// gives other bits for these floats than the other build. The rules give the
// fused build's bits on every processor; without one, the library here is the
// other build and there is nothing to compare.
TEST(RulesMath, SineAndCosineReduceAsTheFusedLibraryDoes) {
    if (!__builtin_cpu_supports("fma") || !__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "the C library here is its build without fused multiply-add";
    const std::uint32_t sensitive[] = {
        0x4255b0a9, 0x42a35c07, 0x42a35d44, 0x42a97360, 0x42cf5854, 0x42e87a55,  // sine
        0x418a3adb, 0x418a3adc, 0x418a3add, 0x418a3ade, 0x41bc76d9, 0x4202eb4b,  // cosine
        0x42687a55, 0x4280ce28, 0x42870e40, 0x42c55faa, 0x42d8d23e,
    };
    for (std::uint32_t bits : sensitive)
        for (std::uint32_t sign : {0u, 0x80000000u}) EXPECT_TRUE(sameAsLibrary(floatOf(bits | sign), true));
}

TEST(RulesMath, ArcTangentIsTheCLibrarys) {
    std::mt19937 generator(20260314);
    // A position in the arena, 800 by 600, to a 65536th of a pixel.
    auto coordinate = [&](std::uint32_t size) { return (generator() % (size << 16)) / 65536.f; };
    for (int i = 0; i < 20000000; ++i) {
        const float x = coordinate(800) - coordinate(800);
        const float y = coordinate(600) - coordinate(600);
        ASSERT_TRUE(sameAsLibrary(y, x));
    }
    for (int i = 0; i < 5000000; ++i) {
        const float m = coordinate(800);
        ASSERT_TRUE(sameAsLibrary(i & 1 ? -m : m, i & 2 ? -m : m));
    }

    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> edges = {0.f, 1e-45f, 1.1754942e-38f, 1.1754944e-38f, 1e-30f, 0x1p-29f,
                                0x1.fffffep-30f, 1e-7f, 0.4375f, 0x1.bffffep-2f, 0.6875f, 1.f,
                                0x1.000002p0f, 1.1875f, 1.5f, 2.4375f, 100.f, 800.f, 0x1p25f,
                                0x1p60f, 0x1p61f, 1e30f, 3.4028235e38f, infinity, nan};
    for (std::size_t i = 0, n = edges.size(); i < n; ++i) edges.push_back(-edges[i]);
    for (float y : edges)
        for (float x : edges) EXPECT_TRUE(sameAsLibrary(y, x));
}

#endif
