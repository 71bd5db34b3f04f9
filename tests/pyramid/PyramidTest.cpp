// The Pyramid table through a player's taps: the deal, kings and pairs, the selection, the
// uncovering of cards, the stock and the waste, the round limit, the restart, and the
// table staying whole when presses and restarts come in the middle of its flows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "ads/AdMob.h"
#include "platform/AdSdk.h"
#include "pyramid/PyramidFixture.h"
#include "support/SceneFile.h"

namespace pyramid_test {
namespace {

using E = Global::eMode;

// Row 6 starts with a 5, a 9, a 4 and a king; rows 0 to 5 are whatever is left.
const Rows kPlayRows = Fill({Names{}, {}, {}, {}, {}, {}, {"S5", "S9", "S4", "SK", "D8", "C7", "H6"}});

TEST_F(PyramidTable, DealsTheGeneratedDeckRowByRowAndLeavesTheRestAsTheStock) {
  Open({.settle = 0});
  game().Frame();
  // The lists are whole before the first card object appears.
  EXPECT_EQ(table().row(6).size(), 7u);
  EXPECT_EQ(CardObjects(), 0u);
  game().Run(1.0);

  const Rows expected{Names{"HK"},
                      {"HQ", "H6"},
                      {"HJ", "H5", "CK"},
                      {"H10", "H4", "CQ", "C8"},
                      {"H9", "H3", "CJ", "C7", "C4"},
                      {"H8", "H2", "C10", "C6", "C3", "CA"},
                      {"H7", "HA", "C9", "C5", "C2", "DK", "DQ"}};
  Names stock;
  for (const char* r : {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"})
    stock.push_back(std::string("S") + r);
  for (const char* r : {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J"})
    stock.push_back(std::string("D") + r);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(table().row(k), expected[static_cast<std::size_t>(k)]) << "row " << k;
  EXPECT_EQ(table().stock(), stock);
  EXPECT_TRUE(table().beside().empty());
  EXPECT_TRUE(table().waste().empty());
  EXPECT_EQ(CardObjects(), 28u);
  EXPECT_EQ(game().platform.sounds, Names(7, "cardMove"));

  // The layout: rows 70 apart, neighbours 106 apart, each row half a step further left and
  // 0.01 nearer; the top card's upper edge on the area's upper edge; only row 6 face up.
  engine::GameObject& area = Object("MainCanvas/Pyramid");
  const engine::Rect box = area.WorldRect();
  const float top = box.y + box.h - 70;
  for (int k = 0; k < 7; ++k)
    for (int i = 0; i <= k; ++i) {
      const std::string& name = expected[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
      SCOPED_TRACE(name);
      const engine::Vec3 p = Card(name)->position();
      EXPECT_NEAR(p.x, area.position().x - 53.0f * k + 106.0f * i, 1e-3);
      EXPECT_NEAR(p.y, top - 70.0f * k, 1e-3);
      EXPECT_NEAR(p.z, area.position().z - 0.01f * (k + 1), 1e-5);
      EXPECT_EQ(Of(name).front, k == 6);
      EXPECT_EQ(Of(name).place, "pyramid");
      EXPECT_EQ(Card(name)->parent(), &area);
    }

  // The last card of the stock turns first.
  Turn();
  EXPECT_EQ(table().beside(), Names{"DJ"});
}

struct ModeCase {
  E mode;
  int roundTimes;
  const char* back;
};

class PyramidModes : public PyramidTable, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PyramidModes, DifficultyChoosesTheRoundLimitAndTheBack) {
  const ModeCase c = GetParam();
  Open(c.mode);
  EXPECT_EQ(table().rounds(), c.roundTimes);
  EXPECT_EQ(table().round(), 1);
  const engine::Image* stockImage = Object("MainCanvas/Deck/TurnButton").GetComponent<engine::Image>();
  ASSERT_TRUE(stockImage->sprite);
  EXPECT_EQ(stockImage->sprite->name, c.back);
  const engine::Image* faceDown = Card("HK")->FindChild("Image")->GetComponent<engine::Image>();
  ASSERT_TRUE(faceDown->sprite);
  EXPECT_EQ(faceDown->sprite->name, c.back);
  const engine::Image* faceUp = Card("H7")->FindChild("Image")->GetComponent<engine::Image>();
  ASSERT_TRUE(faceUp->sprite);
  EXPECT_EQ(faceUp->sprite->name, "H7");
}

INSTANTIATE_TEST_SUITE_P(Difficulties, PyramidModes,
                         ::testing::Values(ModeCase{E::EASY, 0, "easy"}, ModeCase{E::HARD, 3, "hard"}));

TEST_F(PyramidTable, AKingGoesAloneAndTheSelectionStays) {
  Open(E::EASY, DeckFor(kPlayRows));
  Tap("S5");
  MarkSounds();
  Tap("SK");
  EXPECT_EQ(Card("SK"), nullptr);
  EXPECT_EQ(table().row(6), (Names{"S5", "S9", "S4", "D8", "C7", "H6"}));
  EXPECT_EQ(SoundsSinceMark(), Names{"cardMove"});
  EXPECT_TRUE(Of("S5").selected());
  EXPECT_EQ(table().firstSelectCard.get(), Card("S5"));
  // Cards are left in the rows: no dialog.
  game().Run(0.5);
  EXPECT_FALSE(Modal().activeSelf());
}

TEST_F(PyramidTable, AMissedPairMovesTheSelectionAndThirteenRemovesBoth) {
  Open(E::EASY, DeckFor(kPlayRows));
  MarkSounds();
  Tap("S5");
  EXPECT_TRUE(Of("S5").frameObject()->activeSelf());
  Tap("S9");
  EXPECT_FALSE(Of("S5").selected());
  EXPECT_FALSE(Of("S5").frameObject()->activeSelf());
  EXPECT_TRUE(Of("S9").selected());
  EXPECT_TRUE(Of("S9").frameObject()->activeSelf());
  EXPECT_EQ(table().firstSelectCard.get(), Card("S9"));
  EXPECT_FALSE(table().secondSelectCard);
  EXPECT_TRUE(SoundsSinceMark().empty());

  Tap("S4");
  EXPECT_EQ(Card("S9"), nullptr);
  EXPECT_EQ(Card("S4"), nullptr);
  EXPECT_EQ(table().row(6), (Names{"S5", "SK", "D8", "C7", "H6"}));
  EXPECT_EQ(SoundsSinceMark(), (Names{"cardMove", "cardMove"}));
  EXPECT_FALSE(table().firstSelectCard);
  EXPECT_FALSE(table().secondSelectCard);
  // The next card picked is a new first selection.
  Tap("D8");
  EXPECT_EQ(table().firstSelectCard.get(), Card("D8"));
}

TEST_F(PyramidTable, TappingASelectedCardAgainLetsItGo) {
  Open(E::EASY, DeckFor(kPlayRows));
  Tap("S5");
  Tap("S5");
  EXPECT_FALSE(Of("S5").selected());
  EXPECT_FALSE(Of("S5").frameObject()->activeSelf());
  EXPECT_FALSE(table().firstSelectCard);
}

TEST_F(PyramidTable, NoThirdSelectionWhileBothSlotsAreTaken) {
  Open(E::EASY, DeckFor(kPlayRows));
  table().firstSelectCard = Card("S5");
  table().secondSelectCard = Card("S9");
  MarkSounds();
  Tap("S4");
  EXPECT_FALSE(Of("S4").selected());
  EXPECT_FALSE(Of("S4").frameObject()->activeSelf());
  EXPECT_EQ(table().firstSelectCard.get(), Card("S5"));
  EXPECT_EQ(table().secondSelectCard.get(), Card("S9"));
  EXPECT_EQ(table().row(6).size(), 7u);
  EXPECT_TRUE(SoundsSinceMark().empty());
}

TEST_F(PyramidTable, AFaceDownCardIgnoresTaps) {
  Open(E::EASY, DeckFor(kPlayRows));
  const std::string covered = table().row(5)[2];
  MarkSounds();
  Tap(covered);
  EXPECT_FALSE(Of(covered).selected());
  EXPECT_FALSE(table().firstSelectCard);
  EXPECT_TRUE(SoundsSinceMark().empty());
}

TEST_F(PyramidTable, ACardTurnsUpWhenTheLastCardRestingOnItGoes) {
  const Rows rows = Fill({Names{}, {}, {}, {}, {}, {}, {"SK", "HK", "S5"}});
  Open(E::EASY, DeckFor(rows));
  const std::string left = rows[5][0], next = rows[5][1];

  // A card's box reaches the two cards on it and the two it rests on, nothing further.
  std::set<std::string> touching;
  for (const engine::BoxCollider* hit :
       world().OverlapCollider(*Card(rows[4][2])->GetComponent<engine::BoxCollider>()))
    touching.insert(hit->gameObject().name());
  EXPECT_EQ(touching, (std::set<std::string>{rows[3][1], rows[3][2], rows[5][2], rows[5][3]}));

  Tap("SK");
  EXPECT_FALSE(Of(left).front);  // HK still rests on it
  Tap("HK");
  EXPECT_TRUE(Of(left).front);
  EXPECT_FALSE(Of(next).front);  // S5 still rests on it
  game().Frame();
  EXPECT_EQ(Card(left)->FindChild("Image")->GetComponent<engine::Image>()->sprite->name, left);
  Tap(left);
  EXPECT_TRUE(Of(left).selected());
}

TEST_F(PyramidTable, TheStockTurnsBesideItselfAndThenOntoTheWaste) {
  Open();
  engine::GameObject& deckArea = Object("MainCanvas/Deck");
  engine::GameObject& trashArea = Object("MainCanvas/Trash");
  MarkSounds();
  Press("MainCanvas/Deck/TurnButton");
  EXPECT_EQ(SoundsSinceMark(), Names{"cardTurn"});
  EXPECT_EQ(table().beside(), Names{"DJ"});
  EXPECT_EQ(table().stock().size(), 23u);
  const engine::Vec3 at = Card("DJ")->position();
  EXPECT_NEAR(at.x, deckArea.position().x - 53, 1e-3);
  EXPECT_NEAR(at.y, deckArea.position().y, 1e-3);
  EXPECT_NEAR(at.z, deckArea.position().z - 0.01f, 1e-5);
  EXPECT_TRUE(Of("DJ").front);
  EXPECT_EQ(Of("DJ").place, "deck");
  game().Run(0.2);

  MarkSounds();
  Press("MainCanvas/Deck/TurnButton");
  EXPECT_EQ(SoundsSinceMark(), (Names{"cardTurn", "cardMove"}));
  // In flight: already on the waste in the lists, the next card not yet turned.
  EXPECT_EQ(table().waste(), Names{"DJ"});
  EXPECT_TRUE(table().beside().empty());
  EXPECT_EQ(Of("DJ").place, "trash");
  game().Run(0.15);
  EXPECT_EQ(table().beside(), Names{"D10"});
  const engine::Vec3 rest = Card("DJ")->position();
  EXPECT_NEAR(rest.x, trashArea.position().x, 1e-3);
  EXPECT_NEAR(rest.y, trashArea.position().y, 1e-3);
  EXPECT_NEAR(rest.z, trashArea.position().z - 0.01f, 1e-5);
  EXPECT_EQ(Card("DJ")->parent(), &deckArea);
}

TEST_F(PyramidTable, TheCardBesideTheStockAndTheWasteTopMakeAPair) {
  Open(E::EASY, DeckFor(Fill({}, {"SQ", "HA", "D2"}), {"SQ", "HA", "D2"}));
  Turn();
  Turn();
  ASSERT_EQ(table().waste(), Names{"SQ"});
  ASSERT_EQ(table().beside(), Names{"HA"});
  Tap("HA");
  Tap("SQ");
  EXPECT_TRUE(table().waste().empty());
  EXPECT_TRUE(table().beside().empty());
  EXPECT_EQ(Card("HA"), nullptr);
  EXPECT_EQ(Card("SQ"), nullptr);
  // Nothing lies beside the stock now: the next press only turns.
  MarkSounds();
  Turn();
  EXPECT_EQ(SoundsSinceMark(), Names{"cardTurn"});
  EXPECT_EQ(table().beside(), Names{"D2"});
  EXPECT_TRUE(table().waste().empty());
}

TEST_F(PyramidTable, ASelectedWasteCardCoveredByTheNextOneStillPairs) {
  const Names turns{"S8", "D2", "D3"};
  Open(E::EASY, DeckFor(Fill({Names{}, {}, {}, {}, {}, {}, {"H5"}}, turns), turns));
  Turn();
  Turn();
  Tap("S8");  // the top of the waste
  Turn();     // D2 goes onto the waste, over S8
  ASSERT_EQ(table().waste(), (Names{"D2", "S8"}));
  EXPECT_TRUE(Of("S8").selected());
  EXPECT_FALSE(game().PointOn(*Card("S8")));  // out of reach under D2
  Tap("H5");
  EXPECT_EQ(Card("S8"), nullptr);
  EXPECT_EQ(Card("H5"), nullptr);
  EXPECT_EQ(table().waste(), Names{"D2"});
  // The next card onto the waste lies in front of D2, not level with it.
  Turn();
  ASSERT_EQ(table().waste(), (Names{"D3", "D2"}));
  EXPECT_LT(Card("D3")->position().z, Card("D2")->position().z);
  EXPECT_EQ(game().PointOn(*Card("D2")), std::nullopt);
}

TEST_F(PyramidTable, ARestackTurnsTheSameOrderAgainLessTheCardsTaken) {
  Open();
  Names turned;
  TurnOut([&] {
    turned.push_back(table().beside().at(0));
    if (turned.back() == "SK") Tap("SK");
  });
  ASSERT_EQ(turned.size(), 24u);
  EXPECT_EQ(turned.front(), "DJ");
  EXPECT_EQ(table().beside(), Names{"SA"});
  EXPECT_EQ(table().waste().size(), 22u);
  Names expected = turned;
  expected.erase(std::find(expected.begin(), expected.end(), "SK"));

  MarkSounds();
  Press("MainCanvas/Deck/RestackButton");
  EXPECT_EQ(SoundsSinceMark(), Names{"cardTurn"});
  EXPECT_EQ(table().stock(), Names(expected.rbegin(), expected.rend()));
  EXPECT_TRUE(table().beside().empty());
  EXPECT_TRUE(table().waste().empty());
  EXPECT_EQ(CardObjects(), 28u);  // the turned cards' objects are gone
  EXPECT_EQ(table().round(), 2);
  EXPECT_TRUE(Object("MainCanvas/Deck/TurnButton").activeSelf());

  Names again;
  TurnOut([&] { again.push_back(table().beside().at(0)); });
  EXPECT_EQ(again, expected);
}

struct RoundCase {
  E mode;
  std::vector<bool> restackShownAfter;  // after each restack
};

class PyramidRounds : public PyramidTable, public ::testing::WithParamInterface<RoundCase> {};

TEST_P(PyramidRounds, TheRestackButtonHidesAtTheRoundLimitUntilARestart) {
  const RoundCase c = GetParam();
  Open(c.mode);
  engine::GameObject& restack = Object("MainCanvas/Deck/RestackButton");
  for (std::size_t i = 0; i < c.restackShownAfter.size(); ++i) {
    SCOPED_TRACE("restack " + std::to_string(i + 1));
    TurnOut();
    Press("MainCanvas/Deck/RestackButton");
    EXPECT_EQ(table().round(), static_cast<int>(i) + 2);
    EXPECT_EQ(restack.activeSelf(), c.restackShownAfter[i]);
  }
  if (!restack.activeSelf()) {
    // The last pass: once the stock is used up there is nothing left to press.
    TurnOut();
    EXPECT_FALSE(game().PointOn(restack));
  }
  Press("MainCanvas/RestartButton");
  game().Run(1.0);
  EXPECT_TRUE(restack.activeSelf());
  EXPECT_TRUE(Object("MainCanvas/Deck/TurnButton").activeSelf());
  EXPECT_EQ(table().round(), 1);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, PyramidRounds,
                         ::testing::Values(RoundCase{E::EASY, {true, true, true, true}},
                                           RoundCase{E::HARD, {true, false}}));

TEST_F(PyramidTable, ARestartDealsAFreshTable) {
  Open(E::HARD);
  Tap("H7");
  Turn();
  Turn();
  std::vector<engine::ObjectRef> old;
  for (PyramidCard* c : world().FindObjectsOfType<PyramidCard>()) old.push_back(c->ref());
  const int before = shuffles;
  MarkSounds();
  Press("MainCanvas/RestartButton");
  EXPECT_EQ(SoundsSinceMark().front(), "button");
  for (const engine::ObjectRef& o : old) EXPECT_FALSE(o);
  game().Run(1.0);
  EXPECT_EQ(shuffles, before + 1);
  EXPECT_EQ(CardObjects(), 28u);
  EXPECT_EQ(table().stock().size(), 24u);
  EXPECT_TRUE(table().beside().empty());
  EXPECT_TRUE(table().waste().empty());
  EXPECT_EQ(table().round(), 1);
  EXPECT_EQ(table().rounds(), 3);
  EXPECT_FALSE(table().firstSelectCard);
  EXPECT_FALSE(Of("H7").selected());
}

// --- the table stays whole when flows overlap ---

// Each name in one place at most, every object where its list says, at most one card beside the stock.
void ExpectWhole(Pyramid& table, engine::World& world) {
  std::map<std::string, int> seen;
  for (int k = 0; k < 7; ++k)
    for (const auto& n : table.row(k)) ++seen[n];
  for (const auto& n : table.stock()) ++seen[n];
  for (const auto& n : table.beside()) ++seen[n];
  for (const auto& n : table.waste()) ++seen[n];
  for (const auto& [n, count] : seen) EXPECT_EQ(count, 1) << n;
  EXPECT_LE(table.beside().size(), 1u);
  std::map<std::string, int> objects;
  for (PyramidCard* c : world.FindObjectsOfType<PyramidCard>()) ++objects[c->gameObject().name()];
  for (const auto& [n, count] : objects) EXPECT_EQ(count, 1) << n;
}

// Presses that keep coming while cards fly: a press lands the card in flight before it
// turns the next, so with a press every other frame the 25th lands the 23rd card, which
// turns the last one and hides the button. Slower presses let every flight end by itself,
// and the 24th press is the last. Each press the button takes sounds its card turn first.
struct QuickTurnCase {
  int framesApart;
  int pressesTaken;
};

class PyramidQuickTurns : public PyramidTable, public ::testing::WithParamInterface<QuickTurnCase> {};

TEST_P(PyramidQuickTurns, QuickTurnPressesLandEachCardBeforeTheNextTurns) {
  const QuickTurnCase c = GetParam();
  Open();
  engine::GameObject& button = Object("MainCanvas/Deck/TurnButton");
  const auto at = game().PointOn(button);
  ASSERT_TRUE(at);
  int presses = 0;
  for (; button.activeSelf() && presses < 60; ++presses) {
    world().PointerDown(*at);
    game().Frame();
    ExpectWhole(table(), world());
    MarkSounds();
    world().PointerUp(*at);
    game().Frame();
    ExpectWhole(table(), world());
    const Names sounds = SoundsSinceMark();
    EXPECT_EQ(sounds.empty() ? std::string("no sound") : sounds.front(), "cardTurn")
        << "press " << presses + 1;
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "cardTurn"), 1) << "press " << presses + 1;
    for (int wait = c.framesApart - 2; wait > 0; --wait) game().Frame();
  }
  EXPECT_EQ(presses, c.pressesTaken);
  const auto& all = game().platform.sounds;
  EXPECT_EQ(std::count(all.begin(), all.end(), "cardTurn"), c.pressesTaken);
  game().Run(0.2);
  EXPECT_TRUE(table().stock().empty());
  EXPECT_EQ(table().beside().size(), 1u);
  ASSERT_EQ(table().waste().size(), 23u);
  const engine::Vec3 w = Object("MainCanvas/Trash").position();
  for (std::size_t i = 0; i < 23; ++i) {
    const engine::Vec3 p = Card(table().waste()[i])->position();
    EXPECT_NEAR(p.x, w.x, 1e-3);
    EXPECT_NEAR(p.z, w.z - 0.01f * static_cast<float>(23 - i), 1e-4) << table().waste()[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Cadences, PyramidQuickTurns,
                         ::testing::Values(QuickTurnCase{2, 25}, QuickTurnCase{10, 24}));

// A player who taps the waste while the next card is still flying there: easy, seed 2,
// three cards turned and the waste tapped now and then, some of the taps mid-flight.
TEST_F(PyramidTable, TapsAtTheWasteMidFlightReachOnlyItsTop) {
  Open({.seed = 2u});  // the load and `wait 1`
  const auto turnAt = game().PointOn(Object("MainCanvas/Deck/TurnButton"));
  ASSERT_TRUE(turnAt);
  const engine::Vec2 wasteAt = world().WorldToScreen(Object("MainCanvas/Trash").position());
  EXPECT_NEAR(wasteAt.x, 92.8f, 0.05f);
  EXPECT_NEAR(wasteAt.y, 1410.0f, 0.05f);

  enum Kind { Press, TapWaste, Wait };
  const std::vector<std::pair<Kind, double>> steps{{Press, 0},  {Press, 0},  {Wait, 0.2}, {TapWaste, 0},
                                                   {Press, 0},  {Wait, 0.2}, {Press, 0},  {TapWaste, 0},
                                                   {Wait, 0.3}, {Press, 0},  {Wait, 0.3}, {TapWaste, 0}};
  WasteWatch watch;
  int frames = 0;
  std::string fault;  // the first one, with its frame
  const auto frame = [&] {
    watch.Before(table());
    game().Frame();
    ++frames;
    if (const std::string f = watch.After(table()); fault.empty() && !f.empty())
      fault = "frame " + std::to_string(frames) + ": " + f;
  };
  for (const auto& [kind, seconds] : steps) {
    if (kind == Wait) {
      for (long i = std::lround(seconds * 60); i > 0; --i) frame();
      continue;
    }
    const engine::Vec2 at = kind == Press ? *turnAt : wasteAt;
    world().PointerDown(at);
    frame();
    world().PointerUp(at);
    frame();
  }
  EXPECT_EQ(fault, "");
  // The first tap chose CJ; the tap while D2 flew in met C2 under it and did nothing (the
  // two make 13); the last one chose S3, which does not pair with CJ and takes over.
  EXPECT_EQ(table().waste(), (Names{"S3", "D2", "C2", "CJ"}));
  EXPECT_EQ(table().beside(), Names{"HJ"});
  ExpectWhole(table(), world());
  ASSERT_TRUE(table().firstSelectCard);
  EXPECT_EQ(table().firstSelectCard->name(), "S3");
  EXPECT_FALSE(Of("CJ").selected());
  EXPECT_FALSE(Of("C2").selected());
}

TEST_F(PyramidTable, ARestartOvertakesTheDealAndATurnInFlight) {
  Open({.settle = 0.25});
  ASSERT_GT(CardObjects(), 0u);
  ASSERT_LT(CardObjects(), 28u);
  Press("MainCanvas/RestartButton");
  game().Run(1.0);
  EXPECT_EQ(CardObjects(), 28u);
  ExpectWhole(table(), world());

  Turn();
  Press("MainCanvas/Deck/TurnButton");  // DJ is flying to the waste
  Press("MainCanvas/RestartButton");
  game().Run(1.0);
  EXPECT_TRUE(table().waste().empty());
  EXPECT_TRUE(table().beside().empty());
  EXPECT_EQ(table().stock().size(), 24u);
  EXPECT_EQ(CardObjects(), 28u);
  ExpectWhole(table(), world());
}

TEST_F(PyramidTable, LeavingTheTableEndsItsDealAndItsFlights) {
  for (const bool inFlight : {false, true}) {
    SCOPED_TRACE(inFlight ? "a turn in flight" : "mid-deal");
    Open({.settle = inFlight ? 1.0 : 0.2});
    if (inFlight) {
      Turn();
      Press("MainCanvas/Deck/TurnButton");
    }
    game().scenes.AddScene("Scenes/Elsewhere", {{"objects", {{{"name", "Marker"}}}}});
    world().LoadScene("Scenes/Elsewhere");
    game().Run(1.0);
    EXPECT_NE(world().Find("Marker"), nullptr);
    EXPECT_EQ(CardObjects(), 0u);
  }
}

TEST_F(PyramidTable, OneRestartPerPressHoweverOftenTheAdNetworkAnswers) {
  engine::ScriptedAdSdk sdk;
  Open({.ads = &sdk});
  const int before = shuffles;
  Press("MainCanvas/RestartButton");
  Press("MainCanvas/RestartButton");
  game().Run(0.2);
  // Waiting for the interstitial, the table is as it was and still plays.
  EXPECT_EQ(shuffles, before);
  EXPECT_EQ(CardObjects(), 28u);
  ASSERT_EQ(sdk.interstitials.size(), 2u);
  for (const auto& ad : sdk.interstitials) {
    sdk.Raise(ad, engine::AdEventKind::Closed);
    sdk.Raise(ad, engine::AdEventKind::LeavingApplication);
  }
  game().Run(1.0);
  EXPECT_EQ(shuffles, before + 1);
  EXPECT_EQ(CardObjects(), 28u);
  ExpectWhole(table(), world());
  // A continuation that comes round again much later is spent.
  ASSERT_TRUE(AdMob::instance->interstitialAction);
  AdMob::instance->interstitialAction();
  game().Run(1.0);
  EXPECT_EQ(shuffles, before + 1);
}

TEST_F(PyramidTable, KingsTakenWhileTheBottomRowIsStillBeingDealt) {
  const Rows rows = Fill({Names{}, {}, {}, {}, {}, {}, {"SK", "HK", "S5"}});
  Open({.order = DeckFor(rows), .settle = 0});
  for (int guard = 0; guard < 60 && !Card("SK"); ++guard) game().Frame();
  QuickTap("SK");
  EXPECT_EQ(Card("SK"), nullptr);
  // HK rests on the card above, even though the deal has not laid it down yet.
  EXPECT_FALSE(Of(rows[5][0]).front);
  QuickTap("HK");
  EXPECT_EQ(Card("HK"), nullptr);
  EXPECT_TRUE(table().dealing());
  game().Run(1.0);
  EXPECT_FALSE(table().dealing());
  EXPECT_TRUE(Of(rows[5][0]).front);
  EXPECT_FALSE(Of(rows[5][1]).front);
  // The rest of the bottom row came where it belongs.
  const float x0 = Object("MainCanvas/Pyramid").position().x - 318;
  for (std::size_t i = 2; i < 7; ++i) {
    ASSERT_NE(Card(rows[6][i]), nullptr) << rows[6][i];
    EXPECT_NEAR(Card(rows[6][i])->position().x, x0 + 106.0f * static_cast<float>(i), 1e-3);
  }
  EXPECT_EQ(CardObjects(), 26u);
  EXPECT_EQ(table().row(6), Names(rows[6].begin() + 2, rows[6].end()));
}

// The card above a pair taken from the bottom row turns up in that removal, even while the
// deal is still laying out the right end of the row, which rests on other cards.
TEST_F(PyramidTable, APairTakenMidDealBaresTheCardAboveAtOnce) {
  const Rows rows = Fill({Names{}, {}, {}, {}, {}, {}, {"S5", "S8"}});
  Open({.order = DeckFor(rows), .settle = 0});
  for (int guard = 0; guard < 60 && !Card("S8"); ++guard) game().Frame();
  QuickTap("S5");
  QuickTap("S8");
  EXPECT_EQ(Card("S5"), nullptr);
  EXPECT_EQ(Card("S8"), nullptr);
  ASSERT_TRUE(table().dealing());
  ASSERT_EQ(Card(rows[6][6]), nullptr);  // still to come
  EXPECT_TRUE(Of(rows[5][0]).front);
  EXPECT_FALSE(Of(rows[5][1]).front);
  EXPECT_FALSE(Of(rows[5][5]).front);
  // It shows its face and plays while the deal goes on.
  QuickTap(rows[5][0]);
  EXPECT_TRUE(Of(rows[5][0]).selected());
  EXPECT_TRUE(table().dealing());
  game().Run(1.0);
  EXPECT_FALSE(Of(rows[5][1]).front);
  EXPECT_EQ(CardObjects(), 26u);
}

TEST_F(PyramidTable, ARestackWhileTheStockHoldsCardsLosesNothing) {
  Open();
  Turn();
  Turn();
  // Out of a player's reach under the turn button; a direct press changes nothing.
  EXPECT_FALSE(game().PointOn(Object("MainCanvas/Deck/RestackButton")));
  Object("MainCanvas/Deck/RestackButton").GetComponent<engine::Button>()->Press();
  EXPECT_EQ(table().stock().size(), 22u);
  EXPECT_EQ(table().beside().size(), 1u);
  EXPECT_EQ(table().waste().size(), 1u);
  EXPECT_EQ(table().round(), 1);
}

// --- a scene that lacks something ---

nlohmann::json ShippedScene() { return scene_file::Shipped("Pyramid/Game"); }
nlohmann::json ShippedTemplate() { return scene_file::Shipped("Templates/PyramidCard"); }

// Takes the object at `path` ("MainCanvas/Deck/TurnButton") out of a list of objects.
bool RemoveObject(nlohmann::json& objects, const std::string& path) {
  const auto slash = path.find('/');
  const std::string head = path.substr(0, slash);
  for (auto it = objects.begin(); it != objects.end(); ++it) {
    if ((*it)["name"] != head) continue;
    if (slash == std::string::npos) {
      objects.erase(it);
      return true;
    }
    return it->contains("children") && RemoveObject((*it)["children"], path.substr(slash + 1));
  }
  return false;
}

struct MissingCase {
  const char* path;
  const char* logged;
};

class PyramidMissing : public PyramidTable, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(PyramidMissing, AMissingSceneObjectIsLoggedAndNothingBreaks) {
  const MissingCase c = GetParam();
  nlohmann::json scene = ShippedScene();
  ASSERT_TRUE(RemoveObject(scene["objects"], c.path));
  Open({.scene = scene});
  EXPECT_TRUE(LogHas(c.logged)) << "nothing logged about " << c.path;
  EXPECT_EQ(CardObjects(), 0u);
  std::vector<engine::Button*> buttons = world().FindObjectsOfType<engine::Button>();
  for (engine::Button* b : buttons)
    if (b->gameObject().name() != "HomeLeftButton") b->Press();
  game().Run(1.0);
  EXPECT_EQ(CardObjects(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Objects, PyramidMissing,
    ::testing::Values(MissingCase{"Main Camera", "Pyramid: the scene has no camera"},
                      MissingCase{"MainCanvas/Pyramid", "no object 'MainCanvas/Pyramid'"},
                      MissingCase{"MainCanvas/Trash", "no object 'MainCanvas/Trash'"},
                      MissingCase{"MainCanvas/Deck/TurnButton", "no object 'MainCanvas/Deck/TurnButton'"},
                      MissingCase{"AlertCanvas/Modal/Panel", "no object 'AlertCanvas/Modal/Panel'"}));

TEST_F(PyramidTable, ACardTemplateWithoutItsPictureIsLogged) {
  nlohmann::json tmpl = ShippedTemplate();
  ASSERT_TRUE(RemoveObject(tmpl["object"]["children"], "Image"));
  Open({.cardTemplate = tmpl});
  EXPECT_TRUE(LogHas("Pyramid: the scene has no card template with"));
  EXPECT_EQ(CardObjects(), 0u);
}

TEST_F(PyramidTable, ACardWithoutAFrameStillPlays) {
  nlohmann::json tmpl = ShippedTemplate();
  ASSERT_TRUE(RemoveObject(tmpl["object"]["children"], "Frame"));
  Open({.order = DeckFor(kPlayRows), .cardTemplate = tmpl});
  EXPECT_TRUE(LogHas("PyramidCard S5: no child 'Frame'"));
  Tap("S5");
  EXPECT_TRUE(Of("S5").selected());
  Tap("D8");
  EXPECT_EQ(Card("S5"), nullptr);
}

TEST_F(PyramidTable, WithoutAnAdControllerTheRestartGoesOnAtOnce) {
  nlohmann::json scene = ShippedScene();
  ASSERT_TRUE(RemoveObject(scene["objects"], "AdMob"));
  Open({.scene = scene});
  ASSERT_FALSE(AdMob::instance);
  const int before = shuffles;
  Press("MainCanvas/RestartButton");
  game().Run(1.0);
  EXPECT_EQ(shuffles, before + 1);
  EXPECT_EQ(CardObjects(), 28u);
}
}  // namespace
}  // namespace pyramid_test
