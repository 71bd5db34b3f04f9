// Global: the games, the player's choices, and the two screen-fit values worked out once.
#include <gtest/gtest.h>

#include "platform/headless/HeadlessGame.h"
#include "shell/Global.h"

namespace {

struct ScreenCase {
  int width, height;
  float dpi;
  float ratio, paddingTop;
};

class GlobalScreens : public ::testing::TestWithParam<ScreenCase> {};

}  // namespace

// Exact float comparisons: the values are stored as 32-bit floats and the game divides its
// camera size by them, so the last bit matters.
TEST_P(GlobalScreens, RatioAndPaddingTopFromTheScreen) {
  const ScreenCase c = GetParam();
  Global::Reset();
  engine::HeadlessGame game({c.width, c.height, c.dpi});
  EXPECT_EQ(Global::Ratio(), c.ratio);
  EXPECT_EQ(Global::PaddingTop(), c.paddingTop);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, GlobalScreens,
    ::testing::Values(ScreenCase{1080, 1920, 420, 0.75f, 237},       // 288 against 236.25, rounded up
                      ScreenCase{1536, 2048, 320, 1.0f, 180},        // 307.2 against 180
                      ScreenCase{2048, 1536, 320, 1.7777778f, 180},  // the float nearest 16/9
                      ScreenCase{720, 1280, 320, 0.75f, 180},        // 192 against 180
                      ScreenCase{720, 1280, 480, 0.75f, 192},        // the 15 % share is the smaller one
                      ScreenCase{600, 1001, 640, 0.7992008f, 151},   // 150.15 rounds up to 151
                      ScreenCase{1080, 1920, 0, 0.75f, 0}));         // no density reported

TEST(Global, ValuesStayFixedWhenTheScreenChangesLater) {
  Global::Reset();
  engine::HeadlessGame game({1080, 1920, 420});
  ASSERT_EQ(Global::Ratio(), 0.75f);
  game.platform.SetScreen({1920, 1080, 160});  // the device turns
  EXPECT_EQ(Global::Ratio(), 0.75f);
  EXPECT_EQ(Global::PaddingTop(), 237);
}

TEST(Global, FirstUseOfAnyMemberReadsTheScreen) {
  Global::Reset();
  engine::HeadlessGame game({1536, 2048, 320});
  Global::SetMode(Global::eMode::HARD);  // a write is a use too
  game.platform.SetScreen({1080, 1920, 420});
  EXPECT_EQ(Global::Ratio(), 1.0f);
  EXPECT_EQ(Global::PaddingTop(), 180);
}

TEST(Global, StartsWithTheGamesNoChoiceAndEasy) {
  Global::Reset();
  engine::HeadlessGame game;
  EXPECT_EQ(Global::games()[0], "Klondike");
  EXPECT_EQ(Global::games()[1], "Pyramid");
  EXPECT_FALSE(Global::Game().has_value());
  EXPECT_EQ(Global::Mode(), Global::eMode::EASY);
  EXPECT_EQ(static_cast<int>(Global::eMode::EASY), 0);
  EXPECT_EQ(static_cast<int>(Global::eMode::HARD), 1);
}

TEST(Global, ChoicesOutliveSceneLoads) {
  Global::Reset();
  engine::HeadlessGame game;
  game.scenes.AddScene("Scenes/GlobalA", {{"objects", {{{"name", "A"}}}}});
  game.scenes.AddScene("Scenes/GlobalB", {{"objects", {{{"name", "B"}}}}});
  ASSERT_TRUE(game.Load("Scenes/GlobalA"));
  Global::SetGame(Global::games()[1]);
  Global::SetMode(Global::eMode::HARD);
  ASSERT_TRUE(game.Load("Scenes/GlobalB"));
  game.Frame();
  EXPECT_EQ(Global::Game(), "Pyramid");
  EXPECT_EQ(Global::Mode(), Global::eMode::HARD);
  Global::SetMode(Global::eMode::EASY);  // a new choice overwrites the last
  EXPECT_EQ(Global::Mode(), Global::eMode::EASY);
}
