/*
 * Drives one banner and one interstitial through the engine's ad SDK, and turns SDK events into
 * log lines and into the caller's continuation. Awake settles which instance survives and names
 * the platform; that name later decides both the unit id and whether events are listened to, so
 * Awake has to run before either load call. A load makes a new ad object, attaches handlers, then
 * sends the request. On a listed platform a loaded interstitial is shown straight away, and the
 * stored continuation runs when it fails, closes or leaves the app.
 */
#include "ads/AdMob.h"

#include <utility>

#include "ads/AdSettings.h"
#include "ads/AdUnitIds.h"
#include "platform/Platform.h"
#include "platform/Registry.h"
#include "platform/World.h"

namespace {

// Null when no application is current or when the current one has no ad SDK, so callers test the
// result before each use.
engine::AdSdk* Sdk() {
  return engine::Application::HasCurrent() ? engine::Application::Current().ads() : nullptr;
}

void Log(const std::string& line) { engine::Application::Log(line); }

}  // namespace

// The test flag is copied here, so a later SetAdTestMode does not reach a component that already
// exists. The two Windows ids get no value and start empty.
AdMob::AdMob()
    : isTest(AdTestMode()),
      iosBannerId(ads::kIosBannerId),
      iosInterstitialId(ads::kIosInterstitialId),
      androidBannerId(ads::kAndroidBannerId),
      androidInterstitialId(ads::kAndroidInterstitialId) {}

void AdMob::Awake() {
  // The first component to wake keeps the role; a later one destroys its own object and leaves
  // instance alone.
  if (instance) {
    world().Destroy(&gameObject());
    return;
  }
  instance = engine::CompRef<AdMob>(this);
  switch (engine::Application::platform()) {
    case engine::RuntimePlatform::WindowsDesktop:
      os = "windows";
      break;
    case engine::RuntimePlatform::IPhone:
      os = "ios";
      break;
    case engine::RuntimePlatform::Android:
      os = "android";
      break;
    case engine::RuntimePlatform::Other:
      os.clear();
      break;
  }
  world().DontDestroyOnLoad(&gameObject());
}

void AdMob::Start() {
  if (engine::AdSdk* sdk = Sdk()) {
    sdk->Initialize([] {});
  } else if (ListedPlatform()) {
    Log("AdMob: no ad SDK on this platform; interstitials are skipped");
  }
}

void AdMob::Dump(engine::StateDump& d) {
  auto& f = d.Member("adMob");
  f.Field("isTest", isTest);
  f.Field("os", os);
  // DestroyBanner keeps the pointer, so a view can be present and yet already destroyed.
  f.Value("bannerShown", bannerView && !bannerView->destroyed());
  f.Value("interstitialWaiting", static_cast<bool>(interstitialAction));
}

std::string AdMob::BannerUnitId() const {
  // The test flag is looked at before the platform, so even an unlisted platform gets the sample
  // id.
  if (isTest) return ads::kSampleBannerId;
  if (os == "ios") return iosBannerId;
  if (os == "android") return androidBannerId;
  if (os == "windows") return windowsBannerId;
  return {};
}

std::string AdMob::InterstitialUnitId() const {
  if (isTest) return ads::kSampleInterstitialId;
  if (os == "ios") return iosInterstitialId;
  if (os == "android") return androidInterstitialId;
  if (os == "windows") return windowsInterstitialId;
  return {};
}

