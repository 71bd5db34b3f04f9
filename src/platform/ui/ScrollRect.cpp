/*
 * Moves a content object sideways inside a view by drag, spring and glide. The drag handlers place
 * it from where the drag began; Update measures its speed meanwhile and, once dragging_ is false,
 * uses velocity_ to spring it back or let it glide. Both ask Overflow how far a position lies past
 * an end. Edges are compared in world units, but positions and velocity are in the content's
 * parent units, so the parent's scale is divided out.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/Registry.h"
#include "platform/World.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// How far an over-drag shows: it gives way less and less the further it goes.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  const float a = std::abs(overStretching);
  // Levels off towards viewSize: with a view of 100, an over-drag of 100 gives (1 - 1 / 1.55) *
  // 100, about 35.5.
  return (1 - 1 / (a * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

// A critically damped spring from `current` toward `target` taking about `smoothTime`.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // Keeps omega finite when the elasticity is 0.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  // Approximates e to the power -x. With smoothTime 0.1 and dt 1/60, x is 0.33 and the factor
  // about 0.72, so a step from 10 at rest towards 0 lands near 9.56.
  const float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float result = target + (change + temp) * exp;
  // Never overshoot the target.
  if ((target - current > 0) == (result > target)) {
    result = target;
    velocity = 0;
  }
  return result;
}

const char* MovementName(ScrollRect::Movement m) {
  switch (m) {
    case ScrollRect::Movement::Clamped:
      return "clamped";
    case ScrollRect::Movement::Unrestricted:
      return "unrestricted";
    case ScrollRect::Movement::Elastic:
      break;
  }
  return "elastic";
}

}  // namespace

void ScrollRect::SceneFields(Fields& f) {
  f.Field("content", content);
  std::string movement = MovementName(movementType);
  f.Field("movementType", movement);
  // An unknown word leaves movementType as it was and is kept for Awake to log.
  if (movement == "clamped") movementType = Movement::Clamped;
  else if (movement == "unrestricted") movementType = Movement::Unrestricted;
  else if (movement == "elastic") movementType = Movement::Elastic;
  else badMovement_ = movement;
  f.Field("elasticity", elasticity);
  f.Field("inertia", inertia);
  f.Field("decelerationRate", decelerationRate);
}

void ScrollRect::Awake() {
  if (!badMovement_.empty()) {
    world().platform().Log("ScrollRect " + gameObject().Path() + ": unknown movementType '" + badMovement_ +
                           "', using elastic");
    badMovement_.clear();
  }
  if (!gameObject().rect())
    world().platform().Log("ScrollRect " + gameObject().Path() + ": not a UI element");
  GameObject* c = Content();
  if (!content) world().platform().Log("ScrollRect " + gameObject().Path() + ": no content set");
  else if (!c)
    world().platform().Log("ScrollRect " + gameObject().Path() + ": the content is not a UI element");
}

void ScrollRect::Dump(StateDump& d) {
  auto& f = d.Entry("scrollRects", gameObject().name());
  f.Value("horizontalNormalizedPosition", horizontalNormalizedPosition());
  f.Value("velocity", velocity_);
  f.Value("dragging", dragging_);
}

// Null unless both objects have a rect, so callers need no further check before using WorldRect or
// anchoredPosition.
GameObject* ScrollRect::Content() const {
  GameObject* c = content.get();
  return c && c->rect() && gameObject().rect() ? c : nullptr;
}

float ScrollRect::ScrollableWidth() const {
  const GameObject* c = Content();
  if (!c) return 0;
  const float scale = c->parent() ? c->parent()->lossyScale().x : 1.0f;
  const float hidden = c->WorldRect().w - gameObject().WorldRect().w;
  return std::max(0.0f, SafeDiv(hidden, scale));
}

float ScrollRect::horizontalNormalizedPosition() const {
  const GameObject* c = Content();
  if (!c) return 0;
  const Rect view = gameObject().WorldRect();
  const Rect box = c->WorldRect();
  const float hidden = box.w - view.w;
  // With nothing hidden there is no range to divide by, so the answer is one end or the other.
  if (hidden <= 0) return view.x > box.x ? 1.0f : 0.0f;
  return (view.x - box.x) / hidden;
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
  GameObject* c = Content();
  if (!c) return;
  const Rect view = gameObject().WorldRect();
  const Rect box = c->WorldRect();
  const float hidden = box.w - view.w;
  // Reverses horizontalNormalizedPosition: with the view at 0 and 200 hidden, 0.25 puts the left
  // edge at -50.
  const float wantedLeft = view.x - value * hidden;
  const float scale = c->parent() ? c->parent()->lossyScale().x : 1.0f;
  c->rect()->anchoredPosition.x += SafeDiv(wantedLeft - box.x, scale);
}

float ScrollRect::Overflow(float anchoredX) const {
  const GameObject* c = Content();
  if (!c) return 0;
  const float scale = c->parent() ? c->parent()->lossyScale().x : 1.0f;
  const Rect view = gameObject().WorldRect();
  Rect box = c->WorldRect();
  box.x += (anchoredX - c->rect()->anchoredPosition.x) * scale;
  float over = 0;
  // Content that fits has one resting place, at the view's left edge, so any offset from it
  // counts.
  if (box.w <= view.w) {
    over = box.x - view.x;
  } else if (box.x > view.x) {
    over = box.x - view.x;
  } else if (box.x + box.w < view.x + view.w) {
    // Negative here: a right edge at 80 in a view ending at 100 gives -20, and Clamp, by
    // subtracting it, moves the content 20 right.
    over = box.x + box.w - (view.x + view.w);
  }
  return SafeDiv(over, scale);
}

float ScrollRect::Clamp(float anchoredX) const { return anchoredX - Overflow(anchoredX); }

float ScrollRect::PointerX(const PointerEvent& e) const {
  const float worldX = world().ScreenToWorld(e.position).x;
  const GameObject* c = content.get();
  const float scale = c && c->parent() ? c->parent()->lossyScale().x : 1.0f;
  return SafeDiv(worldX, scale);
}

void ScrollRect::OnBeginDrag(const PointerEvent& e) {
  GameObject* c = Content();
  if (!c) return;
  // A repeated begin must not reset the start positions or the velocity of a drag under way.
  if (dragging_ && e.position == dragStartPosition_) return;
  dragging_ = true;
  dragStartPosition_ = e.position;
  velocity_ = 0;
  pointerStartX_ = PointerX(e);
  contentStartX_ = c->rect()->anchoredPosition.x;
  // Otherwise a move made by SetHorizontalNormalizedPosition since the last Update would count as
  // drag speed.
  previousX_ = contentStartX_;
}

void ScrollRect::OnDrag(const PointerEvent& e) {
  GameObject* c = Content();
  if (!c || !dragging_) return;
  // Measured from the start of the drag, not the last event, so repeated events and the rubber
  // band do not add up.
  float x = contentStartX_ + (PointerX(e) - pointerStartX_);
  if (movementType == Movement::Elastic) {
    const float over = Overflow(x);
    if (over != 0)
      x -= over - RubberDelta(over, SafeDiv(gameObject().WorldRect().w,
                                            c->parent() ? c->parent()->lossyScale().x : 1.0f));
  } else if (movementType == Movement::Clamped) {
    x = Clamp(x);
  }
  c->rect()->anchoredPosition.x = x;
}

void ScrollRect::OnEndDrag(const PointerEvent&) { dragging_ = false; }

void ScrollRect::Update() {
  GameObject* c = Content();
  const double now = world().time();
  const float dt = lastTime_ < 0 ? kFrame : static_cast<float>(now - lastTime_);
  // Stored before the early return, so time spent without content does not pile up into one huge
  // dt.
  lastTime_ = now;
  if (!c || dt <= 0) return;
  float x = c->rect()->anchoredPosition.x;
  if (dragging_) {
    // The release velocity: the recent movement, smoothed over a few frames.
    const float step = (x - previousX_) / dt;
    // At 60 frames a second this closes a sixth of the gap: from 0, a step of 600 gives 100. The
    // cap stops a slow frame from overshooting.
    velocity_ += (step - velocity_) * std::min(1.0f, dt * 10);
    previousX_ = x;
    return;
  }
  const float over = movementType == Movement::Unrestricted ? 0 : Overflow(x);
  if (over != 0 && movementType == Movement::Elastic) {
    // Spring back inside, carrying on with the release velocity.
    x = SmoothDamp(x, x - over, velocity_, elasticity, dt);
    if (std::abs(velocity_) < 1) velocity_ = 0;
    // Snaps onto the end, since the spring only creeps closer.
    if (std::abs(Overflow(x)) < 0.01f) {
      x = Clamp(x);
      velocity_ = 0;
    }
  } else if (over != 0 && movementType == Movement::Clamped) {
    x = Clamp(x);
    velocity_ = 0;
  } else if (inertia && velocity_ != 0) {
    // The power makes the decay independent of the frame rate: at 0.135, a speed of 1000 is about
    // 967 after 1/60 second.
    velocity_ *= std::pow(decelerationRate, dt);
    if (std::abs(velocity_) < 1) velocity_ = 0;
    x += velocity_ * dt;
    // Elastic content may glide past the end; the next Update then springs it back with the speed
    // it still has.
    if (movementType == Movement::Clamped && Overflow(x) != 0) {
      x = Clamp(x);
      velocity_ = 0;
    }
  } else {
    velocity_ = 0;
  }
  previousX_ = x;
  c->rect()->anchoredPosition.x = x;
}

namespace {
const RegisterComponent<ScrollRect> registerScrollRect;
}

}  // namespace engine
