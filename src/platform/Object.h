#pragma once
// Scene objects, weak handles to them, and the component base.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Fields.h"
#include "platform/Flow.h"
#include "platform/Math.h"

namespace engine {

class World;
class GameObject;
class Component;
class Camera;
class Canvas;
class CanvasGroup;
class SpriteRenderer;
class Image;
class Text;
class BoxCollider;
class Button;

// A weak handle: compares empty once its object is destroyed, everywhere at once.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}
  ObjectRef(const GameObject* object);
  GameObject* get() const;
  explicit operator bool() const { return get() != nullptr; }
  GameObject* operator->() const { return get(); }
  friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.get() == b.get(); }

 private:
  std::uint32_t world_ = 0, slot_ = 0, generation_ = 0;
};

// A weak handle to a component: empty once its object is destroyed.
template <class T>
class CompRef {
 public:
  CompRef() = default;
  CompRef(std::nullptr_t) {}
  CompRef(T* component);
  explicit CompRef(ObjectRef object);
  T* get() const { return object_ ? component_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  ObjectRef object() const { return object_; }
  friend bool operator==(const CompRef& a, const CompRef& b) { return a.get() == b.get(); }

 private:
  ObjectRef object_;
  T* component_ = nullptr;
};

// The rectangle of a UI element, laid out in its parent's rectangle.
struct RectTransform {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};

  Vec2 offsetMin() const {
    return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
  }
  Vec2 offsetMax() const {
    return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x),
            anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
  }
  void SetOffsetMin(Vec2 v) {
    const Vec2 d = v - offsetMin();
    sizeDelta = sizeDelta - d;
    anchoredPosition = anchoredPosition + Vec2{d.x * (1 - pivot.x), d.y * (1 - pivot.y)};
  }
  void SetOffsetMax(Vec2 v) {
    const Vec2 d = v - offsetMax();
    sizeDelta = sizeDelta + d;
    anchoredPosition = anchoredPosition + Vec2{d.x * pivot.x, d.y * pivot.y};
  }
  // The size relative to the anchors is `sizeDelta`; this is the size on screen.
  Vec2 Size(Vec2 parentSize) const {
    return {parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
  }
};

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  World& world() const { return *world_; }
  ObjectRef ref() const { return ObjectRef(this); }

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool active) { active_ = active; }
  bool destroyed() const { return destroyed_; }
  bool isTemplate() const { return template_; }

  // Hierarchy. Re-parenting keeps the world position and scale.
  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  void SetParent(GameObject* parent, bool keepWorldPosition = true);
  // A direct child by name, inactive ones included.
  GameObject* FindChild(std::string_view name) const;
  // A descendant by relative path ("Panel/RestartModalButton"), inactive ones included.
  GameObject* FindPath(std::string_view path) const;
  std::string Path() const;

  // Transform. Positions are world positions unless named local.
  Vec3 localPosition() const;
  void SetLocalPosition(Vec3 p);
  Vec3 position() const;
  void SetPosition(Vec3 p);
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }
  Vec3 lossyScale() const;

  // UI rectangle; null on plain scene objects.
  RectTransform* rect() { return rect_.get(); }
  const RectTransform* rect() const { return rect_.get(); }
  void MakeRect();
  // The rectangle's size on screen (zero for plain objects), and its area in world units.
  Vec2 RectSize() const;
  Rect WorldRect() const;

  // Components.
  template <class T>
  T* GetComponent() const {
    if constexpr (IsBuiltin<T>()) return Builtin<T>();
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren() const;
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  void Attach(std::unique_ptr<Component> component);

 private:
  friend class World;
  friend class SceneBuilder;
  friend class ObjectRef;
  GameObject(World& world, std::uint32_t slot, std::string name);
  // The point of the parent's rectangle this element's anchored position is measured from.
  Vec2 AnchorReference() const;
  Vec2 ParentRectSize() const;
  Vec2 ParentPivot() const;
  // The layout with the parent's rectangle size already known, for walks down the tree
  // that carry it (the draw list) instead of climbing to the root for every object.
  Vec2 AnchorReferenceIn(Vec2 parentSize) const;
  Vec2 RectSizeIn(Vec2 parentSize) const;
  Vec3 LocalPositionIn(Vec2 parentSize) const;

  // The first component of each of the engine's own kinds, found once as it is attached:
  // the layout and the draw list ask for these on every object every frame, and a type
  // search there costs more than the rest of the frame. Components are never detached.
  struct Builtins {
    Camera* camera = nullptr;
    Canvas* canvas = nullptr;
    CanvasGroup* canvasGroup = nullptr;
    SpriteRenderer* spriteRenderer = nullptr;
    Image* image = nullptr;
    Text* text = nullptr;
    BoxCollider* boxCollider = nullptr;
    Button* button = nullptr;
  };
  template <class T>
  static constexpr bool IsBuiltin() {
    return std::is_same_v<T, Camera> || std::is_same_v<T, Canvas> || std::is_same_v<T, CanvasGroup> ||
           std::is_same_v<T, SpriteRenderer> || std::is_same_v<T, Image> || std::is_same_v<T, Text> ||
           std::is_same_v<T, BoxCollider> || std::is_same_v<T, Button>;
  }
  template <class T>
  T* Builtin() const {
    if constexpr (std::is_same_v<T, Camera>) return builtins_.camera;
    else if constexpr (std::is_same_v<T, Canvas>) return builtins_.canvas;
    else if constexpr (std::is_same_v<T, CanvasGroup>) return builtins_.canvasGroup;
    else if constexpr (std::is_same_v<T, SpriteRenderer>) return builtins_.spriteRenderer;
    else if constexpr (std::is_same_v<T, Image>) return builtins_.image;
    else if constexpr (std::is_same_v<T, Text>) return builtins_.text;
    else if constexpr (std::is_same_v<T, BoxCollider>) return builtins_.boxCollider;
    else return builtins_.button;
  }

  World* world_;
  std::uint32_t slot_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_ = true;
  bool destroyed_ = false;
  bool template_ = false;
  bool persistent_ = false;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  Vec3 localPosition_;  // for rect objects only z is used; x and y come from the layout
  Vec3 localScale_{1, 1, 1};
  std::unique_ptr<RectTransform> rect_;
  std::vector<std::unique_ptr<Component>> components_;
  Builtins builtins_;
};

