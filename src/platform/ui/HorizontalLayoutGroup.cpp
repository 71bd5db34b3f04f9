/*
 * Measures the group's eligible children and writes their local positions from their sizes and
 * pivots. PreferredWidth and Layout both pick children through RowOf, so the width measured and
 * the row placed agree. Layout keeps no state between runs, so repeating it each Update follows
 * children that change size or activity.
 */
#include "platform/ui/HorizontalLayoutGroup.h"

#include <vector>

#include "platform/Registry.h"
#include "platform/World.h"

namespace engine {
namespace {

std::vector<GameObject*> RowOf(const GameObject& group) {
  std::vector<GameObject*> row;
  for (GameObject* child : group.children())
    if (child->activeSelf() && !child->destroyed() && child->rect()) row.push_back(child);
  return row;
}

}  // namespace

void HorizontalLayoutGroup::SceneFields(Fields& f) {
  f.Field("spacing", spacing);
  f.Field("paddingLeft", paddingLeft);
  f.Field("paddingRight", paddingRight);
  // The enum passes through Field as text and is parsed back. An unknown word leaves
  // childAlignment as it was and waits in badAlignment_ for Awake to log.
  std::string align = childAlignment == Align::Center  ? "center"
                      : childAlignment == Align::Right ? "right"
                                                       : "left";
  f.Field("childAlignment", align);
  if (align == "left") childAlignment = Align::Left;
  else if (align == "center") childAlignment = Align::Center;
  else if (align == "right") childAlignment = Align::Right;
  else badAlignment_ = align;
  f.Field("fitWidth", fitWidth);
}

void HorizontalLayoutGroup::Awake() {
  if (!badAlignment_.empty()) {
    world().platform().Log("HorizontalLayoutGroup " + gameObject().Path() + ": unknown childAlignment '" +
                           badAlignment_ + "', using left");
    badAlignment_.clear();
  }
  if (!gameObject().rect()) {
    world().platform().Log("HorizontalLayoutGroup " + gameObject().Path() + ": not a UI element");
    return;
  }
  Layout();
}

float HorizontalLayoutGroup::PreferredWidth() const {
  const auto row = RowOf(gameObject());
  float width = paddingLeft + paddingRight;
  for (const GameObject* child : row) width += child->RectSize().x;
  if (row.size() > 1) width += spacing * static_cast<float>(row.size() - 1);
  return width;
}

void HorizontalLayoutGroup::Layout() {
  GameObject& group = gameObject();
  RectTransform* rect = group.rect();
  if (!rect) return;
  // With a width of 300 and sizeDelta.x of -20, stretch is 320; a row needing 200 then sets
  // sizeDelta.x to -120. This must precede reading size below.
  if (fitWidth) {
    // The size relative to the anchors that gives the wanted width on screen.
    const float stretch = group.RectSize().x - rect->sizeDelta.x;
    rect->sizeDelta.x = PreferredWidth() - stretch;
  }
  const Vec2 size = group.RectSize();
  // Negative when the row is wider than the group: Center then overhangs both sides equally, Right
  // only the left.
  const float free = size.x - PreferredWidth();
  // Local x counts from the group's pivot: width 200, pivot 0.5 and paddingLeft 10 start the row
  // at -90, so a child 40 wide with pivot 0.5 lands at -70.
  float x = -rect->pivot.x * size.x + paddingLeft;
  if (childAlignment == Align::Center) x += free / 2;
  else if (childAlignment == Align::Right) x += free;
  const float middle = -rect->pivot.y * size.y + size.y / 2;
  for (GameObject* child : RowOf(group)) {
    const Vec2 s = child->RectSize();
    const Vec2 pivot = child->rect()->pivot;
    const Vec3 local = child->localPosition();
    child->SetLocalPosition({x + pivot.x * s.x, middle + (pivot.y - 0.5f) * s.y, local.z});
    x += s.x + spacing;
  }
}

namespace {
const RegisterComponent<HorizontalLayoutGroup> registerHorizontalLayoutGroup;
}

}  // namespace engine
