// Undo, the hint and the save on the Pyramid table, through taps and presses: each kind of
// action taken back in both difficulties, to exactly the table before it; undo refused while
// cards move, the deal runs or the dialog shows; a whole game undone to its deal; each kind of
// action saved and resumed to the same table, silently; a save the rules refuse set aside.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cards/Banner.h"
#include "cards/TableStatus.h"
#include "pyramid/PyramidFixture.h"
#include "shell/Keeper.h"

namespace pyramid_test {
namespace {

using E = Global::eMode;

class PyramidUndo : public PyramidTable {
 public:
  // The actions a case plays.
  using PyramidTable::game;
  using PyramidTable::Press;
  using PyramidTable::Tap;
  using PyramidTable::Turn;
  using PyramidTable::TurnOut;

  // What the table shows: its rules' state read back from the lists and card objects, every
  // card's place, side and resting point, and the stock's buttons.
  std::string Shown() {
    std::string fault;
    std::string out = ReadBack(table(), fault).Text() + fault;
    std::vector<std::string> lines;
    for (const PyramidCard* c : world().FindObjectsOfType<PyramidCard>()) {
      const engine::Vec3 p = c->gameObject().position();
      lines.push_back(c->gameObject().name() + " " + c->place + (c->front ? " up " : " down ") +
                      std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y)) + "," +
                      std::to_string(std::lround(p.z * 1000)));
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& l : lines) out += l + "\n";
    out += Object("MainCanvas/Deck").FindChild("TurnButton")->activeSelf() ? "turn " : "no turn ";
    out += Object("MainCanvas/Deck").FindChild("RestackButton")->activeSelf() ? "restack" : "no restack";
    return out;
  }
  void Undo() {
    Press("MainCanvas/UndoButton");
    game().Run(0.15);
  }
  void Pair(const std::string& a, const std::string& b) {
    Tap(a);
    Tap(b);
  }
  // The clearable deal, up to the last pair resting on the top card.
  void PlayAlmostToTheClear() {
    PlayTheLowerRows();
    Pair("D4", "C9");
    Turn();
    Pair("DQ", "CA");
    Pair("S5", "S8");
    Tap("HK");
  }
  // The clearable deal, up to the first pair with the card beside the stock.
  void PlayTheLowerRows() {
    Pair("HA", "HQ");
    Pair("H2", "HJ");
    Pair("H3", "H10");
    Tap("CK");
    Pair("H4", "H9");
    Pair("H5", "H8");
    Pair("H6", "H7");
    Pair("SA", "SQ");
    Pair("S2", "SJ");
    Tap("DK");
    Pair("S3", "S10");
    Turn();
  }
  void OpenClearable(E mode, bool keepSaves = false) {
    Open({.mode = mode, .order = DeckFor(kClearableRows, kClearableTurns), .keepSaves = keepSaves});
  }
};

struct ActionCase {
  std::string name;
  std::function<void(PyramidUndo&)> before;  // what is played first
  std::function<void(PyramidUndo&)> action;  // the action taken back
};

const std::vector<ActionCase> kActions{
    {"King", [](PyramidUndo&) {}, [](PyramidUndo& t) { t.Tap("CK"); }},
    // The pair bares H4, which turns face up, and face down again when it is undone.
    {"PairThatUncovers", [](PyramidUndo&) {}, [](PyramidUndo& t) { t.Pair("HA", "HQ"); }},
    {"PairWithTheCardBeside", [](PyramidUndo& t) { t.PlayTheLowerRows(); },
     [](PyramidUndo& t) { t.Pair("D4", "C9"); }},
    {"FirstTurn", [](PyramidUndo&) {}, [](PyramidUndo& t) { t.Turn(); }},
    {"TurnOverTheCardBeside", [](PyramidUndo& t) { t.Turn(); }, [](PyramidUndo& t) { t.Turn(); }},
    {"Restack", [](PyramidUndo& t) { t.TurnOut(); },
     [](PyramidUndo& t) {
       t.Press("MainCanvas/Deck/RestackButton");
       t.game().Run(0.1);
     }},
};

// Each action in each difficulty, named "KingEasy", "RestackHard".
using ActionInMode = std::tuple<ActionCase, E>;
const auto kActionsInBothModes =
    ::testing::Combine(::testing::ValuesIn(kActions), ::testing::Values(E::EASY, E::HARD));
std::string ActionName(const ::testing::TestParamInfo<ActionInMode>& info) {
  return std::get<0>(info.param).name + (std::get<1>(info.param) == E::EASY ? "Easy" : "Hard");
}

class PyramidUndoEach : public PyramidUndo, public ::testing::WithParamInterface<ActionInMode> {};

