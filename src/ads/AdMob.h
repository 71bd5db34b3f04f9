#pragma once
// The one shared controller of the mobile ad network: a top banner and an interstitial
// that gates a continuation (what the caller wants to do next).
#include <functional>
#include <memory>
#include <string>

#include "platform/AdSdk.h"
#include "platform/Object.h"

class AdMob : public engine::ComponentOf<AdMob> {
 public:
  static constexpr const char* kTypeName = "AdMob";

  // Use the network's sample unit ids: the build's test flag (AdTestMode). The shipped scenes
  // leave it alone; a scene may still set it, as test scenes do.
  bool isTest;
  static inline engine::CompRef<AdMob> instance;
  std::string os;  // "windows", "ios", "android"; empty on any other platform
  std::string iosBannerId;
  std::string iosInterstitialId;
  std::string androidBannerId;
  std::string androidInterstitialId;
  std::string windowsBannerId;
  std::string windowsInterstitialId;
  engine::AdRequest adRequest;
  std::shared_ptr<engine::BannerView> bannerView;
  std::shared_ptr<engine::InterstitialAd> interstitialAd;
  std::function<void()> interstitialAction;

  AdMob();
  void Awake() override;
  void Start() override;
  void SceneFields(engine::Fields& f) override { f.Field("isTest", isTest); }
  void Dump(engine::StateDump& d) override;

  void LoadBanner();
  void DestroyBanner();
  // Runs `action` when the interstitial is over (failed, closed, or left the app from it);
  // at once on a platform without an ad network.
  void LoadInterstitial(std::function<void()> action);

 private:
  // The platforms the network serves; only there are the events listened to.
  bool ListedPlatform() const { return os == "ios" || os == "android" || os == "windows"; }
  std::string BannerUnitId() const;
  std::string InterstitialUnitId() const;
  void RunInterstitialAction();

  void OnBannerLoaded();
  void OnBannerFailedToLoad(const std::string& message);
  void OnBannerOpening();
  void OnBannerClosed();
  void OnBannerLeavingApplication();
  void OnInterstitialLoaded();
  void OnInterstitialFailedToLoad(const std::string& message);
  void OnInterstitialOpening();
  void OnInterstitialClosed();
  void OnInterstitialLeavingApplication();
};
