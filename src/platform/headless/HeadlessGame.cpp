#include "platform/headless/HeadlessGame.h"

#include <cmath>

namespace engine {

HeadlessGame::HeadlessGame(ScreenMetrics screen, std::string sceneDir)
    : platform(screen), scenes(std::move(sceneDir)), world(platform, scenes) {
  Application::SetCurrent(&platform);
}

HeadlessGame::~HeadlessGame() = default;

bool HeadlessGame::Load(const std::string& scenePath) { return world.LoadSceneNow(scenePath); }

void HeadlessGame::Run(double seconds) {
  const long frames = std::lround(seconds / kFrame);
  for (long i = 0; i < frames; ++i) Frame();
}

void HeadlessGame::Tap(Vec2 at) {
  world.PointerDown(at);
  Frame();
  world.PointerUp(at);
  Frame();
}

void HeadlessGame::Drag(Vec2 from, Vec2 to, double seconds) {
  const int steps = std::max(2, static_cast<int>(std::lround(seconds / kFrame)));
  world.PointerDown(from);
  Frame();
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / steps;
    world.PointerMove(from + (to - from) * t);
    Frame();
  }
  world.PointerUp(to);
  Frame();
}

namespace {
bool IsUnder(const GameObject* o, const GameObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

bool HandlesPointer(const GameObject& o) {
  if (o.GetComponent<BoxCollider>()) return true;
  for (const auto& c : o.components())
    if (dynamic_cast<IPointerClickHandler*>(c.get()) || dynamic_cast<IDragHandler*>(c.get())) return true;
  return false;
}

// A hit on a plain picture inside the target (a card's image) counts as a hit on it.
bool IsPartOf(const GameObject* hit, const GameObject& target) {
  for (const GameObject* o = hit; o; o = o->parent()) {
    if (o == &target) return true;
    if (HandlesPointer(*o)) return false;
  }
  return false;
}
}  // namespace

std::optional<Vec2> HeadlessGame::PointOn(const GameObject& target, const GameObject* ignoring) const {
  if (!target.activeInHierarchy()) return std::nullopt;
  Rect area = target.WorldRect();
  if (auto* box = target.GetComponent<BoxCollider>()) area = box->WorldBox();
  if (area.w <= 0 || area.h <= 0) return std::nullopt;
  // Centre first, then a grid over the area, so taps land where a player would aim.
  std::vector<Vec2> candidates{{area.x + area.w / 2, area.y + area.h / 2}};
  constexpr int kGrid = 9;
  for (int iy = kGrid - 1; iy >= 0; --iy)
    for (int ix = 0; ix < kGrid; ++ix)
      candidates.push_back({area.x + area.w * (ix + 0.5f) / kGrid, area.y + area.h * (iy + 0.5f) / kGrid});
  const ScreenMetrics s = platform.screen();
  for (Vec2 w : candidates) {
    const Vec2 screen = world.WorldToScreen({w.x, w.y, 0});
    if (screen.x < 0 || screen.y < 0 || screen.x >= s.width || screen.y >= s.height) continue;
    for (const auto& hit : world.RaycastAll(screen)) {
      if (ignoring && IsUnder(hit.object, ignoring)) continue;
      if (IsPartOf(hit.object, target)) return screen;
      break;
    }
  }
  return std::nullopt;
}

bool HeadlessGame::TapOn(const GameObject& target) {
  auto at = PointOn(target);
  if (!at) return false;
  Tap(*at);
  return true;
}

bool HeadlessGame::DragTo(const GameObject& from, const GameObject& to, double seconds) {
  auto start = PointOn(from);
  auto end = PointOn(to, &from);
  if (!start || !end) return false;
  Drag(*start, *end, seconds);
  return true;
}

}  // namespace engine
