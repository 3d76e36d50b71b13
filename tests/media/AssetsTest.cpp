/*
 * Exercises the Assets registry with files the tests mostly write themselves: loading, lookup,
 * sound voices, music tracks, mute, volume scales, running without an audio device and the offline
 * mix. The registry is shared by the whole process and finds its files from the current folder, so
 * a fixture moves each test into a temporary folder with nothing loaded and puts the repository's
 * assets back afterwards. Much of the checking is done on captured standard output, so the exact
 * text of the registry's messages matters here. A few tests also run a whole Game on missing,
 * corrupt or silent assets. The last test needs no files and covers only the text filter for
 * characters the font lacks.
 */
#include "Assets.h"
#include "Game.h"
#include "GameTestSupport.h"
#include "Player.h"
#include "SoundMix.h"

#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Err.hpp>
#include <SFML/System/Sleep.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// The order in which loadAll() tries the files. One test turns this list into the exact output it
// expects, so a file added to, dropped from or moved in the load list must change here too.
const char* const kLoadOrder[] = {
    "player_stand.png", "player_jumpfall.png", "player_walk.png", "player_dead.png",
    "ugly.png", "lunger.png", "lunger_attack.png", "eye.png", "bomber.png", "bouncy.png",
    "projectile.png", "pedestal.png", "heart.png", "powerup_health.png", "boss.png",
    "title.png", "mute.png", "keyboard.png", "gamepad.png", "down.png", "left.png",
    "right.png", "icon.png", "throw.png", "jump.png", "Tiny_04b.ttf", "player_hurt.wav",
    "player_death.wav", "player_shoot.wav", "projectile_hit.wav", "explode.wav",
    "big_explosion.wav", "bouncy.wav", "bounce.wav", "powerup.wav", "charge.wav",
    "landing.wav", "level_change.wav", "boss_horn.wav", "boss_spawned.wav",
    "boss_summon.wav", "bgm.ogg", "ending.ogg", "boss.ogg", "static.ogg",
};

// An ASSERT in a void helper leaves only the helper: a failed save is recorded, but the calling
// test runs on.
void writePicture(const fs::path& path, unsigned width, unsigned height) {
    sf::Image picture;
    picture.create(width, height, sf::Color(245, 105, 4));
    ASSERT_TRUE(picture.saveToFile(path.string()));
}

// A plain tone, saved as .wav or .ogg by its extension.
void writeTone(const fs::path& path, float seconds) {
    const unsigned rate = 22050;
    // One channel, so samples equal frames: 0.1 s gives 2205 of them, and 0.01 s gives 220 after
    // truncation.
    std::vector<sf::Int16> samples(static_cast<std::size_t>(rate * seconds));
    // 0.05 radians a sample is about 175 Hz at this rate, and a peak of 8000 stays well inside 16
    // bits.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<sf::Int16>(8000 * std::sin(i * 0.05));
    sf::SoundBuffer buffer;
    ASSERT_TRUE(buffer.loadFromSamples(samples.data(), samples.size(), 1, rate));
    ASSERT_TRUE(buffer.saveToFile(path.string()));
}

// The bytes come from a fixed formula, not a random source, so a failure can be repeated: the file
// starts with 13, then 151, and no value exceeds 250.
void writeGarbage(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 7919 + 13) % 251));
}

