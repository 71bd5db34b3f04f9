// The Klondike rules on plain state: the deal, the stock, the move rules, a drop's precedence,
// the tap-to-move choice, the moves' bookkeeping and the clear, each as a table of cases; and
// moves that are taken back exactly, over random games.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "klondike/KlondikeModelCards.h"
#include "klondike/model/KlondikeModel.h"

using namespace klondike::model;
using klondike_model_test::C;
using klondike_model_test::Cs;
using klondike_model_test::ShuffledDeck;

namespace {

// A table laid out by hand; a line's cards deepest first, `down` of them face down.
struct Layout {
  std::array<std::vector<Card>, kLines> lines{};
  std::array<int, kLines> down{};
  std::vector<Card> stock, waste;
  std::array<int, kSuits> suits{};
  Mode mode = Mode::Easy;
  State Make() const { return State::Build(mode, lines, down, stock, waste, suits); }
};

std::vector<std::string> Names(std::span<const Card> cs) {
  std::vector<std::string> out;
  for (const Card c : cs) out.push_back(c.Name());
  return out;
}

// What holds in every state that play reaches before a finish: each card in one pile (all 52
// of them in a dealt game), face-down cards only at the bottom of a line, the flags as the
// piles say.
void ExpectConsistent(const State& s, bool wholeDeck = false) {
  std::array<int, 52> seen{};
  const auto count = [&](std::span<const Card> cs) {
    for (const Card c : cs) ++seen[static_cast<std::size_t>(c.Code())];
  };
  for (int k = 0; k < kLines; ++k) {
    const Line& l = s.line(k);
    count(l.cards());
    bool up = false;
    for (int d = 0; d < l.size(); ++d) {
      EXPECT_EQ(s.place(l[d]), Place::Line) << l[d].Name();
      EXPECT_EQ(s.last(l[d]), d + 1 == l.size()) << l[d].Name();
      if (s.front(l[d])) {
        up = true;
      } else {
        EXPECT_FALSE(up) << l[d].Name() << " lies face down on a face-up card";
      }
    }
    if (!l.empty()) { EXPECT_TRUE(s.front(l.back())); }
  }
  for (int m = 0; m < kSuits; ++m) {
    const Foundation& f = s.foundation(m);
    count(f.cards());
    for (int i = 0; i < f.size(); ++i) {
      EXPECT_EQ(f[i], Card(m, i + 1));
      EXPECT_EQ(s.place(f[i]), Place::Suit);
      EXPECT_EQ(s.last(f[i]), i + 1 == f.size());
    }
  }
  count(s.waste().cards());
  for (int i = 0; i < s.waste().size(); ++i) {
    EXPECT_EQ(s.place(s.waste()[i]), Place::Deck);
    EXPECT_TRUE(s.front(s.waste()[i]));
    EXPECT_EQ(s.last(s.waste()[i]), i == 0);
  }
  count(s.stock().cards());
  for (const Card c : s.stock().cards()) { EXPECT_EQ(s.place(c), Place::None); }
  for (int i = 0; i < 52; ++i) {
    EXPECT_EQ(seen[static_cast<std::size_t>(i)],
              wholeDeck ? 1 : std::min(1, seen[static_cast<std::size_t>(i)]))
        << Card::FromCode(i).Name();
  }
}

}  // namespace

// --- the deal ---

TEST(KlondikeModelDeal, TakesTheLinesFromTheDecksEndAndLeavesTheRestAsTheStock) {
  const std::array<Card, 52> deck = ShuffledDeck(7);
  const State s = State::Deal(deck, Mode::Easy);
  // Pass i gives one card to each of the lines i..6, each taken from the deck's end.
  std::array<std::vector<Card>, kLines> expected{};
  int next = 51;
  for (int i = 0; i < kLines; ++i)
    for (int j = i; j < kLines; ++j)
      expected[static_cast<std::size_t>(j)].push_back(deck[static_cast<std::size_t>(next--)]);
  for (int k = 0; k < kLines; ++k) {
    EXPECT_EQ(Names(s.line(k).cards()), Names(expected[static_cast<std::size_t>(k)])) << "line " << k;
    ASSERT_EQ(s.line(k).size(), k + 1);
  }
  EXPECT_EQ(s.line(0)[0], deck[51]);
  EXPECT_EQ(s.line(6).back(), deck[24]);
  EXPECT_EQ(Names(s.stock().cards()), Names(std::span<const Card>(deck.data(), 24)));
  EXPECT_TRUE(s.waste().empty());
  for (int m = 0; m < kSuits; ++m) { EXPECT_TRUE(s.foundation(m).empty()); }
  ExpectConsistent(s, true);
}

