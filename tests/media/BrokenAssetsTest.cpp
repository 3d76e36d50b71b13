// Every file of the load list in turn, missing, cut in half or replaced by
// noise: the game still loads, plays a run through every screen that uses the
// file, and shuts down, printing what failed in its own words.
#include "Assets.h"
#include "Boss.h"
#include "FakeDevices.h"
#include "Flyer.h"
#include "Game.h"
#include "Lunger.h"
#include "Player.h"
#include "Powerup.h"
#include "Projectile.h"
#include "Suicider.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

enum class Kind { Texture, Font, Sound, Music };
enum class Fault { Missing, Truncated, Noise };

struct AssetFile {
    const char* folder;
    const char* name;
    Kind kind;
};

// Every file the game loads, in load order, with the folder it is read from.
std::vector<AssetFile> loadList() {
    std::vector<AssetFile> files;
    for (const char* name : Assets::pictureFiles) files.push_back({"gfx/", name, Kind::Texture});
    files.push_back({"gfx/font/", Assets::fontFile, Kind::Font});
    for (const char* name : Assets::soundFiles) files.push_back({"sfx/", name, Kind::Sound});
    for (const char* name : Assets::musicFiles) files.push_back({"sfx/", name, Kind::Music});
    return files;
}

struct BrokenFile {
    AssetFile file;
    Fault fault;
};

std::vector<BrokenFile> everyBrokenFile() {
    std::vector<BrokenFile> cases;
    for (const AssetFile& file : loadList())
        for (Fault fault : {Fault::Missing, Fault::Truncated, Fault::Noise})
            cases.push_back({file, fault});
    return cases;
}

// "boss_png_truncated"
std::string caseName(const ::testing::TestParamInfo<BrokenFile>& info) {
    std::string name = info.param.file.name;
    for (char& c : name)
        if (c == '.') c = '_';
    const char* const faults[] = {"missing", "truncated", "noise"};
    return name + "_" + faults[static_cast<int>(info.param.fault)];
}

void PrintTo(const BrokenFile& broken, std::ostream* out) {
    const char* const faults[] = {"missing", "truncated", "noise"};
    *out << broken.file.name << " " << faults[static_cast<int>(broken.fault)];
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The same bytes on every run: a xorshift generator with a fixed seed.
std::string noise(std::size_t size) {
    std::uint32_t state = 0x2545F491u;
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state & 0xFF);
    }
    return bytes;
}

// A copy of the asset folders (symbolic links to the real files) with one file
// broken, under a working folder whose parent holds no assets, since the
// registry also looks one folder higher.
class AssetTree {
public:
    AssetTree(const fs::path& realRoot, const BrokenFile& broken) {
        char pattern[] = "/tmp/quillmarsh-assets-XXXXXX";
        if (!mkdtemp(pattern)) return;
        top = pattern;
        workDir = top / "run";
        for (const AssetFile& file : loadList()) {
            const fs::path real = realRoot / file.folder / file.name;
            const fs::path copy = workDir / file.folder / file.name;
            fs::create_directories(copy.parent_path());
            if (std::string(file.name) != broken.file.name)
                fs::create_symlink(real, copy);
            else if (broken.fault == Fault::Truncated)
                writeFile(copy, readFile(real).substr(0, fs::file_size(real) / 2));
            else if (broken.fault == Fault::Noise)
                writeFile(copy, noise(fs::file_size(real)));
        }
    }
    ~AssetTree() {
        std::error_code ignored;
        if (!top.empty()) fs::remove_all(top, ignored);
    }
    AssetTree(const AssetTree&) = delete;
    AssetTree& operator=(const AssetTree&) = delete;

    fs::path top, workDir;
};

bool load(const AssetFile& file) {
    switch (file.kind) {
        case Kind::Texture: return Assets::loadTexture(file.name);
        case Kind::Font: return Assets::loadFont(file.name);
        case Kind::Sound: return Assets::loadSoundBuffer(file.name);
        case Kind::Music: return Assets::loadMusic(file.name);
    }
    return false;
}

