#pragma once

class Game;

// The scripts of the nine enemy waves (waveIndex 0 to 8), written as a table:
// on which frames of its wave each enemy kind spawns where. Every one has the
// same shape: on its first frame it sets its alternation state (Game::sideFlag,
// Game::kindIndex) and lays its spawn markers; on every frame it fires its
// rows in their order, each spawning its entities in theirs; after its last
// frame it reports Game::waveSpawnsDone. The boss's wave and the ascension are
// scripts of their own, in Game.
namespace WaveScripts {

/// Runs frame game.waveFrame of enemy wave `wave` (0 to 8).
void runFrame(Game& game, int wave);

}  // namespace WaveScripts
