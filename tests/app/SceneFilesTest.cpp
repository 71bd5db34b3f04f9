// Every scene and template the game ships loads without an error, and keeps running.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/headless/HeadlessGame.h"
#include "shell/Global.h"

namespace {

bool HasSceneError(const std::vector<std::string>& log) {
  for (const auto& line : log)
    if (line.rfind("Scene error", 0) == 0) return true;
  return false;
}

// A scene file whose one object chain is `depth` objects deep, in a folder of its own.
class DeepScene {
 public:
  explicit DeepScene(int depth) {
    std::string pattern = (std::filesystem::temp_directory_path() / "solitaire-deep-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir_ = pattern;
    std::string chain = R"({"name": "L"})";
    for (int i = 1; i < depth; ++i) chain = R"({"name": "L", "children": [)" + chain + "]}";
    std::ofstream(file()) << R"({"objects": [)" << chain << "]}";
  }
  ~DeepScene() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& dir() const { return dir_; }
  std::string file() const { return dir_ + "/Deep.json"; }

 private:
  std::string dir_;
};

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

// Objects nest at most 64 deep (the shipped scenes nest 6): a deeper file is refused by name
// before its depth can exhaust the stack.
TEST(SceneFiles, DeepNestingIsRefused) {
  struct Case {
    int depth;
    bool loads;
  };
  for (const Case c : {Case{64, true}, Case{65, false}, Case{1000, false}, Case{20000, false}}) {
    SCOPED_TRACE(c.depth);
    DeepScene scene(c.depth);
    ASSERT_FALSE(scene.dir().empty());
    engine::HeadlessGame game({1080, 1920, 420}, scene.dir());
    EXPECT_EQ(game.Load("Scenes/Deep"), c.loads);
    if (c.loads) {
      game.Run(0.1);
      EXPECT_EQ(game.world.roots().size(), 1u);
    } else {
      const std::string& error = game.world.lastError();
      EXPECT_EQ(error.rfind(scene.file() + ": ", 0), 0u) << error.substr(0, 200);
      EXPECT_NE(error.find("objects nested more than 64 deep"), std::string::npos) << error.substr(0, 200);
    }
  }
}
