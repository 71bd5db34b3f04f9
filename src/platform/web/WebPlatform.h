#pragma once
// The browser backend: the page's canvas is the screen, pointer events (finger, mouse, pen)
// feed the world's pointer, Web Audio plays the clips, fetch serves HTTP. Everything runs on
// the page's one thread, driven by the browser's animation frame; nothing here blocks.
#include <cstddef>
#include <vector>
#include <memory>
#include <string>

#include "platform/AdSdk.h"
#include "platform/Platform.h"
#include "platform/web/WebHttp.h"

namespace engine::web {

class WebPlatform : public Platform {
 public:
  WebPlatform();

  RuntimePlatform runtime() const override { return RuntimePlatform::Other; }
  std::string identifier() const override { return identifier_; }
  // The canvas in device pixels; the density unknown, the device pixel ratio as the pixel scale.
  ScreenMetrics screen() const override;
  void PlayOneShot(const AudioClip& clip) override;
  void WriteLog(std::string_view line) override;
  bool OpenURL(std::string_view url) override;
  HttpClient* http() override { return &http_; }
  AdSdk* ads() override { return &ads_; }

  // What the state dump shows: the sounds played and the log lines written. A long
  // session keeps the latest `kKeep` of each, so memory does not grow without end.
  static constexpr std::size_t kKeep = 5000;
  std::vector<std::string> sounds;
  std::vector<std::string> log;

 private:
  std::string identifier_ = SOLITAIRE_APP_IDENTIFIER;
  WebHttpClient http_;
  NoAdSdk ads_;
};

}  // namespace engine::web
