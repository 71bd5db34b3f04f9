// The Pyramid solver: its winning lines are the table's own inputs and clear the pyramid, its
// verdicts match a plain search over every input on small tables, a chosen waste card kept
// through turns is part of its play, and a search spread over slices ends as one run does.
#include <gtest/gtest.h>

#include <algorithm>

#include "pyramid/PyramidModelFixture.h"
#include "pyramid/model/PyramidSolver.h"

namespace pyramid_model_test {
namespace {

// Plays the line on the state: each move must be what the state itself makes of that tap or
// press. Returns the state at the end.
State PlayOut(State s, const std::vector<Move>& line, const std::string& where) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    const std::vector<Move> legal = s.LegalMoves();
    const bool offered = std::find(legal.begin(), legal.end(), line[i]) != legal.end();
    EXPECT_TRUE(offered) << where << ": move " << i << " " << line[i].Text() << "\n" << s.Text();
    if (!offered) return s;
    s.Apply(line[i]);
  }
  return s;
}

TEST(PyramidSolver, WinningLinesAreInputsThatClearTheDealAndGamesInProgress) {
  int won = 0, lost = 0;
  for (std::uint64_t deal = 1; deal <= 40; ++deal)
    for (const Difficulty d : {Difficulty::Easy, Difficulty::Hard}) {
      const std::string where = "deal " + std::to_string(deal) + (d == Difficulty::Easy ? " easy" : " hard");
      const State start = State::Deal(ShuffledDeck(deal), d);
      const Solution s = Solve(start);
      ASSERT_NE(s.verdict, Verdict::Unknown) << where;
      if (s.verdict == Verdict::NotWinnable) {
        ++lost;
        EXPECT_TRUE(s.moves.empty()) << where;
        continue;
      }
      ++won;
      EXPECT_TRUE(PlayOut(start, s.moves, where).Cleared()) << where;
      // Half way through, from wherever that is: still won, by a line of its own.
      const std::vector<Move> half(s.moves.begin(),
                                   s.moves.begin() + static_cast<std::ptrdiff_t>(s.moves.size() / 2));
      const State middle = PlayOut(start, half, where);
      const Solution rest = Solve(middle);
      ASSERT_EQ(rest.verdict, Verdict::Winnable) << where << " half way";
      EXPECT_TRUE(PlayOut(middle, rest.moves, where + " half way").Cleared()) << where;
    }
  // The sample holds both kinds of deal.
  EXPECT_GT(won, 10);
  EXPECT_GT(lost, 10);
}

// Small tables (two to four rows, up to twelve stock cards, most pyramid cards with a partner
// among them), played a few random inputs on so that some have cards on the waste, one
// chosen, a pass or two gone: the solver, with and without its shortcuts, says what trying
// every input from every position says.
TEST(PyramidSolver, AgreesWithAPlainSearchOfEveryInputOnSmallTables) {
  PlainSearch plain(300000);
  SolverOptions bare;
  bare.safeMoves = false;
  bare.deadEnds = false;
  int won = 0, lost = 0, held = 0;
  for (std::uint64_t n = 1; n <= 250; ++n) {
    std::uint64_t x = n * 7919 + 17;
    std::vector<Card> deck = ShuffledDeck(n + 1000);
    const int rows = 2 + static_cast<int>(Draw(x) % 3);
    std::vector<Names> layout(static_cast<std::size_t>(rows));
    Names stockNames;
    for (int k = 0; k < rows; ++k)
      for (int j = 0; j <= k; ++j) {
        const Card c = deck.back();
        deck.pop_back();
        layout[static_cast<std::size_t>(k)].push_back(c.Name());
        // Most pyramid cards get a partner in the stock, so that many tables can be won.
        const auto partner =
            std::find_if(deck.begin(), deck.end(), [c](Card d) { return MakeThirteen(c, d); });
        if (partner != deck.end() && Draw(x) % 4 && stockNames.size() < 12) {
          stockNames.push_back(partner->Name());
          deck.erase(partner);
        }
      }
    for (int extra = static_cast<int>(Draw(x) % 4); extra > 0 && stockNames.size() < 12; --extra) {
      stockNames.push_back(deck.back().Name());
      deck.pop_back();
    }
    for (std::size_t k = stockNames.size(); k >= 2; --k)
      std::swap(stockNames[Draw(x) % k], stockNames[k - 1]);
    State s = Table(layout, stockNames, {}, {}, n % 2 ? Difficulty::Hard : Difficulty::Easy);
    // Half the inputs turn the stock, so cards come to lie on a chosen one.
    for (int walk = static_cast<int>(Draw(x) % 20); walk > 0 && !s.Cleared(); --walk) {
      const std::vector<Move> moves = s.LegalMoves();
      const std::optional<Move> turn = s.TurnMove();
      s.Apply(turn && Draw(x) % 2 ? *turn : moves[Draw(x) % moves.size()]);
    }
    if (s.Cleared()) continue;
    const std::optional<bool> truth = plain.Winnable(s);
    ASSERT_TRUE(truth) << "table " << n << " is too big for the plain search";
    (*truth ? won : lost)++;
    if (s.selected && s.Find(*s.selected).pile == Pile::Waste && !s.Reachable(*s.selected)) ++held;
    for (const SolverOptions& options : {SolverOptions{}, bare}) {
      const Solution found = Solve(s, options);
      ASSERT_EQ(found.verdict, *truth ? Verdict::Winnable : Verdict::NotWinnable)
          << "table " << n << (options.deadEnds ? "" : " without shortcuts") << "\n"
          << s.Text();
      if (*truth) { EXPECT_TRUE(PlayOut(s, found.moves, "table " + std::to_string(n)).Cleared()); }
    }
  }
  EXPECT_GT(won, 20);
  EXPECT_GT(lost, 20);
  EXPECT_GT(held, 0);  // some start with a chosen card under the waste's top
}

