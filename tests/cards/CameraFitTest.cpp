// Every screen fits its camera to the screen it is shown on; a screen that reports no width
// or no height leaves the camera as its scene sets it instead of dividing by nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/Components.h"
#include "platform/headless/HeadlessGame.h"
#include "shell/Global.h"

namespace {

// The camera's size once the scene has started on a screen of that size.
float CameraSize(const std::string& scene, engine::ScreenMetrics screen) {
  Global::Reset();
  engine::HeadlessGame game(screen);
  if (!game.Load(scene)) {
    ADD_FAILURE() << scene << ": " << game.world.lastError();
    return 0;
  }
  game.Frame();
  const engine::Camera* camera = game.world.mainCamera();
  if (!camera) {
    ADD_FAILURE() << scene << " has no camera";
    return 0;
  }
  return camera->orthographicSize;
}

TEST(CameraFit, EveryScreenDividesByTheRatioAndOnlyByAPositiveOne) {
  for (const char* scene :
       {"Scenes/Home", "Scenes/Klondike/Select", "Scenes/Klondike/Game", "Scenes/Pyramid/Game"}) {
    SCOPED_TRACE(scene);
    // The design screen's aspect: the scene's own size.
    const float asSet = CameraSize(scene, {768, 1024, 160});
    ASSERT_GT(asSet, 0);
    // A screen twice as wide for its height halves the size.
    EXPECT_FLOAT_EQ(CameraSize(scene, {1536, 1024, 160}), asSet / 2);
    // No width gives a ratio of 0, no height one that is not finite: the size stays.
    EXPECT_FLOAT_EQ(CameraSize(scene, {0, 1024, 160}), asSet);
    EXPECT_FLOAT_EQ(CameraSize(scene, {768, 0, 160}), asSet);
    EXPECT_FLOAT_EQ(CameraSize(scene, {0, 0, 160}), asSet);
  }
  Global::Reset();
}

}  // namespace
