/*
 * Runs tweens kept in one array of slots, data_, which handles address by index and generation.
 * Update advances the top-level tweens; Advance sets a value or walks through a sequence's steps,
 * and KillData marks a finished tween dead and queues its slot in dead_. Slots are freed after the
 * loop in Update or KillAll, so an index stays good while a tween is being advanced. Callbacks may
 * create tweens and so move data_, which is why code looks a slot up again after calling out
 * instead of keeping a reference.
 */
#include "platform/Tween.h"

#include <algorithm>

#include "platform/Components.h"

namespace engine {

namespace {
constexpr float kEpsilon = 1e-5f;
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return t >= 1 ? b : a + (b - a) * t; }
}  // namespace

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::InOutQuad:
      // The two halves meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
      return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
    case Ease::OutCubic:
      return 1 - (1 - t) * (1 - t) * (1 - t);
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1, u = t - 1;
      // Rises above 1 before it settles: t = 0.5 gives about 1.09.
      return 1 + c3 * u * u * u + c1 * u * u;
    }
    case Ease::OutQuad:
      break;
  }
  return t * (2 - t);
}

// --- handle ---

bool Tween::IsActive() const {
  const auto* d = owner_ ? owner_->Get(*this) : nullptr;
  return d && d->alive;
}
bool Tween::IsComplete() const {
  const auto* d = owner_ ? owner_->Get(*this) : nullptr;
  return d && d->alive && d->completed;
}
float Tween::elapsed() const {
  const auto* d = owner_ ? owner_->Get(*this) : nullptr;
  return d ? d->elapsed : 0;
}
Tween& Tween::SetEase(Ease ease) {
  if (auto* d = owner_ ? owner_->Get(*this) : nullptr) d->ease = ease;
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  if (auto* d = owner_ ? owner_->Get(*this) : nullptr) d->delay = seconds;
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
  if (auto* d = owner_ ? owner_->Get(*this) : nullptr; d && d->alive) d->onComplete = std::move(callback);
  return *this;
}
Tween& Tween::OnKill(std::function<void()> callback) {
  if (auto* d = owner_ ? owner_->Get(*this) : nullptr; d && d->alive) d->onKill = std::move(callback);
  return *this;
}
void Tween::Kill(bool complete) {
  if (owner_ && owner_->Get(*this)) owner_->KillData(index_, complete);
}
Tween& Tween::Append(Tween tween) {
  auto* d = owner_ ? owner_->Get(*this) : nullptr;
  auto* child = tween.owner_ ? tween.owner_->Get(tween) : nullptr;
  if (d && child && d->property == Tweens::Property::Sequence && child->alive && !child->nested) {
    child->nested = true;
    d = owner_->Get(*this);
    d->steps.push_back(tween.index_);
  }
  return *this;
}
Tween& Tween::AppendCallback(std::function<void()> callback) {
  if (!owner_ || !owner_->Get(*this)) return *this;
  Tween step = owner_->Create(Tweens::Property::Callback, nullptr, {}, 0);
  // Looked up by index after Create, which may have moved data_.
  owner_->data_[step.index_].callback = std::move(callback);
  return Append(step);
}
Tween& Tween::AppendInterval(float seconds) {
  if (!owner_ || !owner_->Get(*this)) return *this;
  return Append(owner_->Create(Tweens::Property::Interval, nullptr, {}, seconds));
}

// --- manager ---

Tweens::Data* Tweens::Get(const Tween& t) {
  if (t.index_ >= data_.size()) return nullptr;
  Data& d = data_[t.index_];
  // Free raises the slot's generation, so a handle from before no longer matches even when the
  // slot holds a new tween.
  return d.inUse && d.generation == t.generation_ ? &d : nullptr;
}
const Tweens::Data* Tweens::Get(const Tween& t) const { return const_cast<Tweens*>(this)->Get(t); }

Tween Tweens::Create(Property property, GameObject* target, Vec3 to, float duration) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(data_.size());
    data_.emplace_back();
  }
  Data& d = data_[index];
  // The generation must outlive the reset; starting again from 0 could make an old handle match
  // the new tween.
  const std::uint32_t generation = d.generation;
  d = Data{};
  d.generation = generation;
  d.inUse = d.alive = true;
  d.property = property;
  d.target = target;
  d.to = to;
  d.duration = std::max(0.0f, duration);
  d.fresh = updating_;
  return Tween(this, index, generation);
}

