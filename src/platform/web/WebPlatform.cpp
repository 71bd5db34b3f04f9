#include "platform/web/WebPlatform.h"

#include <cmath>

#include "platform/web/WebBindings.h"

namespace engine::web {
namespace {

void Keep(std::vector<std::string>& lines, std::string line) {
  // Trimmed in steps, so a busy session does not shift the whole list on every line.
  if (lines.size() >= WebPlatform::kKeep + WebPlatform::kKeep / 4)
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(lines.size() - WebPlatform::kKeep));
  lines.push_back(std::move(line));
}

}  // namespace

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

void WebPlatform::PlayOneShot(const AudioClip& clip) {
  if (!clip) return;
  Keep(sounds, clip->name);
  solweb_audio_play(clip->path.c_str());
}

void WebPlatform::WriteLog(std::string_view line) {
  std::string text(line);
  solweb_log(text.c_str());
  Keep(log, std::move(text));
}

bool WebPlatform::OpenURL(std::string_view url) {
  if (!IsWebUrl(url)) {
    Log("Refused to open '" + std::string(url) + "': only http and https links open");
    return false;
  }
  return solweb_open_url(std::string(url).c_str()) != 0;
}

}  // namespace engine::web
