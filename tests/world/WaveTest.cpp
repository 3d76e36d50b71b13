/*
 * Checks what each wave of the game does on each frame, without playing it. Expected spawn tables
 * are built by waveCases(), and runWholeWave() produces the actual ones by setting waveFrame by
 * hand and calling Game::runWave() directly, so no Game::update() comes between calls to move or
 * remove what was spawned. Both sides become time-ordered lists of Spawn, compared element by
 * element, so the order within one frame counts too. The remaining tests cover the state that
 * waves alternate on, the boss wave, an unknown index, the ending and the music crossfade.
 */
#include "Assets.h"
#include "Entity.h"
#include "Game.h"
#include "Level.h"
#include "Player.h"

#include <SFML/Audio/Music.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Spawn {
    int frame;
    int type;
    sf::Vector2f at;
    bool shielded;
};

// Positions are compared exactly, without a tolerance: the tables use whole numbers, which floats
// hold exactly.
bool operator==(const Spawn& a, const Spawn& b) {
    return a.frame == b.frame && a.type == b.type && a.at == b.at && a.shielded == b.shielded;
}

// GoogleTest finds this operator and prints spawns with it when a comparison fails, instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Spawn& s) {
    return out << "{frame " << s.frame << ", type " << s.type << ", (" << s.at.x << "," << s.at.y
               << ")" << (s.shielded ? ", shielded" : "") << "}";
}

using Kind = std::pair<int, sf::Vector2f>;

// These points serve both as the expected x and y of new entities and as the expected spawn
// markers, except Heart, which appears in no marker list: the power-up arrives unannounced.
const sf::Vector2f L(16, 272), R(368, 272), C(192, 272), LC(16, 16), RC(368, 16), CC(192, 16),
    LL(16, 160), RL(368, 160), M(192, 144), Heart(197, 160);
constexpr int Z = EntityType::Zombie, Lu = EntityType::Lunger, F = EntityType::Flyer,
              S = EntityType::Suicider, P = EntityType::Powerup;

// The expected spawns of one wave, written as its summary reads: "at these
// frames, these entities in this order".
class Expected {
public:
    // Adds every kind for every frame, kinds innermost, so {0, 240} with {Z, L} and {Z, R} gives
    // two spawns at 0, then two at 240. The shielded argument reaches only the zombies of a group;
    // a lunger listed with them is still expected without a shield.
    Expected& at(std::initializer_list<int> frames, std::initializer_list<Kind> kinds,
                 bool shielded = false) {
        for (int frame : frames)
            for (const Kind& k : kinds)
                spawns.push_back({frame, k.first, k.second, shielded && k.first == Z});
        return *this;
    }
    // Groups are added in the order the rules are tested, so a stable sort by
    // frame gives the order within a frame.
    std::vector<Spawn> inTimeOrder() const {
        // Sorts a copy, so the table can be compared again on the second repeat. In wave 4, frame
        // 300 is named by two groups, and the stable sort keeps the suicider and flyer ahead of
        // the power-up because their group was added first.
        std::vector<Spawn> sorted = spawns;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Spawn& a, const Spawn& b) { return a.frame < b.frame; });
        return sorted;
    }

private:
    std::vector<Spawn> spawns;
};

struct WaveCase {
    int wave;
    std::vector<sf::Vector2f> markers;
    Expected expected;
    // The done flag is expected one frame after this. It need not be a spawn frame: wave 0 spawns
    // last on 840 but runs to 900.
    int lastFrame;
};

