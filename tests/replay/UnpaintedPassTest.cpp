// A pass drawn unpainted takes every decision a painted one takes: the same
// random numbers in each pass, and the same game at the end, for every
// committed replay, with the display options for the player's comfort off
// and on. A draw missed or added shows at the pass it is in.

#include "ReplayHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct Case {
    const char* replay;
    bool comfort;
};

class UnpaintedPass : public ::testing::TestWithParam<Case> {};

TEST_P(UnpaintedPass, DrawsTheRandomNumbersOfAPaintedOnePassForPass) {
    ReplayData data;
    std::string error;
    const std::string path = std::string("tests/replays/") + GetParam().replay + ReplayFile::kExtension;
    ASSERT_TRUE(ReplayFile::load(path, data, error)) << error;

    PassCanvas painted(true), unpainted(false);
    const PlaybackResult seen = playBack(data, painted, UINT64_MAX, GetParam().comfort);
    const PlaybackResult unseen = playBack(data, unpainted, UINT64_MAX, GetParam().comfort);
    ASSERT_TRUE(seen.verified) << seen.verdict;
    ASSERT_EQ(seen.drawsPerPass.size(), data.passCount());
    ASSERT_EQ(unseen.drawsPerPass.size(), seen.drawsPerPass.size());
    const auto differs = std::mismatch(seen.drawsPerPass.begin(), seen.drawsPerPass.end(),
                                       unseen.drawsPerPass.begin());
    ASSERT_TRUE(differs.first == seen.drawsPerPass.end())
        << "pass " << (differs.first - seen.drawsPerPass.begin() + 1) << ": " << *differs.first
        << " random numbers painted, " << *differs.second << " unpainted";
    EXPECT_TRUE(unseen.verified) << unseen.verdict;
    EXPECT_EQ(unseen.digest, seen.digest);
    EXPECT_EQ(unseen.facts, seen.facts);
}

INSTANTIATE_TEST_SUITE_P(Replays, UnpaintedPass,
                         ::testing::Values(Case{"victory", false}, Case{"victory", true},
                                           Case{"death-restart", false}, Case{"death-restart", true}),
                         [](const auto& info) {
                             std::string name = info.param.replay;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name + (info.param.comfort ? "_comfort" : "");
                         });

}  // namespace
