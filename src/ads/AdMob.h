#pragma once
// The one shared controller of the mobile ad network: a top banner and an interstitial
// that gates a continuation (what the caller wants to do next).
#include <functional>
#include <string>

#include "platform/Object.h"

class AdMob : public engine::ComponentOf<AdMob> {
 public:
  static constexpr const char* kTypeName = "AdMob";

  bool isTest = true;  // set in the scene: use the network's sample unit ids
  static inline engine::CompRef<AdMob> instance;
  std::string os;  // "windows", "ios", "android"; empty on any other platform

  void Awake() override;
  void Start() override;
  void SceneFields(engine::Fields& f) override { f.Field("isTest", isTest); }

  void LoadBanner();
  void DestroyBanner();
  // Runs `action` when the interstitial is over (failed, closed, or left the app from it);
  // at once on a platform without an ad network.
  void LoadInterstitial(std::function<void()> action);
};
