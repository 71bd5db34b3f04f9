// The ad controller against a scripted ad network: which units it asks for, the banner it
// keeps, and when the interstitial lets the caller's continuation run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdMob.h"
#include "platform/AdSdk.h"
#include "platform/headless/HeadlessGame.h"

namespace {

using engine::AdEventKind;
using engine::RuntimePlatform;

// The ad network's public sample units, expected on every platform while the test flag is set.
const char* kSampleBanner = "ca-app-pub-3940256099942544/2934735716";
const char* kSampleInterstitial = "ca-app-pub-3940256099942544/4411468910";

// The smallest scene the controller needs: a camera and one object with an AdMob, whose flag comes
// from the scene as it would in the game.
nlohmann::json AdScene(bool isTest) {
  return {{"objects",
           {{{"name", "Main Camera"},
             {"position", {0, 0, -10}},
             {"components", {{{"type", "Camera"}, {"size", 512}}}}},
            {{"name", "AdMob"}, {"components", {{{"type", "AdMob"}, {"isTest", isTest}}}}}}}};
}

// A game whose platform has the scripted network, started on one scene with an AdMob.
struct AdGame {
  explicit AdGame(RuntimePlatform platform, bool isTest = true, bool withSdk = true) {
    game.platform.SetRuntime(platform);
    // Must come before Load(), because the controller looks for the SDK as its scene starts.
    if (withSdk) game.platform.SetAds(&sdk);
    game.scenes.AddScene("Scenes/AdTest", AdScene(isTest));
    // A second scene with its own AdMob, for the test that changes scenes.
    game.scenes.AddScene("Scenes/AdTest2", AdScene(isTest));
    // EXPECT and not ASSERT: a fatal assertion returns from the function, which googletest does
    // not allow in a constructor.
    EXPECT_TRUE(game.Load("Scenes/AdTest")) << game.world.lastError();
    game.Frame();
  }
  // Reads the static instance, so a scene with an AdMob must have been loaded.
  AdMob& ad() { return *AdMob::instance.get(); }
  const std::vector<std::string>& log() const { return game.platform.log; }

