#pragma once
// Replays an input script: one command a line, game-time seconds (at most an hour a step),
// screen pixels from the top left. Every command becomes real pointer events at screen
// points, so it goes through the same raycasts and drag threshold as a finger.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/World.h"

class ScriptRunner {
 public:
  struct Hooks {
    std::function<bool()> frame;  // one 1/60 s frame; false when the run must stop
    std::function<bool(const std::string& file, std::string& error)> dump;
    std::function<bool(const std::string& file, std::string& error)> screenshot;
  };

  // Reads the whole script first; a malformed line is an error naming the line.
  bool Parse(const std::string& text, std::string& error);
  bool Run(engine::World& world, const Hooks& hooks, std::string& error);
  double Duration() const;  // game time the script takes, without its taps and drags
  // After Run failed: whether a dump or screenshot could not be written (not a script error).
  bool writeFailed() const { return writeFailed_; }

  // The longest a single step may take, and the farthest a point may lie.
  static constexpr double kMaxSeconds = 3600;
  static constexpr double kMaxPixels = 100000;

 private:
  struct Command {
    int line;
    std::string verb;
    std::vector<std::string> args;
  };
  bool Frames(const Hooks& hooks, double seconds);
  // A press at `from`, a move to `to` over `seconds` when `drag`, and a release there unless
  // `release` is false (hold-to), which keeps the finger down until the next gesture.
  bool Gesture(engine::World& world, const Hooks& hooks, engine::Vec2 from, engine::Vec2 to, double seconds,
               bool drag, bool release = true);

  std::vector<Command> commands_;
  bool stopped_ = false;
  bool writeFailed_ = false;
  std::optional<engine::Vec2> held_;  // where a finger held down by hold-to rests
};
