// `solitaire --solve`: the deal it solves is the one the table deals for the seed, and the
// script it writes wins that game on the table through the pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "app/SolveCommand.h"
#include "app/StateDumper.h"
#include "platform/headless/HeadlessGame.h"
#include "shell/Global.h"

namespace {

using Names = std::vector<std::string>;

// Takes any range whose elements have Name(), so a line's cards and either game's stock go through
// it alike. The order is kept, because the piles are later compared element by element.
template <class Cards>
Names NamesOf(const Cards& cards) {
  Names out;
  for (const auto& c : cards) out.push_back(c.Name());
  return out;
}

// The table of `game` on the headless backend, started as `--mode`, `--seed` start it.
struct Table {
  // The member headless is already built when this body runs, but no scene is loaded yet. Factory,
  // seed and mode are static settings rather than parts of this table, so they must be in place
  // before Load; set later, they could miss the deal.
  explicit Table(const std::string& game, bool hard, std::uint64_t seed) {
    engine::Application::SetRandomFactory({});  // the engine's own generators, as the game makes them
    engine::Application::SetSeed(seed);
    Global::SetMode(hard ? Global::eMode::HARD : Global::eMode::EASY);
    EXPECT_TRUE(headless.Load(TableScene(game))) << headless.world.lastError();
  }
  // Seed and mode would outlive the table, so they are put back here; otherwise the next case
  // would start from this one's settings. This also runs when an ASSERT leaves the test early.
  ~Table() {
    engine::Application::ClearSeed();
    Global::SetMode(Global::eMode::EASY);
  }
  nlohmann::json Dump() const {
    return DumpState(headless.world, headless.platform.sounds, headless.platform.log);
  }

  engine::HeadlessGame headless;
};

struct Deal {
  const char* game;
  bool hard;
  std::uint64_t seed;
};

std::string Describe(const std::string& game, bool hard, std::uint64_t seed) {
  return game + (hard ? " hard" : " easy") + " seed " + std::to_string(seed);
}

}  // namespace

TEST(SolveCommand, SolvesTheDealTheTableDealsForTheSeed) {
  // The seeds include both ends of the 64-bit range, 0 and 18446744073709551615 (2^64 - 1), so a
  // seed narrowed or treated as signed on only one of the two paths would show up as a different
  // deal.
  const Deal deals[] = {
      {"Klondike", false, 1}, {"Klondike", true, 7},   {"Klondike", false, 18446744073709551615u},
      {"Pyramid", false, 1},  {"Pyramid", true, 1000}, {"Pyramid", false, 0}};
  for (const Deal& d : deals) {
    SCOPED_TRACE(Describe(d.game, d.hard, d.seed));
    std::vector<Names> lines;
    Names stock;
    if (std::string(d.game) == "Klondike") {
      const klondike::model::State s = KlondikeDeal(d.seed, d.hard);
      for (int k = 0; k < klondike::model::kLines; ++k) lines.push_back(NamesOf(s.line(k).cards()));
      stock = NamesOf(s.stock().cards());
    } else {
      const pyramid::model::State s = PyramidDeal(d.seed, d.hard);
      // Each row becomes its own list even when it holds one card, which gives the same nesting as
      // the dump's pyramidCard.
      for (const auto& row : s.rows) {
        lines.emplace_back();
        for (const auto& c : row) lines.back().push_back(c.card.Name());
      }
      stock = NamesOf(s.stock);
    }
    Table table(d.game, d.hard, d.seed);
    // Gives the table a second of frames to lay out its deal before the piles are read.
    table.headless.Run(1.0);
    const nlohmann::json piles = table.Dump()[std::string(d.game) == "Klondike" ? "klondike" : "pyramid"];
    EXPECT_EQ(piles[std::string(d.game) == "Klondike" ? "lineCard" : "pyramidCard"].get<std::vector<Names>>(),
              lines);
    EXPECT_EQ(piles["deckCardBack"].get<Names>(), stock);
  }
}

