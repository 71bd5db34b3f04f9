// The hint through the pointer: it lights a move the rules allow, from the solver's line when
// the game can be won, answers at once along that line, and says so in a banner when no win
// is left; it never leads back where the game has been; following it wins; and the simple
// rules it falls back on.
#include <set>

#include "KlondikeTable.h"
#include "cards/Banner.h"
#include "klondike/KlondikeModelCards.h"
#include "klondike/model/KlondikeHint.h"

using namespace klondike_test;
using klondike::model::HintSearch;
using klondike::model::Move;

namespace {

bool Lit(const Table& t, const char* frame) {
  for (engine::GameObject* root : t.game.world.roots())
    if (root->name() == frame) return root->activeSelf();
  return false;
}

// Presses the hint and waits for it to light, at most `frames` frames.
int FramesToHint(Table& t, int frames = 200) {
  t.table()->OnPressHintButton();
  for (int i = 0; i < frames; ++i) {
    if (t.table()->hintShown()) return i;
    t.Frame();
  }
  return -1;
}

// Plays a hinted move as a player would, through the pointer; false for a move it cannot make.
bool Play(Table& t, const Move& m) {
  using klondike::model::MoveKind;
  const std::string suit(cards::kSuitNames[static_cast<std::size_t>(m.card.Suit())]);
  const Names& home = t.table()->foundation(suit);
  switch (m.kind) {
    case MoveKind::Turn:
      return t.Press("Deck/PileButton");
    case MoveKind::Restack:
      return t.Press("Deck/RestackButton");
    case MoveKind::ToSuit:
      return t.Drag(m.card.Name(), home.empty() ? "Suit/Suit" + suit : home.back());
    case MoveKind::ToLine:
      return t.Drag(m.card.Name(), "Line/Line" + std::to_string(m.line));
    case MoveKind::ToCard:
      return t.Drag(m.card.Name(), m.target.Name());
    case MoveKind::FlyHome:
      return false;
  }
  return false;
}

// Presses the hint and waits for its answer.
const HintSearch::Answer* AskHint(Table& t) {
  if (!t.Press("HintButton")) return nullptr;
  for (int i = 0; i < 600 && t.table()->hint().busy(); ++i) t.Frame();
  const auto& answer = t.table()->hint().answer();
  return answer ? &*answer : nullptr;
}

}  // namespace

TEST(KlondikeHint, LightsTheSolversMoveAndAnswersAtOnceAlongItsLine) {
  Table t(Global::eMode::EASY);
  UseDeck(DeckFor(CascadeLines(), CascadeStock()));
  t.Open();
  Klondike& k = *t.table();
  ASSERT_GE(FramesToHint(t), 0);
  EXPECT_TRUE(Lit(t, "HintCard"));
  EXPECT_TRUE(Lit(t, "HintTarget"));
  t.Run(1.2);
  EXPECT_FALSE(k.hintShown()) << "lit for about a second";
  EXPECT_FALSE(Lit(t, "HintCard"));
  // Follow a few hints: after the first search, each answers from its line at once.
  for (int i = 0; i < 5; ++i) {
    HintSearch probe;  // the move the table lights: the same search on the same game
    probe.Begin(k.model());
    while (!probe.Step()) {}
    ASSERT_TRUE(probe.answer()->move);
    ASSERT_TRUE(probe.answer()->fromLine);
    const Move m = *probe.answer()->move;
    const int frames = FramesToHint(t);
    ASSERT_GE(frames, 0);
    if (i > 0) { EXPECT_LE(frames, 1) << "along the known line"; }
    ASSERT_TRUE(Play(t, m));
    EXPECT_FALSE(k.hintShown()) << "an action puts the hint out";
    t.Settle();
  }
}