std::vector<WaveCase> waveCases() {
    std::vector<WaveCase> cases;
    cases.push_back({0, {L, R},
                     Expected()
                         .at({0, 280, 560, 840}, {{Z, R}})
                         .at({140, 420, 700}, {{Z, L}})
                         .at({300}, {{P, Heart}}),
                     900});
    cases.push_back({1, {L, R, LC, RC},
                     Expected()
                         .at({0, 720}, {{F, LC}, {Z, L}})
                         .at({360, 1080}, {{F, RC}, {Z, R}})
                         .at({300}, {{P, Heart}}),
                     1080});
    // Two timetables overlap here, one of 240 frames and one of 300. They meet only on frame 0,
    // where the zombies must come before the lunger.
    cases.push_back({2, {L, R, C},
                     Expected()
                         .at({0, 240, 480, 720, 960}, {{Z, L}, {Z, R}})
                         .at({0, 300, 600, 900}, {{Lu, C}})
                         .at({300}, {{P, Heart}}),
                     960});
    cases.push_back({3, {L, R, LC, RC},
                     Expected()
                         .at({0, 180, 360, 540, 720, 900}, {{Z, L}, {Z, R}})
                         .at({300}, {{P, Heart}})
                         .at({0, 480}, {{S, LC}})
                         .at({240, 720}, {{S, RC}}),
                     900});
    cases.push_back({4, {L, R, LC, RC},
                     Expected()
                         .at({0, 240, 480, 720}, {{F, L}, {F, R}})
                         .at({0, 600}, {{S, LC}, {F, RC}})
                         .at({300, 900}, {{S, RC}, {F, LC}})
                         .at({300}, {{P, Heart}}),
                     900});
    // The shortest script, with two groups of three taking turns every 20 frames. The power-up
    // comes at 60 rather than 300, since the script is over after 100, and it follows that frame's
    // three enemies.
    cases.push_back({5, {L, RL, LL, R},
                     Expected()
                         .at({0, 40, 80}, {{Z, L}, {Lu, RL}, {Z, R}}, true)
                         .at({20, 60, 100}, {{Z, L}, {Lu, LL}, {Z, R}}, true)
                         .at({60}, {{P, Heart}}),
                     100});
    cases.push_back({6, {LL, M, RL, CC},
                     Expected()
                         .at({0, 240, 480, 720}, {{Lu, LL}, {Lu, M}, {Lu, RL}})
                         .at({0, 300, 600, 900}, {{F, CC}})
                         .at({300}, {{P, Heart}}),
                     900});
    cases.push_back({7, {R, RC, L, LC},
                     Expected()
                         .at({0, 180, 360, 540, 720, 900}, {{S, R}, {S, RC}, {S, L}, {S, LC}})
                         .at({300}, {{P, Heart}}),
                     900});
    // One kind at a time, on both sides, every 120 frames: zombie, lunger, flyer, suicider, then
    // round again. The ten turns from 0 to 1080 end on a lunger.
    cases.push_back({8, {R, L},
                     Expected()
                         .at({0, 480, 960}, {{Z, L}, {Z, R}})
                         .at({120, 600, 1080}, {{Lu, L}, {Lu, R}})
                         .at({240, 720}, {{F, L}, {F, R}})
                         .at({360, 840}, {{S, L}, {S, R}})
                         .at({300}, {{P, Heart}}),
                     1080});
    return cases;
}

struct WaveRun {
    std::vector<Spawn> spawns;
    std::vector<sf::Vector2f> markers;
    int doneAt = -1;  // waveFrame of the call that set waveSpawnsDone
};

// Calls the dispatcher once per frame, as the game does after the countdown,
// and records every entity each call appends, leaving out effects (the boss
// arrives in a burst of fire).
WaveRun runWholeWave(Game& game, int wave) {
    WaveRun run;
    // Clears what an earlier run on the same Game left behind; with waveSpawnsDone still set, the
    // loop below would not run at all.
    game.waveIndex = wave;
    game.waveSpawnsDone = false;
    game.spawnMarkers.clear();
    // The cap ends the loop if a script never finishes, leaving doneAt at -1 so the caller's check
    // fails instead of hanging. The longest table finishes on frame 1081, well within it.
    for (int n = 0; n < 2000 && !game.waveSpawnsDone; ++n) {
        game.waveFrame = n;
        // New entities are found by index, which relies on runWave() only appending to the list.
        const std::size_t before = game.entities.size();
        game.runWave();
        // The spawns of the finishing call are still recorded below, which the boss wave needs: it
        // spawns and finishes on frame 0.
        if (game.waveSpawnsDone) run.doneAt = n;
        for (std::size_t i = before; i < game.entities.size(); ++i) {
            const Entity* e = game.entities[i];
            if (e->type != EntityType::Particle) run.spawns.push_back({n, e->type, {e->x, e->y}, e->shielded});
        }
        // Markers are taken after the first call only, so a wave has to place them all on frame 0.
        if (n == 0) run.markers = game.spawnMarkers;
    }
    return run;
}

