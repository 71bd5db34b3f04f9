// The shipped lists of winnable deals: a sample spread over each list is proved again by the
// solver, on the deal as the table deals it; deals drawn with "winnable deals only" on are won
// on the table through the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/ScriptRunner.h"
#include "app/SolveCommand.h"
#include "app/StateDumper.h"
#include "platform/Storage.h"
#include "platform/headless/HeadlessGame.h"
#include "shell/Keeper.h"
#include "shell/WinnableDeals.h"

// The game's own solve stops after a second of the wall clock; these proofs get a budget of
// states instead, so that a loaded machine or a checked build decides the same deals.
constexpr std::uint64_t kWholeSearch = 20'000'000;

TEST(WinnableDeals, ASampleOfEachListIsProvedAgain) {
  engine::HeadlessGame game;  // the engine's numbered generators deal each seed
  for (const std::string name : {"Klondike", "Pyramid"})
    for (const Global::eMode mode : {Global::eMode::EASY, Global::eMode::HARD}) {
      const auto& deals = shell::WinnableDeals(name, mode);
      SCOPED_TRACE(name + " " + Global::ModeName(mode));
      ASSERT_GE(deals.size(), 100u);
      EXPECT_EQ(std::set(deals.begin(), deals.end()).size(), deals.size()) << "no deal twice";
      for (std::size_t i = 0; i < 10; ++i) {
        const std::uint64_t deal = deals[i * deals.size() / 10];
        EXPECT_EQ(Solve({name, mode == Global::eMode::HARD, deal, kWholeSearch}).verdict, "winnable") << deal;
      }
    }
  engine::Application::ClearSeed();
}

namespace {

// Whether the table of the dump is won: the clear dialog up, and every card home (Klondike)
// or every pyramid card gone.
bool Cleared(const nlohmann::json& d) {
  if (!d["objects"]["AlertCanvas/Modal"].value("active", false)) return false;
  if (d.contains("klondike")) {
    for (const auto& suit : d["klondike"]["suitCard"])
      if (suit.size() != 13) return false;
    return d["klondike"].value("isCleared", false);
  }
  for (const auto& row : d["pyramid"]["pyramidCard"])
    if (!row.empty()) return false;
  return true;
}

}  // namespace

// Twenty deals in a row as "winnable deals only" draws them, five a game and difficulty: the
// solver's won game for each, replayed through the pointer on the table, clears it.
TEST(WinnableDeals, DealsDrawnWithTheSettingOnAreWonThroughThePointer) {
  engine::MemoryStorage storage;
  for (const std::string name : {"Klondike", "Pyramid"})
    for (const Global::eMode mode : {Global::eMode::EASY, Global::eMode::HARD})
      for (int round = 0; round < 5; ++round) {
        std::uint64_t deal = 0;
        {
          engine::HeadlessGame chooser;
          chooser.platform.SetStorage(&storage);
          shell::Keeper::SetSettings({true, true});
          engine::Application::SetSeed(1000 + round);
          deal = shell::Keeper::NextDealNumber(name, mode);
        }
        SCOPED_TRACE(name + " " + Global::ModeName(mode) + " deal " + std::to_string(deal));
        const SolveRequest request{name, mode == Global::eMode::HARD, deal, kWholeSearch};
        const SolveOutcome outcome = Solve(request);
        ASSERT_EQ(outcome.verdict, "winnable");
        ScriptRunner runner;
        std::string error;
        ASSERT_TRUE(runner.Parse(SolveScript(request, outcome), error)) << error;

        engine::HeadlessGame game;
        Global::Reset();
        Global::SetGame(name);
        Global::SetMode(mode);
        engine::Application::SetSeed(deal);  // the table deals the seed's game
        ASSERT_TRUE(game.Load(TableScene(name))) << game.world.lastError();
        const ScriptRunner::Hooks hooks{[&] {
                                          game.Frame();
                                          return true;
                                        },
                                        [](const std::string&, std::string&) { return true; },
                                        [](const std::string&, std::string&) { return true; }};
        ASSERT_TRUE(runner.Run(game.world, hooks, error)) << error;
        EXPECT_TRUE(Cleared(DumpState(game.world, game.platform.sounds, game.platform.log)));
      }
  shell::Keeper::Reset();
  engine::Application::ClearSeed();
}
