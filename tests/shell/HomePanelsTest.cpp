// The home screen's statistics panel and settings, through the finger on the real scene: the
// panel shows the kept figures and closes; the sound button and the winnable switch change
// the kept settings and show them; the carousel's buttons still work around them.
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "platform/Storage.h"
#include "shell/Keeper.h"
#include "shell/StatsPanel.h"

namespace {

using shell::Keeper;

// Runs the real home scene over an in-memory storage, so that a test can fill the kept data
// beforehand and read it back afterwards.
class HomePanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Global::Reset();
    Keeper::Reset();
    game.platform.SetStorage(&storage);
  }
  // Keeper holds its data in static state, which would carry this test's figures into the next
  // one.
  void TearDown() override { Keeper::Reset(); }
  void LoadHome() {
    ASSERT_TRUE(game.Load("Scenes/Home"));
    game.Run(0.5);
  }
  // A missing path is recorded as a failure, and MainCanvas is returned in its place because a
  // reference has to refer to something.
  engine::GameObject& Find(const std::string& path) {
    engine::GameObject* found = game.world.Find(path);
    EXPECT_NE(found, nullptr) << path;
    return found ? *found : *game.world.Find("MainCanvas");
  }
  std::string TextOf(const std::string& path) { return Find(path).GetComponent<engine::Text>()->text; }
  // The result is taken before the 0.1 seconds run, so it says whether the tap landed; the run
  // gives the screen time to react before the caller's checks.
  bool Tap(const std::string& path) {
    const bool tapped = game.TapOn(Find(path));
    game.Run(0.1);
    return tapped;
  }

  // Declared before the game so that it is destroyed after it, since the platform holds a pointer
  // to it.
  engine::MemoryStorage storage;
  engine::HeadlessGame game;
};

}  // namespace

TEST_F(HomePanelsTest, TheStatisticsPanelShowsTheKeptFiguresAndCloses) {
  // One win of 125 seconds and 140 moves, then two losses. The panel must show 3 played, 1 won,
  // 1/3 as 33%, a streak ended at 0 with a best of 1, and 125 seconds as 2:05. The losses' 30
  // seconds and 12 moves are lower but must not count as records.
  Keeper::RecordGame("Klondike", Global::eMode::HARD, {true, 125, 140});
  Keeper::RecordGame("Klondike", Global::eMode::HARD, {false, 30, 12});
  Keeper::RecordGame("Klondike", Global::eMode::HARD, {false, 30, 12});
  LoadHome();
  EXPECT_EQ(game.world.Find("MainCanvas/StatsPanel"), nullptr) << "closed at first";
  ASSERT_TRUE(Tap("MainCanvas/StatsButton"));
  const std::string grid = "MainCanvas/StatsPanel/Panel/Grid/";
  // Pyramid was never played: its count is a plain 0, while the win rate and best time, which have
  // no value yet, show a placeholder.
  const std::pair<const char*, const char*> shown[] = {
      {"PlayedKlondikeHard", "3"},
      {"WonKlondikeHard", "1"},
      {"WinRateKlondikeHard", "33%"},
      {"StreakKlondikeHard", "0"},
      {"BestStreakKlondikeHard", "1"},
      {"BestTimeKlondikeHard", "2:05"},
      {"FewestMovesKlondikeHard", "140"},
      {"PlayedPyramidEasy", "0"},
      {"WinRatePyramidEasy", "\xe2\x80\x93"},
      {"BestTimePyramidEasy", "\xe2\x80\x93"},
  };
  for (const auto& [cell, text] : shown) EXPECT_EQ(TextOf(grid + cell), text) << cell;
  // While it is open the carousel under it takes no taps.
  EXPECT_FALSE(game.TapOn(*game.world.Find("ScrollRightButton")));
  ASSERT_TRUE(Tap("MainCanvas/StatsPanel/Panel"));
  EXPECT_NE(game.world.Find("MainCanvas/StatsPanel"), nullptr) << "a tap on the panel itself leaves it open";
  ASSERT_TRUE(Tap("StatsCloseButton"));
  EXPECT_EQ(game.world.Find("MainCanvas/StatsPanel"), nullptr);
  // The same button that refused the tap under the open panel works again after closing.
  ASSERT_TRUE(Tap("ScrollRightButton"));
  game.Run(1);
  // No game was chosen, so none of the taps fell through to a play button.
  EXPECT_EQ(Global::Game(), std::nullopt);
  // Opening, closing and scrolling make one sound each; the blocked tap and the tap on the panel
  // make none.
  EXPECT_EQ(game.platform.sounds, (std::vector<std::string>{"button", "button", "button"}));
}

TEST_F(HomePanelsTest, TheSoundButtonAndTheWinnableSwitchChangeTheKeptSettings) {
  LoadHome();
  // The button is looked up anew at each call, because the home scene is loaded a second time
  // below and the old object is gone by then.
  auto icon = [&] { return Find("MainCanvas/SoundButton").GetComponent<engine::Image>()->sprite->name; };
  EXPECT_EQ(icon(), "icon_sound_on");
  EXPECT_EQ(TextOf("WinnableButton/Label"), "Winnable deals only: Off");

  ASSERT_TRUE(Tap("MainCanvas/SoundButton"));
  EXPECT_EQ(icon(), "icon_sound_off");
  EXPECT_TRUE(game.platform.sounds.empty()) << "turning sound off is silent";
  ASSERT_TRUE(Tap("MainCanvas/WinnableButton"));
  EXPECT_EQ(TextOf("WinnableButton/Label"), "Winnable deals only: On");
  EXPECT_TRUE(game.platform.sounds.empty());
  // Dropping the memory makes the next two checks read what was really written to the storage.
  Keeper::Reset();
  EXPECT_FALSE(Keeper::GetSettings().soundOn);
  EXPECT_TRUE(Keeper::GetSettings().winnableOnly);

  // A new visit to the home screen shows the kept settings.
  LoadHome();
  EXPECT_EQ(icon(), "icon_sound_off");
  ASSERT_TRUE(Tap("MainCanvas/SoundButton"));
  EXPECT_EQ(icon(), "icon_sound_on");
  // The setting has to change before the press plays its sound; the other order would leave this
  // press silent and the one that turned sound off audible.
  EXPECT_EQ(game.platform.sounds, std::vector<std::string>{"button"}) << "turned on, the press is heard";
  ASSERT_TRUE(Tap("MainCanvas/WinnableButton"));
  EXPECT_EQ(TextOf("WinnableButton/Label"), "Winnable deals only: Off");
  EXPECT_TRUE(storage.Read("settings.json"));
}
