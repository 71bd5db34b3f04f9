/*
 * Implements the scene tree: weak handles, parent links and the layout of UI rectangles. World
 * positions and scales are not stored but worked out on each call by climbing to the root, so a
 * change to a parent shows at once in its descendants. There is no rotation: a position is the
 * parent's position plus the local one times the parent's scale. Objects with a rectangle get x
 * and y from their anchors, and a canvas without a parent follows the main camera.
 */
#include "platform/Object.h"

#include <algorithm>

#include "platform/Components.h"
#include "platform/World.h"

namespace engine {

// Stores numbers instead of a pointer. A null object leaves world_ at 0, which get() reads as
// empty.
ObjectRef::ObjectRef(const GameObject* object) {
  if (!object) return;
  world_ = object->world_->id();
  slot_ = object->slot_;
  generation_ = object->world_->slots_[slot_].generation;
}

// Looks the object up afresh on each call, so don't keep the pointer longer than needed; it is
// null when the world can't be found either.
GameObject* ObjectRef::get() const {
  if (world_ == 0) return nullptr;
  World* world = World::ById(world_);
  return world ? world->ObjectAt(slot_, generation_) : nullptr;
}

GameObject::GameObject(World& world, std::uint32_t slot, std::string name)
    : world_(&world), slot_(slot), name_(std::move(name)) {}

GameObject::~GameObject() = default;

// One inactive or destroyed ancestor switches off the whole branch.
bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_ || o->destroyed_) return false;
  return true;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  component->object_ = this;
  Component* c = component.get();
  auto note = [c](auto*& slot) {
    using T = std::remove_pointer_t<std::remove_reference_t<decltype(slot)>>;
    // The first component of a kind keeps the slot; a second one is still stored in components_,
    // but GetComponent won't return it. The cast also matches derived types.
    if (!slot) slot = dynamic_cast<T*>(c);
  };
  note(builtins_.camera);
  note(builtins_.canvas);
  note(builtins_.canvasGroup);
  note(builtins_.spriteRenderer);
  note(builtins_.image);
  note(builtins_.text);
  note(builtins_.boxCollider);
  note(builtins_.button);
  components_.push_back(std::move(component));
}

// Does nothing if the parent is unchanged, is this object or is one of its descendants.
void GameObject::SetParent(GameObject* parent, bool keepWorldPosition) {
  if (parent == parent_ || parent == this) return;
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a loop
  // Both must be read before the links change, since they depend on the old chain of parents.
  const Vec3 worldPosition = position();
  const Vec3 worldScale = lossyScale();
  auto& from = parent_ ? parent_->children_ : world_->roots_;
  from.erase(std::remove(from.begin(), from.end(), this), from.end());
  parent_ = parent;
  // A template without a parent stays out of the world's roots.
  if (parent_) parent_->children_.push_back(this);
  else if (!template_) world_->roots_.push_back(this);
  if (keepWorldPosition) {
    SetPosition(worldPosition);
    const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
    // A world scale of 2 under a parent scaled by 4 becomes 0.5 locally. On an axis where the
    // parent's scale is 0, the world scale is taken as it is.
    localScale_ = {SafeDiv(worldScale.x, ps.x), SafeDiv(worldScale.y, ps.y), SafeDiv(worldScale.z, ps.z)};
  }
}

