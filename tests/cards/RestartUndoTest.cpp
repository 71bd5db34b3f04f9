// A restart that Undo takes back, on every table and in both difficulties: the game comes back
// exactly (piles, moves, time, deal number, its own undo history) and the statistics count
// nothing until the new deal gets an action or the table is left.
#include <gtest/gtest.h>

#include <string>

#include "app/StateDumper.h"
#include "freecell/FreeCell.h"
#include "klondike/Klondike.h"
#include "platform/Targeting.h"
#include "platform/headless/HeadlessGame.h"
#include "pyramid/Pyramid.h"
#include "shell/Global.h"
#include "shell/Keeper.h"

namespace {

struct TableCase {
  std::string game;
  Global::eMode mode;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.game << " " << Global::ModeName(c.mode); }

class RestartUndo : public ::testing::TestWithParam<TableCase> {
 protected:
  void SetUp() override {
    Global::Reset();
    shell::Keeper::Reset();
    engine::Application::SetRandomFactory({});
    engine::Application::SetSeed(5);
    Global::SetMode(GetParam().mode);
    ASSERT_TRUE(game.Load("Scenes/" + GetParam().game + "/Game")) << game.world.lastError();
    game.Run(1.5);
  }
  void TearDown() override {
    engine::Application::ClearSeed();
    Global::SetMode(Global::eMode::EASY);
  }
  bool klondike() const { return GetParam().game == "Klondike"; }
  bool freecell() const { return GetParam().game == "FreeCell"; }
  std::string member() const { return klondike() ? "klondike" : freecell() ? "freecell" : "pyramid"; }
  void Tap(const std::string& target) {
    std::string error;
    engine::GameObject* o = engine::FindTarget(game.world, target, error);
    ASSERT_NE(o, nullptr) << error;
    ASSERT_TRUE(game.TapOn(*o)) << target;
    game.Run(0.4);
  }
  // One action: a turn of the stock, or on FreeCell the first line's top card that a tap moves.
  void TurnStock() {
    if (!freecell()) return Tap(klondike() ? "Deck/PileButton" : "MainCanvas/Deck/TurnButton");
    const FreeCell* table = game.world.FindObjectOfType<FreeCell>();
    ASSERT_NE(table, nullptr);
    const int before = table->moves();
    for (const auto& line : table->model().lines) {
      Tap(line.back().Name());
      if (table->moves() > before) return;
    }
    FAIL() << "no tap moves a card";
  }
  void Restart() {
    Tap(klondike() || freecell() ? "RestartBottomButton" : "RestartButton");
    game.Run(1.5);
  }
  void Undo() { Tap("UndoButton"); }
  void Redo() { Tap("RedoButton"); }
  // The piles and the play block, as the state dump has them.
  nlohmann::json Piles() const { return DumpState(game.world, {}, {})[member()]; }
  nlohmann::json Play() const { return DumpState(game.world, {}, {})[member() + "Play"]; }
  shell::GameStats Stats() const { return shell::Keeper::Stats(GetParam().game, GetParam().mode); }
  bool UndoEnabled() {
    std::string error;
    auto* b = engine::FindTarget(game.world, "UndoButton", error)->GetComponent<engine::Button>();
    return b && b->interactable;
  }

  engine::HeadlessGame game;
};

bool SameStats(const shell::GameStats& a, const shell::GameStats& b) {
  return a.played == b.played && a.won == b.won && a.streak == b.streak && a.bestStreak == b.bestStreak;
}

}  // namespace

TEST_P(RestartUndo, UndoBringsTheGameBackExactlyAndCountsNothing) {
  TurnStock();
  TurnStock();
  TurnStock();
  Undo();  // the game keeps this undo: Redo gives the third turn back later
  const nlohmann::json piles = Piles(), play = Play();
  const shell::GameStats stats = Stats();
  ASSERT_EQ(play["moves"], 2);

  Restart();
  EXPECT_NE(Play()["dealNumber"], play["dealNumber"]) << "a new deal";
  EXPECT_EQ(Play()["moves"], 0);
  EXPECT_TRUE(SameStats(Stats(), stats)) << "not counted yet";
  EXPECT_TRUE(UndoEnabled()) << "the restart can be taken back";

  Undo();
  EXPECT_EQ(Piles(), piles);
  EXPECT_EQ(Play()["dealNumber"], play["dealNumber"]);
  EXPECT_EQ(Play()["moves"], 2);
  EXPECT_NEAR(Play()["seconds"].get<double>(), play["seconds"].get<double>(), 1.0) << "its time, running on";
  EXPECT_TRUE(SameStats(Stats(), stats));

  // Its own history comes with it: Redo gives the third turn back, Undo takes turns back.
  Redo();
  EXPECT_EQ(Play()["moves"], 3);
  Undo();
  Undo();
  EXPECT_EQ(Play()["moves"], 1);

  // A restart whose new deal is played counts the game given up, and Undo then takes back
  // only the new deal's action.
  Restart();
  EXPECT_TRUE(SameStats(Stats(), stats));
  TurnStock();
  EXPECT_EQ(Stats().played, stats.played + 1);
  EXPECT_EQ(Stats().streak, 0);
  Undo();
  EXPECT_EQ(Play()["moves"], 0);
  EXPECT_FALSE(UndoEnabled()) << "the given-up game is gone";
}

TEST_P(RestartUndo, AGameLeftAfterARestartIsCountedOnce) {
  TurnStock();
  const shell::GameStats stats = Stats();
  Restart();
  Restart();  // a second restart before any action keeps the first game waiting
  EXPECT_TRUE(SameStats(Stats(), stats));
  Undo();
  EXPECT_EQ(Play()["moves"], 1);
  Restart();
  ASSERT_TRUE(game.Load("Scenes/Home"));
  game.Run(0.5);
  EXPECT_EQ(Stats().played, stats.played + 1);
  EXPECT_FALSE(shell::Keeper::LoadGame(GetParam().game, GetParam().mode)) << "the given-up game is not kept";
}

INSTANTIATE_TEST_SUITE_P(
    Tables, RestartUndo,
    ::testing::Values(TableCase{"Klondike", Global::eMode::EASY}, TableCase{"Klondike", Global::eMode::HARD},
                      TableCase{"Pyramid", Global::eMode::EASY}, TableCase{"Pyramid", Global::eMode::HARD},
                      TableCase{"FreeCell", Global::eMode::EASY}, TableCase{"FreeCell", Global::eMode::HARD}),
    [](const auto& info) { return info.param.game + Global::ModeName(info.param.mode); });
