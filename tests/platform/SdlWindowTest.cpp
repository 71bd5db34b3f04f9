// The desktop's window refits the game when the player resizes it: the screen the game sees
// follows the window, and the table takes the shape of the new window at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Components.h"
#include "platform/Scene.h"
#include "platform/World.h"
#include "platform/sdl/SdlPlatform.h"
#include "shell/Global.h"

namespace {

TEST(SdlWindow, AResizedWindowRefitsTheTable) {
  // Without a display (CI), SDL's dummy video driver stands in for one.
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  Global::Reset();
  engine::sdl::SdlPlatform platform;
  std::string error;
  ASSERT_TRUE(platform.Open({1280, 800, 160}, error)) << error;
  engine::Application::SetCurrent(&platform);
  engine::SceneLibrary scenes(SOLITAIRE_SCENE_DIR);
  engine::World world(platform, scenes);
  ASSERT_TRUE(world.LoadSceneNow("Scenes/Klondike/Game")) << world.lastError();
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(platform.PollEvents(world));
      world.Step(1.0 / 60);
      platform.Present(world.BuildDrawList());
    }
  };
  frames(3);
  const engine::Camera* camera = world.mainCamera();
  ASSERT_NE(camera, nullptr);
  // A landscape window: the whole table's height (and the room for the longest line above
  // the row under the table), the stock at the left of the lines.
  EXPECT_EQ(platform.screen().width, 1280);
  EXPECT_GE(camera->orthographicSize, 360);
  EXPECT_LE(camera->orthographicSize, 400);
  engine::GameObject* stock = world.Find("Deck/PileButton");
  ASSERT_NE(stock, nullptr);
  EXPECT_LT(world.WorldToScreen(stock->position()).x, 640);

  platform.ResizeWindow(600, 900);
  frames(3);
  // A portrait window now: the design's width fills it, the stock at the top right.
  EXPECT_EQ(platform.screen().width, 600);
  EXPECT_EQ(platform.screen().height, 900);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 512 / ((600.0f / 900.0f) / 0.75f));
  const engine::Vec2 at = world.WorldToScreen(stock->position());
  EXPECT_GT(at.x, 500);
  EXPECT_LT(at.x, 600);
  engine::Application::SetCurrent(nullptr);
  Global::Reset();
}

}  // namespace