TEST(KlondikeHint, ALostGameSaysSoInABannerThatOffersUndoAndRestart) {
  Table t(Global::eMode::EASY);
  engine::Application::SetSeed(3);  // a deal the solver proves lost
  t.Open();
  Klondike& k = *t.table();
  ASSERT_TRUE(t.Press("Deck/PileButton"));
  t.Settle();
  cards::Banner& banner = *t.game.world.FindObjectOfType<cards::Banner>();
  EXPECT_FALSE(banner.shown());
  ASSERT_TRUE(t.Press("HintButton"));
  t.Run(3.0);
  ASSERT_TRUE(banner.shown());
  EXPECT_EQ(banner.message(), "No winning moves left");
  // The table plays on around it; its undo takes the turn back.
  ASSERT_TRUE(t.Press("Deck/PileButton"));
  t.Settle();
  EXPECT_EQ(k.moves(), 2);
  ASSERT_TRUE(t.Press("UndoButton"));
  t.Settle();
  ASSERT_TRUE(t.Press("HintButton"));
  t.Run(3.0);
  ASSERT_TRUE(banner.shown());
  ASSERT_TRUE(t.game.TapOn(*t.game.world.Find("Banner/BannerPanel/FirstButton")));
  t.Settle();
  EXPECT_FALSE(banner.shown());
  EXPECT_EQ(k.moves(), 0) << "the banner's undo took the last action back";
  engine::Application::ClearSeed();
}

