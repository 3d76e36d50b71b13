/*
 * Mixes effects and looping tracks into one buffer of samples for each pass of the game. read()
 * turns a file into mono samples, which the load methods keep by name; a Playhead then walks
 * through a sound, and mixPass() adds up what the playing tracks and the voices give. Playheads
 * point into the maps of sounds, which is sound practice because a std::map does not move its
 * entries when others are added. The count of passes mixed so far decides how long the next one
 * is.
 */
#include "SoundMix.h"

#include <SFML/Audio/InputSoundFile.hpp>

#include <algorithm>

SoundMix::SoundMix(int speedPercent) : speedPercent(speedPercent) {}

bool SoundMix::read(const std::string& path, Sound& sound) {
    sf::InputSoundFile file;
    if (!file.openFromFile(path) || file.getChannelCount() == 0 || file.getSampleRate() == 0)
        return false;
    const unsigned channels = file.getChannelCount();
    std::vector<sf::Int16> interleaved(static_cast<std::size_t>(file.getSampleCount()));
    // The sample count covers all channels together; the buffer is cut to what was really read.
    interleaved.resize(static_cast<std::size_t>(file.read(interleaved.data(), interleaved.size())));
    // A file of several channels is heard as their sum at the centre; the
    // game's own are all mono.
    sound.samples.assign(interleaved.size() / channels, 0);
    for (std::size_t i = 0; i < sound.samples.size(); ++i) {
        int sum = 0;
        for (unsigned c = 0; c < channels; ++c) sum += interleaved[i * channels + c];
        // Dividing by the channel count keeps the result within 16 bits: 30000 and 20000 add up to
        // 50000 and give 25000.
        sound.samples[i] = static_cast<std::int16_t>(sum / static_cast<int>(channels));
    }
    sound.rate = file.getSampleRate();
    // A file without samples counts as a failure, so addNext() never takes a remainder by zero for
    // a loop.
    return !sound.samples.empty();
}

bool SoundMix::loadEffect(const std::string& name, const std::string& path) {
    Sound sound;
    if (!read(path, sound)) return false;
    effects[name] = std::move(sound);
    return true;
}

bool SoundMix::loadTrack(const std::string& name, const std::string& path) {
    Sound sound;
    if (!read(path, sound)) return false;
    trackSounds[name] = std::move(sound);
    Playhead& track = tracks[name];
    // Loading a name again also stops its track and rewinds it.
    track = Playhead();
    track.sound = &trackSounds[name];
    track.loops = true;
    track.gain = 0.5f;  // the window library's music starts at 50 until told otherwise
    return true;
}

bool SoundMix::hasTrack(const std::string& name) const { return tracks.count(name) > 0; }

void SoundMix::playEffect(const std::string& name, float volume) {
    auto effect = effects.find(name);
    if (effect == effects.end()) return;
    Playhead voice;
    voice.sound = &effect->second;
    voice.gain = volume / 100;
    // Each call adds a voice, so an effect can overlap itself.
    voices.push_back(voice);
}

void SoundMix::playTrack(const std::string& name) {
    auto track = tracks.find(name);
    if (track == tracks.end()) return;
    track->second.index = 0;
    track->second.fraction = 0;
    track->second.playing = true;
}

void SoundMix::stopTrack(const std::string& name) {
    auto track = tracks.find(name);
    if (track != tracks.end()) track->second.playing = false;
}

void SoundMix::setTrackVolume(const std::string& name, float volume) {
    auto track = tracks.find(name);
    if (track != tracks.end()) track->second.gain = volume / 100;
}

bool SoundMix::Playhead::addNext(float& out) {
    const std::vector<std::int16_t>& samples = sound->samples;
    if (index >= samples.size()) return false;
    // Between two source samples the wave is a straight line; a loop joins
    // its last sample to its first.
    const float here = samples[index];
    float next = 0;
    // A sound that does not loop slides from its last sample towards zero.
    if (index + 1 < samples.size()) next = samples[index + 1];
    else if (loops) next = samples[0];
    const float value = here + (next - here) * static_cast<float>(fraction) / sampleRate;
    out += value / 32768.f * gain;
    // Whole numbers keep the position from drifting. At a rate of 22050 each output sample moves
    // half a source sample, so source values 100 and 200 are heard as 100, 150, 200.
    fraction += sound->rate;
    index += static_cast<std::size_t>(fraction / sampleRate);
    fraction %= sampleRate;
    // The remainder, rather than zero, keeps any step past the end.
    if (loops) index %= samples.size();
    return true;
}

const std::vector<float>& SoundMix::mixPass() {
    pass.assign(samplesInPass(passes, speedPercent), 0.f);
    for (auto& entry : tracks) {
        Playhead& track = entry.second;
        if (!track.playing) continue;
        for (float& sample : pass) track.addNext(sample);
    }
    for (Playhead& voice : voices) {
        for (float& sample : pass)
            if (!voice.addNext(sample)) break;
    }
    // Ended voices go only after the whole pass is mixed, so voicesPlaying() counts those with
    // samples left.
    voices.erase(std::remove_if(voices.begin(), voices.end(),
                                [](const Playhead& voice) { return voice.index >= voice.sound->samples.size(); }),
                 voices.end());
    // Clamped after everything is added, as several loud sounds together can pass 1.
    for (float& sample : pass) sample = std::clamp(sample, -1.f, 1.f);
    ++passes;
    return pass;
}

std::size_t SoundMix::samplesInPass(std::uint64_t pass, int speedPercent) {
    // Samples up to the start of a pass: pass * rate / (60 * P / 100), rounded down.
    const std::uint64_t perSecond = 60u * static_cast<std::uint64_t>(std::max(speedPercent, 1));
    // Taking the difference of two rounded totals keeps the error from building up. At 100 percent
    // each pass has 735 samples; at 110 percent the first five have 668 and the sixth 669.
    auto before = [&](std::uint64_t p) { return p * sampleRate * 100 / perSecond; };
    return static_cast<std::size_t>(before(pass + 1) - before(pass));
}
