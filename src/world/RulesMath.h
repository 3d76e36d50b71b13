#pragma once

// The sine, cosine and arc tangent the rules use. A replay promises that the
// same inputs give the same game on every system, and the C libraries do not
// agree on these functions' last bits, so the game has its own: the
// algorithms of the GNU C library 2.36 on x86-64 (Debian 12), written out in
// plain float and double arithmetic. They give that library's results bit
// for bit, and the same bits wherever the game is built.
namespace RulesMath {

/// The sine of an angle in radians, as the GNU C library's sinf.
float sin(float angle);

/// The cosine of an angle in radians, as the GNU C library's cosf.
float cos(float angle);

/// The angle of the point (x, y) from the positive x axis, -pi to pi, as the
/// GNU C library's atan2f.
float atan2(float y, float x);

}  // namespace RulesMath
