#include "platform/web/WebPlatform.h"

#include <cmath>

#include "platform/web/WebBindings.h"

namespace engine::web {

WebPlatform::WebPlatform() = default;

ScreenMetrics WebPlatform::screen() const {
  ScreenMetrics s;
  s.width = solweb_canvas_width();
  s.height = solweb_canvas_height();
  // A browser knows how many device pixels make a page pixel, not how large either is: the
  // density stays unknown (0), and the pixel ratio scales the pointer's drag threshold.
  const double ratio = solweb_device_pixel_ratio();
  s.dpi = 0;
  s.pixelScale = std::isfinite(ratio) && ratio > 0 ? static_cast<float>(ratio) : 0.0f;
  return s;
}

bool WebPlatform::onScreen() const { return shown_ && solweb_page_visible() != 0; }

bool WebPlatform::FilesArriving() { return solweb_files_arriving() != 0; }

void WebPlatform::PlayClip(const ClipData& clip) { solweb_audio_play(clip.path.c_str()); }

void WebPlatform::WriteLog(std::string_view line) { solweb_log(std::string(line).c_str()); }

bool WebPlatform::OpenLink(const std::string& url) { return solweb_open_url(url.c_str()) != 0; }

}  // namespace engine::web
