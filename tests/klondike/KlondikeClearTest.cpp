// A won game: the check after every move, the rank-by-rank finish, the dialog, and the
// restarts, also those that overtake a move or the finish.
#include "KlondikeTable.h"
#include "ads/AdMob.h"
#include "platform/AdSdk.h"
#include "platform/Components.h"
#include "support/SceneFile.h"

using namespace klondike_test;

namespace {

// Brings a card home with the pointer: onto its foundation's top card, or an ace onto the slot.
bool DragHome(Table& t, const std::string& name) {
  const Names& home = t.table()->foundation(name.substr(0, 1));
  return t.Drag(name, home.empty() ? "Suit/Suit" + name.substr(0, 1) : home.back());
}

int CardObjects(const Table& t) {
  return static_cast<int>(t.game.world.FindObjectsOfType<KlondikeCard>().size());
}

void ExpectFreshDeal(const Table& t) {
  const Klondike& k = *t.table();
  EXPECT_FALSE(k.isMoving);
  EXPECT_FALSE(k.isCleared);
  EXPECT_EQ(CardObjects(t), 28);
  EXPECT_EQ(k.stock().size(), 24u);
  EXPECT_TRUE(k.waste().empty());
  for (const char* m : {"S", "D", "C", "H"}) EXPECT_TRUE(k.foundation(m).empty());
  for (int line = 0; line < 7; ++line) EXPECT_EQ(k.tableau(line).size(), static_cast<std::size_t>(line + 1));
  EXPECT_NE(t.obj("Deck/PileButton"), nullptr);
}

void ExpectFinished(const Table& t) {
  const Klondike& k = *t.table();
  EXPECT_FALSE(k.isMoving);
  EXPECT_TRUE(k.isCleared);
  for (const char* m : {"S", "D", "C", "H"}) {
    Names ranks;
    for (const auto& r : k.ranks()) ranks.push_back(m + r);
    EXPECT_EQ(k.foundation(m), ranks);
    const engine::GameObject* slot = t.obj(std::string("Suit/Suit") + m);
    for (const auto& name : ranks) {
      EXPECT_EQ(t.card(name)->parent(), slot) << name;
      EXPECT_EQ(t.state(name).place, "suit");
      EXPECT_TRUE(t.state(name).front);
    }
  }
  EXPECT_EQ(CardObjects(t), 52);
  EXPECT_TRUE(k.stock().empty());
  ASSERT_NE(t.obj("AlertCanvas/Modal"), nullptr) << "the dialog is up";
  EXPECT_EQ(t.obj("AlertCanvas/Modal/Panel")->localScale(), (engine::Vec3{1, 1, 1}));
  EXPECT_EQ(t.Count("gameClear"), 1);
}

}  // namespace

