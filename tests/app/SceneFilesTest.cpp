// Every scene and template the game ships loads without an error, and keeps running.
#include <gtest/gtest.h>

#include "platform/headless/HeadlessGame.h"
#include "shell/Global.h"

namespace {

bool HasSceneError(const std::vector<std::string>& log) {
  for (const auto& line : log)
    if (line.rfind("Scene error", 0) == 0) return true;
  return false;
}

}  // namespace

TEST(SceneFiles, EveryShippedSceneLoadsAndRuns) {
  engine::SceneLibrary library;
  const auto paths = library.ScenePaths();
  ASSERT_FALSE(paths.empty());
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    Global::Reset();
    engine::HeadlessGame game;
    ASSERT_TRUE(game.Load(path)) << game.world.lastError();
    game.Run(2.0);
    EXPECT_FALSE(HasSceneError(game.platform.log)) << game.platform.log.front();
  }
}

TEST(SceneFiles, EveryShippedTemplateLoads) {
  engine::HeadlessGame game;
  for (const auto& name : game.scenes.TemplateNames()) {
    SCOPED_TRACE(name);
    EXPECT_NE(game.world.LoadTemplate(name), nullptr) << game.world.lastError();
  }
}
