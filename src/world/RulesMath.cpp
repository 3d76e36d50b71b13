// sin and cos follow Arm's single-precision sine and cosine (the GNU C
// library's sinf and cosf, and newlib's), atan2 follows Sun's fdlibm atan2f
// and atanf (the GNU C library's too). Their notices:
//
/* Copyright (c) 2018 Arm Ltd.  All rights reserved.

   SPDX-License-Identifier: BSD-3-Clause

   Redistribution and use in source and binary forms, with or without
   modification, are permitted provided that the following conditions
   are met:
   1. Redistributions of source code must retain the above copyright
      notice, this list of conditions and the following disclaimer.
   2. Redistributions in binary form must reproduce the above copyright
      notice, this list of conditions and the following disclaimer in the
      documentation and/or other materials provided with the distribution.
   3. The name of the company may not be used to endorse or promote
      products derived from this software without specific prior written
      permission.

   THIS SOFTWARE IS PROVIDED BY ARM LTD ``AS IS'' AND ANY EXPRESS OR IMPLIED
   WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE IMPLIED WARRANTIES OF
   MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE ARE DISCLAIMED.
   IN NO EVENT SHALL ARM LTD BE LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL,
   SPECIAL, EXEMPLARY, OR CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED
   TO, PROCUREMENT OF SUBSTITUTE GOODS OR SERVICES; LOSS OF USE, DATA, OR
   PROFITS; OR BUSINESS INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF
   LIABILITY, WHETHER IN CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING
   NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT OF THE USE OF THIS
   SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE. */
//
/*
 * ====================================================
 * Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
 *
 * Developed at SunPro, a Sun Microsystems, Inc. business.
 * Permission to use, copy, modify, and distribute this
 * software is freely granted, provided that this notice
 * is preserved.
 * ====================================================
 */
//
// Every operation is written in the order the library does it, and this file
// is compiled with no contraction of a multiply and an add into one (see
// CMakeLists.txt), so that each step rounds where the library's does.

#include "RulesMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace RulesMath {

