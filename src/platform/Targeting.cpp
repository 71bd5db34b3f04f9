/*
 * Finds a screen point where a tap would land on a given object, and finds the object by path or
 * name. FindScreenPoint tries points over the object's world area and takes the first on the
 * screen whose front-most hit, in the order of World::RaycastAll, belongs to the target.
 * FindTarget hands a path to World::Find, but walks the active objects itself for a bare name, so
 * that it can refuse a name borne twice.
 */
#include "platform/Targeting.h"

#include "platform/World.h"

namespace engine {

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
  // The target is tested before its handlers, so a button counts as part of itself, while another
  // pointer handler nested inside the target ends the climb.
  for (const GameObject* o = hit; o; o = o->parent()) {
    if (o == &target) return true;
    if (HandlesPointer(*o)) return false;
  }
  return false;
}
}  // namespace

std::optional<Vec2> FindScreenPoint(const World& world, const GameObject& target,
                                    const GameObject* ignoring) {
  if (!target.activeInHierarchy()) return std::nullopt;
  Rect area = target.WorldRect();
  if (auto* box = target.GetComponent<BoxCollider>()) area = box->WorldBox();
  if (area.w <= 0 || area.h <= 0) return std::nullopt;
  // Centre first, then a grid over the area, so taps land where a player would aim.
  std::vector<Vec2> candidates{{area.x + area.w / 2, area.y + area.h / 2}};
  constexpr int kGrid = 9;
  // Rows go from the highest y down. The half step aims at cell centres, off the edges: with x 0
  // and width 90 the columns are 5, 15, up to 85.
  for (int iy = kGrid - 1; iy >= 0; --iy)
    for (int ix = 0; ix < kGrid; ++ix)
      candidates.push_back({area.x + area.w * (ix + 0.5f) / kGrid, area.y + area.h * (iy + 0.5f) / kGrid});
  const ScreenMetrics s = world.platform().screen();
  for (Vec2 w : candidates) {
    const Vec2 screen = world.WorldToScreen({w.x, w.y, 0});
    if (screen.x < 0 || screen.y < 0 || screen.x >= s.width || screen.y >= s.height) continue;
    for (const auto& hit : world.RaycastAll(screen)) {
      if (ignoring && IsUnder(hit.object, ignoring)) continue;
      if (IsPartOf(hit.object, target)) return screen;
      // Only the first hit that is not ignored decides: if it belongs to something else, the
      // target is covered here and the next point is tried.
      break;
    }
  }
  return std::nullopt;
}

GameObject* FindTarget(const World& world, const std::string& name, std::string& error) {
  if (name.find('/') != std::string::npos) {
    GameObject* found = world.Find(name);
    if (!found) error = "no active object at '" + name + "'";
    return found;
  }
  std::vector<GameObject*> found;
  world.ForEachActive([&](GameObject& o) {
    if (o.name() == name) found.push_back(&o);
  });
  if (found.empty()) error = "no active object named '" + name + "'";
  if (found.size() > 1) error = "more than one active object is named '" + name + "'; give its path";
  return found.size() == 1 ? found.front() : nullptr;
}

}  // namespace engine
