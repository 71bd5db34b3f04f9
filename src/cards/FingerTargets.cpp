/*
 * Enlarges a scene's buttons to a least size in world units and spreads a dialog's column of them
 * apart. The first Fit finds the targets and copies their rectangles and those of the column's
 * parents. Each Fit then restores the parents, sizes the targets from the copies and, given a gap,
 * lets KeepApart move the column and grow its panel. Starting from the copies keeps repeated calls
 * from adding up.
 */
#include "cards/FingerTargets.h"

#include <algorithm>
#include <string_view>

#include "platform/Components.h"
#include "platform/World.h"

namespace cards {

engine::GameObject* FindFromRoot(const engine::World& world, const std::string& path) {
  const std::size_t slash = path.find('/');
  // "MainCanvas/SoundButton" splits into the root "MainCanvas" and the rest. Without a slash the
  // whole path is the root's name.
  const std::string root = path.substr(0, slash);
  for (engine::GameObject* o : world.roots())
    if (o->name() == root && !o->destroyed())
      return slash == std::string::npos ? o : o->FindPath(std::string_view(path).substr(slash + 1));
  return nullptr;
}

float UnitsPerDp(const engine::World& world) {
  const engine::Camera* camera = world.mainCamera();
  if (!camera) return 0;
  const engine::ScreenMetrics screen = world.platform().screen();
  // A dpi of 320 gives 2 pixels per dp; at 4 pixels per unit that is 0.5 units, so 48 dp take 24
  // units.
  const float pixelsPerDp = screen.dpi > 0 ? screen.dpi / 160 : screen.pixelScale;
  return pixelsPerDp > 0 ? pixelsPerDp / camera->PixelsPerUnit() : 0;
}

std::vector<std::string> ClearDialogButtons() {
  return {"AlertCanvas/Modal/Panel/HomeModalButton", "AlertCanvas/Modal/Panel/RestartModalButton",
          "AlertCanvas/Modal/Panel/ReplayDealButton"};
}

void FingerTargets::Fit(engine::World& world, float least, float gap) {
  if (!found_) {
    // The search happens once: a path that finds nothing now is not tried in later calls.
    found_ = true;
    for (const std::string& path : paths_)
      if (engine::GameObject* o = FindFromRoot(world, path); o && o->rect())
        sizes_.emplace_back(o, *o->rect());
    for (const std::string& path : column_)
      if (engine::GameObject* o = FindFromRoot(world, path); o && o->rect()) {
        sizes_.emplace_back(o, *o->rect());
        columnTargets_.emplace_back(o);
        engine::GameObject* parent = o->parent();
        // Buttons of one panel share a single entry, so KeepApart handles that panel once.
        const bool known = std::any_of(parents_.begin(), parents_.end(),
                                       [&](const auto& p) { return p.first.get() == parent; });
        if (parent && parent->rect() && !known) parents_.emplace_back(parent, *parent->rect());
      }
  }
  // Parents go back before the targets are measured, since the size of a target with stretching
  // anchors depends on its parent's.
  for (const auto& [ref, own] : parents_)
    if (engine::GameObject* parent = ref.get()) *parent->rect() = own;
  for (const auto& [ref, own] : sizes_) {
    engine::GameObject* o = ref.get();
    engine::RectTransform* r = o ? o->rect() : nullptr;
    if (!r) continue;
    // Growing the size delta about the pivot's centre keeps the target's middle in place.
    *r = own;
    const engine::Vec2 stretch = o->RectSize() - own.sizeDelta;  // what the anchors give
    // The least applies to the full size, then the anchors' share comes off again. With a stretch
    // of 100 and a delta of -70 the target is 30 wide; a least of 48 makes the delta -52.
    const engine::Vec2 size{std::max(own.sizeDelta.x + stretch.x, least) - stretch.x,
                            std::max(own.sizeDelta.y + stretch.y, least) - stretch.y};
    const engine::Vec2 grow = size - own.sizeDelta;
    // With a pivot at the left edge, a growth of 18 would all go right, so the position shifts 9
    // left.
    r->anchoredPosition =
        own.anchoredPosition + engine::Vec2{grow.x * (own.pivot.x - 0.5f), grow.y * (own.pivot.y - 0.5f)};
    r->sizeDelta = size;
    // A target that grew past the screen's edge (an arrow at its side) moves in.
    if (const engine::GameObject* parent = o->parent();
        parent && !parent->parent() && parent->RectSize().x > 0) {
      // The parent here is a root, whose rectangle stands for the screen. A target past both
      // opposite edges is lined up with the left or lower one, which is tested first.
      const engine::Rect outer = parent->WorldRect(), inner = o->WorldRect();
      float dx = 0, dy = 0;
      if (inner.x < outer.x) dx = outer.x - inner.x;
      else if (inner.x + inner.w > outer.x + outer.w) dx = outer.x + outer.w - inner.x - inner.w;
      if (inner.y < outer.y) dy = outer.y - inner.y;
      else if (inner.y + inner.h > outer.y + outer.h) dy = outer.y + outer.h - inner.y - inner.h;
      r->anchoredPosition = r->anchoredPosition + engine::Vec2{dx, dy};
    }
  }
  if (gap > 0) KeepApart(gap);
}

void FingerTargets::KeepApart(float gap) {
  // The room a grown panel keeps under its lowest button, as the scenes' dialogs have it.
  constexpr float kFloor = 20;
  // Relies on the sizes Fit has just set, and reads the rectangles anew after each move.
  for (const auto& [parentRef, parentOwn] : parents_) {
    engine::GameObject* parent = parentRef.get();
    if (!parent) continue;
    std::vector<engine::GameObject*> column;
    for (const engine::ObjectRef& ref : columnTargets_)
      if (engine::GameObject* o = ref.get(); o && o->parent() == parent) column.push_back(o);
    // Top to bottom: each one below another that it would crowd moves down.
    std::sort(column.begin(), column.end(), [](const engine::GameObject* a, const engine::GameObject* b) {
      const engine::Rect ra = a->WorldRect(), rb = b->WorldRect();
      // Sorted by top edge, with y growing upwards.
      return ra.y + ra.h > rb.y + rb.h;
    });
    float lowest = 0;
    bool any = false;
    for (std::size_t k = 0; k < column.size(); ++k) {
      for (std::size_t j = 0; j < k; ++j) {
        const engine::Rect up = column[j]->WorldRect(), low = column[k]->WorldRect();
        const bool across = low.x < up.x + up.w && up.x < low.x + low.w;
        // If the upper button's bottom is at 100, the gap 8 and the lower one's top at 97, the
        // crowding is 5 and the lower one moves down 5. Buttons side by side do not overlap across
        // and stay put.
        const float crowd = low.y + low.h - (up.y - gap);
        if (across && crowd > 0) column[k]->rect()->anchoredPosition.y -= crowd;
      }
      const engine::Rect r = column[k]->WorldRect();
      lowest = any ? std::min(lowest, r.y) : r.y;
      any = true;
    }
    const engine::Rect outer = parent->WorldRect();
    // With the panel's bottom at 0 and the lowest button at 10, 10 is missing. The height grows by
    // 20, because about a centred pivot only half of it goes below.
    const float missing = outer.y + kFloor - lowest;
    // Growing about the middle keeps what the panel shows above where it was.
    if (any && missing > 0) parent->rect()->sizeDelta.y += 2 * missing;
  }
}

}  // namespace cards