// Whether the registry holds the file: loading it again then only reports a
// duplicate. (Sound buffers have no lookup of their own.)
bool registered(const AssetFile& file) {
    CaptureStdout();
    load(file);
    return GetCapturedStdout().find(std::string(file.name) + " has already been loaded!") !=
           std::string::npos;
}

// What a lookup prints when the file is not registered. Sound effects are
// played by name without a message; only the entry point reads "icon.png".
std::string lookupMessage(const AssetFile& file) {
    const std::string name = file.name;
    switch (file.kind) {
        case Kind::Texture: return name == "icon.png" ? "" : "ERROR: Unable to get texture: " + name + "\n";
        case Kind::Font: return "ERROR: No default font found!\n";
        case Kind::Sound: return "";
        case Kind::Music: return "Unable to find song: " + name + "!\n";
    }
    return "";
}

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Milestones of the scripted play, checked once the output is no longer captured.
struct Play {
    bool titleLeft = false;
    bool pickedUp = false;
    int throws = 0;
    int jumps = 0;
    bool bossCame = false;
    bool nightCame = false;
};

// Plays the title, 600 frames of a run, the boss's arrival and the ending with
// the keyboard, so that every asset is looked up. Every frame of the run is
// drawn; the title, the boss's arrival and the ending, whose pictures change
// little from frame to frame, every eighth (drawing is most of the time taken).
class ScriptedPlayer {
public:
    enum { Left = sf::Keyboard::A, Down = sf::Keyboard::S, Right = sf::Keyboard::D,
           Jump = sf::Keyboard::W, Shoot = sf::Keyboard::J };

    Play play() {
        game.input.devices = &keys;
        target.create(800, 600);
        chooseAndBind();
        playRun(600);
        meetTheBoss();
        watchTheEnding();
        return result;
    }

private:
    void frame(std::set<int> held, bool drawn = true) {
        keys.keys = std::move(held);
        game.update();
        if (!drawn) return;
        target.clear(sf::Color(222, 238, 214));
        game.draw(target);
        target.display();
    }
    bool eighth() { return ++framesPlayed % 8 == 0; }

    void chooseAndBind() {
        for (int i = 0; i < 40; ++i) frame({Left}, eighth());
        for (int key : {Left, Down, Right, Jump, Shoot}) {
            for (int i = 0; i < 41; ++i) frame({key}, eighth());
            frame({}, true);
        }
        for (int i = 0; i < 80 && game.titleActive; ++i) frame({}, eighth());
        result.titleLeft = !game.titleActive;
    }

    // To the pedestal, then round after round: jump, charge a throw, release
    // it, and walk to wherever the projectile came to rest.
    void playRun(int length) {
        for (int n = 0; n < length; ++n) {
            Player& player = *game.player;
            if (!result.pickedUp) {
                frame(towardsPedestal());
                result.pickedUp = player.hasProjectile;
                continue;
            }
            const int step = n % 90;
            if (step < 6) {
                if (step == 0 && player.onGround && !player.dead) ++result.jumps;
                frame({Jump});
            } else if (step < 40) {
                frame({Shoot});
            } else if (step == 40) {
                if (player.hasProjectile && !player.dead) ++result.throws;
                frame({});
            } else {
                frame(towardsProjectile());
            }
        }
    }

    // The projectile rests on the pedestal (x 197) above a walking player's
    // head: walk under it and jump.
    std::set<int> towardsPedestal() const {
        const Player& player = *game.player;
        std::set<int> held;
        if (player.x < 194) held.insert(Right);
        if (player.x > 200) held.insert(Left);
        if (player.onGround && player.x > 188 && player.x < 204) held.insert(Jump);
        return held;
    }

    // Nothing when it is carried. (Down is never pressed: on the pedestal it
    // would mute the music for the rest of the process.)
    std::set<int> towardsProjectile() const {
        for (const Entity* e : game.entities)
            if (e->type == EntityType::Projectile) return {e->x < game.player->x ? Left : Right};
        return {};
    }

