#include "ads/AdMob.h"

#include "platform/Registry.h"
#include "platform/World.h"

// Placeholder until the ad SDK is wired in: no platform with an ad network is recognised,
// so every continuation runs at once.
void AdMob::Awake() {
  if (instance) {
    world().Destroy(&gameObject());
    return;
  }
  instance = engine::CompRef<AdMob>(this);
  world().DontDestroyOnLoad(&gameObject());
}

void AdMob::Start() {}
void AdMob::LoadBanner() {}
void AdMob::DestroyBanner() {}
void AdMob::LoadInterstitial(std::function<void()> action) {
  if (action) action();
}

namespace {
const engine::RegisterComponent<AdMob> registerAdMob;
}
