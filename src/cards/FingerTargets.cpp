#include "cards/FingerTargets.h"

#include <algorithm>
#include <string_view>

#include "platform/World.h"

namespace cards {

engine::GameObject* FindFromRoot(const engine::World& world, const std::string& path) {
  const std::size_t slash = path.find('/');
  const std::string root = path.substr(0, slash);
  for (engine::GameObject* o : world.roots())
    if (o->name() == root && !o->destroyed())
      return slash == std::string::npos ? o : o->FindPath(std::string_view(path).substr(slash + 1));
  return nullptr;
}

void FingerTargets::Fit(engine::World& world, float least) {
  if (!found_) {
    found_ = true;
    for (const std::string& path : paths_)
      if (engine::GameObject* o = FindFromRoot(world, path); o && o->rect())
        sizes_.emplace_back(o, *o->rect());
  }
  for (const auto& [ref, own] : sizes_) {
    engine::GameObject* o = ref.get();
    engine::RectTransform* r = o ? o->rect() : nullptr;
    if (!r) continue;
    // Growing the size delta about the pivot's centre keeps the target's middle in place.
    *r = own;
    const engine::Vec2 stretch = o->RectSize() - own.sizeDelta;  // what the anchors give
    const engine::Vec2 size{std::max(own.sizeDelta.x + stretch.x, least) - stretch.x,
                            std::max(own.sizeDelta.y + stretch.y, least) - stretch.y};
    const engine::Vec2 grow = size - own.sizeDelta;
    r->anchoredPosition =
        own.anchoredPosition + engine::Vec2{grow.x * (own.pivot.x - 0.5f), grow.y * (own.pivot.y - 0.5f)};
    r->sizeDelta = size;
    // A target that grew past its parent's edge (an arrow at the screen's side) moves in.
    if (const engine::GameObject* parent = o->parent(); parent && parent->RectSize().x > 0) {
      const engine::Rect outer = parent->WorldRect(), inner = o->WorldRect();
      float dx = 0, dy = 0;
      if (inner.x < outer.x) dx = outer.x - inner.x;
      else if (inner.x + inner.w > outer.x + outer.w) dx = outer.x + outer.w - inner.x - inner.w;
      if (inner.y < outer.y) dy = outer.y - inner.y;
      else if (inner.y + inner.h > outer.y + outer.h) dy = outer.y + outer.h - inner.y - inner.h;
      r->anchoredPosition = r->anchoredPosition + engine::Vec2{dx, dy};
    }
  }
}

}  // namespace cards