// The first font found: the game's own once it is in the tree, else a system one.
fs::path anyFont(const fs::path& repository) {
    // The first candidate hangs on the repository path because the current folder is the temporary
    // one by the time a test calls this.
    for (const fs::path& candidate : {repository / "gfx/font/Tiny_04b.ttf",
                                      fs::path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")})
        if (fs::exists(candidate)) return candidate;
    // An empty path means no font was found, and the caller skips its test.
    return {};
}

// Each test runs in a fresh temporary folder with an empty registry, holding
// whatever asset files it writes; afterwards the real assets are reloaded from
// the repository for the other tests.
class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Remembered before the move below; TearDown needs it to come back and reload the real
        // assets.
        repository = fs::current_path();
        // mkdtemp writes the folder's final name over the X's, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/quillmarsh-assets-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "gfx/font");
        fs::create_directories(root / "sfx");
        // Drops what earlier tests or the program's start left loaded; otherwise a load here could
        // be refused as a repeat, and lookups would find the real assets.
        Assets::unloadAll();
        fs::current_path(root);
        // Kept because some tests end with the mute flag flipped, and TearDown compares against
        // this to undo it.
        wasMuted = Assets::isMuted();
    }

    // Runs after a failed ASSERT too, so it undoes every global switch a test may have left on.
    // The order matters: the switches go back first, then the registry is emptied, and the real
    // assets are loaded only once the current folder is the repository again.
    void TearDown() override {
        // The mix a test hands over is a local of that test and already destroyed here, so it is
        // detached before any other call could reach it.
        Assets::useOfflineMix(nullptr);
        Assets::forceNoAudioDeviceForTesting(false);
        Assets::setVolumeScales(1, 1);
        Assets::unloadAll();
        if (Assets::isMuted() != wasMuted) Assets::toggleMute();
        // Leaves the temporary folder before deleting it; loadAll() below also depends on this.
        fs::current_path(repository);
        fs::remove_all(root);
        // Keeps the messages of the reload out of the test output.
        CaptureStdout();
        Assets::loadAll();
        GetCapturedStdout();
    }

    // Writes and loads three one-second tracks. None of them is started, so there is still no
    // current track afterwards.
    void writeMusic() {
        for (const char* name : {"bgm.ogg", "boss.ogg", "static.ogg"})
            writeTone(root / "sfx" / name, 1.0f);
        for (const char* name : {"bgm.ogg", "boss.ogg", "static.ogg"})
            ASSERT_TRUE(Assets::loadMusic(name));
    }

    // Where the tests were started, and this test's own temporary folder.
    fs::path repository, root;
    bool wasMuted = false;
};

}  // namespace

// Each loader is called twice with the same name, and the second call must return false. The
// messages are compared whole: the texture's ends in a newline, the other two do not.
TEST_F(AssetsTest, RepeatedNamesAreRefusedWithTheirOwnMessages) {
    writePicture(root / "gfx/boss.png", 32, 32);
    writeTone(root / "sfx/charge.wav", 0.1f);
    writeTone(root / "sfx/bgm.ogg", 0.5f);
    ASSERT_TRUE(Assets::loadTexture("boss.png"));
    ASSERT_TRUE(Assets::loadSoundBuffer("charge.wav"));
    ASSERT_TRUE(Assets::loadMusic("bgm.ogg"));
    const sf::Texture* boss = Assets::getTexture("boss.png");

    // The three loaders share one signature, so a plain function pointer lets a single loop check
    // them all.
    struct Case {
        bool (*load)(const std::string&);
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {Assets::loadTexture, "boss.png", "boss.png has already been loaded!\n"},
        {Assets::loadSoundBuffer, "charge.wav", "charge.wav has already been loaded!"},
        {Assets::loadMusic, "bgm.ogg", "bgm.ogg has already been loaded!"},
    };
    for (const Case& c : cases) {
        CaptureStdout();
        EXPECT_FALSE(c.load(c.name));
        EXPECT_EQ(GetCapturedStdout(), c.message);
    }
    // The same address as before: a refused load must not replace the texture, or pointers handed
    // out earlier would dangle.
    EXPECT_EQ(Assets::getTexture("boss.png"), boss);
}

TEST_F(AssetsTest, MissingFilesAndNamesAreReportedOnStandardOutputOnly) {
    CaptureStdout();
    CaptureStderr();
    EXPECT_FALSE(Assets::loadTexture("nothing.png"));
    EXPECT_FALSE(Assets::loadSoundBuffer("nothing.wav"));
    EXPECT_FALSE(Assets::loadMusic("nothing.ogg"));
    EXPECT_FALSE(Assets::loadFont("nothing.ttf"));
    EXPECT_EQ(Assets::getTexture("nothing.png"), nullptr);
    EXPECT_EQ(Assets::getDefaultFont(), nullptr);
    // Asked twice on purpose: a failed lookup is reported each time, not just the first.
    EXPECT_EQ(Assets::getDefaultFont(), nullptr);
    const std::string errors = GetCapturedStderr();
    EXPECT_EQ(GetCapturedStdout(),
              "Error loading: nothing.png!\n"
              "Error loading: nothing.wav!\n"
              "Error loading: nothing.ogg!\n"
              "Error loading: nothing.ttf!\n"
              "ERROR: Unable to get texture: nothing.png\n"
              "ERROR: No default font found!\n"
              "ERROR: No default font found!\n");
    // SFML describes a failed load on sf::err(), which normally goes to standard error. Nothing
    // here means that stream was silenced during the loads.
    EXPECT_EQ(errors, "");

    // The library's own error stream is back on standard error afterwards.
    CaptureStderr();
    sf::err() << "still heard" << std::flush;
    EXPECT_EQ(GetCapturedStderr(), "still heard");
}