struct HeldCase {
  const char* name;
  Difficulty difficulty;
  int roundCount;
  bool chosen;
  Verdict verdict;
  std::vector<std::string> line;
};

// One card left, an 8, and a 5 under the waste's top, a 2 that nothing pairs.
TEST(PyramidSolver, AChosenCardUnderTheWastesTopIsPlayedAsTheTablePlaysIt) {
  const std::vector<HeldCase> cases{
      {"last pass, the 5 chosen: it pairs where it lies",
       Difficulty::Hard,
       3,
       true,
       Verdict::Winnable,
       {"pair D5 H8"}},
      {"last pass, nothing chosen: the 5 is out of reach",
       Difficulty::Hard,
       3,
       false,
       Verdict::NotWinnable,
       {}},
      {"a pass left: restack and turn the 5 up",
       Difficulty::Hard,
       2,
       false,
       Verdict::Winnable,
       {"restack", "turn", "select H8", "pair H8 D5"}},
  };
  for (const HeldCase& c : cases) {
    State s = Table({{"H8"}}, {}, {}, {"C2", "D5"}, c.difficulty, c.roundCount);
    if (c.chosen) s.selected = C("D5");
    const Solution found = Solve(s);
    EXPECT_EQ(found.verdict, c.verdict) << c.name;
    std::vector<std::string> texts;
    for (const Move& m : found.moves) texts.push_back(m.Text());
    EXPECT_EQ(texts, c.line) << c.name;
  }
}

// A HARD deal that is won only by choosing a card, turning more cards onto it and pairing it
// with one of them.
const Names kHoldDeal{"H4", "D4",  "C3", "H5", "SQ", "H2", "C2", "H10", "S10", "S2", "H7",  "D7", "S3",
                      "HK", "SJ",  "H8", "CA", "C5", "C6", "H6", "CK",  "S6",  "SK", "DQ",  "H9", "D5",
                      "S5", "D10", "C9", "DK", "C7", "C4", "C8", "HA",  "D6",  "S7", "CQ",  "CJ", "DJ",
                      "D9", "D8",  "S9", "D3", "HJ", "S8", "HQ", "H3",  "SA",  "DA", "C10", "S4", "D2"};

struct HoldCase {
  const char* name;
  State start;
};