    // A few foes of every other kind, then the boss wave's countdown: the
    // music crossfade and the boss itself.
    void meetTheBoss() {
        Level& level = game.level;
        level.addEntity(new Lunger(&level, 16, 272));
        level.addEntity(new Flyer(&level, 368, 16));
        level.addEntity(new Suicider(&level, 368, 272));
        level.addEntity(new Powerup(&level, 197, 160));
        game.waveIndex = 9;
        game.waveFrame = 0;
        game.waveSpawnsDone = false;
        game.runStarted = true;  // also after a restart on the pedestal
        game.musicFadeIn = 0;
        game.waveCountdown = 95;
        for (int i = 0; i < 120; ++i) frame({}, eighth());
        frame({});
        for (const Entity* e : game.entities) result.bossCame |= e->type == EntityType::Boss;
    }

    void watchTheEnding() {
        game.bossDefeated = true;
        game.endingActive = true;
        for (int i = 0; i < 220 && !game.endingNightPhase; ++i) frame({}, eighth());
        result.nightCame = game.endingNightPhase;
        frame({});
    }

    FakeDevices keys;
    sf::RenderTexture target;
    Game game;
    Play result;
    int framesPlayed = 0;
};

class BrokenAsset : public ::testing::TestWithParam<BrokenFile> {
protected:
    void TearDown() override {
        // The rest of the run needs the real files back.
        fs::current_path(repository);
        Assets::unloadAll();
        Assets::loadAll();
    }

    const fs::path repository = fs::current_path();
};

TEST_P(BrokenAsset, GamePlaysOnAndReportsIt) {
    const BrokenFile broken = GetParam();
    const AssetFile& file = broken.file;
    const AssetTree tree(repository, broken);
    ASSERT_FALSE(tree.workDir.empty());
    fs::current_path(tree.workDir);

    CaptureStdout();
    Assets::unloadAll();
    Assets::loadAll();
    const std::string loading = GetCapturedStdout();
    const bool loaded = registered(file);
    RecordProperty("registered", loaded ? "yes" : "no");
    // Half a file may still decode, depending on the format.
    if (broken.fault != Fault::Truncated) {
        EXPECT_FALSE(loaded);
    }

    CaptureStdout();
    const Play play = ScriptedPlayer().play();
    Assets::unloadAll();
    const std::string playing = GetCapturedStdout();

    const std::string failed = "Error loading: " + std::string(file.name) + "!\n";
    EXPECT_EQ(count(loading, "Error loading: "), loaded ? 0 : 1) << loading;
    EXPECT_EQ(count(loading, failed), loaded ? 0 : 1) << loading;
    EXPECT_EQ(count(playing, "Error loading: "), 0);

    const std::string lookup = lookupMessage(file);
    if (!lookup.empty()) {
        if (loaded) {
            EXPECT_EQ(count(playing, lookup), 0);
        } else {
            EXPECT_GE(count(playing, lookup), 1) << "no lookup message for " << file.name;
        }
    }
    // Every lookup that failed asked for the broken file.
    for (const char* kind : {"ERROR: Unable to get texture: ", "Unable to find song: ",
                             "ERROR: No default font found!"}) {
        const bool ours = !lookup.empty() && lookup.rfind(kind, 0) == 0;
        EXPECT_EQ(count(playing, kind), ours ? count(playing, lookup) : 0) << kind;
    }

    EXPECT_TRUE(play.titleLeft);
    EXPECT_TRUE(play.pickedUp);
    EXPECT_GE(play.throws, 1);
    EXPECT_GE(play.jumps, 1);
    EXPECT_TRUE(play.bossCame);
    EXPECT_TRUE(play.nightCame);
}

INSTANTIATE_TEST_SUITE_P(BrokenAssets, BrokenAsset, ::testing::ValuesIn(everyBrokenFile()),
                         caseName);

}  // namespace
