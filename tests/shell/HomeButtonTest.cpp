// The home button: at once from a difficulty screen, through an interstitial from a table,
// the banner gone first, one press only, and held while the app is processing.
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "ads/AdMob.h"
#include "platform/ui/PageView.h"
#include "shell/HomeButton.h"

namespace {

using engine::AdEventKind;
using engine::ScriptedAdSdk;

// Sets up a phone with a scripted ad SDK, so that each test decides when an interstitial ends and
// can count the banners and loads asked for.
class HomeButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Global::Reset();
    game.platform.SetAds(&sdk);
    game.platform.SetRuntime(engine::RuntimePlatform::Android);
    game.scenes.AddScene("Scenes/Klondike/Game", shelltest::StandInTable());
  }
  // The processing flag is static and outlives the fixture; a test that stops while it is set
  // would otherwise hold the buttons of the tests that follow.
  void TearDown() override { Global::SetIsProcessing(false); }

  // Opens a scene as the player reaches it: with the banner the home screen asked for.
  void Open(const std::string& scene) {
    ASSERT_TRUE(game.Load(scene));
    game.Frame();
    ASSERT_TRUE(AdMob::instance);
    AdMob::instance->LoadBanner();
    ASSERT_EQ(sdk.liveBanners(), 1u);
  }
  // A true result means only that the tap landed on the object, not that the button acted: it is
  // true for ignored and disabled presses as well. Tests must therefore check sounds, ads or the
  // scene afterwards. The open scene has to contain a HomeLeftButton.
  void PressHome() { ASSERT_TRUE(game.TapOn(*game.world.Find("HomeLeftButton"))); }
  std::string Scene() const { return game.world.scenePath(); }

  // Members are destroyed in reverse order, so the SDK has to be declared before the game to
  // outlive it.
  ScriptedAdSdk sdk;
  engine::HeadlessGame game{{1080, 1920, 420}};
};

TEST_F(HomeButtonTest, FromADifficultyScreenGoesHomeAtOnce) {
  Global::SetGame("Klondike");
  Open("Scenes/Klondike/Select");
  PressHome();
  EXPECT_EQ(Scene(), "Scenes/Home");
  EXPECT_EQ(sdk.liveBanners(), 0u);
  EXPECT_TRUE(sdk.interstitials.empty());
  EXPECT_EQ(game.platform.sounds, std::vector<std::string>{"button"});
}

// One way an interstitial can finish, with the words to print for it.
struct AdEnd {
  const char* what;
  AdEventKind kind;
};

// GoogleTest finds this printer by argument-dependent lookup, so it must stay in the same
// namespace as AdEnd.
void PrintTo(const AdEnd& e, std::ostream* out) { *out << e.what; }

class HomeButtonFromTable : public HomeButtonTest, public ::testing::WithParamInterface<AdEnd> {};

TEST_P(HomeButtonFromTable, WaitsForTheInterstitial) {
  Open("Scenes/Klondike/Game");
  PressHome();
  ASSERT_EQ(sdk.interstitials.size(), 1u);
  EXPECT_EQ(sdk.interstitials[0]->loads, 1);
  game.Run(1.0);
  EXPECT_EQ(Scene(), "Scenes/Klondike/Game") << "nothing loads while the interstitial is up";
  EXPECT_EQ(sdk.liveBanners(), 1u);

  PressHome();
  EXPECT_EQ(sdk.interstitials.size(), 1u) << "a second press is ignored";
  // Two presses but one sound: the ignored press is silent too.
  EXPECT_EQ(shelltest::Count(game.platform.sounds, "button"), 1);

  // The test plays the SDK's part here; until this report nothing moves.
  sdk.Raise(sdk.interstitials[0], GetParam().kind, "no fill");
  game.Frame();
  game.Frame();
  EXPECT_EQ(Scene(), "Scenes/Home") << GetParam().what;
  EXPECT_EQ(sdk.liveBanners(), 0u) << "the banner goes before the home screen comes";
}

// A failed load and leaving the app must lead home just as closing does, or the player would be
// stuck at the table.
INSTANTIATE_TEST_SUITE_P(Ends, HomeButtonFromTable,
                         ::testing::Values(AdEnd{"closed", AdEventKind::Closed},
                                           AdEnd{"failed to load", AdEventKind::FailedToLoad},
                                           AdEnd{"left the app", AdEventKind::LeavingApplication}));

// An SDK may report both leaving the app and closing for one interstitial.
TEST_F(HomeButtonTest, TwoEndsOfOneInterstitialLoadHomeOnce) {
  Open("Scenes/Klondike/Game");
  PressHome();
  sdk.Raise(sdk.interstitials[0], AdEventKind::LeavingApplication);
  game.Frame();
  game.Frame();
  ASSERT_EQ(Scene(), "Scenes/Home");
  game.Run(0.5);
  // The player moves on to the second page before the second report comes.
  shelltest::Swipe(game, shelltest::Steps(0, -120, 8), 100);
  // The reference tells whether this very PageView still lives: loading the home screen again
  // would destroy it and leave the reference empty. Page 1 is a second witness, since a fresh home
  // screen starts on page 0.
  const engine::CompRef<engine::PageView> view(game.world.FindObjectOfType<engine::PageView>());
  ASSERT_TRUE(view);
  ASSERT_EQ(view->currentPage, 1);

  sdk.Raise(sdk.interstitials[0], AdEventKind::Closed);
  game.Frame();
  game.Frame();
  ASSERT_TRUE(view) << "the home screen was not loaded again";
  EXPECT_EQ(view->currentPage, 1);
}

TEST_F(HomeButtonTest, WithoutAnAdControllerGoesHomeAtOnceFromATable) {
  Open("Scenes/Klondike/Game");
  // The frame after Destroy lets the removal take effect before the button looks for the
  // controller.
  game.world.Destroy(&AdMob::instance->gameObject());
  game.Frame();
  PressHome();
  EXPECT_EQ(Scene(), "Scenes/Home");
  EXPECT_TRUE(sdk.interstitials.empty());
}

TEST_F(HomeButtonTest, IsHeldWhileTheAppIsProcessing) {
  Open("Scenes/Klondike/Game");
  auto* button = game.world.Find("HomeLeftButton")->GetComponent<engine::Button>();
  EXPECT_TRUE(button->interactable);
  Global::SetIsProcessing(true);
  // The button follows the flag from one frame to the next, so a frame has to run after each
  // change.
  game.Frame();
  EXPECT_FALSE(button->interactable);
  PressHome();
  EXPECT_TRUE(sdk.interstitials.empty());
  EXPECT_TRUE(game.platform.sounds.empty());

  Global::SetIsProcessing(false);
  game.Frame();
  EXPECT_TRUE(button->interactable);
  // The hold is not lasting: once the flag is cleared, the same button asks for its interstitial.
  PressHome();
  EXPECT_EQ(sdk.interstitials.size(), 1u);
}

}  // namespace
