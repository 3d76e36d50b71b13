#pragma once

#include "FakeDevices.h"
#include "Game.h"

#include <memory>

// Scenes built through the game's public interface, shared by the benchmarks.
// Every scene starts from a Game whose controls are bound to a fake keyboard
// with nothing held, the title skipped and the player landed in the arena.
namespace Scenes {

/// A game in the arena: seeded, title skipped, 60 frames played so the player stands.
std::unique_ptr<Game> arena(FakeDevices& devices, unsigned seed);

/// The boss's entrance: 24 Suiciders alive, then a Boss added with its 400 fire particles.
void bossEntrance(Game& game);
/// The final detonation: a projectile in the middle of the arena detonates (200 particles).
void detonation(Game& game);
/// An ordinary wave: wave 3 under way, a dozen enemies, the projectile in flight
/// with its trail, 20 frames played.
void ordinaryWave(Game& game);

}  // namespace Scenes
