#pragma once
// An ad network to look at, for the desktop and for screenshots: a banner placeholder of the
// adaptive size at the top of the screen, and a full-screen interstitial with a close button
// (closing it raises the closed event, as a real one does). Ads "load" at the next frame.
#include <memory>
#include <string>

#include "platform/AdSdk.h"
#include "platform/Object.h"

namespace engine {

class World;

class PreviewAdSdk : public AdSdk {
 public:
  struct Stage;
  PreviewAdSdk();
  ~PreviewAdSdk() override;

  // The world the placeholders are drawn in; until then nothing is drawn.
  void Attach(World& world);

  void Initialize(std::function<void()> onInitialized) override;
  std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize size,
                                           AdPosition position) override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override;
  // Delivers the events, then keeps the placeholders at their size in screen pixels
  // whatever the scene's camera.
  void DispatchEvents() override;

 private:
  std::shared_ptr<Stage> stage_;
};

}  // namespace engine
