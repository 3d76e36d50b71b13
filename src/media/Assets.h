#pragma once

#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace sf {
class Font;
class Music;
class Sound;
class Texture;
}  // namespace sf
class SoundMix;

// The process-wide registry of textures, the font, sound buffers and music
// tracks, keyed by bare file name, with sound-effect and music playback on top.
// loadAll() runs once after the window opens; unloadAll() once at exit.
// Messages about missing or repeated files go to standard output. Where only
// the rules run (a replay verified), loadForRules() takes the place of
// loadAll(): it needs no display and no audio device.
//
// Without an audio device (loadAll() checks first), the game runs silent: no
// sound buffer or track is loaded and every sound and music call below does
// nothing and prints nothing; isMuted() still follows toggleMute().
namespace Assets {

/// The files loadAll() reads, in its order: the pictures, the font, the sound
/// effects, then the music tracks.
extern const char* const pictureFiles[25];
extern const char* const fontFile;
extern const char* const soundFiles[15];
extern const char* const musicFiles[4];

/// A picture the rules cut into cells: its size, and its texture where the
/// pictures are loaded (null where only the rules run).
struct Sheet {
    Sheet(const sf::Texture* texture, sf::Vector2u size) : texture(texture), size(size) {}
    /// The whole texture as a sheet.
    Sheet(const sf::Texture& texture);  // NOLINT(google-explicit-constructor): a texture is a sheet
    const sf::Texture* texture;
    sf::Vector2u size;
};

bool loadTexture(const std::string& name);
bool loadFont(const std::string& name);
bool loadSoundBuffer(const std::string& name);
bool loadMusic(const std::string& name);
/// Sends every sound and music call to `mix` instead of the audio device (null:
/// the device again). Set before loadAll(), which then loads the sounds into
/// the mix, opens no device and says nothing of one. The mix must outlive the
/// calls.
void useOfflineMix(SoundMix* mix);
/// Looks for gfx/ and sfx/ in `folder` (ending in a separator) from now on;
/// empty, the default, is the working folder.
void setFolder(const std::string& folder);
/// Loads the game's whole list: pictures and the font, then sounds and music.
/// Before any sound is made it checks once that an audio device opens; if none
/// does, it loads no sound (audioAvailable() tells; the program says so).
void loadAll();
/// Loads what the rules read of the game's files, and nothing that needs a
/// display or an audio device: the size of each picture, decoded on the CPU
/// (a picture loadAll() could not load is just as missing here, with the
/// same message). No texture, font or sound: the game runs silent, without
/// saying so.
void loadForRules();
/// Whether the last loadAll() found an audio device (true before any loadAll()).
bool audioAvailable();
/// Test hook: while `force` is true, loadAll() acts as if no audio device
/// could be opened.
void forceNoAudioDeviceForTesting(bool force);
/// Destroys textures, fonts, voices, sound buffers, then music, in that order.
void unloadAll();

/// The texture registered as `name`, or null with a message.
sf::Texture* getTexture(const std::string& name);
/// Like getTexture, but a missing texture yields a blank 1x1 stand-in, so that
/// callers can always build a sprite; the stand-in lives until unloadAll().
const sf::Texture& textureOrBlank(const std::string& name);
/// The named picture as a sheet: its texture and size as textureOrBlank()
/// gives them, or after loadForRules() its size alone (1x1 for a missing
/// one, with getTexture()'s message).
Sheet sheet(const std::string& name);
/// The font with the smallest name, or null with a message.
sf::Font* getDefaultFont();
/// `text` (UTF-8) as the font can draw it, for text the game did not write
/// (a path, a file name): printable ASCII stays as it is, and every other
/// character, a control character or tab, a character of several bytes or a
/// byte that starts none, becomes one '?'.
std::string drawableText(const std::string& text);
void unloadTexture(const std::string& name);
void unloadFont(const std::string& name);
void unloadMusic(const std::string& name);

/// Starts a new voice on the named buffer, then sweeps finished voices.
void playSound(const std::string& name);
/// The named track, or null with a message.
sf::Music* findMusic(const std::string& name);
void playMusic(const std::string& name);
void stopMusic(const std::string& name);
/// Sets a named track's volume (0 while muted).
void setMusicVolume(const std::string& name, float volume);
/// Sets the current track's volume (0 while muted).
void setCurrentMusicVolume(float volume);
/// Mutes or unmutes the music; sound effects always play.
void toggleMute();
bool isMuted();
/// Scales every volume the game sets from now on, and those already set: the
/// tracks' by `music`, the voices' by `effects`, each clamped to 0..1 (1, the
/// default, is the game's own volume exactly). A muted track stays at 0.
void setVolumeScales(float music, float effects);
float musicVolumeScale();
float effectsVolumeScale();

/// What the music is, as the game's calls have made it, whatever the device
/// does: the tracks playing, each with the passes it has played (its place)
/// and the volume the game set, the current track, and the mute.
struct MusicState {
    struct Track {
        std::uint64_t passesPlayed = 0;
        float volume = 0;
        bool operator==(const Track& other) const {
            return passesPlayed == other.passesPlayed && volume == other.volume;
        }
    };
    std::map<std::string, Track> playing;
    std::string current;
    bool muted = false;
    bool operator==(const MusicState& other) const {
        return playing == other.playing && current == other.current && muted == other.muted;
    }
};
MusicState musicState();
/// Plays every track at `rate` of its own speed (its pitch with it), so that
/// the music keeps to passes a display paces a little off 60 a second (0.999
/// at 59.94 Hz); 1, the default, is the music as made.
void setMusicRate(float rate);
float currentMusicRate();
/// After every pass: each track playing has played one pass more.
void musicPassed();
/// Holds the sound while passes are played that nobody hears (a replay moved
/// to another pass, or paused): the tracks pause, the effects sounding stop,
/// and until resumeSound() no effect starts and the music calls change only
/// musicState(). Holding twice is holding once.
void holdSound();
/// Ends the hold: every track musicState() says is playing plays from its
/// place (its passes at `secondsPerPass` each, around its loop) at its
/// volume, and the others are stopped.
void resumeSound(double secondsPerPass);
/// Whether the sound is held.
bool soundHeld();
/// The music as before any game began: every track stopped, at the default
/// volume, none current, unmuted; the effects sounding stop.
void resetMusic();

/// Number of voices in the sound pool (playing or not yet swept).
std::size_t soundPoolSize();
/// Number of voices started since the program began; never goes down.
std::size_t soundsStarted();
/// The track last started, "static.ogg" aside; null if none.
sf::Music* currentMusic();
/// The voice started last while it is still in the pool; null if none.
const sf::Sound* newestVoice();

}  // namespace Assets