// The folders are empty, so each attempted load fails and prints its name. The output is therefore
// the load list itself, from player_stand.png to static.ogg.
TEST_F(AssetsTest, TheLoadListRunsInItsOrder) {
    CaptureStdout();
    Assets::loadAll();
    std::string expected;
    for (const char* name : kLoadOrder) expected += "Error loading: " + std::string(name) + "!\n";
    EXPECT_EQ(GetCapturedStdout(), expected);
}

TEST_F(AssetsTest, AFileMissingHereIsTakenFromOneFolderHigher) {
    writePicture(root / "gfx/boss.png", 64, 32);
    fs::create_directories(root / "build");
    // From build/ there is no gfx/boss.png, but there is one at ../gfx/boss.png.
    fs::current_path(root / "build");
    CaptureStdout();
    EXPECT_TRUE(Assets::loadTexture("boss.png"));
    // The failed first try must stay quiet, since the load as a whole succeeds.
    EXPECT_EQ(GetCapturedStdout(), "");
    const sf::Texture* boss = Assets::getTexture("boss.png");
    ASSERT_NE(boss, nullptr);
    // Unequal sides, so a swapped width and height would show.
    EXPECT_EQ(boss->getSize(), sf::Vector2u(64, 32));
    EXPECT_FALSE(boss->isSmooth());
}

TEST_F(AssetsTest, TheFontIsLoadedWithHardEdgesInEverySizeTheGameUses) {
    const fs::path font = anyFont(repository);
    if (font.empty()) GTEST_SKIP() << "no TrueType font on this machine";
    fs::copy_file(font, root / "gfx/font/Tiny_04b.ttf");
    ASSERT_TRUE(Assets::loadFont("Tiny_04b.ttf"));
    CaptureStdout();
    EXPECT_FALSE(Assets::loadFont("Tiny_04b.ttf"));
    EXPECT_EQ(GetCapturedStdout(), "Tiny_04b.ttf has already been loaded!");
    sf::Font* loaded = Assets::getDefaultFont();
    ASSERT_NE(loaded, nullptr);
    // SFML keeps a separate glyph texture for each character size, so smoothing has to be off in
    // each one; a size left out would be drawn blurred.
    for (unsigned size : {8u, 12u, 16u, 24u}) EXPECT_FALSE(loaded->getTexture(size).isSmooth()) << size;
}

TEST_F(AssetsTest, SoundsOverlapAndFinishedVoicesAreSweptByTheNextSound) {
    // Ten seconds outlasts the longest wait below (500 times 10 ms, so 5 s), which keeps both long
    // voices playing until the end.
    writeTone(root / "sfx/explode.wav", 10.0f);
    writeTone(root / "sfx/bounce.wav", 0.01f);
    ASSERT_TRUE(Assets::loadSoundBuffer("explode.wav"));
    ASSERT_TRUE(Assets::loadSoundBuffer("bounce.wav"));

    Assets::playSound("explode.wav");
    // The same sound again must get a voice of its own instead of restarting the first: the pool
    // holds two.
    Assets::playSound("explode.wav");
    EXPECT_EQ(Assets::soundPoolSize(), 2u);

    // A voice of our own on the same short sound tells when the game's has ended.
    sf::SoundBuffer blip;
    ASSERT_TRUE(blip.loadFromFile("sfx/bounce.wav"));
    sf::Sound witness(blip);
    Assets::playSound("bounce.wav");
    witness.play();
    EXPECT_EQ(Assets::soundPoolSize(), 3u);
    // Polls instead of sleeping for the tone's length, as the audio thread may lag; the limit of
    // 500 rounds keeps a stuck device from hanging the test.
    for (int wait = 0; wait < 500 && witness.getStatus() != sf::Sound::Stopped; ++wait)
        sf::sleep(sf::milliseconds(10));
    ASSERT_EQ(witness.getStatus(), sf::Sound::Stopped);
    // A margin for the game's own voice, which may be noticed as stopped slightly later than the
    // witness.
    sf::sleep(sf::milliseconds(50));
    // The finished voice still counts: time alone does not sweep the pool, only the next
    // playSound() does.
    EXPECT_EQ(Assets::soundPoolSize(), 3u);

    Assets::playSound("explode.wav");
    EXPECT_EQ(Assets::soundPoolSize(), 3u);  // two long voices and the new one

    // A sound that never loaded starts nothing.
    Assets::playSound("missing.wav");
    EXPECT_EQ(Assets::soundPoolSize(), 3u);
}

