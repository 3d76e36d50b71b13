#include "WaveScripts.h"

#include "Flyer.h"
#include "Game.h"
#include "Level.h"
#include "Lunger.h"
#include "Powerup.h"
#include "Suicider.h"
#include "Zombie.h"

#include <SFML/System/Vector2.hpp>

#include <vector>

namespace {

// Spawn points of the wave scripts.
const sf::Vector2f kLeftFloor(16, 272), kRightFloor(368, 272), kCentreFloor(192, 272);
const sf::Vector2f kLeftCeiling(16, 16), kRightCeiling(368, 16), kCentreCeiling(192, 16);
const sf::Vector2f kLeftLedge(16, 160), kRightLedge(368, 160), kCentre(192, 144);
const sf::Vector2f kPowerupSpot(197, 160);

// InTurn is the kind Game::kindIndex names: a zombie, a lunger, a flyer, a
// suicider, round and round.
enum class Kind { Zombie, ShieldedZombie, Lunger, Flyer, Suicider, Powerup, InTurn };

// One entity a row spawns, where it spawns while Game::sideFlag is false, and
// where while it is true (the same place for an entity that does not alternate).
struct Spawn {
    Spawn(Kind kind, sf::Vector2f place) : kind(kind), place(place), placeWhenSideFlag(place) {}
    Spawn(Kind kind, sf::Vector2f place, sf::Vector2f placeWhenSideFlag)
        : kind(kind), place(place), placeWhenSideFlag(placeWhenSideFlag) {}

    Kind kind;
    sf::Vector2f place;
    sf::Vector2f placeWhenSideFlag;
};

// The frames a row fires on: every multiple of `every` (frame 0 included), or
// the one frame `only` where every is 0.
struct Frames {
    int every;
    int only;
};

Frames every(int period) { return {period, 0}; }
Frames at(int frame) { return {0, frame}; }

// What a row turns once it has spawned: nothing, Game::sideFlag, or
// Game::kindIndex on to the next kind.
enum class Turn { Nothing, SideFlag, KindIndex };

struct Row {
    Frames frames;
    std::vector<Spawn> spawns;
    Turn turn = Turn::Nothing;

