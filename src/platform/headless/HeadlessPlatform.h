#pragma once
// The deterministic backend: no window, no sound device; a fixed 60 Hz frame with no
// sleeping; records every sound, log line and opened URL.
#include <memory>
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
  void PlayOneShot(const AudioClip& clip) override { sounds.push_back(clip ? clip->name : ""); }
  bool OpenURL(std::string_view url) override;
  HttpClient* http() override { return http_; }
  AdSdk* ads() override { return ads_; }

  void SetScreen(ScreenMetrics screen) { screen_ = screen; }
  void SetRuntime(RuntimePlatform runtime) { runtime_ = runtime; }
  void SetIdentifier(std::string id) { identifier_ = std::move(id); }
  void SetHttp(HttpClient* http) { http_ = http; }
  void SetAds(AdSdk* ads) { ads_ = ads; }

  std::vector<std::string> sounds;
  std::vector<std::string> log;
  std::vector<std::string> openedUrls;

 protected:
  void WriteLog(std::string_view line) override { log.emplace_back(line); }

 private:
  ScreenMetrics screen_;
  RuntimePlatform runtime_ = RuntimePlatform::Other;
  std::string identifier_ = SOLITAIRE_APP_IDENTIFIER;
  HttpClient* http_ = nullptr;
  AdSdk* ads_ = nullptr;
};

}  // namespace engine
