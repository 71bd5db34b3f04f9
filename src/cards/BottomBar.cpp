#include "cards/BottomBar.h"

#include <algorithm>

#include "platform/Components.h"
#include "platform/World.h"

namespace cards {

namespace {

constexpr float kMargin = 12;  // from the screen's edges, as the scenes place the bar

bool AtBottomLeft(const engine::RectTransform& r) {
  return r.anchorMin.x == 0 && r.anchorMin.y == 0 && r.anchorMax.x == 0 && r.anchorMax.y == 0;
}

}  // namespace

void BottomBar::Find(engine::World& world) {
  found_ = true;
  engine::GameObject* canvas = nullptr;
  for (engine::GameObject* root : world.roots())
    if (root->name() == "MainCanvas") canvas = root;
  if (!canvas) return;
  canvas_ = canvas;
  engine::GameObject* restart = nullptr;
  std::vector<engine::GameObject*> row;
  for (engine::GameObject* child : canvas->children()) {
    const engine::RectTransform* r = child->rect();
    if (!r || !child->GetComponent<engine::Button>() || !AtBottomLeft(*r)) continue;
    if (child->name() == restart_) restart = child;
    else row.push_back(child);
  }
  std::stable_sort(row.begin(), row.end(), [](const engine::GameObject* a, const engine::GameObject* b) {
    return a->rect()->anchoredPosition.x < b->rect()->anchoredPosition.x;
  });
  if (restart) row.push_back(restart);
  for (engine::GameObject* b : row) {
    buttons_.emplace_back(b);
    saved_.push_back({b, *b->rect()});
    for (engine::GameObject* part : b->children())
      if (part->rect()) saved_.push_back({part, *part->rect()});
  }
  if (engine::GameObject* s = canvas->FindChild(status_); s && s->rect()) {
    statusRow_ = s;
    saved_.push_back({s, *s->rect()});
  }
  if (engine::GameObject* b = canvas->FindChild(banner_); b && b->rect()) {
    bannerObject_ = b;
    saved_.push_back({b, *b->rect()});
  }
}

void BottomBar::Restore() {
  for (const Saved& s : saved_)
    if (engine::GameObject* o = s.object.get())
      if (engine::RectTransform* r = o->rect()) *r = s.rect;
  for (const engine::ObjectRef& ref : buttons_)
    if (engine::GameObject* b = ref.get())
      if (engine::GameObject* label = b->FindChild("Label")) label->SetActive(true);
}

void BottomBar::Fit(engine::World& world, float least, float gap) {
  if (!found_) Find(world);
  engine::GameObject* canvas = canvas_.get();
  if (!canvas || buttons_.empty()) return;
  Restore();
  const float width = canvas->RectSize().x;
  float sceneHeight = 0;
  for (const engine::ObjectRef& ref : buttons_)
    if (const engine::GameObject* b = ref.get()) sceneHeight = std::max(sceneHeight, b->rect()->sizeDelta.y);
  const float height = std::max(sceneHeight, least);
  gap = std::max(gap, 16.0f);

  // Icons alone when the labels do not fit: a square button each.
  auto widthOf = [&](const engine::GameObject& b, bool iconsOnly) {
    const bool labelled = b.FindChild("Label") && b.FindChild("Icon");
    return std::max(iconsOnly && labelled ? height : b.rect()->sizeDelta.x, least);
  };
  auto length = [&](bool iconsOnly) {
    float total = 2 * kMargin;
    for (const engine::ObjectRef& ref : buttons_)
      if (const engine::GameObject* b = ref.get()) total += widthOf(*b, iconsOnly) + gap;
    return total;  // the restart's own gap stands for the room that parts it from the rest
  };
  const bool iconsOnly = length(false) > width;
  // A screen too small for a finger's targets at its density still shows every button apart:
  // the row closes up to the width rather than run its buttons into each other.
  const float row = length(iconsOnly) - 2 * kMargin;
  const float shrink =
      row > width - 2 * kMargin && row > 0 ? std::max(0.0f, width - 2 * kMargin) / row : 1.0f;
  gap *= shrink;

  float x = kMargin;
  const float y = kMargin + height / 2;
  for (std::size_t k = 0; k < buttons_.size(); ++k) {
    engine::GameObject* b = buttons_[k].get();
    if (!b) continue;
    engine::RectTransform& r = *b->rect();
    const float w = widthOf(*b, iconsOnly) * shrink;
    r.sizeDelta = {w, height};
    r.pivot = {0.5f, 0.5f};
    const bool last = k + 1 == buttons_.size() && b->name() == restart_;
    if (last) {
      r.anchorMin = r.anchorMax = {1, 0};
      r.anchoredPosition = {-(kMargin + w / 2), y};
    } else {
      r.anchoredPosition = {x + w / 2, y};
      x += w + gap;
    }
    if (iconsOnly) {
      engine::GameObject* label = b->FindChild("Label");
      engine::GameObject* icon = b->FindChild("Icon");
      if (label && icon && icon->rect()) {
        label->SetActive(false);
        icon->rect()->anchoredPosition = {0, icon->rect()->anchoredPosition.y};
      }
    }
  }

  // The status row and the banner keep the room the scene gives them over the bar.
  const float grew = height - sceneHeight;
  for (engine::GameObject* o : {statusRow_.get(), bannerObject_.get()})
    if (o && o->rect() && o->rect()->anchorMin.y == 0) o->rect()->anchoredPosition.y += grew;
}

}  // namespace cards
