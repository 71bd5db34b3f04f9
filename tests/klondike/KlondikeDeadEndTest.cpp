// The dead-end test: it never calls a table lost that some play wins (every state on a winning
// line of small tables searched move by move, and of dealt games won without it), and it sees
// lost tables that the reckoning of free cards lets through.
#include <gtest/gtest.h>

#include <unordered_map>

#include "klondike/KlondikeModelCards.h"
#include "klondike/KlondikeSmallTables.h"
#include "klondike/model/KlondikeDeadEnd.h"
#include "klondike/model/KlondikeSearchTools.h"
#include "klondike/model/KlondikeSolver.h"

using namespace klondike::model;
using klondike_model_test::Cs;
using klondike_model_test::ExhaustiveWinnable;
using klondike_model_test::ModeName;
using klondike_model_test::ShuffledDeck;
using klondike_model_test::SmallTable;

namespace {

// Every move, every state told apart, as ExhaustiveWinnable, keeping the way each state was
// reached: the states of the first winning line found, from `start` to the clear; empty when
// none (or, with `complete` false, when the search grew past `limit`).
std::vector<State> WinningLine(const State& start, std::size_t limit, bool& complete) {
  struct Step {
    std::uint64_t from;  // the hash of the state before
    Move move;
  };
  std::unordered_map<std::uint64_t, Step> cameFrom{{start.Hash(), {0, {}}}};
  std::vector<State> stack{start};
  std::vector<Move> moves;
  complete = true;
  while (!stack.empty()) {
    const State s = stack.back();
    stack.pop_back();
    if (s.CheckClear()) {
      std::vector<Move> back;
      for (std::uint64_t h = s.Hash(); h != start.Hash(); h = cameFrom.at(h).from)
        back.push_back(cameFrom.at(h).move);
      std::vector<State> line{start};
      for (auto it = back.rbegin(); it != back.rend(); ++it) {
        line.push_back(line.back());
        line.back().Apply(*it);
      }
      return line;
    }
    s.LegalMoves(moves);
    for (const Move& m : moves) {
      State next = s;
      next.Apply(m);
      if (cameFrom.emplace(next.Hash(), Step{s.Hash(), m}).second) stack.push_back(next);
    }
    if (cameFrom.size() > limit) break;
  }
  complete = stack.empty();
  return {};
}

// A black seven over three face-down cards, its spade six among them. Of the red eights it
// could go onto, the diamond lies under it and the heart is covered by its twin, the club
// seven, whose six lies under it too: neither seven can ever leave. The free-card reckoning
// lets the club seven ride away on the heart eight, which frees nothing. The rest lie in runs
// from the kings.
struct Table {
  std::array<std::vector<Card>, kLines> lines;
  std::array<int, kLines> down;
  std::vector<Card> stock;
  std::array<int, kSuits> foundations;
};
Table TwinOnTheParent() {
  return {{Cs({"S6", "C6", "D8", "S7"}), Cs({"H8", "C7"}), Cs({"C9"}), Cs({"SK", "HQ", "SJ", "H10", "S9"}),
           Cs({"CK", "DQ", "CJ", "D10"}), Cs({"HK", "CQ", "HJ", "C10", "H9", "S8"}),
           Cs({"DK", "SQ", "DJ", "S10", "D9", "C8"})},
          {3},
          {},
          {5, 7, 5, 7}};
}

}  // namespace

// Fixtures one step from a loss, each way out the test must grant: a twin that can go home, a
// parent from the stock, a parent brought back from its foundation, a line emptied for a king.
TEST(KlondikeDeadEnd, SeesAParentCoveredByATwinAndGrantsEveryWayOut) {
  struct Case {
    const char* name;
    Table table;
    bool lost;
  };
  std::vector<Case> cases;
  cases.push_back({"the twin on the only parent, both sixes under the seven", TwinOnTheParent(), true});
  {
    Table t = TwinOnTheParent();
    t.lines[0] = Cs({"S6", "D8", "S7"});
    t.down[0] = 2;
    t.foundations[2] = 6;
    cases.push_back({"the club six home: the twin goes home", t, false});
  }
  {
    Table t = TwinOnTheParent();
    t.lines[1] = Cs({"C7"});
    t.stock = Cs({"H8"});
    cases.push_back({"the heart eight in the stock", t, false});
  }
  {
    Table t = TwinOnTheParent();
    t.lines[1] = Cs({"C7"});
    t.foundations[3] = 8;
    cases.push_back({"the heart eight home, to be brought back", t, false});
  }
  {
    // The club nine face down under the diamond king's run, which can go to the emptied line.
    Table t = cases[1].table;
    t.lines[2].clear();
    t.lines[6].insert(t.lines[6].begin(), Cs({"C9"}).front());
    t.down[6] = 1;
    cases.push_back({"a king's run over a face-down card, an empty line for it", t, false});
  }
  for (const Mode mode : {Mode::Easy, Mode::Hard})
    for (const Case& c : cases) {
      const State s = State::Build(mode, c.table.lines, c.table.down, c.table.stock, {}, c.table.foundations);
      bool complete = false;
      const bool winnable = ExhaustiveWinnable(s, 2'000'000, complete);
      ASSERT_TRUE(complete) << c.name;
      ASSERT_EQ(winnable, !c.lost) << "the fixture itself: " << c.name;
      EXPECT_EQ(search::DeadEnd(s), c.lost) << ModeName(mode) << ": " << c.name;
    }
  // What this test adds to the free-card reckoning.
  const Table t = TwinOnTheParent();
  EXPECT_TRUE(search::MayClear(State::Build(Mode::Easy, t.lines, t.down, t.stock, {}, t.foundations)));
}

