#include "cards/KeyCursor.h"

#include <cmath>
#include <limits>
#include <vector>

namespace cards {

bool KeyCursor::RunShortcut(const engine::KeyEvent& e, const Shortcuts& to) {
  const std::function<void()>* run = nullptr;
  if (e.ctrl && e.key == "Z") run = e.shift ? &to.redo : &to.undo;
  else if (e.ctrl && e.key == "Y" && !e.shift) run = &to.redo;
  else if (!e.ctrl && e.key == "H") run = &to.hint;
  else if (!e.ctrl && (e.key == "N" || e.key == "F2")) run = &to.restart;
  if (!run || !*run) return false;
  (*run)();
  return true;
}

bool KeyCursor::ReadPickUpKey(const engine::KeyEvent& e, const PickUpKeys& to) {
  if (RunShortcut(e, to.shortcuts)) return true;
  if (e.ctrl) return false;
  if (e.key == "Escape") {
    if (!to.letGo()) return false;
  } else if (IsArrow(e.key)) {
    to.arrow(e.key);
  } else if (e.key == "Enter" || e.key == "Space") {
    to.enter();
  } else {
    return false;
  }
  to.show();
  return true;
}

namespace {
// How much a step off the arrow's line counts against a spot, beside a step along it; more
// and a pyramid's lone cards can no longer be reached by any arrow.
constexpr float kAcross = 4;
}  // namespace

bool KeyCursor::IsArrow(const std::string& key) {
  return key == "Left" || key == "Right" || key == "Up" || key == "Down";
}

const KeyCursor::Spot* KeyCursor::Current(std::span<const Spot> spots) {
  if (spots.empty()) return nullptr;
  const engine::GameObject* at = at_.get();
  for (const Spot& s : spots)
    if (s.object == at) return &s;
  const Spot* nearest = &spots.front();
  if (placed_) {
    float best = std::numeric_limits<float>::max();
    for (const Spot& s : spots) {
      const engine::Vec3 p = s.object->position();
      const float d = std::hypot(p.x - where_.x, p.y - where_.y);
      if (d < best) best = d, nearest = &s;
    }
  }
  at_ = nearest->object->ref();
  where_ = nearest->object->position();
  placed_ = true;
  return nearest;
}

std::size_t KeyCursor::Next(std::span<const engine::Vec3> spots, std::size_t from, const std::string& arrow) {
  const engine::Vec3 p = spots[from];
  // World y grows upward.
  const float dx = arrow == "Left" ? -1.0f : arrow == "Right" ? 1.0f : 0.0f;
  const float dy = arrow == "Up" ? 1.0f : arrow == "Down" ? -1.0f : 0.0f;
  std::size_t best = from;
  float bestScore = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < spots.size(); ++i) {
    const engine::Vec3 q = spots[i];
    const float along = (q.x - p.x) * dx + (q.y - p.y) * dy;
    const float across = std::abs((q.x - p.x) * dy - (q.y - p.y) * dx);
    if (i == from || along < 1) continue;
    // A spot straight ahead beats a nearer one off to the side: Up from a line's top goes to
    // the pile above it rather than to the next line's card.
    const float score = along + kAcross * across;
    if (score < bestScore) bestScore = score, best = i;
  }
  return best;
}

void KeyCursor::Move(const std::string& arrow, std::span<const Spot> spots) {
  shown = true;
  const Spot* from = Current(spots);
  if (!from) return;
  std::vector<engine::Vec3> points;
  for (const Spot& s : spots) points.push_back(s.object->position());
  const Spot& to = spots[Next(points, static_cast<std::size_t>(from - spots.data()), arrow)];
  at_ = to.object->ref();
  where_ = to.object->position();
}

void KeyCursor::Draw(engine::GameObject* ring, std::span<const Spot> spots) {
  if (!ring) return;
  const Spot* s = shown ? Current(spots) : nullptr;
  ring->SetActive(s != nullptr);
  if (!s) return;
  const engine::Vec3 p = s->object->position();
  // In front of the cards lying on the spot and of a card in flight.
  ring->SetPosition({p.x, p.y, p.z - 0.5f});
}

bool KeyCursor::Touched(std::uint64_t presses) {
  const bool touched = presses != presses_;
  presses_ = presses;
  if (!touched || !shown) return false;
  shown = false;
  return true;
}

std::string KeyCursor::where() const {
  const engine::GameObject* at = at_.get();
  return shown && at ? at->name() : std::string();
}

}  // namespace cards