TEST(KlondikeModelDeal, TheDeckInGeneratedOrderDealsTheHeartsFromTheKingDown) {
  const State s = State::Deal(GeneratedDeck(), Mode::Hard);
  EXPECT_EQ(Names(s.line(0).cards()), (std::vector<std::string>{"HK"}));
  EXPECT_EQ(Names(s.line(1).cards()), (std::vector<std::string>{"HQ", "H6"}));
  EXPECT_EQ(s.line(6).back().Name(), "DQ");
  EXPECT_EQ(s.stock().back().Name(), "DJ");  // the first card a turn brings
  EXPECT_EQ(s.mode(), Mode::Hard);
}

// --- the move rules ---

TEST(KlondikeModelRules, CheckLineStackable) {
  Layout l;
  l.lines[1] = Cs({"S5"});
  l.down[1] = 1;
  l.lines[2] = Cs({"H9"});
  const State s = l.Make();
  const struct {
    int line;
    bool ok;
  } cases[] = {{0, true}, {1, false}, {2, false}, {6, true}, {-1, false}, {7, false}};
  for (const auto& c : cases) { EXPECT_EQ(s.CheckLineStackable(c.line), c.ok) << "line " << c.line; }
}

TEST(KlondikeModelRules, CheckCardStackable) {
  Layout a;  // cards on lines, a foundation of hearts up to H2, a waste
  a.lines = {Cs({"S8"}), Cs({"D8"}), Cs({"C9"}), Cs({"H3"}), Cs({"H4"}), Cs({"DK"}), Cs({"C8", "H7"})};
  a.waste = Cs({"S3", "D9"});
  a.suits = {0, 0, 0, 2};
  Layout b;  // twos on lines, an ace of hearts home
  b.lines[0] = Cs({"H2"});
  b.lines[1] = Cs({"D2"});
  b.lines[2] = Cs({"SA"});
  b.suits = {0, 0, 0, 1};
  Layout c = a;  // a card lies on H3
  c.lines[3] = Cs({"H3", "S2"});
  const State states[] = {a.Make(), b.Make(), c.Make()};
  const struct {
    int state;
    const char *select, *target;
    bool ok;
  } cases[] = {
      {0, "H7", "S8", true},  {0, "H7", "D8", false},  // same colour
      {0, "H7", "C9", false},                          // rank gap
      {0, "DK", "S8", false}, {0, "DK", "C9", false}, {0, "DK", "H7", false},
      {0, "H3", "H2", true},   // top of its line, onto its suit's foundation
      {2, "H3", "H2", false},  // S2 lies on it
      {0, "S3", "H2", false},  // other suit
      {0, "H4", "H2", false},  // rank gap
      {1, "SA", "HA", false},  // an ace never goes onto a foundation card
      {1, "SA", "H2", true},  {1, "SA", "D2", true},  {0, "C8", "D9", false},  // onto a waste card
      {0, "H2", "S3", false},
  };
  for (const auto& k : cases)
    EXPECT_EQ(states[k.state].CheckCardStackable(C(k.select), C(k.target)), k.ok)
        << k.select << " onto " << k.target;
}