  // Declared before `game` because members are destroyed in reverse order; swapped, the game would
  // be left pointing at a destroyed SDK.
  engine::ScriptedAdSdk sdk;  // outlives the game, as a platform's SDK does
  engine::HeadlessGame game{{1080, 1920, 420}};
};

// With the test flag the sample units are used everywhere. Without it Android and iPhone use their
// own ids, while the other two platforms ask with an empty id.
TEST(AdMob, UnitIdsFollowThePlatformAndTheTestFlag) {
  struct Case {
    RuntimePlatform platform;
    bool isTest;
    std::string os, banner, interstitial;
  };
  const Case cases[] = {
      {RuntimePlatform::Android, true, "android", kSampleBanner, kSampleInterstitial},
      {RuntimePlatform::IPhone, true, "ios", kSampleBanner, kSampleInterstitial},
      {RuntimePlatform::WindowsDesktop, true, "windows", kSampleBanner, kSampleInterstitial},
      {RuntimePlatform::Other, true, "", kSampleBanner, kSampleInterstitial},
      {RuntimePlatform::Android, false, "android", "android-banner", "android-interstitial"},
      {RuntimePlatform::IPhone, false, "ios", "ios-banner", "ios-interstitial"},
      {RuntimePlatform::WindowsDesktop, false, "windows", "", ""},
      {RuntimePlatform::Other, false, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.os + (c.isTest ? " test" : " production"));
    // A new game for each case, so the counts of banners and interstitials start from zero.
    AdGame g(c.platform, c.isTest);
    // Set after the scene has started, which shows that the ids are read when an ad is requested.
    g.ad().iosBannerId = "ios-banner";
    g.ad().iosInterstitialId = "ios-interstitial";
    g.ad().androidBannerId = "android-banner";
    g.ad().androidInterstitialId = "android-interstitial";
    EXPECT_EQ(g.ad().os, c.os);
    g.ad().LoadBanner();
    // The continuation is empty since only the request matters here.
    g.ad().LoadInterstitial([] {});
    // Fatal, because the lines below index the first element.
    ASSERT_EQ(g.sdk.banners.size(), 1u);
    ASSERT_EQ(g.sdk.interstitials.size(), 1u);
    EXPECT_EQ(g.sdk.banners[0]->unitId, c.banner);
    EXPECT_EQ(g.sdk.interstitials[0]->unitId, c.interstitial);
    // One call makes one request; a second would raise this count.
    EXPECT_EQ(g.sdk.banners[0]->loads, 1);
    EXPECT_EQ(g.sdk.interstitials[0]->loads, 1);
  }
}

// Two scenes each bring an AdMob, yet only one instance remains and the network is initialised
// once.
TEST(AdMob, InitialisesTheNetworkOnceWhenTheFirstSceneStarts) {
  AdGame g(RuntimePlatform::Android);
  ASSERT_TRUE(g.game.Load("Scenes/AdTest2"));  // its own AdMob removes itself
  // Gives the second scene's AdMob time to start and remove itself before the count.
  g.game.Run(0.1);
  EXPECT_EQ(g.sdk.initializeCalls, 1);
  EXPECT_EQ(g.game.world.FindObjectsOfType<AdMob>().size(), 1u);
  // The network's answer arrives late and must leave no line in the log.
  g.sdk.FinishInitialization();
  g.game.Frame();
  EXPECT_TRUE(g.log().empty());
}

// The width follows from the screen: 1080 px at 420 dpi is 1080 * 160 / 420 = 411.4, cut to 411
// dp.
TEST(AdMob, LoadingTwiceLeavesOneFullWidthTopBannerTheSecond) {
  AdGame g(RuntimePlatform::Android);
  g.ad().LoadBanner();
  g.ad().LoadBanner();
  // Both requests reach the network; the second load destroys the first banner instead of reusing
  // it.
  ASSERT_EQ(g.sdk.banners.size(), 2u);
  EXPECT_TRUE(g.sdk.banners[0]->destroyed());
  EXPECT_EQ(g.sdk.liveBanners(), 1u);
  EXPECT_EQ(g.ad().bannerView, g.sdk.banners[1]);
  // 1080 px at 420 dpi is 411 dp wide; an adaptive banner is about a sixth of that.
  EXPECT_EQ(g.sdk.banners[1]->size, (engine::AdSize{411, 64}));
  EXPECT_EQ(g.sdk.banners[1]->position, engine::AdPosition::Top);

  g.ad().DestroyBanner();
  EXPECT_EQ(g.sdk.liveBanners(), 0u);
  EXPECT_EQ(g.ad().bannerView, g.sdk.banners[1]);  // still held, destroyed

  // A destroyed banner's late answer is not reported.
  g.sdk.Raise(g.sdk.banners[1], AdEventKind::Loaded);
  g.game.Frame();
  EXPECT_TRUE(g.log().empty());
}

// Each banner event leaves exactly one line and has no other effect.
TEST(AdMob, BannerEventsOnlyLog) {
  struct Case {
    AdEventKind kind;
    std::string message, line;
  };
  const Case cases[] = {
      {AdEventKind::Loaded, "", "AdMob Banner Loaded"},
      {AdEventKind::FailedToLoad, "No fill", "AdMob Banner Failed To Load: No fill"},
      {AdEventKind::Opening, "", "AdMob Banner Opening"},
      {AdEventKind::Closed, "", "AdMob Banner Closed"},
      {AdEventKind::LeavingApplication, "", "AdMob Banner Leaving Application"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    AdGame g(RuntimePlatform::IPhone);
    g.ad().LoadBanner();
    g.sdk.Raise(g.sdk.banners[0], c.kind, c.message);
    // Checked before Frame() runs: the event is queued at Raise() and handled on the next frame.
    EXPECT_TRUE(g.log().empty()) << "raised on the main thread only, at the next frame";
    g.game.Frame();
    EXPECT_EQ(g.log(), std::vector<std::string>{c.line});
    // Still one banner, so a failure to load does not start another request.
    EXPECT_EQ(g.sdk.banners.size(), 1u);
  }
}

// An ending event is a failure, a close or leaving the app. Each of them runs the continuation, so
// leaving and then closing runs it twice, while loading and opening do not run it at all.
TEST(AdMob, TheContinuationRunsOncePerEndingEventBeforeTheLogLine) {
  struct Case {
    const char* name;
    // Raised in this order, all within the same frame.
    std::vector<std::pair<AdEventKind, std::string>> events;
    int runs;
    std::vector<std::string> log;
    // How often the ad is shown; only the case with a Loaded event expects it.
    int shows;
  };
  const Case cases[] = {
      {"failed",
       {{AdEventKind::FailedToLoad, "No fill"}},
       1,
       {"AdMob Interstitial Failed To Load: No fill"},
       0},
      {"closed", {{AdEventKind::Closed, ""}}, 1, {"AdMob Interstitial Closed"}, 0},
      {"left the app",
       {{AdEventKind::LeavingApplication, ""}},
       1,
       {"AdMob Interstitial Leaving Application"},
       0},
      {"left then closed",
       {{AdEventKind::LeavingApplication, ""}, {AdEventKind::Closed, ""}},
       2,
       {"AdMob Interstitial Leaving Application", "AdMob Interstitial Closed"},
       0},
      {"loaded and shown, then opening",
       {{AdEventKind::Loaded, ""}, {AdEventKind::Opening, ""}},
       0,
       {"AdMob Interstitial Loaded", "AdMob Interstitial Opening"},
       1},
  };
  // These are the platforms where the continuation waits for the network; the unlisted one has its
  // own test below.
  for (const RuntimePlatform platform :
       {RuntimePlatform::Android, RuntimePlatform::IPhone, RuntimePlatform::WindowsDesktop}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      AdGame g(platform);
      int runs = 0;
      std::vector<std::size_t> logSizeAtRun;
      g.ad().LoadInterstitial([&] {
        ++runs;
        // Records how many lines were logged before this run, which gives away the order of the
        // two.
        logSizeAtRun.push_back(g.log().size());
      });
      g.game.Run(0.5);
      // Half a second passes without an answer, so a timer in place of the network would be caught
      // here.
      EXPECT_EQ(runs, 0) << "nothing runs before the network answers";
      for (const auto& [kind, message] : c.events) g.sdk.Raise(g.sdk.interstitials[0], kind, message);
      g.game.Frame();
      EXPECT_EQ(runs, c.runs);
      // Compares the whole log, so an extra or misplaced line fails too.
      EXPECT_EQ(g.log(), c.log);
      EXPECT_EQ(g.sdk.interstitials[0]->shows, c.shows);
      // Each run came before its own event's line.
      for (std::size_t i = 0; i < logSizeAtRun.size(); ++i) EXPECT_EQ(logSizeAtRun[i], i);
    }
  }
}

// Here the continuation runs inside LoadInterstitial(), and the ad's later events must not run it
// again.
TEST(AdMob, OnAnUnlistedPlatformTheContinuationRunsBeforeTheCallReturns) {
  AdGame g(RuntimePlatform::Other);
  int runs = 0;
  g.ad().LoadInterstitial([&] { ++runs; });
  EXPECT_EQ(runs, 1);
  // The request is made even so, which is what gives the test an ad to raise events on.
  ASSERT_EQ(g.sdk.interstitials.size(), 1u);
  EXPECT_EQ(g.sdk.interstitials[0]->loads, 1);  // still requested, never shown
  g.sdk.Raise(g.sdk.interstitials[0], AdEventKind::Loaded);
  g.sdk.Raise(g.sdk.interstitials[0], AdEventKind::Closed);
  // Both events are handled in this frame, and the counts below must not move.
  g.game.Frame();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(g.sdk.interstitials[0]->shows, 0);
  EXPECT_TRUE(g.log().empty());
}

// Events are not tied to the ad that raised them: whichever ad they come from, they act on the
// current ad and the current continuation.
TEST(AdMob, EventsActOnTheLatestInterstitialAndItsContinuation) {
  AdGame g(RuntimePlatform::Android);
  std::vector<std::string> ran;
  g.ad().LoadInterstitial([&] { ran.push_back("first"); });
  g.ad().LoadInterstitial([&] { ran.push_back("second"); });
  ASSERT_EQ(g.sdk.interstitials.size(), 2u);
  // The replaced ad stays alive, so its late events still arrive.
  EXPECT_FALSE(g.sdk.interstitials[0]->destroyed());
  g.sdk.Raise(g.sdk.interstitials[0], AdEventKind::Loaded);  // the old one loads late
  g.sdk.Raise(g.sdk.interstitials[0], AdEventKind::Closed);
  g.game.Frame();
  // The first ad closed, yet the second continuation ran, and the first was dropped without
  // running.
  EXPECT_EQ(ran, std::vector<std::string>{"second"});
  EXPECT_EQ(g.sdk.interstitials[0]->shows, 0);
  EXPECT_EQ(g.sdk.interstitials[1]->shows, 1);  // the current one is shown
}

// The running continuation stores a new one in its own place. Had that destroyed the running one,
// its captures would be gone before it finished.
TEST(AdMob, AContinuationMayAskForTheNextInterstitial) {
  AdGame g(RuntimePlatform::IPhone);
  std::vector<std::string> ran;
  std::string big(200, 'x');  // a capture large enough to live on the heap
  // `big` is captured by copy and so lives inside the continuation itself; the rest is captured by
  // reference.
  g.ad().LoadInterstitial([&, big] {
    ran.push_back("restart " + std::to_string(big.size()));
    g.ad().LoadInterstitial([&] { ran.push_back("home"); });
    // Reads the captured copy after the replacement, the moment at which a destroyed continuation
    // would show.
    ran.push_back("restart done " + big.substr(0, 1));
  });
  g.sdk.Raise(g.sdk.interstitials[0], AdEventKind::FailedToLoad, "timeout");
  g.game.Frame();
  // The inner continuation has not run: the failure that started the outer one must not reach it
  // as well.
  EXPECT_EQ(ran, (std::vector<std::string>{"restart 200", "restart done x"}));
  // Index 1 is the ad requested from inside the continuation.
  g.sdk.Raise(g.sdk.interstitials[1], AdEventKind::Closed);
  g.game.Frame();
  EXPECT_EQ(ran.back(), "home");
}

// On a listed platform without an ad network (a Windows desktop build), a load is answered
// with a failure at the next frame, so the continuation runs instead of hanging.
TEST(AdMob, WithoutAnAdNetworkTheContinuationStillRuns) {
  // Declared before the game so that it outlives it, as in AdGame, which is not used here because
  // it brings the scripted network.
  engine::NoAdSdk none;
  engine::HeadlessGame game({1080, 1920, 420});
  game.platform.SetRuntime(RuntimePlatform::WindowsDesktop);
  game.platform.SetAds(&none);
  game.scenes.AddScene("Scenes/AdTest", AdScene(true));
  ASSERT_TRUE(game.Load("Scenes/AdTest"));
  game.Frame();
  int runs = 0;
  AdMob::instance->LoadBanner();
  AdMob::instance->LoadInterstitial([&] { ++runs; });
  // The failure is not reported inside the call, unlike on the unlisted platform.
  EXPECT_EQ(runs, 0);
  game.Frame();
  EXPECT_EQ(runs, 1);
  // The failures are logged in the order of the requests, banner first.
  EXPECT_EQ(game.platform.log,
            (std::vector<std::string>{"AdMob Banner Failed To Load: No ad network on this platform",
                                      "AdMob Interstitial Failed To Load: No ad network on this platform"}));
  // Another second must not bring a second failure and a second run.
  game.Run(1);
  EXPECT_EQ(runs, 1);
}

// With no SDK there is nobody to answer, so the continuation runs before LoadInterstitial()
// returns, even on Android.
TEST(AdMob, WithNoAdSdkAtAllTheContinuationRunsAtOnce) {
  AdGame g(RuntimePlatform::Android, true, /*withSdk=*/false);
  // Logged at the start, before any ad is asked for.
  EXPECT_EQ(g.log(),
            std::vector<std::string>{"AdMob: no ad SDK on this platform; interstitials are skipped"});
  int runs = 0;
  // With no SDK, loading and destroying a banner must simply come back; there is no result to
  // compare.
  g.ad().LoadBanner();
  g.ad().DestroyBanner();
  g.ad().LoadInterstitial([&] { ++runs; });
  EXPECT_EQ(runs, 1);
}

}  // namespace
