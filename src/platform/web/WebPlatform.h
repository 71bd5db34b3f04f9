#pragma once
// The browser backend: the game as a WebAssembly page (emscripten), on a phone's, a
// tablet's or a desktop's browser.
//
// Implements: the page's canvas as the screen in device pixels (`WebCanvas` draws on it);
// pointer events (finger, mouse, pen) feeding the one pointer, the first finger until it
// lifts; Web Audio for the clips; log lines on the browser's console; links opened in a
// new tab without an opener; HTTP through fetch (`WebHttpClient`); no ad SDK (`NoAdSdk`);
// the kept documents in the browser's local storage (`WebStorage`).
// Everything runs on the page's one thread, driven by the browser's animation frame; nothing
// here blocks and nothing here starts a thread.
// Limitations: a browser cannot tell the screen's physical density, so it is reported as
// unknown (0) and the device pixel ratio scales the drag threshold instead; sound starts only
// after the first touch or key (the browser's rule); requests that need a header a page may
// not set are not sent; pictures are checked by their header here (`ReadPictureHeader`)
// before the browser decodes them.
// Dependencies: emscripten and the page's side, library_web.js (WebBindings.h).
#include <string>

#include "platform/AdSdk.h"
#include "platform/Platform.h"
#include "platform/web/WebHttp.h"
#include "platform/web/WebStorage.h"

namespace engine::web {

class WebPlatform : public Platform {
 public:
  WebPlatform();

  RuntimePlatform runtime() const override { return RuntimePlatform::Other; }
  std::string identifier() const override { return identifier_; }
  // The canvas in device pixels; the density unknown, the device pixel ratio as the pixel scale.
  ScreenMetrics screen() const override;
  HttpClient* http() override { return &http_; }
  AdSdk* ads() override { return &ads_; }
  Storage* storage() override { return &storage_; }
  // The page's tab is in front, and the page has not been left (pagehide).
  bool onScreen() const override;
  // The page's later files (all but what the home screen draws) are not all in yet.
  bool FilesArriving() override;
  // The page says it was hidden or left (false), or shown again.
  void SetShown(bool shown) { shown_ = shown; }

 protected:
  void PlayClip(const ClipData& clip) override;
  void WriteLog(std::string_view line) override;
  bool OpenLink(const std::string& url) override;

 private:
  std::string identifier_ = SOLITAIRE_APP_IDENTIFIER;
  WebHttpClient http_;
  NoAdSdk ads_;
  WebStorage storage_;
  bool shown_ = true;
};

}  // namespace engine::web
