// The tables' restarts and the home button wait for the interstitial, and still lead on
// when it fails, on the real table scenes; every shipped scene's ad controller takes the
// build's test flag.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdMob.h"
#include "ads/AdSettings.h"
#include "ads/AdUnitIds.h"
#include "platform/AdSdk.h"
#include "platform/headless/HeadlessGame.h"
#include "shell/Global.h"

namespace {

using engine::AdEventKind;
using engine::RuntimePlatform;

std::vector<engine::ObjectRef> Cards(engine::World& world) {
  std::vector<engine::ObjectRef> cards;
  world.ForEachActive([&](engine::GameObject& o) {
    if (o.tag() == "Card") cards.push_back(o.ref());
  });
  return cards;
}

bool AllGone(const std::vector<engine::ObjectRef>& refs) {
  for (const auto& r : refs)
    if (r) return false;
  return true;
}

struct Case {
  std::string scene, button;
  bool home;  // the button leads home; otherwise it restarts the table
};

const Case kCases[] = {
    {"Scenes/Klondike/Game", "MainCanvas/RestartBottomButton", false},
    {"Scenes/Klondike/Game", "MainCanvas/HomeLeftButton", true},
    {"Scenes/Pyramid/Game", "MainCanvas/RestartButton", false},
    {"Scenes/Pyramid/Game", "MainCanvas/HomeLeftButton", true},
};

// Presses the button, lets the network answer with `answer`, and checks the game went on.
void PressAndExpectToLeadOn(engine::HeadlessGame& game, const Case& c, const std::function<void()>& answer) {
  Global::Reset();
  ASSERT_TRUE(game.Load(c.scene)) << game.world.lastError();
  game.Run(3);
  const auto cards = Cards(game.world);
  ASSERT_FALSE(cards.empty());
  engine::GameObject* button = game.world.Find(c.button);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(game.TapOn(*button));
  answer();
  game.Run(3);
  if (c.home) {
    EXPECT_EQ(game.world.scenePath(), "Scenes/Home");
  } else {
    EXPECT_EQ(game.world.scenePath(), c.scene);
    EXPECT_TRUE(AllGone(cards)) << "a new deal";
    EXPECT_FALSE(Cards(game.world).empty());
  }
}

TEST(AdWireUp, TheContinuationWaitsForTheInterstitialAndRunsWhenItFails) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.scene + " " + c.button);
    engine::ScriptedAdSdk sdk;
    engine::HeadlessGame game({1080, 1920, 420});
    game.platform.SetRuntime(RuntimePlatform::Android);
    game.platform.SetAds(&sdk);
    PressAndExpectToLeadOn(game, c, [&] {
      ASSERT_EQ(sdk.interstitials.size(), 1u);
      // Until the network answers, the player stays where they are.
      game.Run(1);
      EXPECT_EQ(game.world.scenePath(), c.scene);
      sdk.Raise(sdk.interstitials[0], AdEventKind::FailedToLoad, "No fill");
    });
    EXPECT_NE(std::find(game.platform.log.begin(), game.platform.log.end(),
                        "AdMob Interstitial Failed To Load: No fill"),
              game.platform.log.end());
    // A restart asks for its banner again; going home leaves it destroyed.
    EXPECT_EQ(sdk.liveBanners(), c.home ? 0u : 1u);
  }
}

TEST(AdWireUp, WithoutAnAdNetworkTheButtonsStillLeadOn) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.scene + " " + c.button);
    engine::NoAdSdk none;
    engine::HeadlessGame game({1080, 1920, 420});
    game.platform.SetRuntime(RuntimePlatform::WindowsDesktop);
    game.platform.SetAds(&none);
    PressAndExpectToLeadOn(game, c, [] {});
  }
}

// The build's test flag, whichever way the build set it, and the other value as a build that
// set it the other way would have it: the shipped scenes say nothing of their own, so the
// units the network is asked for follow the flag on every scene.
TEST(AdWireUp, EveryShippedSceneTakesTheBuildsTestFlag) {
  struct Restore {
    ~Restore() { SetAdTestMode(ads::kTestMode); }
  } restore;
  ASSERT_EQ(AdTestMode(), ads::kTestMode) << "the flag starts as the build set it";
  const char* scenes[] = {"Scenes/Home", "Scenes/Klondike/Select", "Scenes/Klondike/Game",
                          "Scenes/Pyramid/Select", "Scenes/Pyramid/Game"};
  for (const bool testMode : {ads::kTestMode, !ads::kTestMode}) {
    SetAdTestMode(testMode);
    for (const char* scene : scenes) {
      SCOPED_TRACE(std::string(scene) + (testMode ? " with the test flag" : " without the test flag"));
      Global::Reset();
      engine::ScriptedAdSdk sdk;
      engine::HeadlessGame game({1080, 1920, 420});
      game.platform.SetRuntime(RuntimePlatform::Android);
      game.platform.SetAds(&sdk);
      ASSERT_TRUE(game.Load(scene)) << game.world.lastError();
      game.Frame();
      ASSERT_TRUE(AdMob::instance);
      EXPECT_EQ(AdMob::instance->isTest, testMode);
      AdMob::instance->LoadBanner();
      AdMob::instance->LoadInterstitial([] {});
      ASSERT_EQ(sdk.banners.size(), 1u);
      ASSERT_EQ(sdk.interstitials.size(), 1u);
      EXPECT_EQ(sdk.banners[0]->unitId, testMode ? ads::kSampleBannerId : ads::kAndroidBannerId);
      EXPECT_EQ(sdk.interstitials[0]->unitId,
                testMode ? ads::kSampleInterstitialId : ads::kAndroidInterstitialId);
    }
  }
}

}  // namespace
