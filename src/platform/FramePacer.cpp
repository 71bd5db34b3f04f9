#include "platform/FramePacer.h"

#include <algorithm>
#include <cmath>

#include "platform/World.h"

namespace engine {

void FramePacer::Step(double now, const std::function<void()>& takeInput) {
  double owed = started_ ? now - last_ : kFrame;
  started_ = true;
  last_ = now;
  // A sleep the pacer allowed counts up to its end, and a late wake by a stall's worth more;
  // past that the player was not playing.
  owed = std::clamp(owed, 0.0, planned_ > kLongestStep ? planned_ + kLongestStep : kLongestStep);
  if (planned_ == kNever && owed > kFrame) {
    // Nothing was due: no delay, tween or watched moment can tell how the time went by.
    world_.Step(owed - kFrame);
    owed = kFrame;
  }
  const int steps = std::max(1, static_cast<int>(std::ceil(owed / kLongestStep - 1e-9)));
  const double step = owed / steps;
  for (int i = 1; i < steps; ++i) world_.Step(step);
  takeInput();
  world_.Step(step);
}

double FramePacer::NextFrameAt(bool pictureChanged) {
  if (pictureChanged) drawnPace_ = std::max(drawnPace_, last_) + kShortestFrame;
  const double due = world_.nextDue();
  double wait = kNever;
  if (pictureChanged || due <= world_.time()) wait = kFrame;
  else if (due != kNever) wait = due - world_.time();
  planned_ = wait;
  return wait == kNever ? kNever : last_ + wait;
}

}  // namespace engine