TEST_P(PyramidUndoEach, TakesTheActionBackToTheTableBeforeIt) {
  const auto& [c, mode] = GetParam();
  OpenClearable(mode);
  c.before(*this);
  const std::string before = Shown();
  const int moves = table().moves();
  const int round = table().round();
  c.action(*this);
  game().Run(0.2);
  ASSERT_EQ(table().moves(), moves + 1) << "one move per action";
  ASSERT_NE(Shown(), before);
  MarkSounds();
  Press("MainCanvas/UndoButton");
  EXPECT_EQ(SoundsSinceMark(), Names{"cardMove"});
  game().Run(0.12);
  EXPECT_EQ(Shown(), before);
  EXPECT_EQ(table().moves(), moves);
  EXPECT_EQ(table().round(), round) << "a restack gives its pass back";
  EXPECT_EQ(table().firstSelectCard.get(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Actions, PyramidUndoEach, kActionsInBothModes, ActionName);

TEST_F(PyramidUndo, UndoneCardsFlyBackOverATenthOfASecond) {
  OpenClearable(E::EASY);
  const engine::Vec3 rest = Card("CK")->position();
  Tap("CK");
  Press("MainCanvas/UndoButton");
  game().Run(0.05);
  ASSERT_NE(Card("CK"), nullptr);
  EXPECT_GT(Card("CK")->position().y, rest.y + 1) << "still on its way";
  EXPECT_FALSE(table().CanUndo()) << "undo waits for the flight";
  game().Run(0.07);
  EXPECT_FLOAT_EQ(Card("CK")->position().y, rest.y);
  EXPECT_FLOAT_EQ(Card("CK")->position().x, rest.x);
}

TEST_F(PyramidUndo, RefusedWhileTheDealTheFlightToTheWasteOrAnUndoMoves) {
  // A turn while the deal still lays out the pyramid: nothing is taken back until it ends.
  Open({.order = DeckFor(kClearableRows, kClearableTurns), .settle = 0.05});
  Press("MainCanvas/Deck/TurnButton");
  game().Frame();
  ASSERT_TRUE(table().dealing());
  Press("MainCanvas/UndoButton");
  EXPECT_EQ(table().moves(), 1);
  EXPECT_FALSE(Object("MainCanvas/UndoButton").GetComponent<engine::Button>()->interactable);
  game().Run(1.0);
  EXPECT_TRUE(Object("MainCanvas/UndoButton").GetComponent<engine::Button>()->interactable);

  // The card beside the stock still flying to the waste.
  Press("MainCanvas/Deck/TurnButton");
  game().Frame();
  ASSERT_TRUE(table().flying());
  Object("MainCanvas/UndoButton").GetComponent<engine::Button>()->Press();
  EXPECT_EQ(table().moves(), 2);
  game().Run(0.2);

  // A second press while the first undo's cards fly back.
  Tap("CK");
  Press("MainCanvas/UndoButton");
  Object("MainCanvas/UndoButton").GetComponent<engine::Button>()->Press();
  EXPECT_EQ(table().moves(), 2);
  game().Run(0.2);
  // Right after a removal (it does not animate) the undo is taken at once.
  Tap("CK");
  Undo();
  EXPECT_NE(Card("CK"), nullptr);
}

TEST_F(PyramidUndo, AWholeGameUndoneGivesBackTheDealAndTheDialogRefusesIt) {
  OpenClearable(E::HARD);
  const std::string dealt = Shown();
  const pyramid::model::State rules = table().model();
  PlayAlmostToTheClear();
  ASSERT_GT(table().moves(), 10);
  for (int guard = 0; guard < 40 && table().moves() > 0; ++guard) Undo();
  EXPECT_EQ(table().moves(), 0);
  EXPECT_EQ(Shown(), dealt);
  EXPECT_EQ(table().model(), rules);
  EXPECT_FALSE(table().CanUndo()) << "nothing left to take back";

  PlayAlmostToTheClear();
  Pair("S6", "S7");
  Tap("SK");
  game().Run(0.1);
  ASSERT_TRUE(Modal().activeSelf());
  // The dialog covers the bar; a press that reaches the button all the same is refused.
  Object("MainCanvas/UndoButton").GetComponent<engine::Button>()->Press();
  game().Run(0.2);
  EXPECT_TRUE(table().model().Cleared());
}

TEST_F(PyramidUndo, TheClearDialogReplaysTheSameDeal) {
  OpenClearable(E::EASY);
  const std::uint64_t deal = table().dealNumber();
  const Names bottom = table().row(6);
  PlayAlmostToTheClear();
  Pair("S6", "S7");
  Tap("SK");
  game().Run(0.1);
  ASSERT_TRUE(Modal().activeSelf());
  Press("AlertCanvas/Modal/Panel/ReplayDealButton");
  game().Run(3.0);
  EXPECT_FALSE(Modal().activeSelf());
  EXPECT_EQ(table().dealNumber(), deal);
  EXPECT_EQ(table().moves(), 0);
  EXPECT_EQ(table().row(6), bottom);
}

TEST_F(PyramidUndo, TheHintLightsTheSolversFirstPairForAboutASecond) {
  OpenClearable(E::EASY);
  Press("MainCanvas/HintButton");
  for (int i = 0; i < 200 && table().hinted().empty(); ++i) game().Frame();
  const Names lit = table().hinted();
  ASSERT_FALSE(lit.empty());
  // Whatever it lights is a move the rules take: a king, or two cards that make 13.
  const auto card = [](const std::string& n) { return cards::Card::FromName(n); };
  if (lit.size() == 2) {
    EXPECT_TRUE(pyramid::model::MakeThirteen(*card(lit[0]), *card(lit[1])));
  } else if (lit[0] != "TurnButton") {
    EXPECT_TRUE(pyramid::model::IsKing(*card(lit[0])));
  }
  EXPECT_TRUE(Object("MainCanvas").FindChild("HintFirst")->activeSelf());
  game().Run(0.8);
  EXPECT_FALSE(table().hinted().empty());
  game().Run(0.3);
  EXPECT_TRUE(table().hinted().empty());
  EXPECT_FALSE(Object("MainCanvas").FindChild("HintFirst")->activeSelf());
}

TEST_F(PyramidUndo, ALostGameSaysSoWithUndoAndRestartAndHardSaysGameOver) {
  // The top card is a 6 and every 7 lies under it: one of them would need it, and it is
  // bared only once they are all gone.
  Open({.mode = E::HARD, .order = DeckFor(Fill({Names{"S6"}, {"S7", "D7"}, {"C7", "H7"}}))});
  Turn();
  Press("MainCanvas/HintButton");
  for (int i = 0; i < 400 && !world().FindObjectOfType<cards::Banner>()->shown(); ++i) game().Frame();
  cards::Banner& banner = *world().FindObjectOfType<cards::Banner>();
  if (banner.shown()) {
    EXPECT_EQ(banner.message(), "No winning moves left");
    EXPECT_NE(world().Find("Banner/BannerPanel/SecondButton"), nullptr) << "undo and restart";
    Press("Banner/BannerPanel/FirstButton");
    EXPECT_EQ(table().moves(), 0) << "its undo takes the turn back";
  } else {
    ADD_FAILURE() << "the solver did not prove the deal lost";
  }
}

TEST_F(PyramidUndo, HardSaysTheGameIsOverOnceNoPassAndNoMoveIsLeft) {
  // The bottom row and the last two cards the stock turns (SA, S2) make no 13 and hold no king.
  const Rows rows{Names{"SK"},
                  {"DK", "CK"},
                  {"HK", "SQ", "DQ"},
                  {"CQ", "HQ", "SJ", "DJ"},
                  {"CJ", "HJ", "S10", "D10", "C10"},
                  {"H10", "S9", "D9", "C9", "H9", "S8"},
                  {"D2", "D3", "D4", "D5", "D6", "C2", "C3"}};
  Open({.mode = E::HARD, .order = DeckFor(rows)});
  cards::Banner& banner = *world().FindObjectOfType<cards::Banner>();
  for (int pass = 1; pass <= 3; ++pass) {
    TurnOut([&] {
      if (Object("MainCanvas/Deck").FindChild("TurnButton")->activeSelf()) {
        EXPECT_FALSE(banner.shown()) << "pass " << pass << " still turns";
      }
    });
    if (pass < 3) {
      EXPECT_FALSE(banner.shown()) << "a pass is left";
      Press("MainCanvas/Deck/RestackButton");
      game().Run(0.1);
    }
  }
  game().Run(0.1);
  EXPECT_TRUE(banner.shown());
  EXPECT_EQ(banner.message(), "Game over");
  EXPECT_EQ(Object("MainCanvas/PassesLeft").GetComponent<engine::Text>()->text, "Pass 3 of 3");
  // Its one button deals a new game.
  Press("Banner/BannerPanel/FirstButton");
  game().Run(1.0);
  EXPECT_EQ(table().moves(), 0);
  EXPECT_EQ(table().stock().size(), 24u);
  EXPECT_FALSE(banner.shown());
}

// --- saves ---

class PyramidResumeEach : public PyramidUndo, public ::testing::WithParamInterface<ActionInMode> {};

TEST_P(PyramidResumeEach, ASavedActionResumesToTheSameTableSilently) {
  const auto& [c, mode] = GetParam();
  OpenClearable(mode);
  c.before(*this);
  c.action(*this);
  game().Run(0.3);
  const std::string shown = Shown();
  const int moves = table().moves();
  const std::uint64_t deal = table().dealNumber();

  OpenClearable(mode, /*keepSaves=*/true);
  EXPECT_EQ(table().moves(), moves);
  EXPECT_EQ(table().dealNumber(), deal);
  EXPECT_EQ(Shown(), shown);
  EXPECT_TRUE(std::none_of(game().platform.sounds.begin(), game().platform.sounds.end(),
                           [](const std::string& s) { return s == "cardMove" || s == "cardTurn"; }))
      << "a resume deals without a sound";
  // The resumed game plays on and takes its last action back.
  Undo();
  EXPECT_EQ(table().moves(), moves - 1);
}

INSTANTIATE_TEST_SUITE_P(Actions, PyramidResumeEach, kActionsInBothModes, ActionName);

TEST_F(PyramidUndo, ASaveTheRulesRefuseIsSetAsideAndAFreshGameDealt) {
  const std::vector<std::vector<std::string>> bad{
      {"king S2"},            // no king
      {"pair HA HJ"},         // no 13
      {"pair S6 S7"},         // face down
      {"turn", "jump"},       // no action at all
      {"restack"},            // the stock is not used up
      {"king CK", "king CK"}  // gone already
  };
  for (const auto& actions : bad) {
    shell::Keeper::Reset();
    shell::Keeper::SaveGame({"Pyramid", E::EASY, 77, actions, 12});
    OpenClearable(E::EASY, /*keepSaves=*/true);
    EXPECT_TRUE(LogHas("set aside")) << actions.back();
    EXPECT_EQ(table().moves(), 0) << actions.back();
    EXPECT_EQ(CardObjects(), 28u) << "a fresh deal";
    EXPECT_FALSE(shell::Keeper::LoadGame("Pyramid", E::EASY)) << actions.back();
  }
}

TEST_F(PyramidUndo, TheTimeAndMovesShowUnderTheTableAndTheClockWaitsForTheDeal) {
  Open({.order = DeckFor(kClearableRows, kClearableTurns), .settle = 0.3});
  EXPECT_EQ(table().seconds(), 0) << "the deal is not play";
  game().Run(1.0);
  Tap("CK");
  Turn();
  const cards::TableStatus& row = *Object("StatusRow").GetComponent<cards::TableStatus>();
  game().Frame();
  EXPECT_EQ(row.movesText(), "Moves: 2");
  EXPECT_EQ(row.timeText(), "0:01");
  EXPECT_EQ(row.dealText(), "Deal " + std::to_string(table().dealNumber()));
  EXPECT_EQ(Object("MainCanvas/Deck").FindChild("StockCount")->GetComponent<engine::Text>()->text, "23");
}

TEST_F(PyramidUndo, TheClockStopsWhileTheTableIsOffScreen) {
  Open({.order = DeckFor(kClearableRows, kClearableTurns), .settle = 0.3});
  game().Run(1.0);
  const double shown = table().seconds();
  EXPECT_GT(shown, 0.5);
  game().platform.SetOnScreen(false);  // the window minimised, the page's tab behind another
  game().Run(5.0);
  EXPECT_NEAR(table().seconds(), shown, 0.02) << "no time counts off screen";
  game().platform.SetOnScreen(true);
  game().Run(1.0);
  EXPECT_NEAR(table().seconds(), shown + 1.0, 0.05);
}

// Leaving the table, however it is left, keeps the game with the time played up to then.
TEST_F(PyramidUndo, LeavingTheTableKeepsTheTimePlayed) {
  enum class Leave { HomeButton, WindowCloses, PageHidden };
  const struct {
    const char* what;
    Leave how;
  } cases[] = {{"the home button", Leave::HomeButton},
               {"the window closing", Leave::WindowCloses},
               {"the page hidden", Leave::PageHidden}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpenClearable(E::EASY);
    Tap("CK");
    game().Run(20);
    if (c.how == Leave::HomeButton) {
      Press("HomeLeftButton");
      game().Run(1);
      EXPECT_EQ(world().FindObjectOfType<Pyramid>(), nullptr) << "the table is left";
    } else if (c.how == Leave::WindowCloses) {
      CloseWindow();
    } else {
      game().platform.SetOnScreen(false);
      game().Frame();
    }
    const std::optional<shell::SavedGame> kept = shell::Keeper::LoadGame("Pyramid", E::EASY);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->actions.size(), 1u);
    EXPECT_GE(kept->seconds, 20.0);
  }
}

// Every deal shows its number, deal 0 too.
TEST_F(PyramidUndo, DealZeroShowsItsNumber) {
  Open({.seed = 0});
  ASSERT_EQ(table().dealNumber(), 0u);
  EXPECT_EQ(Object("StatusRow").GetComponent<cards::TableStatus>()->dealText(), "Deal 0");
}

}  // namespace
}  // namespace pyramid_test