// FreeCell's seeds are its classic deal numbers; a seed past a million folds into them on the
// table and in the command alike.
TEST(SolveCommand, FreeCellSolvesTheClassicDealTheTableDealsForTheSeed) {
  const std::pair<std::uint64_t, std::uint64_t> seeds[] = {
      {617, 617}, {1000000, 1000000}, {1000617, 617}, {0, 1000000}};
  for (const auto& [seed, deal] : seeds)
    for (const bool hard : {false, true}) {
      SCOPED_TRACE(Describe("FreeCell", hard, seed));
      freecell::model::State s = FreeCellDeal(seed, hard);
      EXPECT_EQ(s, freecell::model::State::Classic(
                       static_cast<std::uint32_t>(deal),
                       hard ? freecell::model::Difficulty::Hard : freecell::model::Difficulty::Easy));
      // The table plays an ace or a two dealt on top home at once.
      while (const auto m = s.AutoMove()) s.Apply(*m);
      std::vector<Names> lines;
      for (const auto& l : s.lines) lines.push_back(NamesOf(l));
      Table table("FreeCell", hard, seed);
      table.headless.Run(1.0);
      const nlohmann::json dump = table.Dump();
      EXPECT_EQ(dump["freecell"]["lineCard"].get<std::vector<Names>>(), lines);
      EXPECT_EQ(dump["freecellPlay"]["dealNumber"], std::to_string(deal));
    }
}

// The first three won deals of each game and difficulty, replayed from their scripts on the
// table: the game ends cleared, with its dialog up.
TEST(SolveCommand, ItsScriptsWinTheGameOnTheTable) {
  for (const char* game : {"Klondike", "Pyramid", "FreeCell"})
    for (const bool hard : {false, true}) {
      int won = 0;
      for (std::uint64_t seed = 1; seed <= 20 && won < 3; ++seed) {
        SCOPED_TRACE(Describe(game, hard, seed));
        const SolveRequest request{game, hard, seed, {}};
        const SolveOutcome outcome = Solve(request);
        if (outcome.verdict != "winnable") continue;
        ++won;
        ScriptRunner runner;
        std::string error;
        ASSERT_TRUE(runner.Parse(SolveScript(request, outcome), error)) << error;
        Table table(game, hard, seed);
        const ScriptRunner::Hooks hooks{[&] {
                                          table.headless.Frame();
                                          return true;
                                        },
                                        nullptr, nullptr};
        ASSERT_TRUE(runner.Run(table.headless.world, hooks, error)) << error;
        const nlohmann::json dump = table.Dump();
        EXPECT_TRUE(dump["objects"]["AlertCanvas/Modal"]["active"].get<bool>());
        if (std::string(game) == "Klondike") {
          EXPECT_TRUE(dump["klondike"]["isCleared"].get<bool>());
          for (const char* suit : {"S", "D", "C", "H"}) {
            EXPECT_EQ(dump["klondike"]["suitCard"][suit].size(), 13u) << suit;
            // Every card stays where the finish flew it, on its foundation, under the dialog.
            const auto& slot = dump["objects"][std::string("MainCanvas/Wrapper/Suit/Suit") + suit]["screen"];
            for (const auto& card : dump["klondike"]["suitCard"][suit]) {
              std::string tail = "/";
              tail.append(card.get<std::string>());
              for (const auto& [path, o] : dump["objects"].items())
                if (path.ends_with(tail) && o.contains("screen")) {
                  EXPECT_NEAR(o["screen"][0].get<float>(), slot[0].get<float>(), 1) << card;
                  EXPECT_NEAR(o["screen"][1].get<float>(), slot[1].get<float>(), 1) << card;
                }
            }
          }
        } else if (std::string(game) == "FreeCell") {
          EXPECT_TRUE(dump["freecell"]["won"].get<bool>());
          for (const auto& home : dump["freecell"]["suitCard"]) EXPECT_EQ(home.size(), 13u);
        } else {
          for (const auto& row : dump["pyramid"]["pyramidCard"]) EXPECT_TRUE(row.empty());
        }
        EXPECT_TRUE(table.headless.platform.log.empty()) << table.headless.platform.log.front();
      }
      EXPECT_EQ(won, 3) << game << (hard ? " hard" : " easy")
                        << ": fewer than three won deals among seeds 1 to 20";
    }
}