TEST_F(AssetsTest, TracksLoopAtHalfVolumeAndTheCurrentOneFollowsPlayMusic) {
    writeMusic();
    sf::Music* bgm = Assets::findMusic("bgm.ogg");
    ASSERT_NE(bgm, nullptr);
    EXPECT_TRUE(bgm->getLoop());
    EXPECT_FLOAT_EQ(bgm->getVolume(), 50);
    // Loading a track does not make it current; only playMusic() does.
    EXPECT_EQ(Assets::currentMusic(), nullptr);

    Assets::playMusic("bgm.ogg");
    EXPECT_EQ(Assets::currentMusic(), bgm);
    EXPECT_EQ(bgm->getStatus(), sf::Music::Playing);

    Assets::playMusic("boss.ogg");
    EXPECT_EQ(bgm->getStatus(), sf::Music::Playing);  // callers stop what should end
    Assets::stopMusic("boss.ogg");
    EXPECT_EQ(Assets::findMusic("boss.ogg")->getStatus(), sf::Music::Stopped);
    // Stopping a track does not clear it as the current one.
    EXPECT_EQ(Assets::currentMusic(), Assets::findMusic("boss.ogg"));

    Assets::setMusicVolume("bgm.ogg", 30);
    // Reaches boss.ogg, the last track played, and leaves bgm.ogg at the 30 it was given by name.
    Assets::setCurrentMusicVolume(20);
    EXPECT_FLOAT_EQ(bgm->getVolume(), 30);
    EXPECT_FLOAT_EQ(Assets::findMusic("boss.ogg")->getVolume(), 20);
}

TEST_F(AssetsTest, MuteSilencesOnlyMusicAndUnmuteRestoresTheCurrentTrackTo50) {
    writeMusic();
    writeTone(root / "sfx/explode.wav", 1.0f);
    ASSERT_TRUE(Assets::loadSoundBuffer("explode.wav"));
    sf::Music* bgm = Assets::findMusic("bgm.ogg");
    sf::Music* boss = Assets::findMusic("boss.ogg");

    Assets::toggleMute();
    ASSERT_TRUE(Assets::isMuted());
    Assets::playMusic("bgm.ogg");
    EXPECT_FLOAT_EQ(bgm->getVolume(), 0);
    EXPECT_EQ(bgm->getStatus(), sf::Music::Playing);
    // Volumes set during mute are not saved up for later: boss.ogg is still at 0 after the unmute
    // below, and bgm.ogg comes back at 50, not at the 40 asked for here.
    Assets::setMusicVolume("boss.ogg", 30);
    Assets::setCurrentMusicVolume(40);
    EXPECT_FLOAT_EQ(boss->getVolume(), 0);
    EXPECT_FLOAT_EQ(bgm->getVolume(), 0);
    Assets::playSound("explode.wav");
    // Mute covers music only, so the effect still gets its voice.
    EXPECT_EQ(Assets::soundPoolSize(), 1u);

    // Unmuting touches just the current track and gives it the fixed 50.
    Assets::toggleMute();
    EXPECT_FALSE(Assets::isMuted());
    EXPECT_FLOAT_EQ(bgm->getVolume(), 50);
    EXPECT_FLOAT_EQ(boss->getVolume(), 0);
}

TEST_F(AssetsTest, StaticPlaysOverTheTrackThatStaysCurrent) {
    writeMusic();
    sf::Music* bgm = Assets::findMusic("bgm.ogg");
    sf::Music* noise = Assets::findMusic("static.ogg");
    Assets::playMusic("bgm.ogg");
    CaptureStdout();
    // static.ogg is a special case in playMusic(): it starts, but the current track stays what it
    // was, so later calls for the current volume still reach bgm.ogg.
    Assets::playMusic("static.ogg");
    EXPECT_EQ(GetCapturedStdout(), "static! setting old prevSong\n");
    EXPECT_EQ(Assets::currentMusic(), bgm);
    EXPECT_EQ(noise->getStatus(), sf::Music::Playing);

    Assets::setCurrentMusicVolume(20);
    Assets::setMusicVolume("static.ogg", 70);
    EXPECT_FLOAT_EQ(bgm->getVolume(), 20);
    EXPECT_FLOAT_EQ(noise->getVolume(), 70);
    // Mute acts on the current track alone, so the noise keeps its 70.
    Assets::toggleMute();
    EXPECT_FLOAT_EQ(bgm->getVolume(), 0);
    EXPECT_FLOAT_EQ(noise->getVolume(), 70);
}

