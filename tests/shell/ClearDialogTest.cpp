// The clear dialog of both tables: besides "Play again" it has a home button that leaves the
// way the table's own home button does, through one interstitial, the banner gone first.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ShellTestSupport.h"
#include "ads/AdMob.h"
#include "klondike/KlondikeTable.h"
#include "pyramid/PyramidFixture.h"

namespace {

using engine::AdEventKind;
using engine::HeadlessGame;
using engine::ScriptedAdSdk;

// A won Klondike game in easy, every card brought home by a tap; the finish plays out.
void WinKlondike(HeadlessGame& game) {
  // The deck is chosen before the scene loads, so that the table deals these cards when it starts.
  klondike_test::UseDeck(
      klondike_test::DeckFor(klondike_test::CascadeLines(), klondike_test::CascadeStock()));
  ASSERT_TRUE(game.Load("Scenes/Klondike/Game")) << game.world.lastError();
  game.Run(1.0);
  Klondike* table = game.world.FindObjectOfType<Klondike>();
  ASSERT_NE(table, nullptr);
  // Each suit goes up from ace to seven, since a foundation takes its cards in rank order. The
  // table may count as cleared before all 28 taps are made; the break leaves only the rank loop,
  // so the later suits each stop at their first check.
  for (const char* suit : {"S", "H", "D", "C"})
    for (const char* rank : {"A", "2", "3", "4", "5", "6", "7"}) {
      if (table->isCleared) break;
      engine::GameObject* card = table->FindCard(std::string(suit) + rank);
      ASSERT_NE(card, nullptr) << suit << rank;
      ASSERT_TRUE(game.TapOn(*card)) << suit << rank;
      game.Run(0.3);
    }
  ASSERT_TRUE(table->isCleared);
  game.Run(6.0);
}

// A Pyramid game cleared by taps on the fixture's clearable deal.
void WinPyramid(HeadlessGame& game) {
  const std::vector<int> draws = pyramid_test::DrawsFor(
      pyramid_test::DeckFor(pyramid_test::kClearableRows, pyramid_test::kClearableTurns));
  // The draws are captured by value because the factory stays installed after this function
  // returns; its caller takes it out again.
  engine::Application::SetRandomFactory(
      [draws] { return std::make_unique<pyramid_test::ScriptedRandom>(draws); });
  ASSERT_TRUE(game.Load("Scenes/Pyramid/Game")) << game.world.lastError();
  game.Run(1.0);
  Pyramid* table = game.world.FindObjectOfType<Pyramid>();
  ASSERT_NE(table, nullptr);
  // The cards come off in pairs that add up to 13, such as HA with HQ (1 + 12) or H2 with HJ (2 +
  // 11), while a king counts 13 and goes alone. Each "turn" presses the deck's button instead, to
  // bring up the next card. The order matters, because a covered card cannot be played.
  const char* plays[] = {"HA", "HQ",   "H2", "HJ", "H3", "H10", "CK", "H4", "H9",  "H5",   "H8",
                         "H6", "H7",   "SA", "SQ", "S2", "SJ",  "DK", "S3", "S10", "turn", "D4",
                         "C9", "turn", "DQ", "CA", "S5", "S8",  "HK", "S6", "S7",  "SK"};
  for (const std::string play : plays) {
    engine::GameObject* target =
        play == "turn" ? game.world.Find("MainCanvas/Deck/TurnButton") : table->FindCard(play);
    ASSERT_NE(target, nullptr) << play;
    ASSERT_TRUE(game.TapOn(*target)) << play;
    game.Run(0.15);
  }
  game.Run(1.0);
}

// One row for each table: the name for the failure trace, the scene path to compare with, and the
// function that plays the game to its win.
struct Table {
  const char* name;
  const char* scene;
  void (*win)(HeadlessGame&);
};

const Table kTables[] = {
    {"Klondike", "Scenes/Klondike/Game", WinKlondike},
    {"Pyramid", "Scenes/Pyramid/Game", WinPyramid},
};

TEST(ClearDialog, ItsHomeButtonLeadsHomeThroughOneInterstitial) {
  for (const Table& t : kTables) {
    SCOPED_TRACE(t.name);
    Global::Reset();
    ScriptedAdSdk sdk;  // outlives the game, as a phone's network does
    HeadlessGame game({1080, 1920, 420});
    game.platform.SetRuntime(engine::RuntimePlatform::Android);
    game.platform.SetAds(&sdk);
    t.win(game);
    // The factory is cleared before the failure check below, so scripted draws do not leak into
    // other tests even when the win gave up halfway.
    engine::Application::SetRandomFactory(nullptr);
    // An ASSERT inside a helper only returns from that helper, so the test has to ask whether one
    // failed and stop itself.
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_NE(game.world.Find("AlertCanvas/Modal"), nullptr) << "the dialog is up";
    // The banner the home screen's play press asked for.
    ASSERT_TRUE(AdMob::instance);
    // This test opens the table directly and so skips the home screen, which means the banner has
    // to be asked for by hand.
    AdMob::instance->LoadBanner();
    ASSERT_EQ(sdk.liveBanners(), 1u);

    engine::GameObject* home = game.world.Find("AlertCanvas/Modal/Panel/HomeModalButton");
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(game.PointOn(*game.world.Find("AlertCanvas/Modal/Panel/RestartModalButton")))
        << "Play again stays";
    // Winning the game may have played button sounds already, so the press is measured against the
    // count before it.
    const int buttonSounds = shelltest::Count(game.platform.sounds, "button");
    ASSERT_TRUE(game.TapOn(*home));
    EXPECT_EQ(shelltest::Count(game.platform.sounds, "button"), buttonSounds + 1);
    ASSERT_EQ(sdk.interstitials.size(), 1u);
    game.Run(1.0);
    // A full second passes with no report from the SDK, so the scene and the banner must wait for
    // the event and not for a timer.
    EXPECT_EQ(game.world.scenePath(), t.scene) << "nothing loads while the interstitial is up";
    EXPECT_EQ(sdk.liveBanners(), 1u);

    // The first press left the scene loaded, so the same button object can be tapped again.
    ASSERT_TRUE(game.TapOn(*home));
    EXPECT_EQ(sdk.interstitials.size(), 1u) << "a second press is ignored";

    // The closing report is what lets the pending way home go on.
    sdk.Raise(sdk.interstitials[0], AdEventKind::Closed);
    game.Run(0.5);
    EXPECT_EQ(game.world.scenePath(), "Scenes/Home");
    EXPECT_EQ(sdk.interstitials.size(), 1u) << "one interstitial on the way home";
    EXPECT_EQ(sdk.liveBanners(), 0u) << "the banner goes before the home screen comes";
  }
}

}  // namespace
