// The difficulty screen: room for the banner, the hand's three strokes and fade, and the
// easy and hard buttons opening the table once.
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "shell/Keeper.h"
#include "shell/Select.h"

namespace {

using engine::GameObject;

class SelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Global::Reset();
    for (const char* g : {"Klondike", "Pyramid"})
      game.scenes.AddScene(std::string("Scenes/") + g + "/Game", shelltest::StandInTable());
  }
  void Open(const std::string& chosen, const std::string& scene) {
    if (!chosen.empty()) Global::SetGame(chosen);
    ASSERT_TRUE(game.Load(scene));
    game.Frame();
    hand = game.world.Find("Hand");
    ASSERT_NE(hand, nullptr);
    handStart = hand->position().y;
    select = game.world.FindObjectOfType<Select>();
    ASSERT_NE(select, nullptr);
  }
  // Runs until `seconds` after the scene started (its first frame counts).
  void RunTo(double seconds) { game.Run(seconds - game.world.time() + 1e-9); }
  float HandAlpha() const { return hand->GetComponent<engine::Image>()->color.a; }

  engine::HeadlessGame game{{1080, 1920, 420}};
  Select* select = nullptr;
  GameObject* hand = nullptr;
  float handStart = 0;
};

TEST_F(SelectTest, LowersItsTopForTheBanner) {
  Open("Klondike", "Scenes/Klondike/Select");
  ASSERT_EQ(Global::PaddingTop(), 237);
  const GameObject* home = game.world.Find("HomeLeftButton");
  const GameObject* view = game.world.Find("ScrollView");
  // The scene file has the home button at y −56 and the view flush with the top.
  EXPECT_FLOAT_EQ(home->rect()->anchoredPosition.y, -56 - 237);
  EXPECT_FLOAT_EQ(home->rect()->anchoredPosition.x, 64);
  EXPECT_FLOAT_EQ(view->rect()->offsetMax().y, -237);
  EXPECT_FLOAT_EQ(view->rect()->offsetMax().x, 0);
  EXPECT_FLOAT_EQ(view->rect()->offsetMin().y, 0) << "the bottom edge stays";
  EXPECT_NEAR(game.world.mainCamera()->orthographicSize, 512 / 0.75f, 1e-3f);
}

TEST_F(SelectTest, TheHandStrokesUpThreeTimesThenFadesAndHides) {
  Open("Klondike", "Scenes/Klondike/Select");
  // Out-quad strokes of 150 units: half-way through a stroke the hand is 3/4 of the way up.
  struct At {
    double time;
    float rise;
  };
  for (const At& at : {At{0.9, 0}, At{1.5, 112.5f}, At{2.5, 112.5f}, At{3.5, 112.5f}, At{3.99, 150}}) {
    RunTo(at.time);
    EXPECT_NEAR(hand->position().y - handStart, at.rise, 2.0f) << "at " << at.time << " s";
    EXPECT_TRUE(hand->activeSelf());
    EXPECT_FLOAT_EQ(HandAlpha(), 1);
  }
  RunTo(4.25);
  EXPECT_NEAR(HandAlpha(), 0.25f, 0.03f) << "out-quad half-way through the fade";
  EXPECT_NEAR(hand->position().y - handStart, 150, 1e-3f);
  RunTo(4.5 + 1.0 / 60);
  EXPECT_FALSE(hand->activeSelf());
  EXPECT_EQ(HandAlpha(), 0);
  EXPECT_FALSE(select->sequence.IsActive());
}

// The hand hangs under the lowered view, so its local and world heights differ: the strokes
// must start from where it stands on screen.
TEST_F(SelectTest, TheStrokesStartWhereTheHandStands) {
  Open("Pyramid", "Scenes/Pyramid/Select");
  ASSERT_GT(std::abs(hand->localPosition().y - hand->position().y), 100);
  RunTo(1.99);
  EXPECT_NEAR(hand->position().y - handStart, 150, 1.0f) << "the stroke is 150 units from where it stood";
  RunTo(2.0 + 1.0 / 60);
  EXPECT_NEAR(hand->position().y - handStart, 0, 6.0f) << "and jumps back to where it stood";
}

