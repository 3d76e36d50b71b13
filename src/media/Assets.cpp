#include "Assets.h"

#include "SoundMix.h"

#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Err.hpp>

#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <list>
#include <map>

// Everything here is owned through plain pointers and destroyed by unloadAll(),
// which main() calls while the audio device is still open: sounds and music
// with static storage would outlive it and crash at exit.
namespace Assets {

const char* const pictureFiles[] = {
    "player_stand.png", "player_jumpfall.png", "player_walk.png", "player_dead.png",
    "ugly.png",         "lunger.png",          "lunger_attack.png", "eye.png",
    "bomber.png",       "bouncy.png",          "projectile.png",  "pedestal.png",
    "heart.png",        "powerup_health.png",  "boss.png",        "title.png",
    "mute.png",         "keyboard.png",        "gamepad.png",     "down.png",
    "left.png",         "right.png",           "icon.png",        "throw.png",
    "jump.png",
};
const char* const fontFile = "Tiny_04b.ttf";
const char* const soundFiles[] = {
    "player_hurt.wav", "player_death.wav", "player_shoot.wav", "projectile_hit.wav",
    "explode.wav",     "big_explosion.wav", "bouncy.wav",      "bounce.wav",
    "powerup.wav",     "charge.wav",       "landing.wav",      "level_change.wav",
    "boss_horn.wav",   "boss_spawned.wav", "boss_summon.wav",
};
const char* const musicFiles[] = {"bgm.ogg", "ending.ogg", "boss.ogg", "static.ogg"};

namespace {

const std::string textureFolder = "gfx/";
const std::string soundFolder = "sfx/";
const std::string musicFolder = "sfx/";
const std::string fontFolder = "gfx/font/";
std::string assetsFolder;

std::map<std::string, sf::Texture*> textures;
std::map<std::string, sf::Font*> fonts;
std::map<std::string, sf::SoundBuffer*> soundBuffers;
std::map<std::string, sf::Music*> musicTracks;

// Every voice started and not yet swept, oldest first. OpenAL Soft gives out
// 256 sources at most; the sweep in playSound keeps the pool far below that.
std::list<sf::Sound*> soundPool;
std::size_t voicesStarted = 0;
// The track last started, "static.ogg" aside; empty if none.
std::string currentTrack;
bool muted = false;

// No audio device: nothing is loaded and every sound and music call returns at once.
bool silent = false;
bool forceSilent = false;
// A video's sound: every call goes to the offline mix, none to the device.
SoundMix* offlineMix = nullptr;

// The passes each playing track has played since it was started, kept whatever
// the device does; and whether the sound is held.
std::map<std::string, std::uint64_t> tracksPlaying;
bool held = false;

// The volume the game last set on each track, before the music scale: the
// scale can then change at any time and still give exactly volume * scale.
std::map<std::string, float> trackVolumes;
float musicScale = 1;
// The music's speed against its own, as the display the game follows sets it.
float musicRate = 1;
float effectsScale = 1;

sf::Texture* blankTexture = nullptr;

// After loadForRules(): each picture's size, and no texture at all.
bool onlyRules = false;
std::map<std::string, sf::Vector2u> pictureSizes;

const float kDefaultVolume = 50;


// Tries folder + name, then the same one folder higher, with SFML's own
// complaints about the attempts silenced.
template <class Open>
bool openEitherPlace(const std::string& folder, const std::string& name, Open open) {
    sf::err().rdbuf(nullptr);
    bool opened = open(assetsFolder + folder + name);
    if (!opened) opened = open(assetsFolder + "../" + folder + name);
    sf::err().rdbuf(std::cerr.rdbuf());
    return opened;
}

// Opens `object` from the folder (or one folder higher) and registers it, or
// reports the failure and destroys it.
template <class T, class Open>
bool openAndRegister(std::map<std::string, T*>& registry, const std::string& folder,
                     const std::string& name, T* object, Open open) {
    auto openPath = [&](const std::string& path) { return open(*object, path); };
    if (!openEitherPlace(folder, name, openPath)) {
        std::printf("Error loading: %s!\n", name.c_str());
        delete object;
        return false;
    }
    registry[name] = object;
    return true;
}

// Only the texture message ends its line.
bool alreadyLoaded(bool loaded, const std::string& name, bool endLine) {
    if (loaded) std::printf("%s has already been loaded!%s", name.c_str(), endLine ? "\n" : "");
    return loaded;
}

// Opens and closes the default device the way the audio library will, but
// without its error messages when there is none.
bool audioDeviceOpens() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return false;
    alcCloseDevice(device);
    return true;
}

// Whether the sound and music calls go anywhere.
bool heard() { return !silent || offlineMix; }

// The named track loaded for the audio device, or null; says nothing.
sf::Music* deviceTrack(const std::string& name) {
    auto it = musicTracks.find(name);
    return it == musicTracks.end() ? nullptr : it->second;
}

// Whether the named track is there to play, with a message when it is not.
bool trackKnown(const std::string& name) {
    if (deviceTrack(name) || (offlineMix && offlineMix->hasTrack(name))) return true;
    std::printf("Unable to find song: %s!\n", name.c_str());
    return false;
}

void setTrackVolume(const std::string& name, float volume) {
    trackVolumes[name] = volume;
    if (sf::Music* track = deviceTrack(name)) track->setVolume(volume * musicScale);
    if (offlineMix) offlineMix->setTrackVolume(name, volume * musicScale);
}

float clampScale(float scale) {
    if (!(scale > 0)) return 0;  // NaN too
    return std::min(scale, 1.f);
}

template <class T>
void destroyAll(std::map<std::string, T*>& registry) {
    for (auto& entry : registry) delete entry.second;
    registry.clear();
}

template <class T>
void destroyOne(std::map<std::string, T*>& registry, const std::string& name) {
    auto it = registry.find(name);
    if (it == registry.end()) return;
    delete it->second;
    registry.erase(it);
}

// The bytes of UTF-8 that follow a lead byte: 10xxxxxx.
bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// How many continuation bytes a UTF-8 lead byte announces; 0 for a byte that leads none.
std::size_t continuationsAfter(unsigned char lead) {
    if (lead >= 0xC0 && lead < 0xE0) return 1;
    if (lead >= 0xE0 && lead < 0xF0) return 2;
    if (lead >= 0xF0 && lead < 0xF8) return 3;
    return 0;
}

void stopVoices() {
    for (sf::Sound* voice : soundPool) delete voice;
    soundPool.clear();
}

}  // namespace