// Small tables answered by a search of every move: no state on a winning line is called lost,
// and of the lost tables it proves some that the free-card reckoning does not.
TEST(KlondikeDeadEnd, NeverCallsAWinnableTableLostAndSeesMoreThanTheFreeCards) {
  struct Shape {
    unsigned seed, stockShare;
    int lowest;
  };
  for (const Mode mode : {Mode::Easy, Mode::Hard}) {
    int won = 0, lost = 0, seenOnlyHere = 0;
    for (const Shape shape : {Shape{4051, 4, 4}, Shape{11, 1, 6}, Shape{12, 0, 7}, Shape{13, 1, 5}}) {
      std::mt19937 rng(shape.seed);
      for (int i = 0; i < 300; ++i) {
        const State s = SmallTable(rng, mode, shape.stockShare, shape.lowest);
        bool complete = false;
        const std::vector<State> line = WinningLine(s, 50'000, complete);
        if (!complete) continue;
        for (std::size_t at = 0; at < line.size(); ++at)
          ASSERT_FALSE(search::DeadEnd(line[at])) << ModeName(mode) << " shape " << shape.seed << " table "
                                                  << i << ", state " << at << " of the win";
        if (line.empty()) {
          ++lost;
          seenOnlyHere += search::DeadEnd(s) && search::MayClear(s) ? 1 : 0;
        } else {
          ++won;
        }
      }
    }
    EXPECT_GT(won, 500) << ModeName(mode);
    EXPECT_GT(lost, 20) << ModeName(mode);
    EXPECT_GT(seenOnlyHere, 0) << ModeName(mode) << ": of " << lost << " lost";
  }
}

// The ways on the reference tries, depth first, with a table of the states seen and only the
// free-card reckoning to give up early: a winning line for a dealt game found without the
// dead-end test (the game's searches use it and so never pass through a state it calls lost).
// Every state of the line, the turns and restacks within a way on too; empty when none is
// found within `limit` states.
// Makes a way on's turns, restack and moves, keeping each state passed through in `line`.
void PlayWay(State& s, const Solver::Candidate& c, std::vector<State>* line) {
  const auto step = [&](const Move& m) {
    s.Apply(m);
    if (line) line->push_back(s);
  };
  for (int t = 0; t < c.turnsBefore; ++t) step(Move::Turn());
  if (c.restack) step(Move::Restack());
  for (int t = 0; t < c.turnsAfter; ++t) step(Move::Turn());
  step(c.play);
  if (c.covered) step(c.cover);
}

std::vector<State> LineWithoutTheTest(const State& start, std::size_t limit) {
  struct Node {
    State state;
    std::size_t from;
    Solver::Candidate how;
  };
  std::vector<Node> nodes{{start, 0, {}}};
  std::vector<std::size_t> stack{0};
  std::unordered_map<std::uint64_t, bool> seen{{Solver::CanonicalKey(start), true}};
  std::vector<Solver::Candidate> ways;
  while (!stack.empty() && nodes.size() < limit) {
    const std::size_t at = stack.back();
    stack.pop_back();
    if (nodes[at].state.CheckClear()) {
      std::vector<std::size_t> chain;
      for (std::size_t n = at; n != 0; n = nodes[n].from) chain.push_back(n);
      std::vector<State> line{start};
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        State s = line.back();
        PlayWay(s, nodes[*it].how, &line);
      }
      return line;
    }
    ways.clear();
    Solver::Candidates(nodes[at].state, ways);
    // The best way on last onto the stack, so it is tried first.
    for (auto it = ways.rbegin(); it != ways.rend(); ++it) {
      State next = nodes[at].state;
      PlayWay(next, *it, nullptr);
      if (!seen.emplace(Solver::CanonicalKey(next), true).second || !search::MayClear(next)) continue;
      nodes.push_back({next, at, *it});
      stack.push_back(nodes.size() - 1);
    }
  }
  return {};
}

// Dealt games: no state on a winning line found without the test is called lost.
TEST(KlondikeDeadEnd, NoStateOnAWinningLineOfADealIsCalledLost) {
  for (const Mode mode : {Mode::Easy, Mode::Hard}) {
    int won = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
      const std::vector<State> line = LineWithoutTheTest(State::Deal(ShuffledDeck(seed), mode), 20'000);
      won += line.empty() ? 0 : 1;
      for (std::size_t at = 0; at < line.size(); ++at)
        ASSERT_FALSE(search::DeadEnd(line[at])) << ModeName(mode) << " seed " << seed << ", state " << at;
    }
    EXPECT_GT(won, 20) << ModeName(mode);
  }
}