TEST(KlondikeModelRules, DropPrecedence) {
  Layout d;  // lines 0 and 1 empty
  d.lines = {std::vector<Card>{}, {}, Cs({"S8"}), Cs({"C8"}), Cs({"H2"}), Cs({"D5", "SK"}), Cs({"H7"})};
  d.down[5] = 1;
  d.waste = Cs({"SA"});
  Layout e;  // S8 has a card on it
  e.lines[0] = Cs({"S8", "D7"});
  e.lines[1] = Cs({"H7"});
  const State states[] = {d.Make(), e.Make()};
  using K = DropHit::Kind;
  const auto suit = [](int m) { return DropHit{K::Suit, m}; };
  const auto line = [](int n) { return DropHit{K::Line, n}; };
  const auto card = [](const char* n) { return DropHit{K::Card, 0, C(n)}; };
  const struct {
    int state;
    const char* select;
    std::vector<DropHit> hits;
    std::optional<Move> expected;
  } cases[] = {
      {0, "SA", {suit(0)}, Move::ToSuit(C("SA"))},
      {0, "SA", {suit(1)}, std::nullopt},                       // another suit's slot
      {0, "SA", {card("H2"), suit(0)}, Move::ToSuit(C("SA"))},  // the slot wins over a card
      {0, "SA", {suit(0), card("H2")}, Move::ToSuit(C("SA"))},
      {0, "SA", {card("H2")}, Move::ToCard(C("SA"), C("H2"))},
      {0, "H7", {suit(3)}, std::nullopt},                       // not an ace
      {0, "H7", {line(0)}, std::nullopt},                       // not a king
      {0, "SK", {line(0), line(1)}, Move::ToLine(C("SK"), 1)},  // the last line reported wins
      {0, "SK", {line(1), line(0)}, Move::ToLine(C("SK"), 0)},
      {0, "SK", {line(3)}, std::nullopt},  // the line holds a card
      {0, "SK", {card("C8"), line(0)}, Move::ToLine(C("SK"), 0)},
      {0, "H7", {card("S8"), card("C8")}, Move::ToCard(C("H7"), C("C8"))},  // the last card wins
      {0, "H7", {card("C8"), card("S8")}, Move::ToCard(C("H7"), C("S8"))},
      {0, "H7", {card("C8"), card("H2")}, Move::ToCard(C("H7"), C("C8"))},  // H2 does not accept
      {0, "H7", {card("H7")}, std::nullopt},                                // the card itself
      {0, "H7", {}, std::nullopt},
      {1, "H7", {card("S8")}, std::nullopt},  // not the top of its line
      {1, "H7", {card("D7")}, std::nullopt},
  };
  for (const auto& k : cases) {
    const std::optional<Move> got = states[k.state].Drop(C(k.select), k.hits);
    EXPECT_EQ(got.has_value(), k.expected.has_value()) << k.select << " case " << (&k - cases);
    if (got && k.expected) {
      EXPECT_EQ(got->Name(), k.expected->Name()) << k.select << " case " << (&k - cases);
    }
  }
}

