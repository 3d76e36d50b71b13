/*
 * Boils a game's state down to one 64-bit number by pushing it, field after field, through a
 * chained FNV-1a hash. Each call starts a new hash, feeds it the run's counters, the level, the
 * input, the entities and last the player, and returns what it holds then. Since every value is
 * mixed into the result of those before it, the order of the fields is part of the digest: moving,
 * adding or dropping one changes it, and digests stored earlier no longer match.
 */
#include "GameDigest.h"

#include "Entity.h"
#include "Game.h"
#include "Player.h"
#include "ReplayFile.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace GameDigest {

namespace {

// Feeds values in one fixed width each, floats by their bits.
class Hasher {
public:
    template <typename T>
    Hasher& operator<<(T value) {
        static_assert(std::is_arithmetic<T>::value, "numbers only");
        if constexpr (std::is_same<T, bool>::value) {
            const std::uint8_t byte = value ? 1 : 0;
            hash = ReplayFile::fnv1a(&byte, 1, hash);
        } else if constexpr (std::is_floating_point<T>::value) {
            // A double is narrowed to float first, so digits beyond a float's precision do not
            // count. The bits are hashed, not the value: 0.0 and -0.0 feed different bytes.
            std::uint32_t bits = 0;
            const float f = static_cast<float>(value);
            std::memcpy(&bits, &f, sizeof bits);
            hash = ReplayFile::fnv1a(&bits, sizeof bits, hash);
        } else {
            // Widening to 64 bits makes an int 5 and a size_t 5 feed the same eight bytes,
            // whatever width the platform gives the type.
            const std::int64_t wide = static_cast<std::int64_t>(value);
            hash = ReplayFile::fnv1a(&wide, sizeof wide, hash);
        }
        return *this;
    }
    // The length goes in first, so that neighbouring lists stay apart: {1}, {2, 3} and {1, 2}, {3}
    // feed different bytes.
    template <typename T>
    Hasher& operator<<(const std::vector<T>& values) {
        *this << values.size();
        for (const T& v : values) *this << static_cast<T>(v);
        return *this;
    }

    std::uint64_t hash = 0xcbf29ce484222325ull;
};

}  // namespace

std::uint64_t of(const Game& game) {
    Hasher h;
    h << game.runClock << game.waveCountdown << game.waveFrame << game.waveIndex
      << game.waveSpawnsDone << game.endingTimer << game.endingActive << game.endingNightPhase
      << game.endingSkyPhase << game.titleActive << game.titleExitTimer << game.runStarted
      << game.musicFadeIn << game.deathTimer << game.escapeWasDown << game.escapeDown
      << game.paused << game.bossDefeated << game.sideFlag << game.kindIndex;
    h << game.backdropPoints.size();
    for (const sf::Vector2f& p : game.backdropPoints) h << p.x << p.y;
    h << game.spawnMarkers.size();
    for (const sf::Vector2f& p : game.spawnMarkers) h << p.x << p.y;

    // The entrance opens and closes by its tiles.
    for (const std::vector<Tile>& column : game.level.tiles)
        for (const Tile& t : column) h << t.kind << t.solid;

    const Input& in = game.input;
    h << in.keyBinding;
    h << in.joyBinding.size();
    for (const JoyBinding& b : in.joyBinding) h << b.button << b.isAxis << b.axis << b.positive;
    h << in.bound << in.current << in.previous << in.deviceChosen << in.binding << in.bindHold
      << in.bindIndex << in.lastKey << in.lastBoundKey << in.lastButton << in.lastAxis
      << in.lastAxisPositive << in.lastWasAxis << in.lastBoundButton << in.lastBoundAxis
      << in.waitRelease << in.axes << in.joystickConnected << in.deviceHold << in.useJoystick
      << in.joystickId << in.buttonCount;

    h << game.entities.size();
    for (const Entity* e : game.entities) {
        h << e->type << e->x << e->y << e->vx << e->vy << e->width << e->height << e->shielded
          << e->isEnemy << e->onGround << e->blockedLeft << e->blockedRight << e->hitCeiling
          << e->collidable << e->removed;
    }
    if (const Player* p = game.player) {
        h << p->health << p->startingHealth << p->dead << p->hasProjectile << p->throwCharge
          << p->throwHeld << p->invulnerableTimer << p->facingRight << p->jumping
          << p->landingFreeze << p->firstLandingPending;
    }
    return h.hash;
}

std::string hex(std::uint64_t digest) {
    // Sixteen digits and the closing null. Small digests are padded with zeros: 255 gives
    // 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

}  // namespace GameDigest