Sheet::Sheet(const sf::Texture& texture) : texture(&texture), size(texture.getSize()) {}

bool loadTexture(const std::string& name) {
    if (alreadyLoaded(textures.count(name) > 0, name, true))
        return false;
    return openAndRegister(textures, textureFolder, name, new sf::Texture,
                           [](sf::Texture& t, const std::string& path) { return t.loadFromFile(path); });
}

bool loadFont(const std::string& name) {
    if (alreadyLoaded(fonts.count(name) > 0, name, false)) return false;
    if (!openAndRegister(fonts, fontFolder, name, new sf::Font,
                         [](sf::Font& f, const std::string& path) { return f.loadFromFile(path); }))
        return false;
    // Hard pixel edges in every size the game draws text at.
    for (unsigned size : {8u, 12u, 16u, 24u})
        const_cast<sf::Texture&>(fonts[name]->getTexture(size)).setSmooth(false);
    return true;
}

bool loadSoundBuffer(const std::string& name) {
    if (silent) return false;
    if (alreadyLoaded(soundBuffers.count(name) > 0, name, false))
        return false;
    return openAndRegister(
        soundBuffers, soundFolder, name, new sf::SoundBuffer,
        [](sf::SoundBuffer& b, const std::string& path) { return b.loadFromFile(path); });
}

bool loadMusic(const std::string& name) {
    if (silent) return false;
    if (alreadyLoaded(musicTracks.count(name) > 0, name, false))
        return false;
    auto* track = new sf::Music;
    track->setLoop(true);
    if (!openAndRegister(musicTracks, musicFolder, name, track,
                         [](sf::Music& m, const std::string& path) { return m.openFromFile(path); }))
        return false;
    setTrackVolume(name, kDefaultVolume);
    track->setPitch(musicRate);
    return true;
}

void useOfflineMix(SoundMix* mix) { offlineMix = mix; }

void setFolder(const std::string& folder) { assetsFolder = folder; }

