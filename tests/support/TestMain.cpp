#include "Assets.h"

#include <SFML/Window/Context.hpp>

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
    // Holds one connection to the display for the whole run: otherwise a test
    // that briefly leaves no graphics resource alive closes the last
    // connection, and Xvfb resets under the next one.
    sf::Context context;
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new AssetEnvironment);
    return RUN_ALL_TESTS();
}
