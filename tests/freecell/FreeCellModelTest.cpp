// The FreeCell rules on plain values, without a scene: the classic deal numbers, the run limit
// of free cells and empty lines, what may go on a line, a cell and a foundation, the cards
// that go home by themselves, what a tap does, and every move taken back exactly.
#include <gtest/gtest.h>

#include <random>

#include "freecell/FreeCellModelFixture.h"

namespace freecell_model_test {
namespace {

// --- the deal numbers ---

// The rows as players write them down, rank then suit, T for ten.
Names Row(const State& s, std::size_t row) {
  Names out;
  for (const auto& line : s.lines) {
    // Lines may differ in length, and a short one is skipped rather than padded. In a full deal
    // the first four lines hold seven cards and the others six, so row 6 gives four names.
    if (row >= line.size()) continue;
    const std::string name = line[row].Name();
    // Card names put the suit first and spell the ten out, so the two parts change places here:
    // "S10" becomes "TS" and "H8" becomes "8H".
    const std::string rank = name.substr(1) == "10" ? "T" : name.substr(1);
    out.push_back(rank + name.substr(0, 1));
  }
  return out;
}

TEST(FreeCellDeal, DealsOneAnd617AreTheOnesPlayersKnow) {
  // Each inner list reads across the lines, left to right, starting with the deepest card of every
  // line. These strings are in the order Row writes, not the one Card::FromName reads.
  const std::vector<std::pair<std::uint32_t, std::vector<Names>>> deals{
      {1,
       {{"JD", "2D", "9H", "JC", "5D", "7H", "7C", "5H"},
        {"KD", "KC", "9S", "5S", "AD", "QC", "KH", "3H"},
        {"2S", "KS", "9D", "QD", "JS", "AS", "AH", "3C"},
        {"4C", "5C", "TS", "QH", "4H", "AC", "4D", "7S"},
        {"3S", "TD", "4S", "TH", "8H", "2C", "JH", "7D"},
        {"6D", "8S", "8D", "QS", "6C", "3D", "8C", "TC"},
        {"6S", "9C", "2H", "6H"}}},
      {617,
       {{"7D", "AD", "5C", "3S", "5S", "8C", "2D", "AH"},
        {"TD", "7S", "QD", "AC", "6D", "8H", "AS", "KH"},
        {"TH", "QC", "3H", "9D", "6S", "8D", "3D", "TC"},
        {"KD", "5H", "9S", "3C", "8S", "7H", "4D", "JS"},
        {"4C", "QS", "9C", "9H", "7C", "6H", "2C", "2S"},
        {"4S", "TS", "2H", "5D", "JC", "6C", "JH", "QH"},
        {"JD", "KS", "KC", "4H"}}},
  };
  for (const auto& [deal, rows] : deals) {
    const State s = State::Classic(deal, Difficulty::Easy);
    for (std::size_t r = 0; r < rows.size(); ++r)
      EXPECT_EQ(Row(s, r), rows[r]) << "deal " << deal << " row " << r;
    // The row checks look no further than the seventh row, so a card dealt beyond it would pass
    // them unseen. The sizes close that gap: 4 * 7 + 4 * 6 = 52.
    for (int i = 0; i < kLines; ++i) EXPECT_EQ(s.lines[static_cast<std::size_t>(i)].size(), i < 4 ? 7u : 6u);
  }
}

TEST(FreeCellDeal, EveryDealHoldsTheWholeDeckAndTheDifficultySetsOnlyTheCells) {
  // The two ends of the allowed range are dealt along with two numbers between them.
  for (const std::uint32_t deal : {kFirstDeal, 11982u, 32000u, kLastDeal}) {
    const std::vector<Card> deck = ClassicDeck(deal);
    std::array<int, cards::kDeckSize> seen{};
    // A card's code serves as an index here, so the 52 codes must run from 0 to 51. A count of 0
    // or 2 below shows a card missing or dealt twice.
    for (Card c : deck) ++seen[static_cast<std::size_t>(c.Code())];
    for (int n : seen) EXPECT_EQ(n, 1) << "deal " << deal;
    State easy = State::Classic(deal, Difficulty::Easy);
    const State hard = State::Classic(deal, Difficulty::Hard);
    EXPECT_EQ(easy.cellCount, 4);
    EXPECT_EQ(hard.cellCount, 2);
    // With the cell count levelled, whole-state equality proves that the difficulty changes
    // neither the order of the cards nor the lines they lie on.
    easy.cellCount = 2;
    EXPECT_EQ(easy, hard);
  }
  EXPECT_NE(ClassicDeck(1), ClassicDeck(2));
}

// --- the run limit ---

// A line of 12 in order, spades and hearts from the king down to H2, a card to put it on (or an
// empty line), `free` of four cells free and `empty` empty lines besides.
State RunTable(int free, int empty, bool ontoEmpty, int runLength) {
  // Odd ranks are spades and even ones hearts, so any number of cards taken from the H2 end is a
  // proper run by itself. One line therefore serves for every length tried.
  std::vector<Names> lines{{"SK", "HQ", "SJ", "H10", "S9", "H8", "S7", "H6", "S5", "H4", "S3", "H2"}};
  // The run's deepest card is red when its length is odd: it goes on a black card one above.
  const int rank = runLength + 2;
  // A run of 3 is H4, S3, H2, whose target is C5: rank 3 + 2 = 5, found at index 4 of the rank
  // names. Targets are clubs or diamonds, so they can't repeat a card of the run's line.
  const std::string target =
      (runLength % 2 ? "C" : "D") + std::string(cards::kRankNames[static_cast<std::size_t>(rank - 1)]);
  lines.push_back(ontoEmpty ? Names{} : Names{target});
  const int filled = kLines - 2 - (ontoEmpty ? empty - 1 : empty);
  // The same ace on several lines is no real deal, but these cards only keep their lines from
  // being empty. The card being moved still occurs once, so looking it up by name stays
  // unambiguous.
  for (int i = 0; i < filled; ++i) lines.push_back({"DA"});
  while (lines.size() < static_cast<std::size_t>(kLines)) lines.push_back({});
  Names cells{"", "", "", ""};
  for (int i = 0; i < 4 - free; ++i) cells[static_cast<std::size_t>(i)] = "CA";
  return Table(lines, cells);
}

TEST(FreeCellRules, ARunMovesAsFarAsFreeCellsAndEmptyLinesAllow) {
  struct Case {
    int free, empty;
    bool ontoEmpty;
    int limit;
  };
  // The limit is (free + 1) doubled for each empty line, where an empty destination doesn't count.
  // Two free cells and one empty line give 3 * 2 = 6 onto a card; two free cells and two empty
  // lines, one of them the destination, also give 6.
  const std::vector<Case> cases{
      {0, 0, false, 1},  {1, 0, false, 2}, {2, 0, false, 3}, {4, 0, false, 5},  {0, 1, false, 2},
      {2, 1, false, 6},  {0, 2, false, 4}, {1, 2, false, 8}, {3, 2, false, 16}, {0, 3, false, 8},
      {4, 3, false, 40}, {0, 1, true, 1},  {3, 1, true, 4},  {1, 2, true, 4},   {2, 2, true, 6},
      {4, 2, true, 10},  {0, 3, true, 4},  {4, 3, true, 20},
  };
  for (const Case& c : cases) {
    const std::string where = std::to_string(c.free) + " free cells, " + std::to_string(c.empty) +
                              " empty lines" + (c.ontoEmpty ? ", onto an empty line" : "");
    const State s = RunTable(c.free, c.empty, c.ontoEmpty, 1);
    // These two checks hold RunTable to what was asked of it; without them a wrongly built table
    // would look like a wrong limit.
    ASSERT_EQ(s.FreeCells(), c.free) << where;
    ASSERT_EQ(s.EmptyLines(), c.empty) << where;
    EXPECT_EQ(s.MaxRun(c.ontoEmpty), c.limit) << where;
    // The run of the limit goes, one card more does not (the run holds 12).
    for (const int length : {c.limit, c.limit + 1}) {
      // Twelve cards would start with the king, and no card is one higher to put it on. For limits
      // above 11 neither length is tried, and MaxRun alone is checked.
      if (length > 11) continue;
      const State t = RunTable(c.free, c.empty, c.ontoEmpty, length);
      // The run is named by its deepest card: with 12 cards on the line, a length of 3 picks index
      // 9, which is H4.
      const Card first = t.lines[0][t.lines[0].size() - static_cast<std::size_t>(length)];
      // Colour, rank and order fit at both lengths, so only the number of cards can decide between
      // them.
      EXPECT_EQ(t.MoveTo(first, Spot::Line, 1).has_value(), length == c.limit)
          << where << ", " << length << " cards";
    }
  }
}

// --- where a card may go ---

TEST(FreeCellRules, LinesTakeTheOtherColourOneLowerCellsOneCardFoundationsTheirSuitInOrder) {
  struct Case {
    const char* what;
    State s;
    const char* card;
    Spot to;
    int index;
    bool allowed;
  };
  const Names freeCells{"", "", "", ""};
  const std::vector<Case> cases{
      {"red on black one higher", Table({{"S9"}, {"H8"}}), "H8", Spot::Line, 0, true},
      {"same colour", Table({{"S9"}, {"C8"}}), "C8", Spot::Line, 0, false},
      {"two lower", Table({{"S9"}, {"H7"}}), "H7", Spot::Line, 0, false},
      {"one higher", Table({{"S9"}, {"H10"}}), "H10", Spot::Line, 0, false},
      {"any card onto an empty line", Table({{"S9"}, {"D4", "HQ"}}), "HQ", Spot::Line, 2, true},
      {"a run out of order", Table({{"S9"}, {"H8", "S7", "C6"}}), "H8", Spot::Line, 0, false},
      {"a run in order", Table({{"S9"}, {"H8", "C7", "D6"}}), "H8", Spot::Line, 0, true},
      {"a card under others to a cell", Table({{"S9", "H8"}}), "S9", Spot::Cell, 0, false},
      {"the top card to a free cell", Table({{"S9", "H8"}}), "H8", Spot::Cell, 3, true},
      {"into a taken cell", Table({{"S9", "H8"}}, {"", "", "", "CA"}), "H8", Spot::Cell, 3, false},
      {"past the cells of HARD", Table({{"S9", "H8"}}, {"", ""}), "H8", Spot::Cell, 2, false},
      {"a cell's card to another cell", Table({{}}, {"H8", "", "", ""}), "H8", Spot::Cell, 1, false},
      {"a cell's card onto a line", Table({{"S9"}}, {"H8", "", "", ""}), "H8", Spot::Line, 0, true},
      {"an ace home", Table({{"D5", "HA"}}), "HA", Spot::Foundation, 3, true},
      {"an ace to another suit's foundation", Table({{"D5", "HA"}}), "HA", Spot::Foundation, 1, false},
      {"a two before its ace", Table({{"H2"}}), "H2", Spot::Foundation, 3, false},
      {"the next of its suit", Table({{"H2"}}, freeCells, {0, 0, 0, 1}), "H2", Spot::Foundation, 3, true},
      {"a card under others home", Table({{"HA", "S9"}}), "HA", Spot::Foundation, 3, false},
      {"a cell's card home", Table({{}}, {"", "S3", "", ""}, {2, 0, 0, 0}), "S3", Spot::Foundation, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.s.MoveTo(C(c.card), c.to, c.index).has_value(), c.allowed) << c.what;
}

TEST(FreeCellRules, CardsGoHomeByThemselvesOnlyWhenNoLineCanNeedThem) {
  struct Case {
    std::array<std::uint8_t, kSuits> home;  // S, D, C, H
    const char* card;
    bool goes;
  };
  // A card waits until both foundations of the other colour are at most one rank behind it: S7
  // stays while H6 or D6 is out, since either could still go on it. The other suit of its own
  // colour doesn't matter, as H3 shows with diamonds at 0. Aces and twos needn't wait, because
  // only an ace could go on a two.
  const std::vector<Case> cases{
      {{0, 0, 0, 0}, "DA", true},      {{0, 0, 0, 1}, "H2", true},
      {{1, 0, 0, 0}, "S2", true},      {{0, 0, 0, 2}, "H3", false},  // the black twos could still go on it
      {{1, 0, 1, 2}, "H3", false},     {{2, 0, 1, 2}, "H3", false},
      {{2, 0, 2, 2}, "H3", true},      {{2, 1, 2, 2}, "H3", true},
      {{6, 5, 8, 4}, "S7", false},     {{6, 6, 8, 6}, "S7", true},
      {{12, 12, 12, 11}, "SK", false}, {{12, 12, 12, 12}, "SK", true},
      {{0, 0, 0, 0}, "H2", false},  // not its turn yet
  };
  for (const Case& c : cases) {
    // D10 lies underneath and the cells are free, so the card tested is the only one AutoMove can
    // pick, and its answer must agree with SafeHome.
    const State s = Table({{"D10", c.card}}, {"", "", "", ""}, c.home);
    EXPECT_EQ(s.SafeHome(C(c.card)), c.goes) << c.card;
    const std::optional<Move> m = s.AutoMove();
    EXPECT_EQ(m.has_value(), c.goes) << c.card;
    if (m) { EXPECT_TRUE(m->automatic && m->to == Spot::Foundation && m->card == C(c.card)) << c.card; }
  }
}

TEST(FreeCellRules, ATapSendsACardHomeElseOntoACardElseOntoAnEmptyLineElseIntoACell) {
  struct Case {
    const char* what;
    State s;
    const char* card;
    std::string move;  // as Move::Text writes it, "" for none
  };
  const std::vector<Case> cases{
      {"home first", Table({{"S2", "HA"}, {"C3"}}), "HA", "HA home"},
      {"onto a card before an empty line", Table({{"S9", "H8"}, {}, {"C9"}}), "H8", "H8 on line 3"},
      {"onto an empty line before a cell", Table({{"S9", "H8"}, {"D2"}}), "H8", "H8 on line 3"},
      {"a run onto an empty line", Table({{"S9", "H8", "C7"}, {"D2"}}), "H8", "H8 on line 3"},
      {"a lone card to a cell, not to another empty line", Table({{"H8"}, {"D2"}}), "H8", "H8 to cell 1"},
      {"into the first free cell",
       Table({{"S9", "H8"}, {"D2"}, {"D3"}, {"D4"}, {"D5"}, {"D6"}, {"D7"}, {"D8"}}, {"CA", "", "", ""}),
       "H8", "H8 to cell 2"},
      {"a card under others with nowhere to go",
       Table({{"S9", "H8"}, {"D2"}, {"D3"}, {"D4"}, {"D5"}, {"D6"}, {"D7"}, {"D8"}}), "S9", ""},
      {"a cell's card onto a card", Table({{"S9"}, {"D2"}}, {"", "H8", "", ""}), "H8", "H8 on line 1"},
  };
  for (const Case& c : cases) {
    const std::optional<Move> m = c.s.TapMove(C(c.card));
    EXPECT_EQ(m ? m->Text() : "", c.move) << c.what;
  }
}

// --- moves taken back ---

TEST(FreeCellRules, EveryMoveIsWhatItsTextSaysAndRevertTakesItBackExactly) {
  // The seed is fixed and moves are picked by remainder, not by a library distribution, so a
  // failure repeats with the same moves.
  std::mt19937 random(7);
  for (const std::uint32_t deal : {1u, 617u, 11982u})
    for (const Difficulty d : {Difficulty::Easy, Difficulty::Hard}) {
      const State start = State::Classic(deal, d);
      State s = start;
      std::vector<Move> played;
      std::vector<State> before;
      for (int step = 0; step < 200; ++step) {
        const std::vector<Move> legal = s.LegalMoves();
        if (legal.empty()) break;
        // Three sources must agree on each move: the list, MoveTo from card and destination, and
        // ParseMove from the text. Whole moves are compared, so a wrong count or origin shows as
        // well.
        for (const Move& m : legal) {
          // Each move the list offers is the one the rules make of its card and destination.
          ASSERT_EQ(s.MoveTo(m.card, m.to, m.toIndex), m) << m.Text() << "\n" << s.Text();
          ASSERT_EQ(ParseMove(s, m.Text()), m) << m.Text();
        }
        const Move m = legal[random() % legal.size()];
        // The copy is taken before Apply, so before[i] is the table that reverting move i must
        // restore.
        before.push_back(s);
        s.Apply(m);
        played.push_back(m);
      }
      // Moves come back newest first, since each Revert expects the table its own move left. The
      // index is unsigned: testing it before the decrement lets the body run down to 0 and skips
      // the loop when nothing was played.
      for (std::size_t i = played.size(); i-- > 0;) {
        s.Revert(played[i]);
        ASSERT_EQ(s, before[i]) << "deal " << deal << ", move " << i << " " << played[i].Text();
      }
      EXPECT_EQ(s, start);
    }
}

TEST(FreeCellRules, MoveTextsThatNameNoLegalMoveAreRefused) {
  // Two cells make "cell 3" out of range, and H8 on S9 is a legal move. The two texts accepted
  // first show that the refusals below come from the wording or the rules, not from a table
  // without moves.
  const State s = Table({{"S9"}, {"H8"}}, {"", ""});
  EXPECT_TRUE(ParseMove(s, "H8 on line 1"));
  EXPECT_TRUE(ParseMove(s, "H8 to cell 2"));
  for (const char* text : {"", "H8", "H8 on line", "H8 on line 0", "H8 on line 9", "H8 on line 1x",
                           "H8 to cell 3", "H8 home", "X8 on line 1", "H8 onto line 1", "S9 on line 2"})
    EXPECT_FALSE(ParseMove(s, text)) << "'" << text << "'";
}

TEST(FreeCellRules, TheGameIsWonWhenEveryFoundationHoldsItsKing) {
  EXPECT_TRUE(Table({}, {"", "", "", ""}, {13, 13, 13, 13}).Won());
  // Hearts stop at the queen while their king still lies on a line: 51 cards home is not a win.
  EXPECT_FALSE(Table({{"HK"}}, {"", "", "", ""}, {13, 13, 13, 12}).Won());
}

}  // namespace
}  // namespace freecell_model_test
