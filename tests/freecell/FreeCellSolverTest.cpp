// The FreeCell solver: its winning lines are moves the table allows, with the automatic ones
// where the auto-move rule plays them, and end won; deal 11982 is proved lost; its verdicts
// match a plain search over every move on small tables; and a search spread over slices ends
// as one run does.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_set>

#include "freecell/FreeCellModelFixture.h"
#include "freecell/model/FreeCellSolver.h"

namespace freecell_model_test {
namespace {

// Plays the line: each player's move must be one the state offers, and the automatic ones
// exactly those the rule plays after it. Returns the state at the end.
State PlayOut(State s, const std::vector<Move>& line, const std::string& where) {
  std::size_t i = 0;
  const auto automatic = [&] {
    while (const std::optional<Move> m = s.AutoMove()) {
      EXPECT_TRUE(i < line.size() && line[i] == *m) << where << ": move " << i << " should be " << m->Text();
      if (i >= line.size() || !(line[i] == *m)) return false;
      s.Apply(line[i++]);
    }
    return true;
  };
  if (!automatic()) return s;
  while (i < line.size()) {
    const std::vector<Move> legal = s.LegalMoves();
    const bool offered = !line[i].automatic && std::find(legal.begin(), legal.end(), line[i]) != legal.end();
    EXPECT_TRUE(offered) << where << ": move " << i << " " << line[i].Text() << "\n" << s.Text();
    if (!offered) return s;
    s.Apply(line[i++]);
    if (!automatic()) return s;
  }
  return s;
}

TEST(FreeCellSolver, WinningLinesAreMovesOfTheTableThatWinTheDeal) {
  for (std::uint32_t deal = 1; deal <= 30; ++deal)
    for (const Difficulty d : {Difficulty::Easy, Difficulty::Hard}) {
      const std::string where = "deal " + std::to_string(deal) + (d == Difficulty::Easy ? " easy" : " hard");
      const State start = State::Classic(deal, d);
      const Solution s = Solve(start);
      // Every easy deal here is won; a few hard ones are too hard for the budget.
      if (d == Difficulty::Easy) { EXPECT_EQ(s.verdict, Verdict::Winnable) << where; }
      if (s.verdict == Verdict::Unknown) continue;
      if (s.verdict == Verdict::NotWinnable) {
        EXPECT_TRUE(s.moves.empty()) << where;
        continue;
      }
      EXPECT_TRUE(PlayOut(start, s.moves, where).Won()) << where;
    }
}

TEST(FreeCellSolver, Deal11982IsProvedLost) {
  const Solution s = Solve(State::Classic(11982, Difficulty::Easy));
  EXPECT_EQ(s.verdict, Verdict::NotWinnable);
  EXPECT_TRUE(s.moves.empty());
}

TEST(FreeCellSolver, AGameInProgressIsSolvedFromWhereItStands) {
  State s = State::Classic(617, Difficulty::Easy);
  const std::vector<Move> first = Solve(s).moves;
  // Some moves of its own line, then the solver again.
  for (std::size_t i = 0; i < 20; ++i) s.Apply(first[i]);
  const Solution rest = Solve(s);
  ASSERT_EQ(rest.verdict, Verdict::Winnable);
  EXPECT_TRUE(PlayOut(s, rest.moves, "deal 617 after 20 moves").Won());
}

TEST(FreeCellSolver, AWonTableNeedsNoMovesAndAStuckOneIsLost) {
  const Solution won = Solve(Table({{"SK"}}, {"", "", "", ""}, {12, 13, 13, 13}));
  EXPECT_EQ(won.verdict, Verdict::Winnable);
  ASSERT_EQ(won.moves.size(), 1u);
  EXPECT_TRUE(won.moves[0].automatic);
  // No cell and no line free, and no card can go anywhere: the two kings bury what they need.
  const Solution stuck = Solve(Table(
      {{"SA", "HK"}, {"HA", "SK"}, {"DA", "CK"}, {"CA", "DK"}, {"S2"}, {"H2"}, {"D2"}, {"C2"}}, {}, {}));
  EXPECT_EQ(stuck.verdict, Verdict::NotWinnable);
}

TEST(FreeCellSolver, ASmallBudgetEndsUnknownAndSlicesEndAsOneRun) {
  const State deal = State::Classic(11982, Difficulty::Easy);
  SolverOptions small;
  small.nodeBudget = 500;
  EXPECT_EQ(Solve(deal, small).verdict, Verdict::Unknown);

  for (const std::uint32_t n : {11982u, 617u}) {
    const State start = State::Classic(n, Difficulty::Easy);
    const Solution whole = Solve(start);
    Solver sliced(start);
    int slices = 0;
    while (!sliced.Step(100)) ++slices;
    EXPECT_GT(slices, 5) << n;
    EXPECT_EQ(sliced.verdict(), whole.verdict) << n;
    EXPECT_EQ(sliced.moves(), whole.moves) << n;
    EXPECT_EQ(sliced.nodes(), whole.nodes) << n;
  }
}

// The whole state as bytes, every line and cell in its place.
std::string Exact(const State& s) {
  std::string key;
  for (const auto& line : s.lines) {
    for (Card c : line) key += static_cast<char>(c.Code());
    key += '/';
  }
  for (const auto& c : s.cells) key += c ? static_cast<char>(c->Code()) : '-';
  return key;
}

// Winnable by trying every move the table allows, with no auto-move and no shortcuts.
bool PlainSearch(State s) {
  std::unordered_set<std::string> seen{Exact(s)};
  struct Frame {
    std::vector<Move> moves;
    std::size_t next = 0;
  };
  std::vector<Frame> stack{{s.LegalMoves()}};
  std::vector<Move> played;
  while (!stack.empty()) {
    if (s.Won()) return true;
    Frame& top = stack.back();
    if (top.next == top.moves.size()) {
      stack.pop_back();
      if (!played.empty()) {
        s.Revert(played.back());
        played.pop_back();
      }
      continue;
    }
    const Move m = top.moves[top.next++];
    s.Apply(m);
    if (!seen.insert(Exact(s)).second) {
      s.Revert(m);
      continue;
    }
    played.push_back(m);
    stack.push_back({s.LegalMoves()});
  }
  return false;
}

// The top cards of each suit, dealt at random onto the lines and cells: tables small enough to
// search every move of.
State SmallTable(std::mt19937& random) {
  State s;
  s.cellCount = static_cast<int>(random() % 4 == 0);
  std::vector<Card> left;
  for (int suit = 0; suit < kSuits; ++suit) {
    const int home = 6 + static_cast<int>(random() % 3);
    s.foundations[static_cast<std::size_t>(suit)] = static_cast<std::uint8_t>(home);
    for (int rank = home + 1; rank <= 13; ++rank) left.emplace_back(suit, rank);
  }
  std::shuffle(left.begin(), left.end(), random);
  // Every line gets a card first: with no empty line the table can block.
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (i < static_cast<std::size_t>(kLines)) s.lines[i].push_back(left[i]);
    else if (s.cellCount > 0 && !s.cells[0] && random() % 4 == 0) s.cells[0] = left[i];
    else s.lines[random() % kLines].push_back(left[i]);
  }
  return s;
}

TEST(FreeCellSolver, VerdictsMatchASearchOfEveryMoveOnSmallTables) {
  std::mt19937 random(11);
  int won = 0, lost = 0;
  for (int k = 0; k < 300; ++k) {
    const State s = SmallTable(random);
    const bool winnable = PlainSearch(s);
    const Solution solved = Solve(s);
    ASSERT_EQ(solved.verdict, winnable ? Verdict::Winnable : Verdict::NotWinnable) << s.Text();
    if (winnable) {
      EXPECT_TRUE(PlayOut(s, solved.moves, "table " + std::to_string(k)).Won()) << s.Text();
      ++won;
    } else {
      ++lost;
    }
  }
  // The tables hold both kinds.
  EXPECT_GT(won, 10);
  EXPECT_GT(lost, 2);
}

}  // namespace
}  // namespace freecell_model_test