class Component : public FlowOwner {
 public:
  ~Component() override = default;

  GameObject& gameObject() const { return *object_; }
  World& world() const { return object_->world(); }
  ObjectRef ref() const { return object_->ref(); }

  // The type name scene files and button bindings use ("Klondike").
  virtual const char* typeName() const = 0;
  virtual std::unique_ptr<Component> Clone() const = 0;

  // Lifecycle, as the engine calls it: created, started before the first frame, updated
  // once per frame while active, told when destroyed.
  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDestroy() {}

  // Scene-set fields, and the component's part of the state dump.
  virtual void SceneFields(Fields&) {}
  virtual void Dump(StateDump&) {}

 private:
  friend class GameObject;
  friend class World;
  GameObject* object_ = nullptr;
  bool awoken_ = false;
  bool started_ = false;
};

// Base of concrete components: gives the type name and cloning.
template <class T>
class ComponentOf : public Component {
 public:
  const char* typeName() const override { return T::kTypeName; }
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<T>(static_cast<const T&>(*this));
  }
};

template <class T>
CompRef<T>::CompRef(T* component)
    : object_(component ? component->ref() : ObjectRef()), component_(component) {}

template <class T>
CompRef<T>::CompRef(ObjectRef object)
    : object_(object), component_(object ? object->template GetComponent<T>() : nullptr) {
  if (!component_) object_ = ObjectRef();
}

template <class T>
T* GameObject::GetComponentInChildren() const {
  if (auto* t = GetComponent<T>()) return t;
  for (auto* child : children_)
    if (auto* t = child->GetComponentInChildren<T>()) return t;
  return nullptr;
}

}  // namespace engine