namespace {

std::uint32_t bitsOf(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// The library's coarse test of a float's size: its exponent and the top three
// bits of its mantissa, the sign left out.
std::uint32_t sizeOf(float x) { return (bitsOf(x) >> 20) & 0x7ff; }

// The sine and cosine of an angle from -pi/4 to pi/4, polynomials in its
// square. The second set has the cosine negated, for the quadrants where the
// cosine stands for a negative sine.
struct Polynomials {
    double c0, c1, c2, c3, c4;
    double s1, s2, s3;
};

const Polynomials kPolynomials[2] = {
    {0x1p0, -0x1.ffffffd0c621cp-2, 0x1.55553e1068f19p-5, -0x1.6c087e89a359dp-10,
     0x1.99343027bf8c3p-16, -0x1.555545995a603p-3, 0x1.1107605230bc4p-7, -0x1.994eb3774cf24p-13},
    {-0x1p0, 0x1.ffffffd0c621cp-2, -0x1.55553e1068f19p-5, 0x1.6c087e89a359dp-10,
     -0x1.99343027bf8c3p-16, -0x1.555545995a603p-3, 0x1.1107605230bc4p-7, -0x1.994eb3774cf24p-13},
};

// The sign of the sine in each quadrant.
const double kSineSign[4] = {1.0, -1.0, -1.0, 1.0};

const float kQuarterPi = 0x1.921FB6p-1f;
// 2/pi times 2^24, so that the quadrant lands in the top byte of an integer.
const double kTwoOverPiScaled = 0x1.45F306DC9C883p+23;
// pi/2 (0x1.921FB54442D18p0) in two parts: the first has its last seven
// bits clear, so that a multiple of it up to 127 is exact.
const double kHalfPiHigh = 0x1.921FB54442D00p0;
const double kHalfPiLow = 0x1.8p-48;
// 2 pi / 2^64.
const double kTwoPiScaled = 0x1.921FB54442D18p-62;

// 4/pi to 192 bits, eight new bits in each word.
const std::uint32_t kFourOverPi[24] = {
    0xa2,       0xa2f9,     0xa2f983,   0xa2f9836e, 0xf9836e4e, 0x836e4e44,
    0x6e4e4415, 0x4e441529, 0x441529fc, 0x1529fc27, 0x29fc2757, 0xfc2757d1,
    0x2757d1f5, 0x57d1f534, 0xd1f534dd, 0xf534ddc0, 0x34ddc0db, 0xddc0db62,
    0xc0db6295, 0xdb629599, 0x6295993c, 0x95993c43, 0x993c4390, 0x3c439041,
};

// The sine (an even quadrant) or the cosine (an odd one) of x, from -pi/4
// to pi/4, with x2 its square.
float polynomial(double x, double x2, const Polynomials& p, int quadrant) {
    if ((quadrant & 1) == 0) {
        const double x3 = x * x2;
        const double s1 = p.s2 + x2 * p.s3;
        const double x7 = x3 * x2;
        const double s = x + x3 * p.s1;
        return static_cast<float>(s + x7 * s1);
    }
    const double x4 = x2 * x2;
    const double c2 = p.c3 + x2 * p.c4;
    const double c1 = p.c0 + x2 * p.c1;
    const double x6 = x4 * x2;
    const double c = c1 + x4 * p.c2;
    return static_cast<float>(c + x6 * c2);
}

// x less the nearest multiple of pi/2, for |x| below 120; the multiple goes
// to quadrant. The library, on a processor with fused multiply-add (the one
// it chooses there), rounds x - n * pi/2 once. Here n times the high part is
// exact, x less that is exact too (the two are within a factor of two of
// each other), and taking the low part's multiple off is the one rounding.
double reduceNear(double x, int& quadrant) {
    const double r = x * kTwoOverPiScaled;
    const int n = (static_cast<std::int32_t>(r) + 0x800000) >> 24;
    quadrant = n;
    return (x - n * kHalfPiHigh) - n * kHalfPiLow;
}

// The same for a larger float, given by its bits (sign ignored), in integer
// arithmetic: 4/pi to 96 bits times the mantissa gives the quadrant and the
// remainder exactly.
double reduceFar(std::uint32_t bits, int& quadrant) {
    const std::uint32_t* fourOverPi = &kFourOverPi[(bits >> 26) & 15];
    const int shift = (bits >> 23) & 7;
    std::uint32_t mantissa = (bits & 0xffffff) | 0x800000;
    mantissa <<= shift;

    std::uint64_t low = static_cast<std::uint32_t>(mantissa * fourOverPi[0]);
    const std::uint64_t middle = static_cast<std::uint64_t>(mantissa) * fourOverPi[4];
    const std::uint64_t high = static_cast<std::uint64_t>(mantissa) * fourOverPi[8];
    low = (high >> 32) | (low << 32);
    low += middle;

    const std::uint64_t n = (low + (1ull << 61)) >> 62;
    low -= n << 62;
    quadrant = static_cast<int>(n);
    return static_cast<double>(static_cast<std::int64_t>(low)) * kTwoPiScaled;
}

// The sine of y, or its cosine: the same polynomials a quadrant apart.
float sineOrCosine(float y, bool cosine) {
    const int turn = cosine ? 1 : 0;
    double x = y;

    if (sizeOf(y) < sizeOf(kQuarterPi)) {
        if (sizeOf(y) < sizeOf(0x1p-12f)) return cosine ? 1.0f : y;
        return polynomial(x, x * x, kPolynomials[0], turn);
    }

    int quadrant = 0;
    int signQuadrant = 0;
    if (sizeOf(y) < sizeOf(120.0f)) {
        x = reduceNear(x, quadrant);
        signQuadrant = quadrant;
    } else if (sizeOf(y) < sizeOf(INFINITY)) {
        const std::uint32_t bits = bitsOf(y);
        x = reduceFar(bits, quadrant);
        signQuadrant = quadrant + static_cast<int>(bits >> 31);
    } else {
        return (y - y) / (y - y);
    }
    const Polynomials& p = kPolynomials[(signQuadrant & 2) ? 1 : 0];
    return polynomial(x * kSineSign[signQuadrant & 3], x * x, p, quadrant ^ turn);
}

// fdlibm's constants are decimal doubles made float, as written here.
const float kAtanHigh[4] = {
    4.6364760399e-01,  // atan(0.5)
    7.8539812565e-01,  // atan(1)
    9.8279368877e-01,  // atan(1.5)
    1.5707962513e+00,  // atan(inf)
};
const float kAtanLow[4] = {5.0121582440e-09, 3.7748947079e-08, 3.4473217170e-08,
                           7.5497894159e-08};
const float kAtanTerms[11] = {
    3.3333334327e-01,  -2.0000000298e-01, 1.4285714924e-01,  -1.1111110449e-01,
    9.0908870101e-02,  -7.6918758452e-02, 6.6610731184e-02,  -5.8335702866e-02,
    4.9768779427e-02,  -3.6531571299e-02, 1.6285819933e-02,
};
const float kAtanQuarterPi = 7.8539818525e-01;
const float kAtanHalfPi = 1.5707963705e+00;
const float kAtanPi = 3.1415927410e+00;
const float kAtanPiLow = -8.7422776573e-08;

std::int32_t signedBitsOf(float x) { return static_cast<std::int32_t>(bitsOf(x)); }

// The arc tangent of any float: reduced around 0, 0.5, 1, 1.5 or infinity,
// then an odd polynomial split in two halves.
float arcTangent(float x) {
    const std::int32_t hx = signedBitsOf(x);
    const std::int32_t ix = hx & 0x7fffffff;
    int id;
    if (ix >= 0x4c000000) {  // |x| >= 2^25
        if (ix > 0x7f800000) return x + x;
        return hx > 0 ? kAtanHigh[3] + kAtanLow[3] : -kAtanHigh[3] - kAtanLow[3];
    }
    if (ix < 0x3ee00000) {                  // |x| < 0.4375
        if (ix < 0x31000000) return x;      // |x| < 2^-29
        id = -1;
    } else {
        x = std::fabs(x);
        if (ix < 0x3f980000) {              // |x| < 1.1875
            if (ix < 0x3f300000) {          // |x| < 0.6875
                id = 0;
                x = (2.0f * x - 1.0f) / (2.0f + x);
            } else {
                id = 1;
                x = (x - 1.0f) / (x + 1.0f);
            }
        } else if (ix < 0x401c0000) {       // |x| < 2.4375
            id = 2;
            x = (x - 1.5f) / (1.0f + 1.5f * x);
        } else {
            id = 3;
            x = -1.0f / x;
        }
    }
    const float* aT = kAtanTerms;
    const float z = x * x;
    const float w = z * z;
    const float s1 = z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
    const float s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
    if (id < 0) return x - x * (s1 + s2);
    const float r = kAtanHigh[id] - ((x * (s1 + s2) - kAtanLow[id]) - x);
    return hx < 0 ? -r : r;
}

}  // namespace

float sin(float angle) { return sineOrCosine(angle, false); }

float cos(float angle) { return sineOrCosine(angle, true); }

float atan2(float y, float x) {
    const std::int32_t hx = signedBitsOf(x), ix = hx & 0x7fffffff;
    const std::int32_t hy = signedBitsOf(y), iy = hy & 0x7fffffff;
    if (ix > 0x7f800000 || iy > 0x7f800000) return x + y;
    if (hx == 0x3f800000) return arcTangent(y);
    // 2 * the sign of x + the sign of y.
    const int m = static_cast<int>((bitsOf(y) >> 31) | ((bitsOf(x) >> 31) << 1));

    if (iy == 0) return m == 2 ? kAtanPi : m == 3 ? -kAtanPi : y;
    if (ix == 0) return hy < 0 ? -kAtanHalfPi : kAtanHalfPi;
    if (ix == 0x7f800000) {
        if (iy == 0x7f800000) {
            const float quarters[4] = {kAtanQuarterPi, -kAtanQuarterPi, 3.0f * kAtanQuarterPi,
                                       -3.0f * kAtanQuarterPi};
            return quarters[m];
        }
        const float ends[4] = {0.0f, -0.0f, kAtanPi, -kAtanPi};
        return ends[m];
    }
    if (iy == 0x7f800000) return hy < 0 ? -kAtanHalfPi : kAtanHalfPi;

    // Past 2^60 either way the quotient is left out: it would overflow or
    // vanish.
    const int k = (iy - ix) >> 23;
    float z;
    if (k > 60)
        z = kAtanHalfPi + 0.5f * kAtanPiLow;
    else if (hx < 0 && k < -60)
        z = 0.0f;
    else
        z = arcTangent(std::fabs(y / x));
    switch (m) {
    case 0: return z;
    case 1: return -z;
    case 2: return kAtanPi - (z - kAtanPiLow);
    default: return (z - kAtanPiLow) - kAtanPi;
    }
}

}  // namespace RulesMath