TEST_F(AssetsTest, UnknownTracksAreReportedAndStartNothing) {
    writeMusic();
    Assets::playMusic("bgm.ogg");
    CaptureStdout();
    Assets::playMusic("static.ogg");
    Assets::unloadMusic("static.ogg");
    Assets::playMusic("static.ogg");  // even missing, the noise keeps the current track
    EXPECT_EQ(Assets::currentMusic(), Assets::findMusic("bgm.ogg"));
    // Unlike the missing noise, any other unknown name clears the current track.
    Assets::playMusic("nothing.ogg");
    EXPECT_EQ(Assets::currentMusic(), nullptr);
    Assets::stopMusic("nothing.ogg");
    Assets::setMusicVolume("nothing.ogg", 10);
    // With no current track this call and the toggle below do nothing and print nothing: the three
    // lines for nothing.ogg come from playing, stopping and setting its volume.
    Assets::setCurrentMusicVolume(10);
    Assets::toggleMute();
    EXPECT_EQ(GetCapturedStdout(),
              "static! setting old prevSong\n"
              "Unable to find song: static.ogg!\n"
              "static! setting old prevSong\n"
              "Unable to find song: nothing.ogg!\n"
              "Unable to find song: nothing.ogg!\n"
              "Unable to find song: nothing.ogg!\n");
}

TEST_F(AssetsTest, UnloadAllEmptiesEveryRegistryAndThePool) {
    writePicture(root / "gfx/boss.png", 32, 32);
    writeTone(root / "sfx/explode.wav", 5.0f);
    ASSERT_TRUE(Assets::loadTexture("boss.png"));
    ASSERT_TRUE(Assets::loadSoundBuffer("explode.wav"));
    writeMusic();
    Assets::playSound("explode.wav");
    Assets::playMusic("bgm.ogg");
    const sf::Texture& stand = Assets::textureOrBlank("not_there.png");
    EXPECT_EQ(stand.getSize(), sf::Vector2u(1, 1));

    Assets::unloadAll();
    // The lookups below report the missing names; that output is expected and thrown away.
    CaptureStdout();
    EXPECT_EQ(Assets::getTexture("boss.png"), nullptr);
    EXPECT_EQ(Assets::findMusic("bgm.ogg"), nullptr);
    GetCapturedStdout();
    EXPECT_EQ(Assets::soundPoolSize(), 0u);
    // The track it pointed at is gone; music calls after this must not reach it.
    EXPECT_EQ(Assets::currentMusic(), nullptr);
    // Both calls act on the current track, so a pointer left over from before the unload would be
    // used here.
    Assets::toggleMute();
    Assets::setCurrentMusicVolume(10);
}

TEST_F(AssetsTest, TheBlankStandInIsOneClearPixel) {
    CaptureStdout();
    // The missing texture is still reported, but the caller gets a reference it can draw with, so
    // it needs no null check. The one pixel is fully transparent and shows nothing at any scale.
    const sf::Texture& blank = Assets::textureOrBlank("boss.png");
    EXPECT_EQ(GetCapturedStdout(), "ERROR: Unable to get texture: boss.png\n");
    ASSERT_EQ(blank.getSize(), sf::Vector2u(1, 1));
    EXPECT_EQ(blank.copyToImage().getPixel(0, 0), sf::Color::Transparent);
}

// A Game plays and draws a few frames whatever is missing or unreadable.
TEST_F(AssetsTest, TheGameRunsWithNoAssetsAtAll) {
    // Goes further than empty folders: the folders themselves are gone.
    fs::remove_all(root / "gfx");
    fs::remove_all(root / "sfx");
    sf::RenderTexture canvas;
    ASSERT_TRUE(canvas.create(800, 600));
    CaptureStdout();
    Assets::loadAll();
    {
        // The inner block ends the game's life before unloadAll(), so no game object outlives the
        // assets it may have been built with.
        Game game;
        for (int frame = 0; frame < 30; ++frame) {
            game.update();
            game.draw(canvas);
        }
    }
    Assets::unloadAll();
    const std::string said = GetCapturedStdout();
    // Proves that the loads really failed and the game did not run on assets found elsewhere.
    EXPECT_NE(said.find("Error loading: boss.png!\n"), std::string::npos);
}

TEST_F(AssetsTest, TheGameRunsWithCorruptFiles) {
    for (const char* name : kLoadOrder) {
        const std::string file = name;
        // The last four characters choose the folder: "boss.png" ends in ".png" and goes to gfx/,
        // "Tiny_04b.ttf" to gfx/font/, and the rest are sounds and music for sfx/.
        const char* folder = file.size() > 4 && file.substr(file.size() - 4) == ".png" ? "gfx/"
                             : file.substr(file.size() - 4) == ".ttf"                ? "gfx/font/"
                                                                                     : "sfx/";
        writeGarbage(root / folder / file);
    }
    CaptureStdout();
    Assets::loadAll();
    const std::string said = GetCapturedStdout();
    // One name for each kind of asset: picture, font, effect and track. Each must be refused as
    // unreadable although its file exists.
    for (const char* name : {"boss.png", "Tiny_04b.ttf", "explode.wav", "bgm.ogg"})
        EXPECT_NE(said.find("Error loading: " + std::string(name) + "!\n"), std::string::npos)
            << name;
    sf::RenderTexture canvas;
    ASSERT_TRUE(canvas.create(800, 600));
    // Captured again because lookups of the assets that failed to load are reported while the game
    // runs.
    CaptureStdout();
    {
        Game game;
        for (int frame = 0; frame < 30; ++frame) {
            game.update();
            game.draw(canvas);
        }
    }
    GetCapturedStdout();
}