TEST(KlondikeModelRules, AutoMoveChoice) {
  const auto layout = [](std::array<std::vector<Card>, kLines> lines, std::array<int, kSuits> suits,
                         std::vector<Card> waste = {}) {
    Layout l;
    l.lines = std::move(lines);
    l.suits = suits;
    l.waste = std::move(waste);
    return l.Make();
  };
  const struct {
    State state;
    const char* tap;
    std::optional<Move> expected;
  } cases[] = {
      // Aces go home from anywhere.
      {layout({}, {}, Cs({"SA"})), "SA", Move::ToSuit(C("SA"))},
      // H7 goes home onto H6 before onto S8; with H5 home it goes onto S8.
      {layout({Cs({"H7"}), {}, Cs({"S8"})}, {0, 0, 0, 6}), "H7", Move::ToCard(C("H7"), C("H6"))},
      {layout({Cs({"H7"}), {}, Cs({"S8"})}, {0, 0, 0, 5}), "H7", Move::ToCard(C("H7"), C("S8"))},
      // S7 onto H8 on line 2 before D8 on line 5; with D8 only it goes there.
      {layout({Cs({"S7"}), {}, Cs({"H8"}), {}, {}, Cs({"D8"})}, {}), "S7", Move::ToCard(C("S7"), C("H8"))},
      {layout({Cs({"S7"}), {}, {}, {}, {}, Cs({"D8"})}, {}), "S7", Move::ToCard(C("S7"), C("D8"))},
      // A card with cards on it does not go home, but it goes with them onto a line.
      {layout({Cs({"H7", "S6"}), Cs({"C8"})}, {0, 0, 0, 6}), "H7", Move::ToCard(C("H7"), C("C8"))},
      {layout({Cs({"H7", "S6"})}, {0, 0, 0, 6}), "H7", std::nullopt},
      // A king goes to the first empty line; with none it has nowhere to go.
      {layout({Cs({"D4", "SK"}), Cs({"C2"}), Cs({"C3"}), {}, Cs({"C4"}), {}, Cs({"C5"})}, {}), "SK",
       Move::ToLine(C("SK"), 3)},
      {layout({Cs({"SK"}), Cs({"C2"}), Cs({"C3"}), Cs({"H9"}), Cs({"C4"}), Cs({"D9"}), Cs({"C5"})}, {}), "SK",
       std::nullopt},
      // A foundation's top comes back onto a line; a king onto the first empty one.
      {layout({Cs({"C9"}), Cs({"S6"})}, {0, 0, 0, 5}), "H5", Move::ToCard(C("H5"), C("S6"))},
      {layout({Cs({"C9"})}, {0, 0, 0, 5}), "H5", std::nullopt},
      {layout({Cs({"C9"})}, {13, 0, 0, 0}), "SK", Move::ToLine(C("SK"), 1)},
      // An ace alone on its foundation plays onto that same foundation.
      {layout({Cs({"C9"})}, {1, 0, 0, 0}), "SA", Move::ToSuit(C("SA"))},
      // Nothing fits.
      {layout({Cs({"C9"}), Cs({"S8"})}, {}, Cs({"D4"})), "D4", std::nullopt},
  };
  for (const auto& k : cases) {
    const std::optional<Move> got = k.state.AutoMove(C(k.tap));
    EXPECT_EQ(got.has_value(), k.expected.has_value()) << k.tap << " case " << (&k - cases);
    if (got && k.expected) { EXPECT_EQ(got->Name(), k.expected->Name()) << " case " << (&k - cases); }
  }
}

TEST(KlondikeModelRules, AnAceAloneOnItsFoundationStaysThere) {
  Layout l;
  l.lines[0] = Cs({"C9"});
  l.suits = {1, 0, 0, 0};
  State s = l.Make();
  const State before = s;
  s.Apply(*s.AutoMove(C("SA")));
  EXPECT_EQ(s, before);
}

