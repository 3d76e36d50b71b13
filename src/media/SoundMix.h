#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The game's sound mixed offline, pass by pass, as a player hears it: for a
// video of a replay, where the sound must stay in step with the pictures
// whatever the machine's speed. Assets sends it what it would send the audio
// device (Assets::useOfflineMix); mixPass() then gives each pass its samples.
//
// Conventions: mono (every file of the game is mono, and the device plays
// each voice at the centre), 44,100 samples a second as floats in [-1, 1].
// Volumes are the window library's, 0 to 100 (a gain of volume / 100). What
// the game starts or changes during a pass's update takes effect from that
// pass's first sample. Files at another rate are resampled linearly.
class SoundMix {
public:
    static constexpr unsigned sampleRate = 44100;

    /// A mix for a game played at `speedPercent` (60 * P / 100 passes a second).
    explicit SoundMix(int speedPercent = 100);

    /// Reads a sound effect from a file the window library can read.
    bool loadEffect(const std::string& name, const std::string& path);
    /// Reads a music track; a track loops, as the game's music does.
    bool loadTrack(const std::string& name, const std::string& path);
    /// Whether a track of that name was loaded.
    bool hasTrack(const std::string& name) const;

    /// Starts a new voice of the named effect from its beginning.
    void playEffect(const std::string& name, float volume);
    /// Plays the named track from its beginning, even when it is playing.
    void playTrack(const std::string& name);
    void stopTrack(const std::string& name);
    void setTrackVolume(const std::string& name, float volume);

    /// Mixes the next pass; the samples stay valid until the next call.
    const std::vector<float>& mixPass();
    /// How many samples pass `pass` (the first is 0) has at `speedPercent`:
    /// the passes' share of the second, the remainder carried to the next.
    static std::size_t samplesInPass(std::uint64_t pass, int speedPercent);

    /// Passes mixed so far.
    std::uint64_t passesMixed() const { return passes; }
    /// Effects still sounding.
    std::size_t voicesPlaying() const { return voices.size(); }

private:
    struct Sound {
        std::vector<std::int16_t> samples;
        unsigned rate = sampleRate;
    };
    // Where a voice or a track is in its sound: a whole sample and the
    // fraction past it, in 1/sampleRate of a source sample.
    struct Playhead {
        const Sound* sound = nullptr;
        std::size_t index = 0;
        std::uint64_t fraction = 0;
        float gain = 0;
        bool loops = false;
        bool playing = false;  ///< a track only: a voice sounds until its end
        /// Adds one output sample into `out`; false once a sound that does not loop has ended.
        bool addNext(float& out);
    };

    static bool read(const std::string& path, Sound& sound);

    int speedPercent;
    std::uint64_t passes = 0;
    std::map<std::string, Sound> effects;
    std::map<std::string, Sound> trackSounds;
    std::map<std::string, Playhead> tracks;
    std::vector<Playhead> voices;
    std::vector<float> pass;
};
