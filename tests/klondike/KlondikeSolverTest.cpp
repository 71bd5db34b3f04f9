// The Klondike solvers: their wins replay as legal moves to the table's clear, their answers
// agree with a search that prunes nothing, the reference proves a stuck table lost, answers
// from a game in progress, and a search spread over slices answers as one run does; the key
// search knows a state by what no moving of runs can change.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_set>

#include "klondike/KlondikeModelCards.h"
#include "klondike/KlondikeSmallTables.h"
#include "klondike/model/KlondikeKeySolver.h"
#include "klondike/model/KlondikeSolver.h"

using namespace klondike::model;
using klondike_model_test::C;
using klondike_model_test::Cs;
using klondike_model_test::ExhaustiveWinnable;
using klondike_model_test::ModeName;
using klondike_model_test::ShuffledDeck;
using klondike_model_test::SmallTable;

namespace {

// Plays the moves from `s`, each one a move the player could make there, and says whether
// the table is cleared at the end and not before.
::testing::AssertionResult WinsByLegalMoves(State s, const std::vector<Move>& moves) {
  std::vector<Move> legal;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    if (s.CheckClear()) return ::testing::AssertionFailure() << "cleared before move " << i;
    s.LegalMoves(legal);
    if (std::find(legal.begin(), legal.end(), moves[i]) == legal.end())
      return ::testing::AssertionFailure() << "move " << i << " (" << moves[i].Name() << ") is not legal";
    s.Apply(moves[i]);
  }
  if (!s.CheckClear())
    return ::testing::AssertionFailure() << "not cleared after " << moves.size() << " moves";
  return ::testing::AssertionSuccess();
}

// The same brute force over only the ways on the solver tries (with stock and foundation cards
// laid with their covers, or alone): the answer the solver's rules allow.
bool WinnableByCandidates(const State& start, bool covered, std::size_t limit, bool& complete) {
  std::unordered_set<std::uint64_t> seen;
  std::vector<State> stack{start};
  std::vector<Solver::Candidate> ways;
  seen.insert(start.Hash());
  complete = true;
  while (!stack.empty()) {
    State s = stack.back();
    stack.pop_back();
    if (s.CheckClear()) return true;
    ways.clear();
    Solver::Candidates(s, ways, covered);
    for (const Solver::Candidate& c : ways) {
      State next = s;
      for (int i = 0; i < c.turnsBefore; ++i) next.Apply(Move::Turn());
      if (c.restack) next.Apply(Move::Restack());
      for (int i = 0; i < c.turnsAfter; ++i) next.Apply(Move::Turn());
      next.Apply(c.play);
      if (c.covered) next.Apply(c.cover);
      if (seen.insert(next.Hash()).second) stack.push_back(next);
    }
    if (seen.size() > limit) {
      complete = false;
      return false;
    }
  }
  return false;
}

// Two face-down cards under each of two black eights, each eight needing the red nine under
// the other one, and the cards that could free them out of reach. The rest of the cards wait
// in the stock to be played about.
State Deadlock(Mode mode) {
  std::array<std::vector<Card>, kLines> lines{};
  lines[0] = Cs({"C7", "H9", "C8"});
  lines[1] = Cs({"S7", "D9", "S8"});
  const std::vector<Card> stock = Cs({"S9", "S10", "SJ", "SQ", "SK", "C9", "C10", "CJ", "CQ", "CK", "D10",
                                      "DJ", "DQ", "DK", "H10", "HJ", "HQ", "HK"});
  return State::Build(mode, lines, {2, 2}, stock, {}, {6, 8, 6, 8});
}

// A black eight over the two black tens, the only cards a red nine could lie on, with both red
// nines in the stock and the clubs stopped by the seven under it: the eight can never leave, so
// the cards under it never come up, though a red nine is always at hand. The other cards lie in
// runs from the kings or wait in the stock.
State HoldersOutOfReach(Mode mode) {
  std::array<std::vector<Card>, kLines> lines{};
  lines[0] = Cs({"C7", "S10", "C10", "C8"});
  lines[1] = Cs({"SK", "HQ", "CJ"});
  lines[2] = Cs({"CK", "DQ", "SJ"});
  lines[3] = Cs({"HK", "CQ"});
  lines[4] = Cs({"DK", "SQ"});
  return State::Build(mode, lines, {3}, Cs({"D9", "D10", "DJ", "C9", "H9", "H10", "HJ"}), {}, {9, 8, 6, 8});
}

}  // namespace