// The player's volume settings scale what the game sets; at 1 nothing changes
// (the tests above read the game's own volumes back at the default scales).
TEST_F(AssetsTest, VolumeScalesScaleEveryVoiceAndTrackVolumeTheGameSets) {
    writeMusic();
    writeTone(root / "sfx/explode.wav", 5.0f);
    ASSERT_TRUE(Assets::loadSoundBuffer("explode.wav"));
    sf::Music* bgm = Assets::findMusic("bgm.ogg");
    sf::Music* boss = Assets::findMusic("boss.ogg");
    EXPECT_EQ(Assets::musicVolumeScale(), 1.f);
    EXPECT_EQ(Assets::effectsVolumeScale(), 1.f);

    Assets::playSound("explode.wav");
    ASSERT_NE(Assets::newestVoice(), nullptr);
    EXPECT_FLOAT_EQ(Assets::newestVoice()->getVolume(), 50);
    EXPECT_FLOAT_EQ(bgm->getVolume(), 50);

    // 50 %: the tracks already loaded and the voice already playing follow.
    Assets::setVolumeScales(0.5f, 0.5f);
    // The game's 50 times 0.5.
    EXPECT_FLOAT_EQ(bgm->getVolume(), 25);
    EXPECT_FLOAT_EQ(Assets::newestVoice()->getVolume(), 25);
    Assets::playSound("explode.wav");
    EXPECT_FLOAT_EQ(Assets::newestVoice()->getVolume(), 25);
    Assets::playMusic("bgm.ogg");
    Assets::setCurrentMusicVolume(40);
    // The 40 the game asked for, times 0.5; likewise 30 becomes 15 for the boss track below.
    EXPECT_FLOAT_EQ(bgm->getVolume(), 20);
    Assets::setMusicVolume("boss.ogg", 30);
    EXPECT_FLOAT_EQ(boss->getVolume(), 15);
    Assets::toggleMute();
    EXPECT_FLOAT_EQ(bgm->getVolume(), 0);  // muted is still silent
    Assets::toggleMute();
    // The unmute's fixed 50, scaled to 25; the 40 set earlier is forgotten.
    EXPECT_FLOAT_EQ(bgm->getVolume(), 25);

    // Each scale on its own.
    Assets::setVolumeScales(0.2f, 1);
    // Scaled anew from the game's own volumes, 50 and 30, giving 10 and 6. Scaling the volumes
    // already in effect would shrink them further with each change, and a scale of 0 could never
    // be undone.
    EXPECT_FLOAT_EQ(bgm->getVolume(), 10);
    EXPECT_FLOAT_EQ(boss->getVolume(), 6);
    EXPECT_FLOAT_EQ(Assets::newestVoice()->getVolume(), 50);
    Assets::setVolumeScales(1, 0);
    EXPECT_FLOAT_EQ(bgm->getVolume(), 50);
    EXPECT_FLOAT_EQ(boss->getVolume(), 30);
    // At scale 0 the voice is silent but still in the pool, so raising the scale later can bring
    // it back.
    EXPECT_FLOAT_EQ(Assets::newestVoice()->getVolume(), 0);

    // Back at 1 every volume is the game's own, exactly: what the audio
    // library gives back for a source set to the game's value itself.
    Assets::setVolumeScales(1, 1);
    // The library converts a volume to a gain and back, which may not return exactly 30. Reading
    // it back from plain sources gives values that can be compared with EXPECT_EQ.
    sf::Sound fifty, thirty;
    fifty.setVolume(50);
    thirty.setVolume(30);
    EXPECT_EQ(bgm->getVolume(), fifty.getVolume());
    EXPECT_EQ(boss->getVolume(), thirty.getVolume());
    EXPECT_EQ(Assets::newestVoice()->getVolume(), fifty.getVolume());

    // Out of range is clamped to 0..1.
    Assets::setVolumeScales(3, -2);
    EXPECT_EQ(Assets::musicVolumeScale(), 1.f);
    EXPECT_EQ(Assets::effectsVolumeScale(), 0.f);
    // A NaN fails both comparisons of an ordinary clamp and would pass straight through, so it is
    // checked apart: it must become 0.
    Assets::setVolumeScales(std::nanf(""), 0.5f);
    EXPECT_EQ(Assets::musicVolumeScale(), 0.f);
    EXPECT_EQ(Assets::effectsVolumeScale(), 0.5f);
}