// EASY with all tableau cards face up and ten cards in the stock: the stock turns without a
// sound, then every card that is not home flies there, aces first, spades to hearts, lifted
// toward the viewer on the way and landing in front of the cards already there.
TEST(KlondikeClear, TheFinishFliesRankByRank) {
  Table t(Global::eMode::EASY);
  UseDeck(DeckFor(CascadeLines(), CascadeStock()));
  t.Open();
  Klondike& k = *t.table();
  for (int press = 0; press < 14; ++press) ASSERT_TRUE(t.Press("Deck/PileButton"));
  ASSERT_EQ(k.stock().size(), 10u);
  const int turns = t.Count("cardTurn");

  // Home by taps up to C5, whose move uncovers the last face-down card.
  for (const auto& name : CascadeOrder()) {
    if (name == "C5") break;
    ASSERT_TRUE(t.Tap(name)) << name;
    t.Settle();
    ASSERT_FALSE(k.isCleared) << name;
  }
  const int moves = t.Count("cardMove");
  ASSERT_TRUE(t.Tap("C5"));

  // Home before the finish: everything up to C5, which went home by the tap.
  const Names homeFirst(CascadeOrder().begin(), CascadeOrder().begin() + 26);
  Names expected;
  for (const auto& r : k.ranks())
    for (const char* m : {"S", "D", "C", "H"})
      if (std::find(homeFirst.begin(), homeFirst.end(), m + r) == homeFirst.end()) expected.push_back(m + r);

  std::map<std::string, std::size_t> seen;
  for (const char* m : {"S", "D", "C", "H"}) seen[m] = k.foundation(m).size();
  Names landed;
  float lowest = 0, startZ = 0;
  bool c6Started = false;
  for (int frame = 0; frame < 60 * 8 && !(k.isCleared && !k.isMoving); ++frame) {
    if (!c6Started && k.isCleared) {
      startZ = t.card("C6")->position().z;
      lowest = startZ;
      c6Started = true;
    }
    t.game.Frame();
    if (c6Started && t.state("C6").place != "suit") lowest = std::min(lowest, t.card("C6")->position().z);
    for (const char* m : {"S", "D", "C", "H"}) {
      const Names& home = k.foundation(m);
      for (; seen[m] < home.size(); ++seen[m]) {
        const std::string& name = home[seen[m]];
        landed.push_back(name);
        const engine::Vec3 slot = t.obj(std::string("Suit/Suit") + m)->position();
        EXPECT_NEAR(t.card(name)->position().z, slot.z - 0.01f * static_cast<float>(seen[m]), 1e-5) << name;
        EXPECT_FLOAT_EQ(t.card(name)->position().x, slot.x);
      }
    }
  }
  EXPECT_EQ(landed, expected);
  EXPECT_LT(lowest, startZ - 0.9f) << "lifted by 1 for the flight";
  EXPECT_GT(lowest, startZ - 1.0f - 1e-4f);
  EXPECT_EQ(t.Count("cardTurn"), turns) << "the finish turns the stock silently";
  EXPECT_EQ(t.Count("cardMove"), moves + 1 + static_cast<int>(expected.size()));
  ExpectFinished(t);
}

// HARD counts the stock and the waste: two cards left there is not a win, one is.
TEST(KlondikeClear, HardWinsWithAtMostOneCardLeftInTheStockAndWaste) {
  Table t(Global::eMode::HARD);
  UseDeck(DeckFor(CascadeLines(), CascadeStock()));
  t.Open();
  Klondike& k = *t.table();
  for (const auto& name : CascadeOrder()) {
    ASSERT_TRUE(DragHome(t, name)) << name;
    t.Settle();
  }
  ASSERT_FALSE(k.isCleared) << "24 cards still in the stock";
  for (int turn = 0; turn < 8 && !k.isCleared; ++turn) {
    ASSERT_TRUE(t.Press("Deck/PileButton"));
    for (int card = 0; card < 3 && !k.isCleared; ++card) {
      const std::string top = k.waste().front();
      ASSERT_TRUE(DragHome(t, top)) << top;
      t.Settle(0.15);
      if (turn == 7 && card == 0) {
        EXPECT_EQ(k.stock().size() + k.waste().size(), 2u);
        EXPECT_FALSE(k.isCleared) << "two cards left";
        EXPECT_FALSE(k.isMoving);
      }
      if (turn == 7 && card == 1) { EXPECT_TRUE(k.isCleared) << "one card left"; }
    }
  }
  ASSERT_TRUE(k.isCleared);
  t.Settle(1.0);
  ExpectFinished(t);
}

// A whole game through the pointer, taps and drags, to the dialog; its button deals anew.
TEST(KlondikeClear, AWholeGameEndsInTheDialogAndItsRestart) {
  Table t(Global::eMode::EASY);
  UseDeck(DeckFor(CascadeLines(), CascadeStock()));
  t.Open();
  Klondike& k = *t.table();
  bool tap = true;
  for (const auto& name : CascadeOrder()) {
    if (k.isCleared) break;
    ASSERT_TRUE(tap ? t.Tap(name) : DragHome(t, name)) << name;
    tap = !tap;
    t.Settle();
  }
  ASSERT_TRUE(k.isCleared);
  t.Settle(6.0);
  ExpectFinished(t);

  // The table and its buttons are behind the dialog; the stock gives nothing more anyway.
  EXPECT_FALSE(t.Press("RestartBottomButton"));
  const std::size_t sounds = t.game.platform.sounds.size();
  for (auto* b : t.game.world.FindObjectsOfType<engine::Button>())
    if (b->gameObject().name() == "RestackButton") b->Press();
  t.state("SK").OnPointerClick({});
  t.Settle();
  EXPECT_EQ(t.game.platform.sounds.size(), sounds);
  EXPECT_EQ(CardObjects(t), 52);

  ASSERT_TRUE(t.Press("RestartModalButton"));
  EXPECT_EQ(t.obj("AlertCanvas/Modal"), nullptr) << "hidden at once";
  EXPECT_EQ(t.Count("button"), 1);
  t.Settle(1.0);
  ExpectFreshDeal(t);
}