TEST_F(SelectTest, LeavingKillsTheHandSequence) {
  Open("Klondike", "Scenes/Klondike/Select");
  RunTo(2.2);
  const engine::Tween strokes = select->sequence;
  ASSERT_TRUE(strokes.IsActive());
  ASSERT_TRUE(game.TapOn(*game.world.Find("EasyButton")));
  EXPECT_EQ(game.world.scenePath(), "Scenes/Klondike/Game");
  EXPECT_FALSE(strokes.IsActive()) << "killed with the screen, not left to find its hand gone";
  const auto tweens = game.world.tweens().activeCount();
  game.Run(3);
  EXPECT_LE(game.world.tweens().activeCount(), tweens);
  EXPECT_TRUE(game.platform.log.empty()) << game.platform.log.front();
}

TEST_F(SelectTest, EasyThenHardQuicklyCountsTheFirstOnly) {
  Open("Pyramid", "Scenes/Pyramid/Select");
  game.platform.sounds.clear();
  // Both taps reach the screen in one frame's input.
  for (const char* name : {"EasyButton", "HardButton"}) {
    const auto at = game.PointOn(*game.world.Find(name));
    ASSERT_TRUE(at) << name;
    game.world.PointerDown(*at);
    game.world.PointerUp(*at);
  }
  game.Frame();
  EXPECT_EQ(Global::Mode(), Global::eMode::EASY);
  EXPECT_EQ(game.world.scenePath(), "Scenes/Pyramid/Game");
  EXPECT_EQ(shelltest::Count(game.platform.sounds, "button"), 1);
}

struct PressCase {
  const char* game;
  const char* button;
  Global::eMode mode;
};

void PrintTo(const PressCase& c, std::ostream* out) { *out << c.game << " " << c.button; }

class SelectPresses : public SelectTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(SelectPresses, StoreTheModeAndOpenTheTable) {
  const PressCase c = GetParam();
  Global::SetMode(c.mode == Global::eMode::EASY ? Global::eMode::HARD : Global::eMode::EASY);
  Open(c.game, std::string("Scenes/") + c.game + "/Select");
  ASSERT_TRUE(game.TapOn(*game.world.Find(c.button)));
  EXPECT_EQ(Global::Mode(), c.mode);
  EXPECT_EQ(game.world.scenePath(), std::string("Scenes/") + c.game + "/Game");
  EXPECT_EQ(game.platform.sounds, std::vector<std::string>{"button"});
}

INSTANTIATE_TEST_SUITE_P(Buttons, SelectPresses,
                         ::testing::Values(PressCase{"Klondike", "HardButton", Global::eMode::HARD},
                                           PressCase{"Klondike", "EasyButton", Global::eMode::EASY},
                                           PressCase{"Pyramid", "HardButton", Global::eMode::HARD}));

// A run may start on a difficulty screen, before any game was chosen on the home screen.
TEST_F(SelectTest, WithNoGameChosenItOpensItsOwnGame) {
  Open("", "Scenes/Pyramid/Select");
  ASSERT_FALSE(Global::Game());
  ASSERT_TRUE(game.TapOn(*game.world.Find("HardButton")));
  EXPECT_EQ(game.world.scenePath(), "Scenes/Pyramid/Game");
  EXPECT_EQ(Global::Game(), "Pyramid");
}

}  // namespace

// A kept game is marked "Continue": on its game's Home page, and on its difficulty's button.
TEST(ContinueMark, HomeAndTheDifficultyScreenMarkTheKeptGame) {
  Global::Reset();
  shell::Keeper::Reset();
  shell::Keeper::SaveGame({"Pyramid", Global::eMode::HARD, 3, {"turn"}, 5});
  engine::HeadlessGame game{{1080, 1920, 420}};
  const auto shown = [&](const std::string& button) {
    const GameObject* b = game.world.Find(button);
    const GameObject* mark = b ? b->FindChild("Continue") : nullptr;
    return mark && mark->activeInHierarchy();
  };
  ASSERT_TRUE(game.Load("Scenes/Home"));
  game.Frame();
  EXPECT_TRUE(shown("PyramidPage/PlayButton"));
  EXPECT_FALSE(shown("KlondikePage/PlayButton"));
  Global::SetGame("Pyramid");
  ASSERT_TRUE(game.Load("Scenes/Pyramid/Select"));
  game.Frame();
  EXPECT_TRUE(shown("HardButton"));
  EXPECT_FALSE(shown("EasyButton"));
  shell::Keeper::EndGame("Pyramid", Global::eMode::HARD);
  ASSERT_TRUE(game.Load("Scenes/Pyramid/Select"));
  game.Frame();
  EXPECT_FALSE(shown("HardButton")) << "an ended game is not marked";
}
