#include "Assets.h"

#include <gtest/gtest.h>

namespace {

// The real asset files are loaded once for the whole run, as the game does.
class AssetEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Assets::loadAll(); }
    void TearDown() override { Assets::unloadAll(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new AssetEnvironment);
    return RUN_ALL_TESTS();
}
