#include "Game.h"
#include "Player.h"

#include <gtest/gtest.h>

// The game can be built and stepped without crashing, whatever stage the code is in.
TEST(Smoke, GameConstructsWithAPlayerFallingIn) {
    Game game;
    ASSERT_NE(game.player, nullptr);
    EXPECT_FLOAT_EQ(game.player->vy, 3.f);
    for (int i = 0; i < 10; ++i) game.update();
}