    bool firesOn(int frame) const {
        return frames.every != 0 ? frame % frames.every == 0 : frame == frames.only;
    }
};

// Waves that set no side flag of their own leave it as the last one left it.
enum class SideFlagAtStart { Kept, False, True };

struct Script {
    SideFlagAtStart sideFlag;
    bool kindsFromFirst;  // Game::kindIndex back to 0 on the first frame
    std::vector<sf::Vector2f> markers;
    std::vector<Row> rows;
    int lastFrame;  // waveSpawnsDone on every frame after it
};

const Script kScripts[] = {
    // 0: zombies from either side in turn.
    {SideFlagAtStart::False, false, {kLeftFloor, kRightFloor},
     {{every(140), {{Kind::Zombie, kRightFloor, kLeftFloor}}, Turn::SideFlag},
      {at(300), {{Kind::Powerup, kPowerupSpot}}}},
     900},
    // 1: a flyer over a zombie, one side and then the other.
    {SideFlagAtStart::False, false, {kLeftFloor, kRightFloor, kLeftCeiling, kRightCeiling},
     {{every(360),
       {{Kind::Flyer, kLeftCeiling, kRightCeiling}, {Kind::Zombie, kLeftFloor, kRightFloor}},
       Turn::SideFlag},
      {at(300), {{Kind::Powerup, kPowerupSpot}}}},
     1080},
    // 2: zombie pairs, and a lunger in the middle.
    {SideFlagAtStart::Kept, false, {kLeftFloor, kRightFloor, kCentreFloor},
     {{every(240), {{Kind::Zombie, kLeftFloor}, {Kind::Zombie, kRightFloor}}},
      {every(300), {{Kind::Lunger, kCentreFloor}}},
      {at(300), {{Kind::Powerup, kPowerupSpot}}}},
     960},
    // 3: zombie pairs, and a suicider from either ceiling corner in turn.
    {SideFlagAtStart::True, false, {kLeftFloor, kRightFloor, kLeftCeiling, kRightCeiling},
     {{every(180), {{Kind::Zombie, kLeftFloor}, {Kind::Zombie, kRightFloor}}},
      {at(300), {{Kind::Powerup, kPowerupSpot}}},
      {every(240), {{Kind::Suicider, kRightCeiling, kLeftCeiling}}, Turn::SideFlag}},
     900},
    // 4: flyers from the floor, and a suicider and a flyer from the ceiling's
    // corners, swapping sides.
    {SideFlagAtStart::True, false, {kLeftFloor, kRightFloor, kLeftCeiling, kRightCeiling},
     {{every(240), {{Kind::Flyer, kLeftFloor}, {Kind::Flyer, kRightFloor}}},
      {every(300),
       {{Kind::Suicider, kRightCeiling, kLeftCeiling}, {Kind::Flyer, kLeftCeiling, kRightCeiling}},
       Turn::SideFlag},
      {at(300), {{Kind::Powerup, kPowerupSpot}}}},
     900},
    // 5: a short rush of shielded zombies, with a lunger from either ledge in turn.
    {SideFlagAtStart::True, false, {kLeftFloor, kRightLedge, kLeftLedge, kRightFloor},
     {{every(20),
       {{Kind::ShieldedZombie, kLeftFloor},
        {Kind::Lunger, kLeftLedge, kRightLedge},
        {Kind::ShieldedZombie, kRightFloor}},
       Turn::SideFlag},
      {at(60), {{Kind::Powerup, kPowerupSpot}}}},
     100},
    // 6: lungers on the ledges and in the middle, and a flyer from the ceiling.
    {SideFlagAtStart::Kept, false, {kLeftLedge, kCentre, kRightLedge, kCentreCeiling},
     {{every(240),
       {{Kind::Lunger, kLeftLedge}, {Kind::Lunger, kCentre}, {Kind::Lunger, kRightLedge}}},
      {every(300), {{Kind::Flyer, kCentreCeiling}}},
      {at(300), {{Kind::Powerup, kPowerupSpot}}}},
     900},
    // 7: suiciders from all four corners.
    {SideFlagAtStart::Kept, false, {kRightFloor, kRightCeiling, kLeftFloor, kLeftCeiling},
     {{every(180),
       {{Kind::Suicider, kRightFloor},
        {Kind::Suicider, kRightCeiling},
        {Kind::Suicider, kLeftFloor},
        {Kind::Suicider, kLeftCeiling}}},
      {at(300), {{Kind::Powerup, kPowerupSpot}}}},
     900},
    // 8: a pair of every kind in turn.
    {SideFlagAtStart::Kept, true, {kRightFloor, kLeftFloor},
     {{every(120), {{Kind::InTurn, kLeftFloor}, {Kind::InTurn, kRightFloor}}, Turn::KindIndex},
      {at(300), {{Kind::Powerup, kPowerupSpot}}}},
     1080},
};

Kind kindInTurn(int kindIndex) {
    switch (kindIndex) {
        case 0: return Kind::Zombie;
        case 1: return Kind::Lunger;
        case 2: return Kind::Flyer;
        default: return Kind::Suicider;
    }
}

Entity* make(Kind kind, int kindIndex, Level* level, sf::Vector2f at) {
    switch (kind) {
        case Kind::Zombie: return new Zombie(level, at.x, at.y);
        case Kind::ShieldedZombie: {
            // Shielded before it joins the level.
            Zombie* zombie = new Zombie(level, at.x, at.y);
            zombie->shielded = true;
            return zombie;
        }
        case Kind::Lunger: return new Lunger(level, at.x, at.y);
        case Kind::Flyer: return new Flyer(level, at.x, at.y);
        case Kind::Suicider: return new Suicider(level, at.x, at.y);
        case Kind::InTurn: return make(kindInTurn(kindIndex), kindIndex, level, at);
        case Kind::Powerup: break;
    }
    return new Powerup(level, at.x, at.y);
}

}  // namespace

void WaveScripts::runFrame(Game& game, int wave) {
    const Script& script = kScripts[wave];
    const int n = game.waveFrame;
    if (n == 0) {
        if (script.sideFlag != SideFlagAtStart::Kept)
            game.sideFlag = script.sideFlag == SideFlagAtStart::True;
        if (script.kindsFromFirst) game.kindIndex = 0;
        game.spawnMarkers.insert(game.spawnMarkers.end(), script.markers.begin(),
                                 script.markers.end());
    }
    for (const Row& row : script.rows) {
        if (!row.firesOn(n)) continue;
        for (const Spawn& spawn : row.spawns) {
            const sf::Vector2f at = game.sideFlag ? spawn.placeWhenSideFlag : spawn.place;
            game.level.addEntity(make(spawn.kind, game.kindIndex, &game.level, at));
        }
        if (row.turn == Turn::SideFlag) game.sideFlag = !game.sideFlag;
        if (row.turn == Turn::KindIndex) game.kindIndex = (game.kindIndex + 1) % 4;
    }
    if (n > script.lastFrame) game.waveSpawnsDone = true;
}