void AdMob::LoadBanner() {
  const std::string unitId = BannerUnitId();
  if (bannerView) bannerView->Destroy();
  engine::AdSdk* sdk = Sdk();
  if (!sdk) return;
  bannerView =
      sdk->CreateBanner(unitId, sdk->AdaptiveBannerSize(engine::AdSize::kFullWidth), engine::AdPosition::Top);
  if (ListedPlatform()) {
    // The handlers hold a checked reference instead of a bare this, because the view may raise an
    // event after the component is gone. They are attached before LoadAd so that an early event is
    // not missed.
    const engine::CompRef<AdMob> self(this);
    bannerView->OnAdLoaded += [self] {
      if (self) self->OnBannerLoaded();
    };
    bannerView->OnAdFailedToLoad += [self](const std::string& m) {
      if (self) self->OnBannerFailedToLoad(m);
    };
    bannerView->OnAdOpening += [self] {
      if (self) self->OnBannerOpening();
    };
    bannerView->OnAdClosed += [self] {
      if (self) self->OnBannerClosed();
    };
    bannerView->OnAdLeavingApplication += [self] {
      if (self) self->OnBannerLeavingApplication();
    };
  }
  adRequest = engine::AdRequest{};
  bannerView->LoadAd(adRequest);
}

void AdMob::DestroyBanner() {
  if (bannerView) bannerView->Destroy();
}

void AdMob::LoadInterstitial(std::function<void()> action) {
  const std::string unitId = InterstitialUnitId();
  engine::AdSdk* sdk = Sdk();
  if (!sdk) {
    // Nothing could ever end the interstitial: go on at once rather than hold the player.
    if (action) action();
    return;
  }
  interstitialAd = sdk->CreateInterstitial(unitId);
  if (ListedPlatform()) {
    // The wrapper makes the stored function non-empty even when the caller passed an empty action,
    // which it then skips.
    interstitialAction = [action = std::move(action)] {
      if (action) action();
    };
    const engine::CompRef<AdMob> self(this);
    interstitialAd->OnAdLoaded += [self] {
      if (self) self->OnInterstitialLoaded();
    };
    interstitialAd->OnAdFailedToLoad += [self](const std::string& m) {
      if (self) self->OnInterstitialFailedToLoad(m);
    };
    interstitialAd->OnAdOpening += [self] {
      if (self) self->OnInterstitialOpening();
    };
    interstitialAd->OnAdClosed += [self] {
      if (self) self->OnInterstitialClosed();
    };
    interstitialAd->OnAdLeavingApplication += [self] {
      if (self) self->OnInterstitialLeavingApplication();
    };
  } else if (action) {
    // No handler is attached on this branch to run the action later, so the caller goes on now.
    action();
  }
  adRequest = engine::AdRequest{};
  interstitialAd->LoadAd(adRequest);
}

void AdMob::RunInterstitialAction() {
  // A copy: the continuation may well ask for the next interstitial, which replaces it.
  if (auto action = interstitialAction) action();
}

void AdMob::OnBannerLoaded() { Log("AdMob Banner Loaded"); }
void AdMob::OnBannerFailedToLoad(const std::string& message) {
  Log("AdMob Banner Failed To Load: " + message);
}
void AdMob::OnBannerOpening() { Log("AdMob Banner Opening"); }
void AdMob::OnBannerClosed() { Log("AdMob Banner Closed"); }
void AdMob::OnBannerLeavingApplication() { Log("AdMob Banner Leaving Application"); }

void AdMob::OnInterstitialLoaded() {
  // Showing the ad does not end the wait: the continuation stays stored until one of the ending
  // events.
  if (interstitialAd) interstitialAd->Show();
  Log("AdMob Interstitial Loaded");
}

void AdMob::OnInterstitialFailedToLoad(const std::string& message) {
  // A failed load has to release the caller too, since an ad that never opened will not close.
  RunInterstitialAction();
  Log("AdMob Interstitial Failed To Load: " + message);
}

void AdMob::OnInterstitialOpening() { Log("AdMob Interstitial Opening"); }

void AdMob::OnInterstitialClosed() {
  RunInterstitialAction();
  Log("AdMob Interstitial Closed");
}

void AdMob::OnInterstitialLeavingApplication() {
  RunInterstitialAction();
  Log("AdMob Interstitial Leaving Application");
}

namespace {
const engine::RegisterComponent<AdMob> registerAdMob;
}