// The pile button turns a card while the new deal runs, whether the game before was won
// ("Play again") or given up halfway (the bottom restart button).
TEST(KlondikeClear, TheNewDealTakesPilePressesAfterAWinToo) {
  for (const bool won : {true, false}) {
    SCOPED_TRACE(won ? "after a won game" : "after a restart mid-game");
    Table t(Global::eMode::EASY);
    UseDeck(DeckFor(CascadeLines(), CascadeStock()));
    t.Open();
    Klondike& k = *t.table();
    if (won) {
      for (const auto& name : CascadeOrder()) {
        if (k.isCleared) break;
        ASSERT_TRUE(t.Tap(name)) << name;
        t.Settle();
      }
      t.Settle(6.0);
      ASSERT_TRUE(k.isCleared && !k.isMoving);
      ASSERT_TRUE(k.stock().empty());
      ASSERT_TRUE(t.Press("RestartModalButton"));
    } else {
      ASSERT_TRUE(t.Press("Deck/PileButton"));
      ASSERT_EQ(k.stock().size(), 23u);
      ASSERT_TRUE(t.Press("RestartBottomButton"));
    }
    // The first frames of the new deal: its stock is full, few of its cards are out.
    for (int frame = 0; frame < 120 && k.stock().size() != 24; ++frame) t.game.Frame();
    ASSERT_EQ(k.stock().size(), 24u);
    ASSERT_TRUE(k.isMoving);
    ASSERT_LT(CardObjects(t), 28);
    const int turns = t.Count("cardTurn");
    ASSERT_TRUE(t.Press("Deck/PileButton"));
    EXPECT_EQ(t.Count("cardTurn"), turns + 1);
    EXPECT_EQ(k.stock().size(), 23u);
    EXPECT_EQ(k.waste().size(), 1u);
    t.Settle(1.0);
    EXPECT_FALSE(k.isMoving);
    EXPECT_FALSE(k.isCleared);
    EXPECT_EQ(CardObjects(t), 29);
  }
}

// Without an ad controller there is no interstitial to wait for: the restart button deals
// again at once, as the home button goes home at once.
TEST(KlondikeClear, RestartWithoutAnAdControllerDealsAgainAtOnce) {
  Table t(Global::eMode::EASY);
  nlohmann::json scene = scene_file::Shipped("Klondike/Game");
  ASSERT_TRUE(scene_file::RemoveNamed(scene["objects"], "AdMob"));
  t.game.scenes.AddScene("Scenes/Klondike/Game", scene);
  t.Open();
  ASSERT_FALSE(AdMob::instance);
  ASSERT_TRUE(t.Press("Deck/PileButton"));
  const engine::ObjectRef top = t.card(t.table()->tableau(6).back())->ref();
  const int moves = t.Count("cardMove");
  ASSERT_TRUE(t.Press("RestartBottomButton"));
  EXPECT_EQ(t.game.platform.sounds.back(), "button");
  EXPECT_FALSE(top) << "the old cards go with the press";
  EXPECT_EQ(t.table()->stock().size(), 24u);
  t.Settle(1.0);
  EXPECT_EQ(t.Count("cardMove"), moves + 7) << "one new deal";
  ExpectFreshDeal(t);
}