// With no audio device the game runs silent: loadAll() says nothing (the
// program does, once, from audioAvailable()), no sound is loaded, every sound
// and music call is a quiet no-op, and a game plays as usual.
TEST_F(AssetsTest, WithoutAnAudioDeviceEverySoundCallIsAQuietNoOp) {
    fs::current_path(repository);  // the real files, so only sound could be missing
    Assets::forceNoAudioDeviceForTesting(true);
    // The count runs on across tests, so only its difference from this starting value means
    // anything.
    const std::size_t started = Assets::soundsStarted();
    CaptureStdout();
    CaptureStderr();
    Assets::loadAll();
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_FALSE(Assets::audioAvailable());
    // Without a device only sound is left out; pictures and the font still load.
    EXPECT_NE(Assets::getTexture("boss.png"), nullptr);
    EXPECT_NE(Assets::getDefaultFont(), nullptr);

    // This capture stays open until after the game below, so a message from any call in between
    // fails the test.
    CaptureStdout();
    CaptureStderr();
    EXPECT_FALSE(Assets::loadSoundBuffer("explode.wav"));
    EXPECT_FALSE(Assets::loadMusic("bgm.ogg"));
    for (const char* name : Assets::soundFiles) Assets::playSound(name);
    EXPECT_EQ(Assets::findMusic("bgm.ogg"), nullptr);
    for (const char* name : Assets::musicFiles) {
        Assets::playMusic(name);
        Assets::setMusicVolume(name, 30);
        Assets::stopMusic(name);
    }
    Assets::setCurrentMusicVolume(20);
    const bool muted = Assets::isMuted();
    Assets::toggleMute();
    EXPECT_NE(Assets::isMuted(), muted);  // the flag still follows, for the pedestal's icon
    Assets::toggleMute();
    Assets::setVolumeScales(0.5f, 0.5f);
    EXPECT_EQ(Assets::soundPoolSize(), 0u);
    EXPECT_EQ(Assets::soundsStarted(), started);
    EXPECT_EQ(Assets::currentMusic(), nullptr);
    EXPECT_EQ(Assets::newestVoice(), nullptr);

    // A run with sounds and music: the entrance closes, the music starts, the
    // player lands and gets hurt; the boss warning blares.
    {
        FakeDevices devices;
        Game game;
        skipTitle(game, devices);
        game.player->hasProjectile = true;
        for (int frame = 0; frame < 120; ++frame) game.update();
        game.player->hurt();
        game.waveIndex = 9;
        game.waveCountdown = 179;
        sf::RenderTexture canvas;
        ASSERT_TRUE(canvas.create(800, 600));
        for (int frame = 0; frame < 10; ++frame) {
            game.update();
            game.draw(canvas);
        }
        // Guards against an empty success: a game stuck on its title screen would be quiet as
        // well.
        EXPECT_TRUE(game.runStarted);
    }
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(Assets::soundPoolSize(), 0u);
    EXPECT_EQ(Assets::soundsStarted(), started);

    // The silent driver the tests use is a device.
    Assets::unloadAll();
    Assets::forceNoAudioDeviceForTesting(false);
    CaptureStdout();
    Assets::loadAll();
    const std::string said = GetCapturedStdout();
    // Checked only under the null driver, as another machine may have no working device at all.
    const char* driver = std::getenv("ALSOFT_DRIVERS");
    if (driver && std::string(driver) == "null") {
        EXPECT_EQ(said, "");
        EXPECT_TRUE(Assets::audioAvailable());
        EXPECT_NE(Assets::findMusic("bgm.ogg"), nullptr);
    }
}

