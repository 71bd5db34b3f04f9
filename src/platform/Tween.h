#pragma once
// Tweens: a position, one axis of a position, a scale, an alpha or an anchored x, over a
// duration; sequences with a start delay, appended tweens, intervals and callbacks. Every
// tween is killed when it completes (its kill callback runs then), or by `Kill`, or when
// its target object is destroyed. Default easing: out-quad.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace engine {

enum class Ease { OutQuad, Linear, InQuad, InOutQuad, OutCubic, OutBack };
float Evaluate(Ease ease, float t);

class Tweens;

// A handle to a tween or a sequence; empty handles and handles to dead tweens do nothing.
class Tween {
 public:
  Tween() = default;
  bool IsActive() const;
  // Alive and at its end: true only between reaching the end and the automatic kill.
  bool IsComplete() const;
  float elapsed() const;

  Tween& SetEase(Ease ease);
  Tween& SetDelay(float seconds);
  Tween& OnComplete(std::function<void()> callback);
  // A tween has one kill callback; setting it replaces the one before.
  Tween& OnKill(std::function<void()> callback);
  // Kills the tween; with `complete` it first jumps to its end and completes.
  void Kill(bool complete = false);

  // Sequences only.
  Tween& Append(Tween tween);
  Tween& AppendCallback(std::function<void()> callback);
  Tween& AppendInterval(float seconds);

 private:
  friend class Tweens;
  Tween(Tweens* owner, std::uint32_t index, std::uint32_t generation)
      : owner_(owner), index_(index), generation_(generation) {}
  Tweens* owner_ = nullptr;
  std::uint32_t index_ = 0, generation_ = 0;
};

class Tweens {
 public:
  Tween Move(GameObject& target, Vec3 to, float duration);
  Tween MoveX(GameObject& target, float to, float duration);
  Tween MoveY(GameObject& target, float to, float duration);
  Tween Scale(GameObject& target, Vec3 to, float duration);
  Tween FadeImage(GameObject& target, float to, float duration);  // the object's Image colour
  Tween FadeGroup(GameObject& target, float to, float duration);  // the object's CanvasGroup
  Tween AnchorX(GameObject& target, float to, float duration);    // a UI element's anchored x
  Tween Sequence();

  // Advances every tween by `dt` seconds; completed tweens are killed.
  void Update(float dt);
  std::size_t activeCount() const;
  void KillAll();

 private:
  friend class Tween;
  enum class Property {
    Position,
    PositionX,
    PositionY,
    Scale,
    ImageAlpha,
    GroupAlpha,
    AnchorX,
    Sequence,
    Callback,
    Interval
  };
  struct Data {
    std::uint32_t generation = 0;
    bool inUse = false, alive = false, completed = false, started = false, nested = false, fresh = false;
    Property property = Property::Position;
    ObjectRef target;
    Vec3 from, to;
    float duration = 0, delay = 0, elapsed = 0;
    Ease ease = Ease::OutQuad;
    std::function<void()> onComplete, onKill, callback;
    std::vector<std::uint32_t> steps;
    std::size_t current = 0;
  };
  Tween Create(Property property, GameObject* target, Vec3 to, float duration);
  Data* Get(const Tween& t);
  const Data* Get(const Tween& t) const;
  // Advances one tween; returns the time it did not use, or a negative value while running.
  float Advance(std::uint32_t index, float dt);
  void Capture(Data& d);
  void Apply(Data& d, float t);
  void KillData(std::uint32_t index, bool complete);
  void Free(std::uint32_t index);

  std::vector<Data> data_;
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> dead_;
  bool updating_ = false;
};

}  // namespace engine