TEST(Waves, EachEnemyWaveSpawnsItsTable) {
    for (const WaveCase& c : waveCases()) {
        SCOPED_TRACE("wave " + std::to_string(c.wave));
        Game game;
        // Twice: the alternation state left by the first run must not carry over.
        game.sideFlag = !game.sideFlag;
        // Together with the flipped flag, this starts the first repeat from an unusual state; the
        // second starts from whatever the first left.
        game.kindIndex = 3;
        for (int repeat = 0; repeat < 2; ++repeat) {
            const WaveRun run = runWholeWave(game, c.wave);
            EXPECT_EQ(run.spawns, c.expected.inTimeOrder());
            EXPECT_EQ(run.markers, c.markers);
            EXPECT_EQ(run.doneAt, c.lastFrame + 1);
        }
    }
}

// The side flag and the kind in turn are in the replays' digest. A wave with
// no alternation of its own leaves each as it found it; one with its own sets
// it on its first frame and ends it where its turns take it, whatever it found.
TEST(Waves, EachWaveTurnsOnlyItsOwnAlternationState) {
    constexpr int kAsFound = -1;
    struct Case {
        int wave;
        int sideFlagAtEnd;   // 0, 1 or kAsFound
        int kindIndexAtEnd;  // 0..3 or kAsFound
    };
    // Wave 8 shows how an end value arises: ten turns through four kinds, counted from 0, leave
    // the index at 10 % 4 = 2.
    const Case cases[] = {
        {0, 1, kAsFound},        {1, 0, kAsFound},        {2, kAsFound, kAsFound},
        {3, 1, kAsFound},        {4, 1, kAsFound},        {5, 1, kAsFound},
        {6, kAsFound, kAsFound}, {7, kAsFound, kAsFound}, {8, kAsFound, 2},
    };
    // Chosen to differ from wave 8's end value. Had that wave carried on from 1 instead of
    // resetting, it would end at (1 + 10) % 4 = 3.
    constexpr int kFoundKind = 1;
    for (const Case& c : cases) {
        // Both starting values are needed: with one alone, a wave that leaves the flag untouched
        // could look like one that sets it to that same value.
        for (bool foundFlag : {false, true}) {
            SCOPED_TRACE("wave " + std::to_string(c.wave) + ", side flag found " +
                         std::to_string(foundFlag));
            Game game;
            game.sideFlag = foundFlag;
            game.kindIndex = kFoundKind;
            runWholeWave(game, c.wave);
            EXPECT_EQ(game.sideFlag, c.sideFlagAtEnd == kAsFound ? foundFlag : c.sideFlagAtEnd == 1);
            EXPECT_EQ(game.kindIndex, c.kindIndexAtEnd == kAsFound ? kFoundKind : c.kindIndexAtEnd);
        }
    }
}

TEST(Waves, TheBossWaveBringsTheBossAtOnce) {
    Game game;
    const WaveRun run = runWholeWave(game, 9);
    const std::vector<Spawn> expected = {{0, EntityType::Boss, {192, 32}, false}};
    EXPECT_EQ(run.spawns, expected);
    // Unlike the enemy waves, which finish a frame after their last one, this one is done in the
    // very call that spawns the boss.
    EXPECT_EQ(run.doneAt, 0);
    EXPECT_TRUE(run.markers.empty());
}

TEST(Waves, AnUnknownWaveIsReported) {
    Game game;
    // Waves 0 to 10 have scripts, so 11 is the first index past the end. It must print its message
    // and change neither the entities nor the done flag.
    game.waveIndex = 11;
    const std::size_t before = game.entities.size();
    testing::internal::CaptureStdout();
    game.runWave();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No wave logic defined for 11\n");
    EXPECT_EQ(game.entities.size(), before);
    EXPECT_FALSE(game.waveSpawnsDone);
}

