#pragma once
// A horizontally scrolling rectangle: its `content` child is dragged sideways inside it,
// rubber-bands past the ends, glides on with inertia after a release, and reports its
// position as a normalized value from 0 (left end) to 1 (right end).
#include <string>

#include "platform/Object.h"
#include "platform/Pointer.h"

namespace engine {

class ScrollRect : public ComponentOf<ScrollRect>,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  static constexpr const char* kTypeName = "ScrollRect";
  enum class Movement { Elastic, Clamped, Unrestricted };

  ObjectRef content;  // the moving child; set in the scene
  Movement movementType = Movement::Elastic;
  float elasticity = 0.1f;  // seconds to spring back from past an end
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second of gliding

  void Awake() override;
  void Update() override;
  void SceneFields(Fields& f) override;
  void Dump(StateDump& d) override;

  // 0 when the content's left edge is at the view's left edge, 1 when its right edge is at
  // the view's right edge. Writing moves the content; values outside 0..1 are kept.
  float horizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float value);
  // How far the content can move, in the content's own units (never negative).
  float ScrollableWidth() const;

  float velocity() const { return velocity_; }
  bool isDragging() const { return dragging_; }
  // Stops the glide after a release (and any spring-back still owed).
  void StopMovement() { velocity_ = 0; }

  // Safe to call more than once for the same event: the content follows the pointer from
  // where the drag began, and ending twice ends once.
  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnEndDrag(const PointerEvent& e) override;

 private:
  GameObject* Content() const;
  // The pointer in the content's parent units.
  float PointerX(const PointerEvent& e) const;
  // How far the content lies past the allowed range (positive: too far right), in the
  // content's units; 0 inside it.
  float Overflow(float anchoredX) const;
  float Clamp(float anchoredX) const;

  std::string badMovement_;
  bool dragging_ = false;
  Vec2 dragStartPosition_;
  float pointerStartX_ = 0;
  float contentStartX_ = 0;
  float velocity_ = 0;
  float previousX_ = 0;
  double lastTime_ = -1;
};

}  // namespace engine
