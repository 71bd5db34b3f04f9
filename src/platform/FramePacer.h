#pragma once
// When a window's or a page's next frame is due, and how far each frame moves the game.
//
// While something moves (a tween, a held pointer, a picture that changed in the last frame,
// a request on its way) frames come 60 a second, and input that arrives between them is
// drawn at once rather than at the next tick. While nothing moves the loop sleeps until
// input or the next due moment (a delay, a wake a component asked for). Game time follows
// the loop's clock across a sleep in steps no longer than a stalled frame's, so delays,
// tweens and clocks land as they would frame by frame; the input of the waking frame comes
// after the time slept through, so a tap starts its animations from its own frame.
// The caller owns the clock: every moment here is seconds on its steady clock.
#include <functional>
#include <limits>

namespace engine {

class World;

class FramePacer {
 public:
  static constexpr double kFrame = 1.0 / 60.0;
  // A frame after a stall (the program stopped, the window dragged) moves the game at most
  // this far; a planned sleep counts whole.
  static constexpr double kLongestStep = 0.1;
  // Frames that input brings come no more often than one in this on average, however fast a
  // mouse reports; `kBurst` of them may come back to back, so that a finger's motion just
  // after a frame drawn for something else (the clock's tick) is not held back.
  static constexpr double kShortestFrame = 1.0 / 240.0;
  static constexpr int kBurst = 2;
  static constexpr double kNever = std::numeric_limits<double>::infinity();

  explicit FramePacer(World& world) : world_(world) {}

  // The frame at `now`: the time slept through first, then `takeInput` (the backend queues
  // its events on the world), then the frame's own step.
  void Step(double now, const std::function<void()>& takeInput);
  // After the frame is drawn, or found unchanged: the moment the next one is due, `kNever`
  // when only input can bring one.
  double NextFrameAt(bool pictureChanged);
  // The soonest moment a frame that input brings may be built: the bound is on frames drawn,
  // as a frame that changed nothing costs next to nothing.
  double soonestFrame() const { return drawnPace_ - (kBurst - 1) * kShortestFrame; }
  // The moment of the last frame.
  double lastFrame() const { return last_; }

 private:
  World& world_;
  double last_ = 0;
  // The drawn frames' pace: one kShortestFrame on from the later of the last frame drawn and
  // the pace before it, so that it runs ahead of the clock only while frames come faster.
  double drawnPace_ = -kFrame;
  double planned_ = kFrame;  // the sleep the last NextFrameAt allowed, from the last frame
  bool started_ = false;
};

}  // namespace engine