TEST(Waves, TheLastWaveReopensTheEntranceAndPullsThePlayerOut) {
    Game game;
    game.waveIndex = 10;
    // The entrance is closed first, so that the open tiles checked below can only come from the
    // script's frame 300.
    game.level.closeEntrance(false);
    game.waveFrame = 300;
    game.runWave();
    EXPECT_EQ(game.level.tile(9, 0).kind, 0);
    EXPECT_EQ(game.level.tile(10, 0).kind, 0);
    EXPECT_EQ(game.level.shakeDuration, 10);
    EXPECT_EQ(game.level.shakeMagnitude, 2);

    Player& player = *game.player;
    player.x = 154 - player.width * 0.5f;  // centre 6 left of and 122 below the target
    player.y = 106 - player.height * 0.5f;
    player.vx = player.vy = 0;
    // Frame 400 is the last without a pull; 401 is the first with one. Only runWave() is called,
    // so the velocity changes but the player stays where the test put it.
    game.waveFrame = 400;
    game.runWave();
    EXPECT_EQ(player.vx, 0.f);
    EXPECT_EQ(player.vy, 0.f);

    game.waveFrame = 401;
    game.runWave();
    // The target is (160, -16), and the pull has length 0.3 along the line to it. With d about
    // 122.15, that gives roughly 0.0147 across and -0.2996 upwards.
    const float d = std::sqrt(6.f * 6.f + 122.f * 122.f);
    EXPECT_NEAR(player.vx, 6 * 0.3f / d, 1e-6);
    EXPECT_NEAR(player.vy, -122 * 0.3f / d, 1e-6);
    EXPECT_FALSE(game.endingActive);
    EXPECT_FALSE(game.waveSpawnsDone);

    // Centre exactly on the target, above the level: no pull, and the ending starts.
    player.x = 160 - player.width * 0.5f;
    // The distance is now 0, so dividing by it to get a direction would give NaN, which the two
    // zero checks below would catch.
    player.y = -16 - player.height * 0.5f;
    player.vx = player.vy = 0;
    game.runWave();
    EXPECT_EQ(player.vx, 0.f);
    EXPECT_EQ(player.vy, 0.f);
    EXPECT_TRUE(game.endingActive);
}

TEST(Waves, TheBossMusicTakesOverHalfwayThroughTheCountdown) {
    Game game;
    sf::Music* bgm = Assets::findMusic("bgm.ogg");
    sf::Music* boss = Assets::findMusic("boss.ogg");
    ASSERT_NE(bgm, nullptr);
    ASSERT_NE(boss, nullptr);
    ASSERT_FALSE(Assets::isMuted());
    Assets::playMusic("bgm.ogg");

    struct Case {
        int countdown;
        float bgmVolume, bossVolume;  // negative: not checked
        bool bossPlaying;
    };
    // Order matters, as the music's state carries over from case to case while the countdown
    // falls. Above 90 the old track fades as 50 * (countdown - 90) / 90; from 90 down the boss
    // track rises as 50 * (90 - countdown) / 90, so 45 gives 25.
    const Case cases[] = {
        {179, 50.f * 89 / 90, -1, false},
        {91, 50.f / 90, -1, false},
        {90, -1, 0, true},
        {45, -1, 25, true},
        {0, -1, 50, true},
    };
    for (const Case& c : cases) {
        game.waveCountdown = c.countdown;
        game.bossMusicCrossfade();
        if (c.bgmVolume >= 0) {
            EXPECT_NEAR(bgm->getVolume(), c.bgmVolume, 1e-3) << c.countdown;
        }
        if (c.bossVolume >= 0) {
            EXPECT_NEAR(boss->getVolume(), c.bossVolume, 1e-3) << c.countdown;
        }
        EXPECT_EQ(boss->getStatus() == sf::Music::Playing, c.bossPlaying) << c.countdown;
        EXPECT_EQ(bgm->getStatus() == sf::Music::Playing, !c.bossPlaying) << c.countdown;
    }
    // The track is held by Assets, not by this Game, so it is stopped here to keep it from playing
    // on into later tests.
    Assets::stopMusic("boss.ogg");
}

}  // namespace