TEST(KlondikeHint, ALostDealWithNothingToTakeBackOffersRestartAlone) {
  Table t(Global::eMode::EASY);
  engine::Application::SetSeed(3);  // a deal the solver proves lost
  t.Open();
  ASSERT_TRUE(t.Press("HintButton"));
  t.Run(3.0);
  ASSERT_TRUE(t.game.world.FindObjectOfType<cards::Banner>()->shown());
  EXPECT_EQ(t.game.world.Find("Banner/BannerPanel/SecondButton"), nullptr) << "no undo before a move";
  const engine::GameObject* label = t.game.world.Find("Banner/BannerPanel/FirstButton/Label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetComponent<engine::Text>()->text, "Restart");
  engine::Application::ClearSeed();
}

// Without a winning line: a card home that bares a face-down card first, then any card home,
// then a move that bares a card, then the waste's top, then the stock.
TEST(KlondikeHint, FallsBackOnMovesThatFreeCards) {
  using klondike::model::Mode;
  using klondike::model::State;
  using klondike_model_test::C;
  using klondike_model_test::Cs;
  struct Case {
    const char* what;
    State state;
    Move expected;
  };
  const std::array<int, 4> none{0, 0, 0, 0};
  const Case cases[] = {
      {"home, baring a card, over home alone",
       State::Build(Mode::Easy, {{Cs({"SA"}), Cs({"C9", "HA"}), {}, {}, {}, {}, {}}}, {0, 1, 0, 0, 0, 0, 0},
                    {}, {}, none),
       Move::ToSuit(C("HA"))},
      {"home over a move that bares a card",
       State::Build(Mode::Easy, {{Cs({"D9", "S8"}), Cs({"H9"}), Cs({"CA"}), {}, {}, {}, {}}},
                    {1, 0, 0, 0, 0, 0, 0}, {}, {}, none),
       Move::ToSuit(C("CA"))},
      {"a move that bares a card over the waste's top",
       State::Build(Mode::Easy, {{Cs({"D9", "S8"}), Cs({"H9"}), {}, {}, {}, {}, {}}}, {1, 0, 0, 0, 0, 0, 0},
                    {}, Cs({"C7"}), none),
       Move::ToCard(C("S8"), C("H9"))},
      {"the waste's top over the stock",
       State::Build(Mode::Easy, {{Cs({"H9"}), {}, {}, {}, {}, {}, {}}}, {0, 0, 0, 0, 0, 0, 0}, Cs({"D2"}),
                    Cs({"S8"}), none),
       Move::ToCard(C("S8"), C("H9"))},
      {"the stock when nothing frees a card",
       State::Build(Mode::Easy, {{Cs({"H9"}), {}, {}, {}, {}, {}, {}}}, {0, 0, 0, 0, 0, 0, 0}, Cs({"D2"}), {},
                    none),
       Move::Turn()},
  };
  for (const Case& c : cases) EXPECT_EQ(HintSearch::Fallback(c.state), c.expected) << c.what;
}

// Deals where hints searched afresh at every position (here: the game closed and opened again
// after each hinted move) used to send the player round in a circle: a run moved back and
// forth between two lines, or the stock turned round for ever. Each hinted move must reach a
// position the game has not been in; the hint may instead say that only ways back are left.
TEST(KlondikeHint, NeverLeadsBackToAPositionTheGameHasBeenIn) {
  struct Case {
    Global::eMode mode;
    std::uint64_t seed;
    int steps;  // hard 11 is a deal no search decides: each hint there searches its full second
  };
  const Case cases[] = {{Global::eMode::EASY, 5, 120},
                        {Global::eMode::HARD, 13, 120},
                        {Global::eMode::HARD, 5, 120},
                        {Global::eMode::HARD, 11, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE((c.mode == Global::eMode::EASY ? "easy " : "hard ") + std::to_string(c.seed));
    Table t(c.mode);
    engine::Application::SetSeed(c.seed);
    t.Open();
    engine::Application::ClearSeed();
    std::set<std::uint64_t> seen{t.table()->model().Hash()};
    for (int step = 0; step < c.steps; ++step) {
      const HintSearch::Answer* answer = AskHint(t);
      ASSERT_NE(answer, nullptr);
      if (!answer->move) {
        EXPECT_TRUE(answer->lost || answer->circles);
        EXPECT_TRUE(t.game.world.FindObjectOfType<cards::Banner>()->shown()) << "the hint says so";
        break;
      }
      const Move m = *answer->move;
      ASSERT_TRUE(Play(t, m)) << m.Name();
      t.Settle();
      EXPECT_TRUE(seen.insert(t.table()->model().Hash()).second)
          << "step " << step << ": " << m.Name() << " went back";
      if (t.table()->model().CheckClear()) break;  // won
      // Opened again: the next hint searches afresh.
      t.Open(0.1);
    }
  }
}

// The only way on reaches a position the game has been in: the hint lights nothing and says
// that every move leads back, without claiming the game lost.
TEST(KlondikeHint, SaysSoWhenEveryWayOnLeadsBack) {
  using klondike::model::Mode;
  using klondike::model::State;
  using klondike_model_test::C;
  using klondike_model_test::Cs;
  const State here = State::Build(Mode::Easy, {{Cs({"D2", "SA"}), {}, {}, {}, {}, {}, {}}},
                                  {1, 0, 0, 0, 0, 0, 0}, {}, {}, {});
  State there = here;
  there.Apply(Move::ToSuit(C("SA")));
  const auto answerFor = [&](bool beenThere) {
    HintSearch h;
    if (beenThere) h.Reached(there);
    h.Begin(here);
    while (!h.Step()) {}
    return *h.answer();
  };
  const HintSearch::Answer fresh = answerFor(false);
  EXPECT_EQ(fresh.move, Move::ToSuit(C("SA")));
  const HintSearch::Answer back = answerFor(true);
  EXPECT_FALSE(back.move);
  EXPECT_TRUE(back.circles);
  EXPECT_FALSE(back.lost);
}

// A player who presses Hint and makes the move it lights, through the pointer, wins: each hint
// comes from a winning line, and the last move clears the table.
TEST(KlondikeHint, FollowingTheHintsWinsAWinnableDeal) {
  struct Case {
    Global::eMode mode;
    std::uint64_t seed;
  };
  const Case cases[] = {{Global::eMode::EASY, 2}, {Global::eMode::EASY, 5},  {Global::eMode::EASY, 13},
                        {Global::eMode::HARD, 2}, {Global::eMode::HARD, 17}, {Global::eMode::HARD, 22}};
  for (const Case& c : cases) {
    SCOPED_TRACE((c.mode == Global::eMode::EASY ? "easy " : "hard ") + std::to_string(c.seed));
    Table t(c.mode);
    engine::Application::SetSeed(c.seed);
    t.Open();
    engine::Application::ClearSeed();
    int moves = 0;
    while (!t.table()->model().CheckClear() && moves < 400) {
      const HintSearch::Answer* answer = AskHint(t);
      ASSERT_NE(answer, nullptr);
      ASSERT_TRUE(answer->move) << "after " << moves << " moves";
      EXPECT_TRUE(answer->fromLine) << "after " << moves << " moves";
      ASSERT_TRUE(Play(t, *answer->move)) << answer->move->Name();
      t.Settle();
      ++moves;
    }
    EXPECT_TRUE(t.table()->model().CheckClear()) << "after " << moves << " moves";
  }
}
