// The Pyramid rules on plain values, without a scene: card values and the sum of 13, the deal,
// taps (kings, choosing, pairs), uncovering, turns, restacks and the round limit, the clear,
// and every move taken back exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "pyramid/PyramidModelFixture.h"

namespace pyramid_model_test {
namespace {

// --- values and pairs ---

TEST(PyramidRules, RankTextsReadAsTheTableReadsThem) {
  // The last entry is a 1 and the letter O, not a ten. A text that is no rank must read as 0, and
  // so must the empty one.
  const std::vector<std::pair<std::string, int>> cases{{"A", 1},  {"2", 2},  {"9", 9}, {"10", 10}, {"J", 11},
                                                       {"Q", 12}, {"K", 13}, {"X", 0}, {"", 0},    {"1O", 0}};
  for (const auto& [text, value] : cases) EXPECT_EQ(ValueOf(text), value) << "'" << text << "'";
  // A name is one suit letter and then the rank text, so dropping the first character leaves what
  // ValueOf reads. Both ways to a value must agree for all 52 cards.
  for (const Card c : GeneratedDeck()) EXPECT_EQ(Value(c), ValueOf(c.Name().substr(1))) << c.Name();
}

TEST(PyramidRules, ExactlyTheSixPairsAndTheKingsMakeThirteen) {
  // Each pair is written smaller value first, which is why the lookup below sorts a and b. A king
  // is in no pair, so MakeThirteen must refuse it with every partner.
  const std::set<std::pair<int, int>> pairs{{1, 12}, {2, 11}, {3, 10}, {4, 9}, {5, 8}, {6, 7}};
  // The loops cover the full square, so 5+8 and 8+5 are both asked. The suits differ to keep the
  // two cards distinct even when a equals b.
  for (int a = 1; a <= 13; ++a) {
    EXPECT_EQ(IsKing(Card(0, a)), a == 13);
    for (int b = 1; b <= 13; ++b)
      EXPECT_EQ(MakeThirteen(Card(0, a), Card(3, b)), pairs.count({std::min(a, b), std::max(a, b)}) == 1)
          << a << "+" << b;
  }
}

// --- the deal ---

TEST(PyramidRules, TheGeneratedDeckDealsTheRowsAndStockOfTheTable) {
  const State s = State::Deal(GeneratedDeck(), Difficulty::Easy);
  // The deck is dealt from its end, one column at a time: HK to H7 fill column 0 of rows 0 to 6,
  // H6 to HA column 1 of rows 1 to 6, CK to C9 column 2, and so on until DQ lands alone in column
  // 6.
  const std::vector<Names> rows{{"HK"},
                                {"HQ", "H6"},
                                {"HJ", "H5", "CK"},
                                {"H10", "H4", "CQ", "C8"},
                                {"H9", "H3", "CJ", "C7", "C4"},
                                {"H8", "H2", "C10", "C6", "C3", "CA"},
                                {"H7", "HA", "C9", "C5", "C2", "DK", "DQ"}};
  for (int k = 0; k < kRows; ++k) {
    EXPECT_EQ(RowNames(s, k), rows[static_cast<std::size_t>(k)]) << "row " << k;
    for (std::size_t j = 0; j < s.rows[static_cast<std::size_t>(k)].size(); ++j) {
      EXPECT_EQ(s.rows[static_cast<std::size_t>(k)][j].column, j);
      EXPECT_EQ(s.rows[static_cast<std::size_t>(k)][j].front, k == 6) << "row " << k;
    }
  }
  // The pyramid takes 7+6+5+4+3+2+1 = 28 of the 52 cards. The other 24 keep their deck order, SA
  // to SK and then DA to DJ.
  ASSERT_EQ(s.stock.size(), 24u);
  EXPECT_EQ(s.stock.front().Name(), "SA");
  EXPECT_EQ(s.stock.back().Name(), "DJ");  // the first card to turn
  EXPECT_TRUE(s.beside.empty());
  EXPECT_TRUE(s.waste.empty());
  EXPECT_EQ(s.roundCount, 1);
  EXPECT_FALSE(s.selected);
}

TEST(PyramidRules, TheDifficultySetsOnlyTheRoundLimit) {
  const std::vector<Card> deck = ShuffledDeck(5);
  State easy = State::Deal(deck, Difficulty::Easy);
  const State hard = State::Deal(deck, Difficulty::Hard);
  EXPECT_EQ(easy.roundTimes, 0);
  EXPECT_EQ(hard.roundTimes, 3);
  // With the one expected difference evened out, the comparison covers the rest of the state at
  // once. A limit of 0 means passes without end.
  easy.roundTimes = 3;
  EXPECT_EQ(easy, hard);
}

TEST(PyramidRules, TheDealFromNamesTakesOnlyCardNames) {
  Names deck;
  for (const Card c : ShuffledDeck(2)) deck.push_back(c.Name());
  const std::optional<State> s = State::Deal(deck, Difficulty::Hard);
  ASSERT_TRUE(s);
  EXPECT_EQ(*s, State::Deal(ShuffledDeck(2), Difficulty::Hard));
  // A jack is written "J", so "S11" names no card. One bad name among the 52 must turn down the
  // whole deck rather than deal a gap.
  deck[7] = "S11";
  EXPECT_FALSE(State::Deal(deck, Difficulty::Hard));
}

// --- taps ---

// A table with a 5, a 9, a 4, a king and an 8 free in the bottom row, a Q on the waste, an A
// beside the stock and a 2 under the Q.
State TapTable() {
  // Lists of the waste start with its top card, so CQ lies on D2. H10 in column 0 of row 5 is
  // covered by columns 0 and 1 of row 6, which are S5 and S9.
  return Table({{}, {}, {}, {}, {}, {"H10", "", "", "", "", ""}, {"S5", "S9", "S4", "SK", "D8", "C7", "H6"}},
               {"D3", "C2"}, {"HA"}, {"CQ", "D2"});
}

struct TapCase {
  const char* name;
  Names taps;
  MoveKind lastKind;
  Names gone;  // cards no longer on the table
  // The card still chosen after the last tap; none means that nothing may be chosen.
  std::optional<std::string> selected;
};

TEST(PyramidRules, TapsRemoveKingsChooseCardsAndPairThirteen) {
  const std::vector<TapCase> cases{
      {"a king goes at once", {"SK"}, MoveKind::King, {"SK"}, {}},
      {"a king goes and the chosen card stays chosen", {"S5", "SK"}, MoveKind::King, {"SK"}, "S5"},
      {"no 13: the second card is the choice", {"S5", "S9"}, MoveKind::Select, {}, "S9"},
      {"then a 4 takes the 9 and itself", {"S5", "S9", "S4"}, MoveKind::Pair, {"S9", "S4"}, {}},
      {"the same card twice lets it go", {"S5", "S5"}, MoveKind::Deselect, {}, {}},
      {"a Q on the waste and the A beside the stock", {"CQ", "HA"}, MoveKind::Pair, {"CQ", "HA"}, {}},
      {"the A beside the stock and the Q on the waste", {"HA", "CQ"}, MoveKind::Pair, {"CQ", "HA"}, {}},
      {"two cards of the bottom row", {"H6", "C7"}, MoveKind::Pair, {"H6", "C7"}, {}},
      {"a 5 and an 8 of the bottom row", {"D8", "S5"}, MoveKind::Pair, {"S5", "D8"}, {}},
  };
  for (const TapCase& c : cases) {
    State s = TapTable();
    // Kept to tell a card that a tap removed from one that was not on this table to begin with.
    const State before = s;
    std::optional<Move> last;
    for (const std::string& tap : c.taps) {
      // Click only works out the move and leaves the table as it is; Apply carries it out. Each
      // tap is therefore judged on the table the previous one left.
      last = s.Click(C(tap));
      ASSERT_TRUE(last) << c.name << ": " << tap;
      s.Apply(*last);
    }
    EXPECT_EQ(last->kind, c.lastKind) << c.name;
    // The whole deck is gone through, not just the cards named in the case, so a move that takes
    // one card too many fails as well.
    for (const Card card : GeneratedDeck()) {
      const bool wasThere = before.Find(card).pile != Pile::None;
      const bool gone = std::count(c.gone.begin(), c.gone.end(), card.Name()) == 1;
      EXPECT_EQ(s.Find(card).pile != Pile::None, wasThere && !gone) << c.name << ": " << card.Name();
    }
    EXPECT_EQ(s.selected ? std::optional<std::string>(s.selected->Name()) : std::nullopt, c.selected)
        << c.name;
  }
}

TEST(PyramidRules, TapsThatDoNothing) {
  const State s = TapTable();
  // H10 lies face down under S5; D2 lies under the waste's top; D3 and C2 are in the stock;
  // SA is not on the table.
  for (const char* name : {"H10", "D2", "D3", "C2", "SA"}) {
    EXPECT_FALSE(s.Click(C(name))) << name;
    EXPECT_FALSE(s.Reachable(C(name))) << name;
  }
  EXPECT_FALSE(s.FaceUp(C("H10")));
  // Face up and reachable are different things: D2 shows its face in the waste but cannot be
  // tapped while CQ lies on it.
  EXPECT_TRUE(s.FaceUp(C("D2")));
  EXPECT_FALSE(s.FaceUp(C("D3")));
}

TEST(PyramidRules, AChosenWasteCardUnderANewerOneStillPairs) {
  // D5 chosen on the waste's top, then a turn lays CJ onto it.
  State s = Table({{}, {}, {}, {}, {}, {}, {"", "", "", "S8", "", "", ""}}, {"S3"}, {"CJ"}, {"D5"});
  s.Apply(*s.Click(C("D5")));
  // The turn moves CJ onto D5 and brings S3 up beside the stock. The choice has to outlive this,
  // although a new tap on D5 would now do nothing.
  s.Apply(*s.TurnMove());
  ASSERT_EQ(NamesOf(s.waste), (Names{"CJ", "D5"}));
  EXPECT_FALSE(s.Reachable(C("D5")));
  ASSERT_EQ(s.selected, C("D5"));
  const std::optional<Move> pair = s.Click(C("S8"));
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->kind, MoveKind::Pair);
  s.Apply(*pair);
  // The pair, 5 + 8, takes D5 from under CJ, so a removal from the waste cannot assume that it
  // takes the top card.
  EXPECT_EQ(NamesOf(s.waste), Names{"CJ"});
  EXPECT_TRUE(s.Cleared());
}

// --- uncovering ---

struct UncoverCase {
  const char* name;
  std::vector<Names> rows;
  Names taps;
  Names upAfter;    // face-down cards that are face up after the taps
  Names downAfter;  // and those still face down
};

// The card at column j of a row is covered by columns j and j+1 of the next row. In the row of
// three, taking columns 0 and 1 bares S2 at column 0, while S3 at column 1 still has column 2 on
// it.
TEST(PyramidRules, ACardTurnsUpWhenTheLastCardRestingOnItGoes) {
  const std::vector<UncoverCase> cases{
      {"the top card waits for both cards of row 1", {{"S4"}, {"SK", "HK"}}, {"SK"}, {}, {"S4"}},
      {"the second card of row 1 turns up the top", {{"S4"}, {"SK", "HK"}}, {"SK", "HK"}, {"S4"}, {}},
      {"a pair takes both cards resting on one", {{"S4"}, {"S5", "H8"}}, {"S5", "H8"}, {"S4"}, {}},
      {"a middle card waits for its right neighbour's cover",
       {{}, {"S2", "S3"}, {"S6", "H7", "D9"}},
       {"S6", "H7"},
       {"S2"},
       {"S3"}},
      {"kings go one by one from a row of three",
       {{}, {"S2", "S3"}, {"SK", "HK", "DK"}},
       {"HK", "SK"},
       {"S2"},
       {"S3"}},
  };
  for (const UncoverCase& c : cases) {
    State s = Table(c.rows);
    for (const std::string& tap : c.taps) {
      // The first tap of a pair gives a Select and the second the Pair; both must be applied, or
      // the second tap would find nothing chosen.
      const std::optional<Move> m = s.Click(C(tap));
      ASSERT_TRUE(m) << c.name << ": " << tap;
      s.Apply(*m);
    }
    for (const std::string& n : c.upAfter) EXPECT_TRUE(s.FaceUp(C(n))) << c.name << ": " << n;
    for (const std::string& n : c.downAfter) EXPECT_FALSE(s.FaceUp(C(n))) << c.name << ": " << n;
  }
}

// --- the stock ---

TEST(PyramidRules, TurnsTakeTheStocksLastCardAndLayTheOneBesideOnTheWaste) {
  State s = State::Deal(GeneratedDeck(), Difficulty::Easy);
  s.Apply(*s.TurnMove());
  EXPECT_EQ(NamesOf(s.beside), Names{"DJ"});
  EXPECT_EQ(s.stock.size(), 23u);
  EXPECT_TRUE(s.waste.empty());
  // The second turn does two things: DJ goes from beside the stock to the waste, and D10 takes its
  // place.
  s.Apply(*s.TurnMove());
  EXPECT_EQ(NamesOf(s.beside), Names{"D10"});
  EXPECT_EQ(NamesOf(s.waste), Names{"DJ"});
  // D10 paired away: the next turn moves nothing onto the waste.
  State paired = Table({{}, {}, {}, {}, {}, {}, {"S3"}}, NamesOf(s.stock), {"D10"}, {"DJ"});
  // S3 is chosen and D10 completes the 13, which empties the place beside the stock. The 22 cards
  // left in the stock now end in D9.
  paired.Apply(*paired.Click(C("S3")));
  paired.Apply(*paired.Click(C("D10")));
  ASSERT_TRUE(paired.beside.empty());
  paired.Apply(*paired.TurnMove());
  EXPECT_EQ(NamesOf(paired.beside), Names{"D9"});
  EXPECT_EQ(NamesOf(paired.waste), Names{"DJ"});
}

// The table shows a turn in two steps, the flight to the waste and then the card turned up.
TEST(PyramidRules, ATurnInItsTwoStepsIsTheWholeTurn) {
  struct StepCase {
    const char* name;
    Names beside, wasteMidway;
  };
  const std::vector<StepCase> cases{
      {"a card beside the stock flies to the waste first", {"C5"}, {"C5", "H6"}},
      {"nothing beside: the first step moves nothing", {}, {"H6"}},
  };
  for (const StepCase& c : cases) {
    const State before = Table({{"S3"}}, {"D4", "D7"}, c.beside, {"H6"});
    // The same Move value drives the whole turn, the two steps and the undo, so all of them must
    // read it alike.
    const Move turn = *before.TurnMove();
    State whole = before;
    whole.Apply(turn);
    State steps = before;
    steps.ApplyToWaste(turn);
    EXPECT_TRUE(steps.beside.empty()) << c.name;
    EXPECT_EQ(NamesOf(steps.waste), c.wasteMidway) << c.name;
    // Midway the stock still holds D7; it leaves in the second step, so a table drawn between the
    // steps must not count it as turned.
    EXPECT_EQ(steps.stock, before.stock) << c.name;
    steps.ApplyTurnUp(turn);
    EXPECT_EQ(steps, whole) << c.name;
    EXPECT_EQ(NamesOf(steps.beside), Names{"D7"}) << c.name;
    // One Undo takes back both steps together.
    steps.Undo(turn);
    EXPECT_EQ(steps, before) << c.name;
  }
}

TEST(PyramidRules, TheLastTurnHidesTheTurnButtonAndLeavesItsCardBeside) {
  State s = Table({{"S3"}}, {"D4"}, {"C5"}, {"H6"});
  EXPECT_TRUE(s.TurnShown());
  EXPECT_FALSE(s.CanRestack());  // the turn button lies over the restack button
  s.Apply(*s.TurnMove());
  EXPECT_FALSE(s.TurnShown());
  // D4 was the last card of the stock, so there is no further turn to push it onto the waste; it
  // stays beside until it is paired or restacked.
  EXPECT_FALSE(s.TurnMove());
  EXPECT_EQ(NamesOf(s.beside), Names{"D4"});
  EXPECT_EQ(NamesOf(s.waste), (Names{"C5", "H6"}));
}

struct RestackCase {
  const char* name;
  Difficulty difficulty;
  int roundCount;
  Names beside, waste;
  // Expected stock, with the next card to turn at the end.
  Names stockAfter;
  bool turnShownAfter, restackShownAfter;
};

// The new stock is the card beside followed by the waste from its top down. If SA was turned first
// and S6 last, the stock becomes S6 to SA, and since turns take from the back, SA comes first
// again.
TEST(PyramidRules, RestacksGiveTheStockBackInTheOrderItWasTurned) {
  const std::vector<RestackCase> cases{
      {"five on the waste and one beside",
       Difficulty::Easy,
       1,
       {"S6"},
       {"S5", "S4", "S3", "S2", "SA"},
       {"S6", "S5", "S4", "S3", "S2", "SA"},
       true,
       true},
      {"nothing beside", Difficulty::Easy, 7, {}, {"D2", "DA"}, {"D2", "DA"}, true, true},
      {"nothing left: the stock stays empty, still a pass", Difficulty::Easy, 1, {}, {}, {}, false, true},
      {"hard, first restack", Difficulty::Hard, 1, {"C9"}, {"C8"}, {"C9", "C8"}, true, true},
      {"hard, second restack hides the button",
       Difficulty::Hard,
       2,
       {"C9"},
       {"C8"},
       {"C9", "C8"},
       true,
       false},
  };
  for (const RestackCase& c : cases) {
    State s = Table({{"HQ"}}, {}, c.beside, c.waste, c.difficulty, c.roundCount);
    const std::optional<Move> m = s.RestackMove();
    ASSERT_TRUE(m) << c.name;
    s.Apply(*m);
    EXPECT_EQ(NamesOf(s.stock), c.stockAfter) << c.name;
    // The case with nothing left to restack has no last card to look at.
    if (!s.stock.empty()) {
      EXPECT_EQ(s.stock.back(), c.waste.empty() ? C(c.beside[0]) : C(c.waste.back())) << c.name;
    }
    EXPECT_TRUE(s.beside.empty() && s.waste.empty()) << c.name;
    // A pass is counted even when no card moved.
    EXPECT_EQ(s.roundCount, c.roundCount + 1) << c.name;
    EXPECT_EQ(s.TurnShown(), c.turnShownAfter) << c.name;
    // Hard allows 3 passes: a restack in pass 1 leads to pass 2 and the button stays, while one in
    // pass 2 leads to the last pass and hides it.
    EXPECT_EQ(s.RestackShown(), c.restackShownAfter) << c.name;
  }
}

TEST(PyramidRules, NoRestackWhileTheStockHoldsCardsOrAfterTheLastPass) {
  EXPECT_FALSE(Table({{"HQ"}}, {"S2"}, {}, {"S3"}).RestackMove());
  EXPECT_FALSE(Table({{"HQ"}}, {}, {}, {"S3"}, Difficulty::Hard, 3).RestackMove());
  EXPECT_TRUE(Table({{"HQ"}}, {}, {}, {"S3"}, Difficulty::Easy, 300).RestackMove());
}

TEST(PyramidRules, ARestackLetsGoOfAChosenWasteCardButNotOfAPyramidCard) {
  State waste = Table({{"HQ"}}, {}, {"S3"}, {"S2"});
  waste.Apply(*waste.Click(C("S2")));
  waste.Apply(*waste.RestackMove());
  // S2 has gone back into the stock, where a chosen card could not be reached or paired.
  EXPECT_FALSE(waste.selected);
  State pyramid = Table({{"HJ"}}, {}, {"S3"}, {"S4"});
  pyramid.Apply(*pyramid.Click(C("HJ")));
  pyramid.Apply(*pyramid.RestackMove());
  EXPECT_EQ(pyramid.selected, C("HJ"));
}

// --- the clear ---

TEST(PyramidRules, TheGameIsClearedWhenTheRowsAreEmpty) {
  EXPECT_TRUE(Table({}, {"S2", "S3"}, {"S4"}, {"S5"}).Cleared());
  // One card at the far end of the bottom row is enough to keep the game open; the empty names
  // before it are columns whose cards have gone.
  EXPECT_FALSE(Table({{}, {}, {}, {}, {}, {}, {"", "", "", "", "", "", "S2"}}).Cleared());
  // The last king, and the last pair.
  State king = Table({{"SK"}}, {"S2"});
  king.Apply(*king.Click(C("SK")));
  EXPECT_TRUE(king.Cleared());
  State pair = Table({{"S6"}}, {}, {"H7"});
  pair.Apply(*pair.Click(C("H7")));
  pair.Apply(*pair.Click(C("S6")));
  EXPECT_TRUE(pair.Cleared());
}

// The order is fixed: pyramid cards, then the card beside, then the waste's top, then the buttons.
// With S5 chosen, its own tap lets go, SK goes alone, D8 pairs and the others become the choice.
// The covered H10 is missing, and so is a restack, because the stock still holds cards.
TEST(PyramidRules, LegalMovesAreATapOnEachReachableCardThenTheButtons) {
  State s = TapTable();
  s.Apply(*s.Click(C("S5")));
  std::vector<std::string> texts;
  for (const Move& m : s.LegalMoves()) texts.push_back(m.Text());
  EXPECT_EQ(texts, (std::vector<std::string>{"deselect S5", "select S9", "select S4", "king SK", "pair S5 D8",
                                             "select C7", "select H6", "select HA", "select CQ", "turn"}));
}

// --- moves taken back ---

// What holds in every position play reaches.
void ExpectWhole(const State& s, const std::string& where) {
  std::set<int> seen;
  const auto note = [&](Card c) {
    EXPECT_TRUE(seen.insert(c.Code()).second) << where << ": " << c.Name() << " twice";
  };
  for (int k = 0; k < kRows; ++k) {
    const auto& row = s.rows[static_cast<std::size_t>(k)];
    EXPECT_LE(row.size(), static_cast<std::size_t>(k + 1)) << where;
    for (std::size_t i = 0; i < row.size(); ++i) {
      note(row[i].card);
      // Columns must rise strictly, also after an undo has put a card back into the middle of its
      // row.
      if (i) { EXPECT_LT(row[i - 1].column, row[i].column) << where; }
      EXPECT_EQ(row[i].front, !s.Covered(k, row[i].column)) << where << ": " << row[i].card.Name();
    }
  }
  for (const auto* list : {&s.stock, &s.beside, &s.waste})
    for (Card c : *list) note(c);
  EXPECT_LE(s.beside.size(), 1u) << where;
  if (s.selected) {
    // The waste is the one pile where a chosen card may be out of reach, since a turn can lay a
    // newer card on it.
    EXPECT_TRUE(s.Reachable(*s.selected) || s.Find(*s.selected).pile == Pile::Waste) << where;
    // A tap on a king removes it at once, so it cannot become the choice.
    EXPECT_FALSE(IsKing(*s.selected)) << where;
  }
  EXPECT_TRUE(s.roundTimes == 0 || s.roundCount <= s.roundTimes) << where;
}

TEST(PyramidRules, EveryMoveIsTakenBackExactlyOverRandomGames) {
  // One generator runs through all 60 deals, so a failure comes back on each run. The start value
  // must not be 0, because the shifts and xors of Draw would then give 0 forever.
  std::uint64_t x = 0x2545F4914F6CDD1Dull;
  for (std::uint64_t deal = 1; deal <= 60; ++deal) {
    const Difficulty d = deal % 2 ? Difficulty::Easy : Difficulty::Hard;
    const State start = State::Deal(ShuffledDeck(deal), d);
    State s = start;
    std::vector<Move> played;
    // Easy has no round limit, so choosing, letting go and restacking could go on without end; the
    // cap stops such games.
    for (int step = 0; step < 300; ++step) {
      const std::vector<Move> moves = s.LegalMoves();
      // Without this, the remainder by from.size() below would divide by zero.
      if (moves.empty()) break;
      // Pairs and kings more often than a plain choice, so games get far.
      std::vector<Move> strong;
      for (const Move& m : moves)
        if (m.kind == MoveKind::Pair || m.kind == MoveKind::King) strong.push_back(m);
      // When a pair or king is there, two draws in three on average pick among those and the third
      // among all moves. With none there, the && skips the draw.
      const std::vector<Move>& from = !strong.empty() && Draw(x) % 3 ? strong : moves;
      const Move m = from[Draw(x) % from.size()];
      const std::string where =
          "deal " + std::to_string(deal) + " step " + std::to_string(step) + " " + m.Text();
      const State before = s;
      s.Apply(m);
      ExpectWhole(s, where);
      // A legal move has to change something; for a restack without cards that is the pass count.
      ASSERT_NE(s, before) << where;
      // The undo is tried on a copy, so the game goes on from the position after the move.
      State back = s;
      back.Undo(m);
      ASSERT_EQ(back, before) << where << "\n" << before.Text() << "---\n" << back.Text();
      // Equal positions must hash alike, or a set of seen positions such as PlainSearch keeps
      // would miss repeats.
      ASSERT_EQ(back.Hash(), before.Hash()) << where;
      played.push_back(m);
      if (s.Cleared()) break;
    }
    // Moves are undone last first, as each Undo expects the position its move left behind. This
    // also shows that no small error builds up over a whole game.
    for (auto m = played.rbegin(); m != played.rend(); ++m) s.Undo(*m);
    EXPECT_EQ(s, start) << "deal " << deal;
  }
}

}  // namespace
}  // namespace pyramid_model_test