void loadAll() {
    onlyRules = false;
    silent = offlineMix || forceSilent || !audioDeviceOpens();
    if (offlineMix) {
        auto load = [](const std::string& name, bool track) {
            auto open = [&](const std::string& path) {
                return track ? offlineMix->loadTrack(name, path) : offlineMix->loadEffect(name, path);
            };
            if (!openEitherPlace(track ? musicFolder : soundFolder, name, open))
                std::printf("Error loading: %s!\n", name.c_str());
        };
        for (const char* name : soundFiles) load(name, false);
        for (const char* name : musicFiles) load(name, true);
        for (const char* name : musicFiles) setTrackVolume(name, kDefaultVolume);
    }
    for (const char* name : pictureFiles) loadTexture(name);
    loadFont(fontFile);
    for (const char* name : soundFiles) loadSoundBuffer(name);
    for (const char* name : musicFiles) loadMusic(name);
}

void loadForRules() {
    onlyRules = true;
    silent = true;
    for (const char* name : pictureFiles) {
        if (alreadyLoaded(pictureSizes.count(name) > 0, name, true)) continue;
        sf::Image picture;
        auto decode = [&](const std::string& path) { return picture.loadFromFile(path); };
        if (openEitherPlace(textureFolder, name, decode))
            pictureSizes[name] = picture.getSize();
        else
            std::printf("Error loading: %s!\n", name);
    }
}

bool audioAvailable() { return !silent; }

void forceNoAudioDeviceForTesting(bool force) { forceSilent = force; }

void unloadAll() {
    destroyAll(textures);
    pictureSizes.clear();
    onlyRules = false;
    delete blankTexture;
    blankTexture = nullptr;
    destroyAll(fonts);
    stopVoices();
    destroyAll(soundBuffers);
    destroyAll(musicTracks);
    trackVolumes.clear();
    tracksPlaying.clear();
    currentTrack.clear();
}

sf::Texture* getTexture(const std::string& name) {
    auto it = textures.find(name);
    if (it == textures.end()) {
        std::printf("ERROR: Unable to get texture: %s\n", name.c_str());
        std::fflush(stdout);
        return nullptr;
    }
    return it->second;
}

const sf::Texture& textureOrBlank(const std::string& name) {
    if (const sf::Texture* texture = getTexture(name)) return *texture;
    if (!blankTexture) {
        blankTexture = new sf::Texture;
        blankTexture->create(1, 1);
        const sf::Uint8 clear[4] = {0, 0, 0, 0};
        blankTexture->update(clear);
    }
    return *blankTexture;
}

Sheet sheet(const std::string& name) {
    if (!onlyRules) return textureOrBlank(name);
    auto it = pictureSizes.find(name);
    if (it != pictureSizes.end()) return {nullptr, it->second};
    std::printf("ERROR: Unable to get texture: %s\n", name.c_str());
    std::fflush(stdout);
    return {nullptr, {1, 1}};
}

sf::Font* getDefaultFont() {
    if (fonts.empty()) {
        std::printf("ERROR: No default font found!\n");
        return nullptr;
    }
    return fonts.begin()->second;
}

std::string drawableText(const std::string& text) {
    std::string drawable;
    drawable.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at++]);
        if (byte >= 0x20 && byte < 0x7F) {
            drawable += static_cast<char>(byte);
            continue;
        }
        // A lead byte takes its continuation bytes with it: one character, one stand-in.
        for (std::size_t n = continuationsAfter(byte); n > 0 && at < text.size() && isContinuation(text[at]); --n)
            ++at;
        drawable += '?';
    }
    return drawable;
}

void unloadTexture(const std::string& name) { destroyOne(textures, name); }
void unloadFont(const std::string& name) { destroyOne(fonts, name); }

void unloadMusic(const std::string& name) {
    auto it = musicTracks.find(name);
    if (it == musicTracks.end()) return;
    if (name == currentTrack) currentTrack.clear();
    trackVolumes.erase(name);
    destroyOne(musicTracks, name);
}

void playSound(const std::string& name) {
    if (offlineMix) offlineMix->playEffect(name, kDefaultVolume * effectsScale);
    if (silent || held) return;
    // A buffer that failed to load plays nothing rather than an empty voice.
    auto it = soundBuffers.find(name);
    if (it != soundBuffers.end()) {
        auto* voice = new sf::Sound(*it->second);
        soundPool.push_back(voice);
        voice->play();
        voice->setVolume(kDefaultVolume * effectsScale);
        ++voicesStarted;
    }
    for (auto voice = soundPool.begin(); voice != soundPool.end();) {
        if ((*voice)->getStatus() == sf::Sound::Stopped) {
            delete *voice;
            voice = soundPool.erase(voice);
        } else {
            ++voice;
        }
    }
}

