#pragma once

#include <cstdint>
#include <string>

class Game;

// A 64-bit fingerprint of a game's state, read from its public fields: two
// games that took the same path through the same passes have the same one.
// It reads only; it never draws a random number.
namespace GameDigest {

/// FNV-1a over the counters, flags and wave state, the tiles, the input
/// bindings and state, and every entity's kind, box, speed and flags (with the
/// player's own counters). Fields that drawing changes (the title's tick, the
/// shake still to show) are left out, so the digest after a pass's update is
/// the digest after its draw.
std::uint64_t of(const Game& game);

/// The digest as 16 lower-case hexadecimal digits.
std::string hex(std::uint64_t digest);

}  // namespace GameDigest