GameObject* GameObject::FindChild(std::string_view name) const {
  for (auto* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

// Takes one name per step: "A/B" finds A, then B inside it. A missing step gives null, and an
// empty path gives this object.
GameObject* GameObject::FindPath(std::string_view path) const {
  const GameObject* at = this;
  while (at && !path.empty()) {
    const auto slash = path.find('/');
    at = at->FindChild(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(at);
}

std::string GameObject::Path() const { return parent_ ? parent_->Path() + "/" + name_ : name_; }

Vec2 GameObject::ParentRectSize() const {
  if (!parent_) return {};
  return parent_->RectSize();
}

// A canvas or a plain parent counts as centred, whatever pivot its rectangle may have.
Vec2 GameObject::ParentPivot() const {
  if (parent_ && parent_->rect_ && !parent_->GetComponent<Canvas>()) return parent_->rect_->pivot;
  return {0.5f, 0.5f};
}

Vec2 GameObject::RectSize() const {
  // These cases don't depend on the parent's size, so the climb is skipped.
  if (GetComponent<Canvas>() || !rect_) return RectSizeIn({});
  return RectSizeIn(ParentRectSize());
}

Vec2 GameObject::RectSizeIn(Vec2 parentSize) const {
  // A canvas is as large as the main camera's view and ignores its own rectangle; without a camera
  // it is empty.
  if (GetComponent<Canvas>()) {
    if (const Camera* cam = world_->mainCamera()) return cam->ViewSize();
    return {};
  }
  if (!rect_) return {};
  return rect_->Size(parentSize);
}

Vec2 GameObject::AnchorReference() const { return AnchorReferenceIn(ParentRectSize()); }

// Needs rect_ to be set. With a parent 200 wide, its pivot at 0.5 and both anchors at x = 0, the
// result is -100, the left edge; anchors 0 and 1 with an own pivot of 0.5 give 0, the middle.
Vec2 GameObject::AnchorReferenceIn(Vec2 ps) const {
  const Vec2 pp = ParentPivot();
  const RectTransform& r = *rect_;
  return {-pp.x * ps.x + ps.x * (r.anchorMin.x + (r.anchorMax.x - r.anchorMin.x) * r.pivot.x),
          -pp.y * ps.y + ps.y * (r.anchorMin.y + (r.anchorMax.y - r.anchorMin.y) * r.pivot.y)};
}

void GameObject::MakeRect() {
  if (!rect_) rect_ = std::make_unique<RectTransform>();
}

Vec3 GameObject::localPosition() const {
  if (rect_ && !(!parent_ && GetComponent<Canvas>())) return LocalPositionIn(ParentRectSize());
  return LocalPositionIn({});
}

Vec3 GameObject::LocalPositionIn(Vec2 parentSize) const {
  // A root canvas takes x and y from the camera; only z is its own.
  if (!parent_ && GetComponent<Canvas>()) {
    const Camera* cam = world_->mainCamera();
    const Vec3 c = cam ? cam->gameObject().position() : Vec3{};
    return {c.x, c.y, localPosition_.z};
  }
  if (rect_) {
    const Vec2 ref = AnchorReferenceIn(parentSize);
    return {ref.x + rect_->anchoredPosition.x, ref.y + rect_->anchoredPosition.y, localPosition_.z};
  }
  return localPosition_;
}

// The inverse of localPosition(). With a reference of -100, a wanted x of -80 is stored as an
// anchored x of 20.
void GameObject::SetLocalPosition(Vec3 p) {
  if (!parent_ && GetComponent<Canvas>()) {
    localPosition_.z = p.z;
    return;
  }
  if (rect_) {
    const Vec2 ref = AnchorReference();
    rect_->anchoredPosition = {p.x - ref.x, p.y - ref.y};
  }
  localPosition_ = p;
}

// A parent at 10 with scale 2 puts a local 3 at 16.
Vec3 GameObject::position() const {
  if (!parent_) return localPosition();
  return parent_->position() + engine::Scale(parent_->lossyScale(), localPosition());
}

// Undoes position(): under that same parent, 16 becomes (16 - 10) / 2 = 3.
void GameObject::SetPosition(Vec3 p) {
  if (!parent_) {
    SetLocalPosition(p);
    return;
  }
  const Vec3 pp = parent_->position();
  const Vec3 ps = parent_->lossyScale();
  SetLocalPosition({SafeDiv(p.x - pp.x, ps.x), SafeDiv(p.y - pp.y, ps.y), SafeDiv(p.z - pp.z, ps.z)});
}

Vec3 GameObject::lossyScale() const {
  return parent_ ? engine::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

// The position marks the pivot, so the corner lies a pivot's share of the size away: 100 wide,
// scale 2, pivot 0.5 and x = 50 give a left edge of -50 and a width of 200.
Rect GameObject::WorldRect() const {
  const Vec2 size = RectSize();
  const Vec3 s = lossyScale();
  const Vec3 p = position();
  const Vec2 pivot = rect_ && !GetComponent<Canvas>() ? rect_->pivot : Vec2{0.5f, 0.5f};
  const float w = size.x * s.x, h = size.y * s.y;
  return {p.x - pivot.x * w, p.y - pivot.y * h, w, h};
}

}  // namespace engine
