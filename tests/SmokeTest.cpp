#include <gtest/gtest.h>

#include "platform/headless/HeadlessGame.h"

TEST(Smoke, EmptyWorldSteps) {
  engine::HeadlessGame game;
  game.Run(0.5);
  EXPECT_EQ(game.world.frameCount(), 30u);
}