TEST(KlondikeModelRules, CheckClear) {
  const auto make = [](Mode mode, int stock, int waste, bool oneDown) {
    Layout l;
    l.mode = mode;
    l.lines[0] = Cs({"SK", "DQ"});
    l.lines[3] = Cs({"H5"});
    if (oneDown) l.down[0] = 1;
    const std::vector<Card> spare = Cs({"C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "C10", "CJ"});
    for (int i = 0; i < stock; ++i) l.stock.push_back(spare[static_cast<std::size_t>(i)]);
    for (int i = 0; i < waste; ++i) l.waste.push_back(spare[static_cast<std::size_t>(stock + i)]);
    l.suits = {0, 0, 1, 4};
    return l.Make();
  };
  const struct {
    Mode mode;
    int stock, waste;
    bool oneDown, won;
  } cases[] = {
      {Mode::Easy, 10, 0, false, true}, {Mode::Easy, 4, 6, false, true}, {Mode::Easy, 0, 0, true, false},
      {Mode::Hard, 0, 1, false, true},  {Mode::Hard, 1, 0, false, true}, {Mode::Hard, 0, 2, false, false},
      {Mode::Hard, 1, 1, false, false}, {Mode::Hard, 0, 0, false, true}, {Mode::Hard, 0, 0, true, false},
  };
  for (const auto& k : cases)
    EXPECT_EQ(make(k.mode, k.stock, k.waste, k.oneDown).CheckClear(), k.won)
        << (k.mode == Mode::Hard ? "hard" : "easy") << " stock " << k.stock << " waste " << k.waste
        << " down " << k.oneDown;
  EXPECT_TRUE(Layout{}.Make().CheckClear());  // nothing left on the lines
}

// --- stock and waste ---

TEST(KlondikeModelStock, ATurnTakesOneOrUpToThreeCards) {
  const struct {
    Mode mode;
    int stock, turned;
  } cases[] = {{Mode::Easy, 24, 1}, {Mode::Easy, 1, 1}, {Mode::Easy, 0, 0}, {Mode::Hard, 24, 3},
               {Mode::Hard, 3, 3},  {Mode::Hard, 2, 2}, {Mode::Hard, 1, 1}, {Mode::Hard, 0, 0}};
  for (const auto& k : cases) {
    const std::array<Card, 52> deck = ShuffledDeck(3);
    Layout l;
    l.mode = k.mode;
    l.stock.assign(deck.begin(), deck.begin() + k.stock);
    l.waste.assign(deck.begin() + 24, deck.begin() + 26);
    State s = l.Make();
    const Card oldTop = s.waste().front();
    const std::vector<Card> coming(s.stock().cards().end() - k.turned, s.stock().cards().end());
    EXPECT_EQ(s.TurnCount(), k.turned);
    const State before = s;
    s.Apply(Move::Turn());
    ASSERT_EQ(s.waste().size(), 2 + k.turned) << k.stock;
    ASSERT_EQ(s.stock().size(), k.stock - k.turned) << k.stock;
    // The stock's last card goes first and ends farthest from the top.
    for (int i = 0; i < k.turned; ++i) {
      EXPECT_EQ(s.waste()[i], coming[static_cast<std::size_t>(i)]);
      EXPECT_TRUE(s.front(s.waste()[i]));
      EXPECT_EQ(s.place(s.waste()[i]), Place::Deck);
      EXPECT_EQ(s.last(s.waste()[i]), i == 0);
    }
    if (k.turned > 0) {
      EXPECT_FALSE(s.last(oldTop));
    } else {
      EXPECT_EQ(s, before);
    }
    ExpectConsistent(s);
  }
}

TEST(KlondikeModelStock, TwentyFourTurnsEmptyTheStockOneByOne) {
  State s = State::Deal(ShuffledDeck(9), Mode::Easy);
  for (int i = 1; i <= 24; ++i) {
    const Card next = s.stock().back();
    s.Apply(Move::Turn());
    EXPECT_EQ(*s.WasteTop(), next);
    EXPECT_EQ(s.waste().size(), i);
  }
  EXPECT_TRUE(s.stock().empty());
  ExpectConsistent(s, true);
}

TEST(KlondikeModelStock, RestackTurnsTheWasteBackInTheOrderItCameOut) {
  for (const Mode mode : {Mode::Easy, Mode::Hard}) {
    State s = State::Deal(ShuffledDeck(11), mode);
    const Talon stock = s.stock();
    s.Apply(Move::Turn());
    const Card first = s.waste().front();
    while (!s.stock().empty()) s.Apply(Move::Turn());
    EXPECT_EQ(s.TurnCount(), 0);
    s.Apply(Move::Restack());
    EXPECT_TRUE(s.waste().empty());
    EXPECT_EQ(s.stock(), stock);  // the same cards in the same order
    for (const Card c : s.stock().cards()) { EXPECT_EQ(s.place(c), Place::None); }
    s.Apply(Move::Turn());
    EXPECT_EQ(s.waste().front(), first);
    ExpectConsistent(s, true);
  }
}

TEST(KlondikeModelStock, RestackChangesNothingWhileTheStockHoldsCardsOrTheWasteIsEmpty) {
  State s = State::Deal(ShuffledDeck(5), Mode::Easy);
  s.Apply(Move::Turn());
  const State withStock = s;
  s.Apply(Move::Restack());
  EXPECT_EQ(s, withStock);
  Layout empty;
  empty.lines[0] = Cs({"SK"});
  State bare = empty.Make();
  const State before = bare;
  bare.Apply(Move::Restack());
  EXPECT_EQ(bare, before);
}

// --- the moves' bookkeeping ---

TEST(KlondikeModelMoves, FlagsFollowTheCards) {
  const auto make = [](std::array<std::vector<Card>, kLines> lines, std::array<int, kLines> down,
                       std::array<int, kSuits> suits = {}, std::vector<Card> waste = {}) {
    Layout l;
    l.lines = std::move(lines);
    l.down = down;
    l.suits = suits;
    l.waste = std::move(waste);
    return l.Make();
  };
  struct Expect {
    const char* card;
    Place place;
    bool front, last;
  };
  const struct {
    State state;
    Move move;
    std::vector<std::vector<std::string>> linesAfter;  // lines 0..2
    std::vector<std::string> wasteAfter;
    std::vector<Expect> flags;
  } cases[] = {
      // The top card leaves: the card under it turns up and tops its line.
      {make({Cs({"D4", "C9", "H7"}), Cs({"S8"})}, {2}),
       Move::ToCard(C("H7"), C("S8")),
       {{"D4", "C9"}, {"S8", "H7"}, {}},
       {},
       {{"C9", Place::Line, true, true},
        {"D4", Place::Line, false, false},
        {"H7", Place::Line, true, true},
        {"S8", Place::Line, true, false}}},
      // A line of one card becomes empty; nothing turns.
      {make({Cs({"H7"}), Cs({"S8"})}, {}),
       Move::ToCard(C("H7"), C("S8")),
       {{}, {"S8", "H7"}, {}},
       {},
       {{"H7", Place::Line, true, true}}},
      // A card with two on it takes them along, in their order.
      {make({Cs({"D2", "C9", "H8", "S7"}), Cs({"DJ", "H10"})}, {1, 1}),
       Move::ToCard(C("C9"), C("H10")),
       {{"D2"}, {"DJ", "H10", "C9", "H8", "S7"}, {}},
       {},
       {{"D2", Place::Line, true, true},
        {"C9", Place::Line, true, false},
        {"H8", Place::Line, true, false},
        {"S7", Place::Line, true, true},
        {"H10", Place::Line, true, false}}},
      // The waste's top leaves: the next one may be taken.
      {make({Cs({"S8"})}, {}, {}, Cs({"H7", "D2", "C5"})),
       Move::ToCard(C("H7"), C("S8")),
       {{"S8", "H7"}, {}, {}},
       {"D2", "C5"},
       {{"H7", Place::Line, true, true}, {"D2", Place::Deck, true, true}, {"C5", Place::Deck, true, false}}},
      // A foundation's top comes back onto a line: the card under it tops the foundation.
      {make({Cs({"S6"})}, {}, {0, 0, 0, 5}),
       Move::ToCard(C("H5"), C("S6")),
       {{"S6", "H5"}, {}, {}},
       {},
       {{"H5", Place::Line, true, true}, {"H4", Place::Suit, true, true}, {"S6", Place::Line, true, false}}},
      // A king from the waste onto an empty line.
      {make({Cs({"S6"})}, {}, {}, Cs({"HK", "D2"})),
       Move::ToLine(C("HK"), 2),
       {{"S6"}, {}, {"HK"}},
       {"D2"},
       {{"HK", Place::Line, true, true}, {"D2", Place::Deck, true, true}}},
      // Onto a foundation's top: that card may no longer be taken.
      {make({Cs({"C9", "H3"})}, {1}, {0, 0, 0, 2}),
       Move::ToCard(C("H3"), C("H2")),
       {{"C9"}, {}, {}},
       {},
       {{"H3", Place::Suit, true, true}, {"H2", Place::Suit, true, false}, {"C9", Place::Line, true, true}}},
      // An ace onto its empty foundation.
      {make({Cs({"C9", "DA"})}, {1}),
       Move::ToSuit(C("DA")),
       {{"C9"}, {}, {}},
       {},
       {{"DA", Place::Suit, true, true}, {"C9", Place::Line, true, true}}},
  };
  for (const auto& k : cases) {
    State s = k.state;
    const State before = s;
    const Undo u = s.Apply(k.move);
    const auto where = "case " + std::to_string(&k - cases) + " " + k.move.Name();
    for (std::size_t i = 0; i < k.linesAfter.size(); ++i)
      EXPECT_EQ(Names(s.line(static_cast<int>(i)).cards()), k.linesAfter[i]) << where << " line " << i;
    if (!k.wasteAfter.empty() || !before.waste().empty()) {
      EXPECT_EQ(Names(s.waste().cards()), k.wasteAfter) << where;
    }
    for (const Expect& e : k.flags) {
      EXPECT_EQ(s.place(C(e.card)), e.place) << where << " " << e.card;
      EXPECT_EQ(s.front(C(e.card)), e.front) << where << " " << e.card;
      EXPECT_EQ(s.last(C(e.card)), e.last) << where << " " << e.card;
    }
    ExpectConsistent(s);
    s.Revert(u);
    EXPECT_EQ(s, before) << where;
  }
}

TEST(KlondikeModelMoves, TheFinishPutsEveryCardHomeAndLeavesTheNamesWhereTheyWere) {
  Layout l;
  l.lines[0] = Cs({"SK", "HQ"});
  l.lines[1] = Cs({"DK"});
  l.waste = Cs({"HK"});
  l.suits = {12, 12, 13, 11};
  State s = l.Make();
  ASSERT_TRUE(s.CheckClear());
  const State before = s;
  std::vector<Undo> undo;
  for (int r = 1; r <= 13; ++r)
    for (int m = 0; m < kSuits; ++m) undo.push_back(s.Apply(Move::FlyHome(Card(m, r))));
  for (int m = 0; m < kSuits; ++m) { EXPECT_EQ(s.foundation(m).size(), 13); }
  EXPECT_EQ(Names(s.foundation(3).cards()).back(), "HK");
  EXPECT_EQ(s.foundation(3)[11].Name(), "HQ");
  EXPECT_EQ(Names(s.line(0).cards()), (std::vector<std::string>{"SK", "HQ"}));  // still listed
  EXPECT_EQ(s.waste().size(), 1);
  for (const char* n : {"SK", "HQ", "DK", "HK"}) {
    EXPECT_EQ(s.place(C(n)), Place::Suit) << n;
    EXPECT_FALSE(s.last(C(n))) << n;
  }
  while (!undo.empty()) {
    s.Revert(undo.back());
    undo.pop_back();
  }
  EXPECT_EQ(s, before);
}

// --- undo ---

TEST(KlondikeModelUndo, EveryMoveIsTakenBackExactlyOverRandomGames) {
  std::vector<Move> moves;
  for (unsigned seed = 1; seed <= 200; ++seed) {
    const Mode mode = seed % 2 ? Mode::Easy : Mode::Hard;
    std::mt19937 rng(seed * 7919u);
    State s = State::Deal(ShuffledDeck(seed), mode);
    const State start = s;
    std::vector<Undo> trail;
    for (int step = 0; step < 300; ++step) {
      s.LegalMoves(moves);
      if (moves.empty()) break;
      // Moves toward the foundations and off face-down cards are drawn more often, so that
      // walks reach late positions and finishes.
      Move m = moves[rng() % moves.size()];
      for (const Move& x : moves)
        if ((x.kind == MoveKind::ToSuit ||
             (x.kind == MoveKind::ToCard && s.place(x.target) == Place::Suit)) &&
            rng() % 2)
          m = x;
      const State before = s;
      std::array<unsigned char, sizeof(State)> bytes{};
      std::memcpy(bytes.data(), &before, sizeof(State));
      const Undo u = s.Apply(m);
      EXPECT_NE(s.Hash(), before.Hash()) << m.Name();
      ExpectConsistent(s, true);
      s.Revert(u);
      ASSERT_EQ(std::memcmp(bytes.data(), &s, sizeof(State)), 0)
          << "seed " << seed << " step " << step << " " << m.Name();
      ASSERT_EQ(s.Hash(), before.Hash());
      trail.push_back(s.Apply(m));
      if (s.CheckClear()) {
        // The finish, and back.
        const int left = s.stock().size();
        for (int i = 0; i < left; ++i) trail.push_back(s.Apply(Move::Turn()));
        for (int r = 1; r <= 13; ++r)
          for (int suit = 0; suit < kSuits; ++suit) trail.push_back(s.Apply(Move::FlyHome(Card(suit, r))));
        for (int suit = 0; suit < kSuits; ++suit) { EXPECT_EQ(s.foundation(suit).size(), 13); }
        break;
      }
    }
    while (!trail.empty()) {
      s.Revert(trail.back());
      trail.pop_back();
    }
    ASSERT_EQ(s, start) << "seed " << seed;
  }
}

// A table read back pile by pile: the same game as the one play reached, once its flags are
// set as its cards show them, also after a finish that lists cards twice; a pile longer than
// any pile can be gives no game.
TEST(KlondikeModelReadBack, FromPilesWithTheFlagsIsTheGamePlayReached) {
  State played = State::Deal(ShuffledDeck(5), Mode::Hard);
  played.Apply(Move::Turn());
  const auto read = [](const State& s) {
    std::array<std::vector<Card>, kLines> lines;
    for (int k = 0; k < kLines; ++k)
      lines[static_cast<std::size_t>(k)].assign(s.line(k).cards().begin(), s.line(k).cards().end());
    std::array<std::vector<Card>, kSuits> suits;
    for (int m = 0; m < kSuits; ++m)
      suits[static_cast<std::size_t>(m)].assign(s.foundation(m).cards().begin(),
                                                s.foundation(m).cards().end());
    std::optional<State> back =
        State::FromPiles(s.mode(), lines, suits, {s.stock().cards().begin(), s.stock().cards().end()},
                         {s.waste().cards().begin(), s.waste().cards().end()});
    if (!back) return back;
    for (int code = 0; code < 52; ++code) {
      const Card c = Card::FromCode(code);
      back->SetFront(c, s.front(c));
      back->SetLast(c, s.last(c));
      back->SetPlace(c, s.place(c));
    }
    return back;
  };
  ASSERT_TRUE(read(played));
  EXPECT_EQ(*read(played), played);

  // Every tableau card face up: the finish lists each card on its foundation and where it lay.
  Layout won;
  won.lines[0] = Cs({"SK", "HQ"});
  won.waste = Cs({"HK"});
  won.suits = {12, 13, 13, 11};
  State finished = won.Make();
  for (const char* name : {"SK", "HQ", "HK"}) finished.Apply(Move::FlyHome(C(name)));
  for (int m = 0; m < kSuits; ++m) ASSERT_EQ(finished.foundation(m).size(), 13);
  ASSERT_EQ(finished.line(0).size(), 2);
  ASSERT_TRUE(read(finished));
  EXPECT_EQ(*read(finished), finished);

  std::array<std::vector<Card>, kLines> tooLong;
  tooLong[0].assign(20, C("SA"));
  EXPECT_FALSE(State::FromPiles(Mode::Easy, tooLong, {}, {}, {}));
}

// --- move names, as a saved game holds them ---

// Every move a game can offer reads back from its name as the same move.
TEST(KlondikeModelMoveNames, EveryLegalMoveReadsBackFromItsName) {
  std::vector<Move> moves;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    State s = State::Deal(ShuffledDeck(seed), seed % 2 ? Mode::Easy : Mode::Hard);
    for (int step = 0; step < 150; ++step) {
      s.LegalMoves(moves);
      if (moves.empty()) break;
      for (const Move& m : moves) ASSERT_EQ(Move::Parse(m.Name()), m) << m.Name();
      s.Apply(moves[rng() % moves.size()]);
    }
  }
  for (const Move& m : {Move::FlyHome(C("D5")), Move::ToLine(C("HK"), 0), Move::ToLine(C("SK"), 6)})
    EXPECT_EQ(Move::Parse(m.Name()), m) << m.Name();
}

TEST(KlondikeModelMoveNames, TextThatNamesNoMoveIsRefused) {
  for (const char* text : {"", "Turn", "turn ", "restack!", "SA", "SA ", "SA Suit", "S1 suit", "X7 on S8",
                           "H7 on", "H7 on S", "H7 on S8 ", "HK line 7", "HK line -1", "HK line 10",
                           "HK line", "HK  line 3", "D5 homes", "H7 onto S8"})
    EXPECT_FALSE(Move::Parse(text).has_value()) << "'" << text << "'";
}