Tween Tweens::Move(GameObject& target, Vec3 to, float duration) {
  return Create(Property::Position, &target, to, duration);
}
Tween Tweens::MoveX(GameObject& target, float to, float duration) {
  return Create(Property::PositionX, &target, {to, 0, 0}, duration);
}
Tween Tweens::MoveY(GameObject& target, float to, float duration) {
  return Create(Property::PositionY, &target, {0, to, 0}, duration);
}
Tween Tweens::Scale(GameObject& target, Vec3 to, float duration) {
  return Create(Property::Scale, &target, to, duration);
}
Tween Tweens::FadeImage(GameObject& target, float to, float duration) {
  return Create(Property::ImageAlpha, &target, {to, 0, 0}, duration);
}
Tween Tweens::FadeGroup(GameObject& target, float to, float duration) {
  return Create(Property::GroupAlpha, &target, {to, 0, 0}, duration);
}
Tween Tweens::AnchorX(GameObject& target, float to, float duration) {
  return Create(Property::AnchorX, &target, {to, 0, 0}, duration);
}
Tween Tweens::Sequence() { return Create(Property::Sequence, nullptr, {}, 0); }

// Reads the start value when the tween first advances past its delay, not when it is made, so a
// step in a sequence starts from where the steps before it left the object.
void Tweens::Capture(Data& d) {
  GameObject* o = d.target.get();
  if (!o) return;
  switch (d.property) {
    case Property::Position:
    case Property::PositionX:
    case Property::PositionY:
      d.from = o->position();
      break;
    case Property::Scale:
      d.from = o->localScale();
      break;
    case Property::ImageAlpha:
      if (auto* image = o->GetComponent<Image>()) d.from.x = image->color.a;
      break;
    case Property::GroupAlpha:
      if (auto* group = o->GetComponent<CanvasGroup>()) d.from.x = group->alpha;
      break;
    case Property::AnchorX:
      if (o->rect()) d.from.x = o->rect()->anchoredPosition.x;
      break;
    default:
      break;
  }
}

void Tweens::Apply(Data& d, float t) {
  GameObject* o = d.target.get();
  if (!o) return;
  const float k = Evaluate(d.ease, t);
  // At the end the wanted value is used as given, with no rounding left from the interpolation.
  const float a = t >= 1 ? d.to.x : d.from.x + (d.to.x - d.from.x) * k;
  switch (d.property) {
    case Property::Position:
      o->SetPosition(Lerp(d.from, d.to, t >= 1 ? 1 : k));
      break;
    case Property::PositionX: {
      // The position is read afresh and one coordinate changed, so an x and a y tween can run on
      // the same object together.
      Vec3 p = o->position();
      p.x = a;
      o->SetPosition(p);
      break;
    }
    case Property::PositionY: {
      Vec3 p = o->position();
      p.y = t >= 1 ? d.to.y : d.from.y + (d.to.y - d.from.y) * k;
      o->SetPosition(p);
      break;
    }
    case Property::Scale:
      o->SetLocalScale(Lerp(d.from, d.to, t >= 1 ? 1 : k));
      break;
    case Property::ImageAlpha:
      if (auto* image = o->GetComponent<Image>()) image->color.a = a;
      break;
    case Property::GroupAlpha:
      if (auto* group = o->GetComponent<CanvasGroup>()) group->alpha = a;
      break;
    case Property::AnchorX:
      if (o->rect()) o->rect()->anchoredPosition.x = a;
      break;
    default:
      break;
  }
}

float Tweens::Advance(std::uint32_t index, float dt) {
  {
    // This reference must not outlive the block: callbacks run further down may grow data_ and
    // leave it dangling.
    Data& d = data_[index];
    if (!d.alive) return -1;
    const bool needsTarget = d.property != Property::Sequence && d.property != Property::Callback &&
                             d.property != Property::Interval;
    if (needsTarget && !d.target) {
      KillData(index, false);  // its object is gone
      return -1;
    }
    if (d.delay > 0) {
      // Time beyond the delay goes to the tween itself: with a delay of 0.3 and a dt of 0.5, it
      // advances by 0.2.
      const float used = std::min(d.delay, dt);
      d.delay -= used;
      dt -= used;
      if (d.delay > kEpsilon) return -1;
      d.delay = 0;
    }
  }
  switch (data_[index].property) {
    case Property::Callback: {
      // Copied out first, because the callback may create tweens and so move the stored function
      // while it runs.
      auto callback = data_[index].callback;
      if (callback) callback();
      return dt;
    }
    case Property::Sequence: {
      data_[index].elapsed += dt;
      while (data_[index].alive && data_[index].current < data_[index].steps.size()) {
        const std::uint32_t step = data_[index].steps[data_[index].current];
        // Each step hands on the time it did not use. With steps of 0.2 and 0.3 seconds and a dt
        // of 0.25, the first ends and the second gets the 0.05 left, so no time is lost between
        // steps.
        const float left = Advance(step, dt);
        if (!data_[index].alive) return -1;
        // Negative means the step is still running or has died; only a dead one takes the sequence
        // down with it.
        if (left < 0) {
          if (!data_[step].alive) KillData(index, false);  // a step lost its object
          return -1;
        }
        ++data_[index].current;
        dt = left;
      }
      return data_[index].alive ? dt : -1;
    }
    default: {
      Data& d = data_[index];
      if (!d.started) {
        Capture(d);
        d.started = true;
      }
      d.elapsed += dt;
      // The tolerance lets a sum of frame times that rounds to just under the duration finish now.
      // A zero duration also ends here, before the division below. Intervals come this way too
      // and, having no target, only use up time.
      if (d.elapsed + kEpsilon >= d.duration) {
        Apply(d, 1);
        return std::max(0.0f, d.elapsed - d.duration);
      }
      Apply(d, d.elapsed / d.duration);
      return -1;
    }
  }
}