sf::Music* findMusic(const std::string& name) {
    if (silent) return nullptr;
    auto it = musicTracks.find(name);
    if (it == musicTracks.end()) {
        std::printf("Unable to find song: %s!\n", name.c_str());
        return nullptr;
    }
    return it->second;
}

void playMusic(const std::string& name) {
    if (!heard()) return;
    const std::string previous = currentTrack;
    currentTrack = trackKnown(name) ? name : "";
    if (!currentTrack.empty()) {
        if (muted) setTrackVolume(name, 0);
        tracksPlaying[name] = 0;
        if (sf::Music* track = deviceTrack(name); track && !held) track->play();
        if (offlineMix) offlineMix->playTrack(name);
    }
    // The noise of the game-over screen plays over the track that was on, which
    // stays the one that fades and mutes.
    if (name == "static.ogg") {
        if (!held) std::printf("static! setting old prevSong\n");
        currentTrack = previous;
    }
}

void stopMusic(const std::string& name) {
    if (!heard() || !trackKnown(name)) return;
    tracksPlaying.erase(name);
    if (sf::Music* track = deviceTrack(name); track && !held) track->stop();
    if (offlineMix) offlineMix->stopTrack(name);
}

void setMusicVolume(const std::string& name, float volume) {
    if (heard() && trackKnown(name)) setTrackVolume(name, muted ? 0 : volume);
}

void setCurrentMusicVolume(float volume) {
    if (!currentTrack.empty()) setTrackVolume(currentTrack, muted ? 0 : volume);
}

void toggleMute() {
    muted = !muted;
    if (!currentTrack.empty()) setTrackVolume(currentTrack, muted ? 0 : kDefaultVolume);
}

bool isMuted() { return muted; }

void setVolumeScales(float music, float effects) {
    musicScale = clampScale(music);
    effectsScale = clampScale(effects);
    for (auto& entry : trackVolumes) setTrackVolume(entry.first, entry.second);
    for (sf::Sound* voice : soundPool) voice->setVolume(kDefaultVolume * effectsScale);
}

float musicVolumeScale() { return musicScale; }

float effectsVolumeScale() { return effectsScale; }

MusicState musicState() {
    MusicState state;
    for (const auto& [name, passes] : tracksPlaying)
        state.playing[name] = {passes, trackVolumes.count(name) ? trackVolumes[name] : 0.f};
    state.current = currentTrack;
    state.muted = muted;
    return state;
}

void setMusicRate(float rate) {
    musicRate = rate;
    for (auto& entry : musicTracks) entry.second->setPitch(rate);
}

float currentMusicRate() { return musicRate; }

void musicPassed() {
    for (auto& entry : tracksPlaying) ++entry.second;
}

void holdSound() {
    if (held) return;
    held = true;
    for (auto& entry : musicTracks)
        if (entry.second->getStatus() == sf::Music::Playing) entry.second->pause();
    stopVoices();
}

// A track is started before its place is set: the window library seeks a
// stopped stream and then starts it from the beginning again.
void resumeSound(double secondsPerPass) {
    held = false;
    for (auto& [name, track] : musicTracks) {
        const auto playing = tracksPlaying.find(name);
        if (playing == tracksPlaying.end()) {
            track->stop();
            continue;
        }
        const double length = track->getDuration().asSeconds();
        double place = static_cast<double>(playing->second) * secondsPerPass;
        if (length > 0) place = std::fmod(place, length);
        track->play();
        track->setPlayingOffset(sf::seconds(static_cast<float>(place)));
    }
}

bool soundHeld() { return held; }

void resetMusic() {
    for (auto& entry : musicTracks) {
        if (!held) entry.second->stop();
        setTrackVolume(entry.first, kDefaultVolume);
    }
    tracksPlaying.clear();
    currentTrack.clear();
    muted = false;
    stopVoices();
}

std::size_t soundPoolSize() { return soundPool.size(); }

std::size_t soundsStarted() { return voicesStarted; }

sf::Music* currentMusic() { return deviceTrack(currentTrack); }

const sf::Sound* newestVoice() { return soundPool.empty() ? nullptr : soundPool.back(); }

}  // namespace Assets