TEST(PyramidSolver, FindsTheWinsThatNeedAChosenCardKeptThroughTurns) {
  const std::vector<HoldCase> cases{
      {"a whole deal", *State::Deal(kHoldDeal, Difficulty::Hard)},
      // The 5 is chosen and the stock turned over the king of diamonds to the 8.
      {"a king turned up on the way",
       Table({{"HQ"}, {"S3", "H3"}, {"SA", "D10", "H10"}},
             {"CQ", "HK", "C8", "S10", "H9", "C3", "DK", "HA", "HJ", "S5", "D3"}, {}, {}, Difficulty::Hard,
             2)},
  };
  for (const HoldCase& c : cases) {
    SolverOptions noHolds;
    noHolds.holds = false;
    EXPECT_EQ(Solve(c.start, noHolds).verdict, Verdict::NotWinnable) << c.name;
    const Solution found = Solve(c.start);
    ASSERT_EQ(found.verdict, Verdict::Winnable) << c.name;
    EXPECT_TRUE(PlayOut(c.start, found.moves, c.name).Cleared()) << c.name;
    // Somewhere a card is chosen, the stock turned over it, and then it pairs from under the top.
    bool held = false;
    State s = c.start;
    for (const Move& m : found.moves) {
      if (m.kind == MoveKind::Pair && s.Find(m.partner).pile == Pile::Waste && !s.Reachable(m.partner))
        held = true;
      s.Apply(m);
    }
    EXPECT_TRUE(held) << c.name;
  }
}

// A position where a search that kept the later pass of a position it had seen twice, rather
// than the earlier, would call a won game lost: S2 is chosen under the waste's top, two
// passes are left, and the answer is what trying every input says.
TEST(PyramidSolver, AgreesWithAPlainSearchWhereTheSamePositionComesInTwoPasses) {
  State s = Table({{"CJ"}, {"C7", "H9"}, {"DQ", "C6", "S3"}, {"S8", "C5", "C8", "D8"}},
                  {"C3", "S4", "SK", "H8", "D6", "CK", "D5", "D10", "DA"}, {"H5"}, {"D9", "S2", "S7"},
                  Difficulty::Hard);
  s.selected = C("S2");
  PlainSearch plain(2000000);
  const std::optional<bool> truth = plain.Winnable(s);
  ASSERT_EQ(truth, std::optional<bool>(true));
  SolverOptions bare;
  bare.safeMoves = false;
  bare.deadEnds = false;
  for (const SolverOptions& options : {SolverOptions{}, bare}) {
    const Solution found = Solve(s, options);
    ASSERT_EQ(found.verdict, Verdict::Winnable) << (options.deadEnds ? "" : "without shortcuts");
    EXPECT_TRUE(PlayOut(s, found.moves, "two passes").Cleared());
  }
}

TEST(PyramidSolver, ASearchInSlicesEndsAsOneRunDoes) {
  const std::vector<State> states{
      *State::Deal(kHoldDeal, Difficulty::Hard), *State::Deal(kHoldDeal, Difficulty::Easy),
      State::Deal(ShuffledDeck(3), Difficulty::Hard), State::Deal(ShuffledDeck(4), Difficulty::Hard)};
  for (std::size_t i = 0; i < states.size(); ++i) {
    Solver whole(states[i]);
    whole.Run();
    Solver sliced(states[i]);
    int slices = 0;
    while (!sliced.Step(500)) {
      EXPECT_FALSE(sliced.Done());
      EXPECT_EQ(sliced.verdict(), Verdict::Unknown);
      ++slices;
    }
    EXPECT_TRUE(sliced.Done());
    EXPECT_EQ(sliced.verdict(), whole.verdict()) << "state " << i;
    EXPECT_EQ(sliced.moves(), whole.moves()) << "state " << i;
    EXPECT_EQ(sliced.nodes(), whole.nodes()) << "state " << i;
    EXPECT_LE(sliced.nodes(), static_cast<std::uint64_t>(slices + 1) * 500u + 500u) << "state " << i;
  }
}

TEST(PyramidSolver, AnswersUnknownWhenTheBudgetRunsOut) {
  SolverOptions tight;
  tight.nodeBudget = 200;
  Solver solver(*State::Deal(kHoldDeal, Difficulty::Hard), tight);
  solver.Run();
  EXPECT_TRUE(solver.Done());
  EXPECT_EQ(solver.verdict(), Verdict::Unknown);
  EXPECT_TRUE(solver.moves().empty());
  EXPECT_LE(solver.nodes(), 200u + 100u);
}

TEST(PyramidSolver, AClearedTableIsWonAndATableNoGameLaysOutIsUnknown) {
  const Solution cleared = Solve(Table({}, {"S2"}, {}, {"S3"}));
  EXPECT_EQ(cleared.verdict, Verdict::Winnable);
  EXPECT_TRUE(cleared.moves.empty());
  EXPECT_EQ(Solve(Table({{"S6"}}, {}, {"H7", "D7"})).verdict,
            Verdict::Unknown);  // two cards beside the stock
}

}  // namespace
}  // namespace pyramid_model_test
