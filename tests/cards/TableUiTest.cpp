// The status row and the banner as a table's scene places them: laid in from their templates,
// showing what the table gives them; the banner's buttons run their choices once and hide it,
// and a tap beside the banner still reaches the table under it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cards/Banner.h"
#include "cards/TableStatus.h"
#include "platform/Components.h"
#include "platform/headless/HeadlessGame.h"

namespace {

const nlohmann::json kScene = nlohmann::json::parse(R"({"objects": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "size": 512}]},
  {"name": "MainCanvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Under", "z": 1, "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
     "components": [{"type": "Image"}, {"type": "Button"}]},
    {"name": "StatusRow", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0], "position": [0, 110], "size": [0, 44]},
     "components": [{"type": "TableStatus"}]},
    {"name": "Banner", "rect": {"position": [0, 300], "size": [420, 140]}, "components": [{"type": "Banner"}]}
  ]}
]})");

class TableUi : public ::testing::Test {
 protected:
  void SetUp() override {
    game.scenes.AddScene("Scenes/Test", kScene);
    ASSERT_TRUE(game.Load("Scenes/Test")) << game.world.lastError();
    game.world.Find("Under")->GetComponent<engine::Button>()->AddListener([this] { ++underPresses; });
  }
  cards::TableStatus& status() { return *game.world.FindObjectOfType<cards::TableStatus>(); }
  cards::Banner& banner() { return *game.world.FindObjectOfType<cards::Banner>(); }

  engine::HeadlessGame game{{1080, 1920, 420}};
  int underPresses = 0;
};

TEST_F(TableUi, TheStatusRowShowsMovesTimeAndDeal) {
  // Before its own start: the table may show its counters in the frame it deals.
  status().Show(12, 187.4);
  status().ShowDeal(1234567);
  game.Run(0.1);
  EXPECT_EQ(status().movesText(), "Moves: 12");
  EXPECT_EQ(status().timeText(), "3:07");
  EXPECT_EQ(status().dealText(), "Deal 1234567");
  status().ShowDeal(0);
  EXPECT_EQ(status().dealText(), "Deal 0") << "a deal like any other";
}

TEST_F(TableUi, ABannerButtonRunsItsChoiceOnceAndHidesIt) {
  game.Run(0.1);
  EXPECT_FALSE(banner().shown());
  int undos = 0, restarts = 0;
  banner().Show("No winning moves left", {{"Undo", "ui/icon_undo", [&] { ++undos; }},
                                          {"Restart", "ui/icon_restart", [&] { ++restarts; }}});
  game.Run(0.1);
  EXPECT_TRUE(banner().shown());
  EXPECT_EQ(banner().message(), "No winning moves left");
  engine::GameObject* second = game.world.Find("Banner/BannerPanel/SecondButton");
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(game.TapOn(*second));
  game.Run(0.1);
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(undos, 0);
  EXPECT_FALSE(banner().shown());
  EXPECT_EQ(underPresses, 0) << "the press went through the banner";
}

TEST_F(TableUi, OneChoiceShowsOneButtonAndTheTableStaysPlayable) {
  game.Run(0.1);
  int restarts = 0;
  banner().Show("Game over", {{"Restart", "", [&] { ++restarts; }}});
  game.Run(0.1);
  EXPECT_EQ(game.world.Find("Banner/BannerPanel/SecondButton"), nullptr);
  engine::GameObject* first = game.world.Find("Banner/BannerPanel/FirstButton");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(game.world.Find("Banner/BannerPanel/FirstButton/Icon"), nullptr) << "no icon was asked for";
  // Beside the banner the table takes the tap.
  game.world.PointerDown({100, 1700});
  game.world.PointerUp({100, 1700});
  game.Run(0.1);
  EXPECT_EQ(underPresses, 1);
  EXPECT_TRUE(banner().shown());
  ASSERT_TRUE(game.TapOn(*first));
  game.Run(0.1);
  ASSERT_TRUE(game.TapOn(*game.world.Find("Under")));
  game.Run(0.1);
  EXPECT_EQ(restarts, 1) << "a hidden banner's button is not pressed again";
}

}  // namespace