// The ad network may tell of one interstitial's end twice (the player leaves the app from it,
// then closes it), and its continuation may come round again later: one press, one new deal.
TEST(KlondikeClear, OneRestartPerPressHoweverOftenTheAdNetworkAnswers) {
  engine::ScriptedAdSdk sdk;
  Table t(Global::eMode::EASY);
  t.game.platform.SetRuntime(engine::RuntimePlatform::Android);
  t.game.platform.SetAds(&sdk);
  int shuffles = 0;
  engine::Application::SetRandomFactory([&shuffles] {
    ++shuffles;
    return std::make_unique<ScriptedRandom>(std::vector<int>{});
  });
  t.Open();
  ASSERT_EQ(shuffles, 1);
  ASSERT_TRUE(t.Press("RestartBottomButton"));
  t.Settle(0.5);
  EXPECT_EQ(shuffles, 1) << "the table waits for the interstitial";
  ASSERT_EQ(sdk.interstitials.size(), 1u);
  sdk.Raise(sdk.interstitials[0], engine::AdEventKind::LeavingApplication);
  sdk.Raise(sdk.interstitials[0], engine::AdEventKind::Closed);
  t.Settle(1.0);
  EXPECT_EQ(shuffles, 2);
  ExpectFreshDeal(t);
  ASSERT_TRUE(AdMob::instance && AdMob::instance->interstitialAction);
  AdMob::instance->interstitialAction();
  t.Settle(1.0);
  EXPECT_EQ(shuffles, 2);
  ExpectFreshDeal(t);
}

// A restart that overtakes a card in flight or the finish: the old flow ends at its next
// step and leaves the new deal alone — no landing, no sound, no dialog, no flag.
TEST(KlondikeClear, ARestartOvertakesAFlightAndTheFinish) {
  for (const char* when : {"flight", "finish", "pop-up"}) {
    SCOPED_TRACE(when);
    Table t(Global::eMode::EASY);
    UseDeck(DeckFor(CascadeLines(), CascadeStock()));
    t.Open();
    Klondike& k = *t.table();
    if (std::string(when) == "flight") {
      ASSERT_TRUE(t.Drag("SA", "Suit/SuitS"));
      ASSERT_TRUE(k.isMoving);
    } else {
      for (const auto& name : CascadeOrder()) {
        if (k.isCleared) break;
        ASSERT_TRUE(t.Tap(name));
        t.Settle();
      }
      ASSERT_TRUE(k.isCleared && k.isMoving);
      if (std::string(when) == "pop-up") {
        while (!t.obj("AlertCanvas/Modal")) t.game.Frame();
        t.game.Frame();
      }
    }
    const int clears = t.Count("gameClear");
    auto* restart = t.obj("RestartBottomButton")->GetComponent<engine::Button>();
    restart->Press();
    const int movesAfter = t.Count("cardMove");
    t.Settle(1.0);
    EXPECT_EQ(t.Count("cardMove"), movesAfter + 7) << "only the new deal's";
    EXPECT_EQ(t.Count("gameClear"), clears);
    ExpectFreshDeal(t);
    for (const auto& name : AllNames())
      if (engine::GameObject* o = t.card(name)) { EXPECT_EQ(o->parent()->tag(), "Line") << name; }
  }
}

// Leaving the table while a card flies or while it finishes: the flows die with it.
TEST(KlondikeClear, LeavingTheSceneEndsAFlightAndTheFinish) {
  const nlohmann::json empty = {
      {"objects", {{{"name", "Main Camera"}, {"components", {{{"type", "Camera"}}}}}}}};
  for (bool finish : {false, true}) {
    SCOPED_TRACE(finish);
    Table t(Global::eMode::EASY);
    t.game.scenes.AddScene("Scenes/Test/Empty", empty);
    UseDeck(DeckFor(CascadeLines(), CascadeStock()));
    t.Open();
    for (const auto& name : CascadeOrder()) {
      ASSERT_TRUE(t.Tap(name));
      if (!finish) break;
      t.Settle();
      if (t.table()->isCleared) break;
    }
    t.game.Run(0.05);
    ASSERT_TRUE(t.table()->isMoving);
    const std::size_t sounds = t.game.platform.sounds.size();
    t.game.world.LoadScene("Scenes/Test/Empty");
    t.game.Run(2.0);
    EXPECT_EQ(t.table(), nullptr);
    EXPECT_LE(t.game.platform.sounds.size(), sounds + 1);
    EXPECT_EQ(t.game.world.FindObjectsOfType<KlondikeCard>().size(), 0u);
  }
}
