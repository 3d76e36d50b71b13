// The offline mix against samples worked out by hand: each case plays a few
// passes of tiny sounds and names the samples it expects, as the raw 16-bit
// value times the gain (volume / 100).

#include "ScratchFolder.h"
#include "SoundMix.h"

#include <SFML/Audio/OutputSoundFile.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <numeric>
#include <vector>

namespace {

void writeSound(const std::string& path, unsigned rate, const std::vector<sf::Int16>& samples) {
    sf::OutputSoundFile file;
    ASSERT_TRUE(file.openFromFile(path, rate, 1));
    file.write(samples.data(), samples.size());
}

// The sounds every case can use: a short effect, a four-sample loop (735, a
// pass, is not a multiple of it, so a restart and a carry-on differ), and a
// loop at half the rate.
struct Sounds {
    ScratchFolder folder;
    Sounds() {
        writeSound(folder.path + "/blip.wav", 44100, {1000, -2000, 3000});
        writeSound(folder.path + "/loop.wav", 44100, {100, 200, 300, 400});
        writeSound(folder.path + "/slow.wav", 22050, {0, 1000});
    }
    void loadInto(SoundMix& mix) {
        ASSERT_TRUE(mix.loadEffect("blip", folder.path + "/blip.wav"));
        ASSERT_TRUE(mix.loadTrack("loop", folder.path + "/loop.wav"));
        ASSERT_TRUE(mix.loadTrack("slow", folder.path + "/slow.wav"));
    }
};

struct Expected {
    std::size_t sample;  ///< counted from the first sample of the first pass
    double value;        ///< a 16-bit sample value times its gain
};

struct MixCase {
    const char* name;
    /// What the game does during a pass's update, before that pass is mixed.
    std::function<void(SoundMix&, int pass)> update;
    int passes;
    std::vector<Expected> expected;
};

const std::vector<MixCase> cases = {
    {"an effect starts on its pass's first sample",
     [](SoundMix& mix, int pass) { if (pass == 1) mix.playEffect("blip", 50); },
     2,
     {{0, 0}, {734, 0}, {735, 500}, {736, -1000}, {737, 1500}, {738, 0}}},
    {"two voices add",
     [](SoundMix& mix, int pass) {
         if (pass == 0) {
             mix.playEffect("blip", 50);
             mix.playEffect("blip", 100);
             mix.playTrack("loop");  // at the 50 a track starts with
         }
     },
     1,
     {{0, 1500 + 50}, {1, -3000 + 100}, {2, 4500 + 150}, {3, 200}}},
    {"a loop wraps without a gap, across passes too",
     [](SoundMix& mix, int pass) { if (pass == 0) mix.playTrack("loop"); },
     2,
     {{3, 200}, {4, 50}, {5, 100}, {734, 150}, {735, 200}, {736, 50}}},
    {"a volume change takes effect from its pass",
     [](SoundMix& mix, int pass) {
         if (pass == 0) mix.playTrack("loop");
         if (pass == 1) mix.setTrackVolume("loop", 100);
     },
     2,
     {{734, 150}, {735, 400}, {736, 100}}},
    {"a track played again restarts from its beginning",
     [](SoundMix& mix, int pass) { if (pass <= 1) mix.playTrack("loop"); },
     2,
     {{734, 150}, {735, 50}, {736, 100}}},
    {"a stopped track is silent, and playing it again starts it over",
     [](SoundMix& mix, int pass) {
         if (pass == 0) mix.playTrack("loop");
         if (pass == 1) mix.stopTrack("loop");
         if (pass == 2) mix.playTrack("loop");
     },
     3,
     {{734, 150}, {735, 0}, {1469, 0}, {1470, 50}}},
    {"a track at half the rate is drawn straight between its samples, into its loop",
     [](SoundMix& mix, int pass) { if (pass == 0) mix.playTrack("slow"); },
     1,
     {{0, 0}, {1, 250}, {2, 500}, {3, 250}, {4, 0}, {5, 250}}},
};

class Mix : public ::testing::TestWithParam<MixCase> {};

TEST_P(Mix, GivesTheHandWorkedSamples) {
    const MixCase& mixCase = GetParam();
    Sounds sounds;
    SoundMix mix;
    sounds.loadInto(mix);
    std::vector<float> all;
    for (int pass = 0; pass < mixCase.passes; ++pass) {
        mixCase.update(mix, pass);
        const std::vector<float>& samples = mix.mixPass();
        all.insert(all.end(), samples.begin(), samples.end());
    }
    ASSERT_EQ(all.size(), 735u * mixCase.passes);
    for (const Expected& e : mixCase.expected)
        EXPECT_NEAR(all[e.sample], e.value / 32768, 1e-6) << "sample " << e.sample;
}

INSTANTIATE_TEST_SUITE_P(SoundMix, Mix, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<MixCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST(SoundMix, EndsEffectsAndHoldsTheSumWithinFullScale) {
    Sounds sounds;
    SoundMix mix;
    sounds.loadInto(mix);
    for (int voice = 0; voice < 20; ++voice) mix.playEffect("blip", 100);
    const std::vector<float>& samples = mix.mixPass();
    EXPECT_FLOAT_EQ(samples[0], 20000 / 32768.f);
    EXPECT_FLOAT_EQ(samples[1], -1);
    EXPECT_FLOAT_EQ(samples[2], 1);
    EXPECT_EQ(mix.voicesPlaying(), 0u) << "an effect that has ended is let go";
}

// 44,100 samples a second, whatever the pace: a second's passes hold exactly
// one second of sound, and no pass differs from another by more than one.
TEST(SoundMix, SharesEachSecondOutAmongItsPasses) {
    struct Pace { int percent; std::size_t smallest, largest; };
    for (const Pace pace : {Pace{100, 735, 735}, Pace{90, 816, 817}, Pace{70, 1050, 1050},
                            Pace{50, 1470, 1470}}) {
        const int passesPerSecond = 60 * pace.percent / 100;
        std::vector<std::size_t> counts;
        for (int pass = 0; pass < passesPerSecond * 3; ++pass)
            counts.push_back(SoundMix::samplesInPass(pass, pace.percent));
        EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), std::size_t(0)), 3u * 44100)
            << pace.percent << " %";
        EXPECT_EQ(*std::min_element(counts.begin(), counts.end()), pace.smallest) << pace.percent << " %";
        EXPECT_EQ(*std::max_element(counts.begin(), counts.end()), pace.largest) << pace.percent << " %";
    }
    SoundMix atNinety(90);
    EXPECT_EQ(atNinety.mixPass().size(), 816u);
    EXPECT_EQ(atNinety.mixPass().size(), 817u);
}

}  // namespace
