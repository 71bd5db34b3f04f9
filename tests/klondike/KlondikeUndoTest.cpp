// Undo through the pointer: each kind of action taken back in both difficulties, with its
// cards flying home and a card the action turned up turned down again; presses refused while
// anything moves, during the deal, the finish and the dialog; a whole game undone back to the
// very deal.
#include <functional>
#include <map>
#include <sstream>

#include "KlondikeTable.h"
#include "platform/Components.h"
#include "shell/Keeper.h"

using namespace klondike_test;

namespace {

// Everything undo must give back: the model, the lists, and each card's object, flags,
// parent and place.
struct Snapshot {
  klondike::model::State model;
  std::vector<Names> lists;
  std::map<std::string, std::string> cards;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot Take(const Table& t) {
  const Klondike& k = *t.table();
  Snapshot s{k.model(), {k.stock(), k.waste()}, {}};
  for (const char* m : {"S", "D", "C", "H"}) s.lists.push_back(k.foundation(m));
  for (int l = 0; l < 7; ++l) s.lists.push_back(k.tableau(l));
  t.game.world.ForEachActive([&](engine::GameObject& o) {
    const KlondikeCard* c = o.GetComponent<KlondikeCard>();
    if (!c) return;
    std::ostringstream text;
    const engine::Vec3 p = o.position();
    text.precision(4);
    text << std::fixed << c->place << " front " << c->front << " last " << c->last << " on "
         << (o.parent() ? o.parent()->name() : "") << " at " << p.x << ", " << p.y << ", " << p.z;
    s.cards[o.name()] = text.str();
  });
  return s;
}

std::string Differences(const Snapshot& a, const Snapshot& b) {
  std::string out;
  if (!(a.model == b.model)) out += "the model differs; ";
  if (a.lists != b.lists) out += "the lists differ; ";
  for (const auto& [name, text] : a.cards) {
    const auto it = b.cards.find(name);
    if (it == b.cards.end()) out += name + " is gone; ";
    else if (it->second != text) out += name + ": " + text + " became " + it->second + "; ";
  }
  for (const auto& [name, text] : b.cards)
    if (!a.cards.count(name)) out += name + " is new (" + text + "); ";
  return out;
}

// A gesture written as text: "drag CARD TARGET", "tap CARD", "press PATH", "turns N".
// A gesture, and with a leading "!" not waited for: the next one comes while it still moves.
// "undo" presses the undo button; "frames N" lets N frames go by.
void Do(Table& t, const std::string& step) {
  std::istringstream in(step[0] == '!' ? step.substr(1) : step);
  std::string verb, a, b;
  in >> verb >> a >> b;
  if (verb == "undo") ASSERT_TRUE(t.Press("UndoButton")) << step;
  else if (verb == "frames") t.Run(std::stoi(a) * engine::HeadlessGame::kFrame);
  else if (verb == "drag") ASSERT_TRUE(t.Drag(a, b)) << step;
  else if (verb == "tap") ASSERT_TRUE(t.Tap(a)) << step;
  else if (verb == "press") ASSERT_TRUE(t.Press(a)) << step;
  else if (verb == "turns")
    for (int i = std::stoi(a); i > 0; --i) {
      ASSERT_TRUE(t.Press("Deck/PileButton")) << step;
      t.Settle(0.05);
    }
  else FAIL() << "no gesture " << step;
  if (step[0] != '!' && verb != "frames") t.Settle();
}

// The table a list of gestures leaves, on the play deck, settled.
Snapshot Played(Global::eMode mode, const std::vector<std::string>& steps) {
  Table t(mode);
  UseDeck(PlayDeck());
  t.Open();
  for (const std::string& step : steps) Do(t, step);
  t.Settle();
  return Take(t);
}

bool UndoEnabled(const Table& t) { return t.obj("UndoButton")->GetComponent<engine::Button>()->interactable; }

constexpr int kEasy = 1, kHard = 2, kBoth = kEasy | kHard;

struct UndoCase {
  const char* what;
  int modes;
  std::vector<std::string> before;  // played first and kept
  std::string action;               // the action undo takes back
};

const UndoCase kUndoCases[] = {
    {"an ace dragged home", kBoth, {}, "drag SA Suit/SuitS"},
    {"a card dragged onto a card, baring a face-down one", kBoth, {}, "drag H7 S8"},
    {"a king onto an empty line, baring a face-down one",
     kBoth,
     {"drag SA Suit/SuitS"},
     "drag DK Line/Line0"},
    {"a run dragged by its lowest card", kBoth, {"drag H7 S8"}, "drag S8 D9"},
    {"a tap that sends a card home", kEasy, {}, "tap SA"},
    {"a stock turn", kBoth, {"turns 2"}, "press Deck/PileButton"},
    {"a restack", kEasy, {"turns 24"}, "press Deck/RestackButton"},
    {"a restack", kHard, {"turns 8"}, "press Deck/RestackButton"},
    {"a card from the waste onto a line", kEasy, {"drag SA Suit/SuitS", "turns 3"}, "drag SK Line/Line0"},
    {"a card from the waste onto a line", kHard, {"drag SA Suit/SuitS", "turns 1"}, "drag SK Line/Line0"},
};

class KlondikeUndo : public ::testing::TestWithParam<Global::eMode> {};

}  // namespace

TEST_P(KlondikeUndo, EachKindOfActionIsTakenBackExactly) {
  const int mode = GetParam() == Global::eMode::HARD ? kHard : kEasy;
  for (const UndoCase& c : kUndoCases) {
    if (!(c.modes & mode)) continue;
    SCOPED_TRACE(c.what);
    Table t(GetParam());
    UseDeck(PlayDeck());
    t.Open();
    Klondike& k = *t.table();
    for (const std::string& before : c.before) Do(t, before);
    ASSERT_TRUE(Misplaced(t).empty()) << Misplaced(t);
    const Snapshot before = Take(t);
    const int moves = k.moves();
    Do(t, c.action);
    ASSERT_EQ(k.moves(), moves + 1) << "the action counts as one move";
    const Snapshot after = Take(t);
    ASSERT_NE(before, after) << "the action changed nothing";
    ASSERT_TRUE(UndoEnabled(t));

    const int sounds = t.Count("cardMove");
    ASSERT_TRUE(t.Press("UndoButton"));
    EXPECT_TRUE(k.isMoving) << "the cards fly back";
    EXPECT_EQ(t.Count("cardMove"), sounds + 1);
    t.Settle(0.1);
    EXPECT_FALSE(k.isMoving) << "back within 0.1 s";
    EXPECT_EQ(Differences(before, Take(t)), "");
    EXPECT_EQ(k.moves(), moves) << "an undo takes its move back";
    EXPECT_EQ(Misplaced(t), "");
  }
}

// Undo presses while the table is busy change nothing and the button looks refused; the
// table goes on as if it had not been pressed.
TEST_P(KlondikeUndo, IsRefusedWhileAnythingMovesAndWithNothingToTakeBack) {
  Table t(GetParam());
  UseDeck(DeckFor(CascadeLines(), CascadeStock()));
  ASSERT_TRUE(t.game.Load("Scenes/Klondike/Game"));
  Klondike& k = *t.table();
  // The deal: nothing to take back yet, and it is still laying the cards out.
  t.Run(0.1);
  ASSERT_TRUE(k.isMoving);
  EXPECT_FALSE(UndoEnabled(t));
  t.Press("UndoButton");
  t.Run(1.0);
  ASSERT_FALSE(k.isMoving);
  EXPECT_FALSE(UndoEnabled(t)) << "nothing to take back";

  // A move in flight.
  ASSERT_TRUE(t.Drag("SA", "Suit/SuitS"));
  ASSERT_TRUE(k.isMoving);
  EXPECT_FALSE(UndoEnabled(t));
  t.obj("UndoButton")->GetComponent<engine::Button>()->Press();
  t.Settle();
  EXPECT_EQ(k.foundation("S"), Names{"SA"}) << "the move landed and stayed";
  EXPECT_TRUE(UndoEnabled(t));

  // Its own flight back: a second press waits for the first.
  t.obj("UndoButton")->GetComponent<engine::Button>()->Press();
  ASSERT_TRUE(k.isMoving);
  t.obj("UndoButton")->GetComponent<engine::Button>()->Press();
  t.Settle();
  EXPECT_TRUE(k.foundation("S").empty());
  EXPECT_EQ(k.moves(), 0);

  // The finish and the dialog: the game is won, nothing goes back. (In HARD the stock's
  // cards keep the cascade from a win: that table has shown what it must.)
  if (GetParam() == Global::eMode::HARD) return;
  for (const char* suit : {"S", "H", "D", "C"})
    for (const char* rank : {"A", "2", "3", "4", "5", "6", "7"}) {
      if (k.isCleared) break;
      const Names& home = k.foundation(suit);
      ASSERT_TRUE(
          t.Drag(std::string(suit) + rank, home.empty() ? std::string("Suit/Suit") + suit : home.back()))
          << suit << rank;
      t.Settle();
    }
  ASSERT_TRUE(k.isCleared);
  ASSERT_TRUE(k.isMoving);
  EXPECT_FALSE(UndoEnabled(t));
  t.obj("UndoButton")->GetComponent<engine::Button>()->Press();
  t.Run(8.0);
  ASSERT_TRUE(t.obj("AlertCanvas/Modal")) << "the dialog is up";
  EXPECT_FALSE(UndoEnabled(t));
  t.obj("UndoButton")->GetComponent<engine::Button>()->Press();
  t.Frame();
  for (const char* m : {"S", "D", "C", "H"}) EXPECT_EQ(k.foundation(m).size(), 13u);
}

// Plays up to `steps` legal moves of the seed's own choosing through the pointer, each one let
// settle; `each` sees the table after every one.
static void PlayRandomly(Table& t, std::uint64_t seed, int steps, const std::function<void()>& each = {}) {
  Klondike& k = *t.table();
  std::vector<klondike::model::Move> legal;
  unsigned pick = static_cast<unsigned>(seed);
  for (int step = 0; step < steps && !k.isCleared; ++step) {
    k.model().LegalMoves(legal);
    if (legal.empty()) break;
    pick = pick * 1103515245u + 12345u;
    const klondike::model::Move m = legal[(pick >> 8) % legal.size()];
    using klondike::model::MoveKind;
    const std::string suitSlot =
        "Suit/Suit" + std::string(cards::kSuitNames[static_cast<std::size_t>(m.card.Suit())]);
    bool done = false;
    switch (m.kind) {
      case MoveKind::Turn:
        done = t.Press("Deck/PileButton");
        break;
      case MoveKind::Restack:
        done = t.Press("Deck/RestackButton");
        break;
      case MoveKind::ToSuit:
        done = t.Drag(m.card.Name(), suitSlot);
        break;
      case MoveKind::ToLine:
        done = t.Drag(m.card.Name(), "Line/Line" + std::to_string(m.line));
        break;
      case MoveKind::ToCard:
        done = t.Drag(m.card.Name(), m.target.Name());
        break;
      default:
        break;
    }
    ASSERT_TRUE(done) << m.Name();
    t.Settle(0.15);
    ASSERT_FALSE(k.isMoving);
    if (each) each();
  }
}

// A game played through the pointer, every kind of move at random, then undone action by
// action: the table is the deal again, model, lists and cards.
TEST_P(KlondikeUndo, AWholeGameUndoneIsTheDealAgain) {
  for (std::uint64_t seed : {3u, 8u}) {
    SCOPED_TRACE(seed);
    Table t(GetParam());
    engine::Application::SetSeed(seed);
    t.Open();
    Klondike& k = *t.table();
    const Snapshot dealt = Take(t);
    ASSERT_NO_FATAL_FAILURE(PlayRandomly(t, seed, 120));
    ASSERT_FALSE(k.isCleared);
    ASSERT_GE(k.moves(), 40) << "a game of some length";
    while (k.moves() > 0) {
      const int before = k.moves();
      ASSERT_TRUE(t.Press("UndoButton"));
      t.Settle(0.15);
      ASSERT_EQ(k.moves(), before - 1);
      ASSERT_EQ(Misplaced(t), "");
    }
    EXPECT_EQ(Differences(dealt, Take(t)), "");
    engine::Application::ClearSeed();
  }
}

// Whatever still flies when the player acts, the game follows the order of the player's
// actions: the kept list, the moves and the model; the kept game resumes to the same table.
TEST_P(KlondikeUndo, ActionsMadeWhileACardFliesAreKeptInThePlayersOrder) {
  const struct {
    const char* what;
    std::vector<std::string> steps;
    std::vector<std::string> kept;
  } cases[] = {
      {"a turn while a card flies onto a card",
       {"!drag H7 S8", "press Deck/PileButton"},
       {"H7 on S8", "turn"}},
      {"a turn while a run flies onto a card",
       {"drag H7 S8", "!drag S8 D9", "press Deck/PileButton"},
       {"H7 on S8", "S8 on D9", "turn"}},
      {"a turn while an ace flies home",
       {"!drag SA Suit/SuitS", "press Deck/PileButton"},
       {"SA suit", "turn"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<shell::SavedGame> kept;
    Snapshot played;
    {
      Table t(GetParam());
      UseDeck(PlayDeck());
      t.Open();
      for (const std::string& step : c.steps) Do(t, step);
      t.Settle();
      EXPECT_EQ(t.table()->actions(), c.kept);
      kept = shell::Keeper::LoadGame("Klondike", GetParam());
      ASSERT_TRUE(kept);
      EXPECT_EQ(kept->actions, c.kept);
      played = Take(t);
    }
    Table again(GetParam());
    shell::Keeper::SaveGame(*kept);
    UseDeck(PlayDeck());
    again.Open();
    EXPECT_EQ(again.table()->moves(), static_cast<int>(c.kept.size())) << "resumed, not set aside";
    EXPECT_EQ(Differences(played, Take(again)), "");
  }
}

// Undo gives the very table that play reaches: lists, flags, and every card's place and depth,
// the waste's fan and a card that was shaking included.
TEST_P(KlondikeUndo, UndoLeavesTheTableThatPlayReaches) {
  const bool hard = GetParam() == Global::eMode::HARD;
  const struct {
    const char* what;
    int modes;
    std::vector<std::string> undone, played;
  } cases[] = {
      {"turns taken back", kBoth, {"turns 3", "undo", "undo"}, {"turns 1"}},
      {"a restack and a turn taken back",
       kHard,
       {"turns 8", "press Deck/RestackButton", "undo", "undo"},
       {"turns 7"}},
      {"a restack and a turn taken back",
       kEasy,
       {"turns 24", "press Deck/RestackButton", "undo", "undo"},
       {"turns 23"}},
      {"a turn pressed while an undo flies",
       kBoth,
       {"turns 2", "!undo", "frames 1", "press Deck/PileButton"},
       {"turns 2"}},
      {"an undo while the card it brings back shakes",
       kEasy,
       {"drag H7 S8", "!tap H7", "frames 2", "undo"},
       {}},
      {"an undo as the shake ends", kEasy, {"drag H7 S8", "!tap H7", "frames 5", "undo"}, {}},
      {"a turn taken back that was made while a card shook",
       kEasy,
       {"!tap D9", "frames 2", "press Deck/PileButton", "undo"},
       {}},
      {"a turn taken back that was made as a shake ended",
       kEasy,
       {"!tap D9", "frames 4", "press Deck/PileButton", "undo"},
       {}},
  };
  for (const auto& c : cases) {
    if (!(c.modes & (hard ? kHard : kEasy))) continue;
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Differences(Played(GetParam(), c.played), Played(GetParam(), c.undone)), "");
  }
}

// A game played through the pointer and kept after every action: the kept game of any
// prefix resumes to the very table that play had reached then, lists, flags and every card's
// place and depth.
TEST_P(KlondikeUndo, EveryPrefixOfAGameResumesToTheTablePlayReached) {
  std::vector<std::pair<shell::SavedGame, Snapshot>> prefixes;
  {
    Table t(GetParam());
    engine::Application::SetSeed(5);
    t.Open();
    engine::Application::ClearSeed();
    PlayRandomly(t, 5, 60, [&] {
      const auto kept = shell::Keeper::LoadGame("Klondike", GetParam());
      if (kept && (prefixes.empty() || kept->actions != prefixes.back().first.actions))
        prefixes.emplace_back(*kept, Take(t));
    });
  }
  ASSERT_GE(prefixes.size(), 20u) << "a game of some length";
  for (std::size_t i = 0; i < prefixes.size(); i += 3) {
    SCOPED_TRACE(prefixes[i].first.actions.size());
    Table again(GetParam());
    shell::Keeper::SaveGame(prefixes[i].first);
    again.Open(0.1);
    EXPECT_EQ(Differences(prefixes[i].second, Take(again)), "");
  }
}

INSTANTIATE_TEST_SUITE_P(BothDifficulties, KlondikeUndo,
                         ::testing::Values(Global::eMode::EASY, Global::eMode::HARD), [](const auto& info) {
                           return info.param == Global::eMode::EASY ? "Easy" : "Hard";
                         });