TEST(KlondikeSolver, WinsReplayAsLegalMovesToTheClear) {
  for (const Mode mode : {Mode::Easy, Mode::Hard})
    for (unsigned seed = 1; seed <= 30; ++seed) {
      const State deal = State::Deal(ShuffledDeck(seed), mode);
      Solver solver(deal, 300'000);
      const Verdict v = solver.Run();
      ASSERT_NE(v, Verdict::Running);
      if (v == Verdict::Winnable) {
        EXPECT_TRUE(WinsByLegalMoves(deal, solver.solution())) << ModeName(mode) << " seed " << seed;
      }
    }
}

namespace {

// Solves `tables` small tables of each mode and checks each answer against a search of every
// move (the tables too big for that are skipped); a won line must be legal move by move.
struct Agreement {
  int compared = 0, won = 0;
};
template <class Search = Solver>
Agreement ExpectAgreesWithExhaustiveSearch(std::mt19937& rng, Mode mode, int tables, unsigned stockShare = 3,
                                           int lowest = 8) {
  Agreement seen;
  for (int i = 0; i < tables; ++i) {
    const State s = SmallTable(rng, mode, stockShare, lowest);
    bool complete = false;
    const bool winnable = ExhaustiveWinnable(s, 200'000, complete);
    if (!complete) continue;
    Search solver(s, 1'000'000);
    const Verdict v = solver.Run();
    EXPECT_EQ(v, winnable ? Verdict::Winnable : Verdict::NotWinnable) << ModeName(mode) << " table " << i;
    if (v != (winnable ? Verdict::Winnable : Verdict::NotWinnable)) return seen;
    if (winnable) { EXPECT_TRUE(WinsByLegalMoves(s, solver.solution())) << ModeName(mode) << " table " << i; }
    ++seen.compared;
    seen.won += winnable ? 1 : 0;
  }
  return seen;
}

}  // namespace

TEST(KlondikeSolver, AgreesWithASearchThatPrunesNothing) {
  std::mt19937 rng(2024);
  for (const Mode mode : {Mode::Easy, Mode::Hard}) {
    const Agreement seen = ExpectAgreesWithExhaustiveSearch(rng, mode, 400);
    EXPECT_GT(seen.compared, 300) << "too few small tables were small enough to search through";
  }
}

// Lower foundations and more of the cards in the stock: many wins lay stock cards on the
// lines, some several in a row, before the card they were laid for.
TEST(KlondikeSolver, AgreesWithASearchThatPrunesNothingOnTablesWithMoreStock) {
  std::mt19937 rng(4051);
  for (const Mode mode : {Mode::Easy, Mode::Hard}) {
    const Agreement seen = ExpectAgreesWithExhaustiveSearch(rng, mode, 150, 4, 4);
    EXPECT_GT(seen.compared, 100) << ModeName(mode);
    EXPECT_GT(seen.won, 100) << ModeName(mode);
  }
}

// Each way of choosing the ways on loses no win: from every small table that a search of every
// move wins, the solver's ways on alone win too, with the cards from the stock and the
// foundations laid alone or with their covers.
TEST(KlondikeSolver, TheWaysOnTriedLoseNoWin) {
  std::mt19937 rng(515);
  for (const Mode mode : {Mode::Easy, Mode::Hard}) {
    int compared = 0, wins = 0;
    for (int i = 0; i < 300; ++i) {
      const State s = i % 2 == 0 ? SmallTable(rng, mode) : SmallTable(rng, mode, 4, 4);
      bool complete = false;
      const bool winnable = ExhaustiveWinnable(s, 200'000, complete);
      if (!complete) continue;
      for (const bool covered : {false, true}) {
        bool searched = false;
        const bool won = WinnableByCandidates(s, covered, 200'000, searched);
        if (!searched) continue;  // too big a search to tell
        EXPECT_EQ(won, winnable) << ModeName(mode) << " table " << i
                                 << (covered ? ", with covers" : ", alone");
        ++compared;
      }
      wins += winnable ? 1 : 0;
    }
    EXPECT_GT(compared, 400) << ModeName(mode);
    EXPECT_GT(wins, 200) << ModeName(mode);
  }
}

TEST(KlondikeSolver, NoBudgetLeadsToAWrongAnswer) {
  // Cut short, the search stops in each of its stages in turn: the guided pass, the search one
  // a turn of a table played three a turn, the depth-first runs. Each answer it gives must
  // still be right.
  std::mt19937 rng(77);
  for (const Mode mode : {Mode::Easy, Mode::Hard}) {
    std::array<int, 3> decided{};
    for (int i = 0; i < 150; ++i) {
      const State s = SmallTable(rng, mode);
      bool complete = false;
      const bool winnable = ExhaustiveWinnable(s, 200'000, complete);
      if (!complete) continue;
      const std::array<std::uint64_t, 3> budgets{300, 3'000, 30'000};
      for (std::size_t b = 0; b < budgets.size(); ++b) {
        Solver solver(s, budgets[b]);
        const Verdict v = solver.Run();
        if (v == Verdict::Unknown) continue;
        ++decided[b];
        ASSERT_EQ(v, winnable ? Verdict::Winnable : Verdict::NotWinnable)
            << ModeName(mode) << " table " << i << ", budget " << budgets[b];
        if (winnable) {
          EXPECT_TRUE(WinsByLegalMoves(s, solver.solution())) << ModeName(mode) << " table " << i;
        }
      }
    }
    // The small budgets do decide some tables, or the stages they reach went untested.
    EXPECT_GT(decided[0], 10) << ModeName(mode);
  }
}

TEST(KlondikeSolver, MovesThatWaitForEachOtherStillComeInTurn) {
  // SQ can go home once SJ has, and SJ's going home is worth it only for SQ, which DJ and C10
  // cover: moving them off SQ must count as worth it although SQ cannot go home yet.
  std::array<std::vector<Card>, kLines> lines{};
  lines[0] = Cs({"S10"});
  lines[1] = Cs({"D10", "HK", "SQ", "DJ", "C10"});
  lines[2] = Cs({"SK", "CJ", "DK", "CK", "DQ", "SJ"});
  lines[3] = Cs({"CQ"});
  const State s = State::Build(Mode::Easy, lines, {0, 2, 4}, Cs({"S9"}), Cs({"D9"}), {8, 8, 9, 12});
  Solver solver(s, 100'000);
  ASSERT_EQ(solver.Run(), Verdict::Winnable);
  EXPECT_TRUE(WinsByLegalMoves(s, solver.solution()));
}

TEST(KlondikeSolver, ProvesAStuckTableLost) {
  for (const Mode mode : {Mode::Easy, Mode::Hard}) {
    Solver solver(Deadlock(mode), 5'000'000);
    EXPECT_EQ(solver.Run(), Verdict::NotWinnable) << ModeName(mode);
    EXPECT_TRUE(solver.solution().empty());
  }
}

TEST(KlondikeSolver, SeesAtOnceThatNoCardCanEverTakeTheOneInTheWay) {
  for (const Mode mode : {Mode::Easy, Mode::Hard}) {
    const State s = HoldersOutOfReach(mode);
    bool complete = false;
    ASSERT_FALSE(ExhaustiveWinnable(s, 2'000'000, complete)) << ModeName(mode);
    ASSERT_TRUE(complete) << ModeName(mode);
    Solver solver(s, 5'000'000);
    EXPECT_EQ(solver.Run(), Verdict::NotWinnable) << ModeName(mode);
    // The dead end is plain from the table itself: no state is searched.
    EXPECT_EQ(solver.nodes(), 0u) << ModeName(mode);
  }
}

TEST(KlondikeSolver, AnswersFromAGameInProgress) {
  for (const Mode mode : {Mode::Easy, Mode::Hard})
    for (unsigned seed = 100; seed < 110; ++seed) {
      State s = State::Deal(ShuffledDeck(seed), mode);
      Solver first(s, 300'000);
      if (first.Run() != Verdict::Winnable) continue;
      // Half way along one win the rest is found again; one a turn, also after a few more
      // turns of the stock (three a turn, they could leave a needed card out of reach).
      const std::vector<Move>& path = first.solution();
      for (std::size_t i = 0; i < path.size() / 2; ++i) s.Apply(path[i]);
      if (mode == Mode::Easy)
        for (int i = 0; i < 2; ++i) s.Apply(Move::Turn());
      if (s.CheckClear()) continue;
      Solver again(s, 3'000'000);
      ASSERT_EQ(again.Run(), Verdict::Winnable) << ModeName(mode) << " seed " << seed;
      EXPECT_TRUE(WinsByLegalMoves(s, again.solution())) << ModeName(mode) << " seed " << seed;
    }
}

TEST(KlondikeSolver, ASlicedSearchAnswersAsOneRunDoes) {
  for (const Mode mode : {Mode::Easy, Mode::Hard})
    for (unsigned seed : {3u, 8u, 21u}) {
      const State deal = State::Deal(ShuffledDeck(seed), mode);
      Solver whole(deal, 300'000);
      whole.Run();
      Solver sliced(deal, 300'000);
      Verdict v = Verdict::Running;
      while (v == Verdict::Running) v = sliced.Step(97);
      EXPECT_EQ(v, whole.verdict());
      EXPECT_EQ(sliced.nodes(), whole.nodes());
      EXPECT_EQ(sliced.solution(), whole.solution());
    }
}

TEST(KlondikeSolver, SaysUnknownWhenTheBudgetRunsOut) {
  for (const Mode mode : {Mode::Easy, Mode::Hard}) {
    // A deal that takes the search more than a few states...
    unsigned seed = 1;
    while (true) {
      Solver probe(State::Deal(ShuffledDeck(seed), mode), 300'000);
      probe.Run();
      if (probe.nodes() > 1000) break;
      ++seed;
    }
    // ...is not decided within a few.
    Solver solver(State::Deal(ShuffledDeck(seed), mode), 50);
    EXPECT_EQ(solver.Run(), Verdict::Unknown) << ModeName(mode) << " seed " << seed;
    EXPECT_EQ(solver.nodes(), 50u);
    EXPECT_TRUE(solver.solution().empty());
    // Nor with no searching time at all, whatever the node budget.
    Solver hurried(State::Deal(ShuffledDeck(seed), mode), 300'000);
    hurried.SetTimeLimit(std::chrono::nanoseconds{0});
    EXPECT_EQ(hurried.Step(1000), Verdict::Unknown) << ModeName(mode) << " seed " << seed;
    EXPECT_EQ(hurried.nodes(), 0u);
    EXPECT_TRUE(hurried.solution().empty());
  }
}

TEST(KlondikeSolver, AClearedTableNeedsNoMoves) {
  std::array<std::vector<Card>, kLines> lines{};
  lines[2] = Cs({"SK", "HQ"});
  Solver solver(State::Build(Mode::Hard, lines, {}, {}, Cs({"DK"}), {13, 12, 13, 11}), 10);
  EXPECT_EQ(solver.Run(), Verdict::Winnable);
  EXPECT_TRUE(solver.solution().empty());
  EXPECT_EQ(solver.nodes(), 0u);
}

// The seen-table's key: lines in another order and, one a turn, another split of the same
// stock sequence between stock and waste are one state; anything a later choice depends on
// tells two states apart.
TEST(KlondikeSolver, TheKeyJoinsOnlyStatesWithTheSameWaysOn) {
  struct Table {
    std::array<std::vector<Card>, kLines> lines;
    std::array<int, kLines> down;
    std::vector<Card> stock, waste;
  };
  const Table base{{Cs({"C7", "H9", "C8"}), Cs({"S7", "D9", "S8"}), Cs({"HK"})},
                   {2, 1, 0},
                   Cs({"S9", "S10", "SJ", "SQ", "SK", "C9"}),
                   {}};
  struct Case {
    const char* name;
    Table other;
    bool sameEasy, sameHard;
  };
  const std::vector<Case> cases = {
      {"the lines in another order",
       {{Cs({"HK"}), Cs({"C7", "H9", "C8"}), {}, {}, {}, {}, Cs({"S7", "D9", "S8"})},
        {0, 2, 0, 0, 0, 0, 1},
        base.stock,
        {}},
       true,
       true},
      {"one card fewer face down", {base.lines, {1, 1, 0}, base.stock, {}}, false, false},
      {"two cards of a line swapped",
       {{Cs({"H9", "C7", "C8"}), base.lines[1], base.lines[2]}, base.down, base.stock, {}},
       false,
       false},
      {"the stock turned once",
       {base.lines, base.down, Cs({"S9", "S10", "SJ", "SQ", "SK"}), Cs({"C9"})},
       true,
       false},
      {"the stock turned three cards on",
       {base.lines, base.down, Cs({"S9", "S10", "SJ"}), Cs({"SQ", "SK", "C9"})},
       true,
       true},
      {"two stock cards in another order",
       {base.lines, base.down, Cs({"S10", "S9", "SJ", "SQ", "SK", "C9"}), {}},
       false,
       false},
  };
  for (const Mode mode : {Mode::Easy, Mode::Hard}) {
    const std::uint64_t key =
        Solver::CanonicalKey(State::Build(mode, base.lines, base.down, base.stock, base.waste, {6, 8, 6, 8}));
    for (const Case& c : cases) {
      const State other =
          State::Build(mode, c.other.lines, c.other.down, c.other.stock, c.other.waste, {6, 8, 6, 8});
      EXPECT_EQ(Solver::CanonicalKey(other) == key, mode == Mode::Easy ? c.sameEasy : c.sameHard)
          << ModeName(mode) << ": " << c.name;
    }
  }
}

// The key search forgets how the face-up runs lie; on small tables its answers must still be
// those of a search that tells every layout apart.
TEST(KlondikeKeySolver, AgreesWithASearchThatPrunesNothing) {
  std::mt19937 rng(2024);
  for (const Mode mode : {Mode::Easy, Mode::Hard}) {
    const Agreement seen = ExpectAgreesWithExhaustiveSearch<KeySolver>(rng, mode, 400);
    EXPECT_GT(seen.compared, 300) << ModeName(mode);
  }
  // More of the cards in the stock, and lower foundations: wins that bring foundation cards
  // back onto the lines and send cards home that free nothing at once.
  for (const unsigned seed : {4051u, 7919u}) {
    std::mt19937 more(seed);
    for (const Mode mode : {Mode::Easy, Mode::Hard}) {
      const Agreement seen = ExpectAgreesWithExhaustiveSearch<KeySolver>(more, mode, 150, 4, 4);
      EXPECT_GT(seen.compared, 100) << ModeName(mode);
    }
  }
}

TEST(KlondikeKeySolver, WinsDealsByLegalMovesAndAgreesWithTheReference) {
  for (const Mode mode : {Mode::Easy, Mode::Hard})
    for (unsigned seed = 1; seed <= 30; ++seed) {
      const State deal = State::Deal(ShuffledDeck(seed), mode);
      KeySolver key(deal, 300'000);
      Solver reference(deal, 300'000);
      const Verdict k = key.Run(), r = reference.Run();
      if (k == Verdict::Winnable) {
        EXPECT_TRUE(WinsByLegalMoves(deal, key.solution())) << ModeName(mode) << " seed " << seed;
      }
      if (k != Verdict::Unknown && r != Verdict::Unknown) {
        EXPECT_EQ(k, r) << ModeName(mode) << " seed " << seed;
      }
    }
}

// Runs moved between lines leave the key as it is; turning a card up, a card home and a card
// from the stock change it.
TEST(KlondikeKeySolver, TheKeyForgetsHowTheRunsLie) {
  const State s =
      State::Build(Mode::Easy, {{Cs({"C2", "S8", "H7"}), Cs({"D3", "C8"}), Cs({"D9"}), {}, {}, {}, {}}},
                   {1, 1, 0, 0, 0, 0, 0}, Cs({"HA", "S5"}), {}, {});
  const KeySolver probe(s, 1);
  const auto after = [&](std::initializer_list<Move> moves) {
    State t = s;
    for (const Move& m : moves) t.Apply(m);
    return probe.Key(t);
  };
  EXPECT_EQ(after({Move::ToCard(C("H7"), C("C8"))}), probe.Key(s)) << "the seven onto the other black eight";
  EXPECT_NE(after({Move::ToCard(C("S8"), C("D9"))}), probe.Key(s)) << "a card turned up";
  EXPECT_EQ(after({Move::Turn()}), probe.Key(s))
      << "one a turn, how far the stock is turned is no part of it";
  EXPECT_NE(after({Move::Turn(), Move::Turn(), Move::ToSuit(C("HA"))}), probe.Key(s)) << "a stock card home";
}

// One a turn a stock card goes onto a line only together with the line card laid on it: here
// only a red queen from the stock on a black king frees the jack of clubs from the ten, with
// the other jacks under it.
TEST(KlondikeKeySolver, LaysAStockCardWithTheLineCardThatComesOntoIt) {
  const State s = State::Build(Mode::Easy, {Cs({"SJ", "HJ", "DJ", "C10", "CJ"}), Cs({"SK"})}, {4, 0},
                               Cs({"SQ", "HK", "HQ", "CK", "CQ", "DK", "DQ"}), {}, {10, 10, 9, 10});
  bool complete = false;
  ASSERT_TRUE(ExhaustiveWinnable(s, 200'000, complete));
  KeySolver key(s, 100'000);
  ASSERT_EQ(key.Run(), Verdict::Winnable);
  EXPECT_TRUE(WinsByLegalMoves(s, key.solution()));
}