// With an offline mix, the game's calls reach the mix as they would reach the
// device: the noise over a track that stays current, mute, fades, the effect
// volume. The mix is compared, pass by pass, with one driven by hand.
TEST_F(AssetsTest, AnOfflineMixHearsWhatTheDeviceWould) {
    for (const char* name : {"bgm.ogg", "boss.ogg", "static.ogg", "bounce.wav"})
        writeTone(root / "sfx" / name, 1.0f);
    // One mix is fed through Assets, the other directly by the test.
    SoundMix heard, byHand;
    // Set before loadAll(), so that the tracks and effects are loaded into this mix and not for
    // the device.
    Assets::useOfflineMix(&heard);
    CaptureStdout();
    Assets::loadAll();
    GetCapturedStdout();  // the files not written here are missing, and said so
    EXPECT_EQ(Assets::findMusic("bgm.ogg"), nullptr) << "nothing goes to the device";
    for (const char* name : {"bgm.ogg", "boss.ogg", "static.ogg"})
        ASSERT_TRUE(byHand.loadTrack(name, (root / "sfx" / name).string()));
    ASSERT_TRUE(byHand.loadEffect("bounce.wav", (root / "sfx/bounce.wav").string()));

    // Each entry is paired by index with the one in the list below. State carries over from pass
    // to pass, so the order of the entries is part of the test.
    const std::vector<std::function<void()>> game = {
        [] { Assets::playMusic("bgm.ogg"); },
        [] { Assets::playSound("bounce.wav"); Assets::setCurrentMusicVolume(30); },
        [] { CaptureStdout(); Assets::playMusic("static.ogg"); GetCapturedStdout(); },
        [] { Assets::setCurrentMusicVolume(10); Assets::setMusicVolume("static.ogg", 40); },
        [] { Assets::toggleMute(); },
        [] { Assets::setMusicVolume("boss.ogg", 20); Assets::playMusic("boss.ogg"); },
        [] { Assets::toggleMute(); Assets::stopMusic("bgm.ogg"); },
    };
    // What each step should mean to the mix. Muting becomes volume 0 on bgm.ogg alone, with the
    // noise left at 40; the 20 asked for boss.ogg while muted becomes 0; and the unmute gives 50
    // to boss.ogg, current by then, not to bgm.ogg.
    const std::vector<std::function<void()>> expected = {
        [&] { byHand.playTrack("bgm.ogg"); },
        [&] { byHand.playEffect("bounce.wav", 50); byHand.setTrackVolume("bgm.ogg", 30); },
        [&] { byHand.playTrack("static.ogg"); },
        [&] { byHand.setTrackVolume("bgm.ogg", 10); byHand.setTrackVolume("static.ogg", 40); },
        [&] { byHand.setTrackVolume("bgm.ogg", 0); },
        [&] { byHand.setTrackVolume("boss.ogg", 0); byHand.playTrack("boss.ogg"); },
        [&] { byHand.setTrackVolume("boss.ogg", 50); byHand.stopTrack("bgm.ogg"); },
    };
    for (std::size_t pass = 0; pass < game.size(); ++pass) {
        game[pass]();
        expected[pass]();
        // Each mix is advanced exactly once a pass; an extra call on one side would put the two
        // out of step for all later passes.
        EXPECT_EQ(heard.mixPass(), byHand.mixPass()) << "pass " << pass;
    }
}

// What the font cannot draw turns into one visible '?' a character, and
// nothing else changes.
TEST(DrawableText, KeepsPrintableAsciiAndStandsInOnceForEachOtherCharacter) {
    std::string printable;
    // Runs over the 95 characters from space to '~'. The end lies one below the largest signed
    // char, so the counter cannot overflow.
    for (char c = ' '; c <= '~'; ++c) printable += c;
    struct Case {
        std::string text, drawable;
    };
    const Case cases[] = {
        {"", ""},
        {printable, printable},
        {"2026-12-01_10-00-00.qmreplay", "2026-12-01_10-00-00.qmreplay"},
        {"C:\\Users\\Player\\Videos\\Quillmarsh\\{1}~[2]", "C:\\Users\\Player\\Videos\\Quillmarsh\\{1}~[2]"},
        // Two, three and four bytes: one character each.
        {"/home/zo\xc3\xab/Vid\xc3\xa9os", "/home/zo?/Vid?os"},
        {"\xc2\xb7", "?"},
        {"5 \xe2\x82\xac", "5 ?"},
        {"\xe6\x97\xa5\xe6\x9c\xac", "??"},
        {"a\xf0\x9f\x8e\xaez", "a?z"},
        // Control characters, the tab among them, and DEL.
        {"a\tb\nc\rd\x7f", "a?b?c?d?"},
        {std::string("x\0y", 3), "x?y"},
        {"\x01\x1b[0m", "??[0m"},
        // Bytes that are not whole characters: each a character of its own.
        {"\x80\xbf", "??"},
        {"\xe2\x82x", "?x"},
        {"ab\xc3", "ab?"},
        {"\xc3" "A", "?A"},
        {"\xff\xfe", "??"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Assets::drawableText(c.text), c.drawable) << "from \"" << c.text << "\"";
}