void Tweens::KillData(std::uint32_t index, bool complete) {
  if (!data_[index].alive) return;
  // The completed flag is set before onComplete runs, so a Kill(true) from inside that callback
  // goes straight to the kill instead of completing again.
  if (complete && !data_[index].completed) {
    // A step this long runs out the delay and, in a sequence, goes through the remaining steps,
    // their callbacks included.
    Advance(index, 1e9f);
    if (!data_[index].alive) return;
    data_[index].completed = true;
    auto onComplete = data_[index].onComplete;
    if (onComplete) onComplete();
    if (!data_[index].alive) return;
  }
  Data& d = data_[index];
  // Cleared before onKill runs, so a Kill from inside that callback returns at once.
  d.alive = false;
  // Steps are marked directly, so their own kill callbacks do not run here.
  for (std::uint32_t step : d.steps) data_[step].alive = false;
  if (!d.nested) dead_.push_back(index);  // a sequence frees its own steps
  auto onKill = std::move(data_[index].onKill);
  data_[index].onKill = nullptr;
  if (onKill) onKill();
}

void Tweens::Free(std::uint32_t index) {
  Data& d = data_[index];
  if (!d.inUse) return;
  // Taken out before the slot is given up, then freed one by one; a sequence inside a sequence
  // frees its own steps the same way.
  const auto steps = std::move(d.steps);
  d.inUse = false;
  ++d.generation;
  d.onComplete = d.onKill = d.callback = nullptr;
  d.target = ObjectRef();
  d.steps.clear();
  free_.push_back(index);
  for (std::uint32_t step : steps) Free(step);
}

void Tweens::Update(float dt) {
  // Tweens made by callbacks during this update start with the next one.
  updating_ = true;
  // New tweens can land in two places: slots past this count, which the loop does not reach, and
  // reused slots below it, which the fresh flag makes it skip.
  const std::size_t count = data_.size();
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!data_[i].inUse || !data_[i].alive || data_[i].nested || data_[i].fresh) continue;
    const std::uint32_t generation = data_[i].generation;
    const float left = Advance(i, dt);
    // A KillAll from a callback frees slots while this loop runs, and a new tween may then have
    // taken this one; the generation tells them apart.
    if (left < 0 || !data_[i].alive || data_[i].generation != generation) continue;
    data_[i].completed = true;
    auto onComplete = data_[i].onComplete;
    if (onComplete) onComplete();
    if (data_[i].alive && data_[i].generation == generation) KillData(i, false);
  }
  updating_ = false;
  for (auto& d : data_) d.fresh = false;
  auto dead = std::move(dead_);
  dead_.clear();
  for (std::uint32_t index : dead) Free(index);
}

std::size_t Tweens::activeCount() const {
  // A sequence counts as one, whatever it holds.
  return static_cast<std::size_t>(std::count_if(
      data_.begin(), data_.end(), [](const Data& d) { return d.inUse && d.alive && !d.nested; }));
}

void Tweens::KillAll() {
  // The size is read again each time round, so a tween that a kill callback adds at the end is
  // killed as well.
  for (std::uint32_t i = 0; i < data_.size(); ++i)
    if (data_[i].inUse && data_[i].alive && !data_[i].nested) KillData(i, false);
  auto dead = std::move(dead_);
  dead_.clear();
  for (std::uint32_t index : dead) Free(index);
}

}  // namespace engine
