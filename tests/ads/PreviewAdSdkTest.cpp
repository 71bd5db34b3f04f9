// The preview network draws what a player would see: a banner of the adaptive height at the
// top, and an interstitial whose close button lets the game go on.
#include <gtest/gtest.h>

#include <cmath>

#include "ads/AdMob.h"
#include "platform/PreviewAdSdk.h"
#include "platform/headless/HeadlessGame.h"

namespace {

// Both tests load a tiny scene, made of a camera and an AdMob object, into a headless game whose
// platform shows its ads through the preview network. They ask for ads through AdMob::instance,
// run some frames, then look the ad's objects up by name in the world to measure or tap them. The
// network is attached to the world and set on the platform before a scene loads. It is declared
// before the game, so it is destroyed after it.
nlohmann::json Scene(float cameraSize) {
  return {{"objects",
           {{{"name", "Main Camera"},
             {"position", {0, 0, -10}},
             {"components", {{{"type", "Camera"}, {"size", cameraSize}}}}},
            {{"name", "AdMob"}, {"components", {{{"type", "AdMob"}}}}}}}};
}

// The banner's top and bottom edges in screen pixels.
std::pair<float, float> ScreenEdges(engine::HeadlessGame& game, const engine::GameObject& o) {
  // World y grows upwards and screen y downwards, so the top edge is r.y + r.h and comes out as
  // the smaller pixel value.
  const engine::Rect r = o.WorldRect();
  const float top = game.world.WorldToScreen({r.x, r.y + r.h, 0}).y;
  const float bottom = game.world.WorldToScreen({r.x, r.y, 0}).y;
  return {top, bottom};
}

TEST(PreviewAdSdk, TheBannerKeepsItsPixelHeightAtTheTopInEveryScene) {
  engine::PreviewAdSdk sdk;
  engine::HeadlessGame game({1080, 1920, 420});
  sdk.Attach(game.world);
  game.platform.SetRuntime(engine::RuntimePlatform::Android);
  game.platform.SetAds(&sdk);
  game.scenes.AddScene("Scenes/A", Scene(512));
  game.scenes.AddScene("Scenes/B", Scene(900));
  ASSERT_TRUE(game.Load("Scenes/A"));
  game.Frame();
  AdMob::instance->LoadBanner();
  game.Run(0.1);
  engine::GameObject* banner = game.world.Find("AdPreviewBanner/Banner");
  ASSERT_NE(banner, nullptr);
  // 64 dp at 420 dpi.
  auto [top, bottom] = ScreenEdges(game, *banner);
  EXPECT_NEAR(top, 0, 1);
  // One dp is a pixel at 160 dpi, so 64 × 420 / 160 = 168.
  EXPECT_NEAR(bottom, 168, 1);

  // This camera shows 1800 units of height instead of 1024. A banner that kept its world size from
  // the first scene would shrink to about 168 × 512 / 900 = 96 pixels.
  ASSERT_TRUE(game.Load("Scenes/B"));
  game.Run(0.1);
  banner = game.world.Find("AdPreviewBanner/Banner");
  ASSERT_NE(banner, nullptr) << "the banner stays across scenes";
  std::tie(top, bottom) = ScreenEdges(game, *banner);
  EXPECT_NEAR(bottom, 168, 1);

  AdMob::instance->DestroyBanner();
  EXPECT_EQ(game.world.Find("AdPreviewBanner"), nullptr);
}

TEST(PreviewAdSdk, ClosingTheInterstitialRunsTheContinuation) {
  engine::PreviewAdSdk sdk;
  engine::HeadlessGame game({1080, 1920, 420});
  sdk.Attach(game.world);
  game.platform.SetRuntime(engine::RuntimePlatform::IPhone);
  game.platform.SetAds(&sdk);
  game.scenes.AddScene("Scenes/A", Scene(512));
  ASSERT_TRUE(game.Load("Scenes/A"));
  game.Frame();
  int runs = 0;
  AdMob::instance->LoadInterstitial([&] { ++runs; });
  game.Run(0.5);
  engine::GameObject* close = game.world.Find("AdPreviewInterstitial/Close");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(runs, 0);
  // The shade takes every tap but the close button's.
  EXPECT_EQ(game.world.RaycastAll({540, 960}).front().name, "Shade");
  ASSERT_TRUE(game.TapOn(*close));
  game.Frame();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(game.world.Find("AdPreviewInterstitial"), nullptr);
  // The whole log is compared, so an extra, missing or reordered message fails too.
  EXPECT_EQ(game.platform.log,
            (std::vector<std::string>{"AdMob Interstitial Loaded", "AdMob Interstitial Opening",
                                      "AdMob Interstitial Closed"}));
}

}  // namespace
