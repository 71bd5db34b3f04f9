#pragma once
// The headless backend: the game with no window, no sound device and no browser, for tests,
// benchmarks, the command line's --headless runs and the page's suites under node.
//
// Implements: a screen of a set size and density (nothing is drawn: a screenshot is the
// desktop rasteriser's, offscreen), sounds and log lines kept in the engine's record only,
// links recorded instead of opened, the HTTP client, ad SDK and storage it is handed (no
// storage unless one is set: nothing is kept). The frame is
// driven by its caller at a fixed step with no sleeping (`HeadlessGame`: 60 Hz).
// Limitations: no input but what the caller feeds the world; the platform it reports is
// whichever `SetRuntime` names (Other unless set).
// Dependencies: none beyond the engine.
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace engine {

class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(ScreenMetrics screen = {}) : screen_(screen) {}

  RuntimePlatform runtime() const override { return runtime_; }
  std::string identifier() const override { return identifier_; }
  ScreenMetrics screen() const override { return screen_; }
  HttpClient* http() override { return http_; }
  AdSdk* ads() override { return ads_; }
  Storage* storage() override { return storage_; }
  bool onScreen() const override { return onScreen_; }
  bool FilesArriving() override { return filesArriving_; }

  // Tests: the window minimised (false) or shown again.
  void SetOnScreen(bool onScreen) { onScreen_ = onScreen; }
  // Tests: files still on their way, as a page's are just after its first screen.
  void SetFilesArriving(bool arriving) { filesArriving_ = arriving; }
  void SetScreen(ScreenMetrics screen) { screen_ = screen; }
  void SetRuntime(RuntimePlatform runtime) { runtime_ = runtime; }
  void SetIdentifier(std::string id) { identifier_ = std::move(id); }
  void SetHttp(HttpClient* http) { http_ = http; }
  void SetAds(AdSdk* ads) { ads_ = ads; }
  void SetStorage(Storage* storage) { storage_ = storage; }

  // The links the game opened, oldest first.
  std::vector<std::string> openedUrls;

 protected:
  void PlayClip(const ClipData&) override {}
  void WriteLog(std::string_view) override {}
  bool OpenLink(const std::string& url) override;

 private:
  ScreenMetrics screen_;
  bool onScreen_ = true;
  bool filesArriving_ = false;
  RuntimePlatform runtime_ = RuntimePlatform::Other;
  std::string identifier_ = SOLITAIRE_APP_IDENTIFIER;
  HttpClient* http_ = nullptr;
  AdSdk* ads_ = nullptr;
  Storage* storage_ = nullptr;
};

}  // namespace engine
