// The hint through the pointer: it lights a move the rules allow, from the solver's line when
// the game can be won, answers at once along that line, and says so in a banner when no win
// is left; and the simple rules it falls back on.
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
    // Play the hinted move as a player would.
    using klondike::model::MoveKind;
    const std::string m1(cards::kSuitNames[static_cast<std::size_t>(m.card.Suit())]);
    const Names& home = k.foundation(m1);
    if (m.kind == MoveKind::Turn) ASSERT_TRUE(t.Press("Deck/PileButton"));
    else if (m.kind == MoveKind::ToSuit)
      ASSERT_TRUE(t.Drag(m.card.Name(), home.empty() ? "Suit/Suit" + m1 : home.back()));
    else if (m.kind == MoveKind::ToCard) ASSERT_TRUE(t.Drag(m.card.Name(), m.target.Name()));
    else break;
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
