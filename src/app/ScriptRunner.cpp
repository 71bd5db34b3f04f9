/*
 * Reads a text script into commands, then plays them on a World as pointer and key events, with
 * frames run in between through the caller's hooks. Parse checks argument counts, numbers and key
 * names up front, and Run converts them without checking again, so Run needs a Parse that
 * succeeded. Targets are looked up only when their command is reached, so they can be things that
 * earlier commands brought about. A stop asked for by the frame hook and a finger held by hold-to
 * are remembered from one command to the next.
 */
#include "app/ScriptRunner.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/Keys.h"
#include "platform/Targeting.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// NaN has to be refused here: it would pass both range tests in Parse, as every comparison with it
// is false.
bool Number(const std::string& text, double& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out);
}

std::string At(int line) { return "script line " + std::to_string(line) + ": "; }

}  // namespace

// Stops at the first bad line. Commands are appended as they are read, so those before the bad
// line stay in the list, and a second call adds to the first.
bool ScriptRunner::Parse(const std::string& text, std::string& error) {
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    ++line;
    // Cuts at a '#' anywhere, even inside a word, so no target or file name can contain one. Blank
    // and comment lines give no command but are counted, which keeps the line numbers in messages
    // true to the file.
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream words(raw);
    Command c{line, {}, {}};
    if (!(words >> c.verb)) continue;
    for (std::string w; words >> w;) c.args.push_back(w);
    // Arguments from..to-1 are numbers of `unit`, from 0 to `max`.
    auto numbers = [&](std::size_t from, std::size_t to, double max, const char* unit) {
      // Stopping at the arguments present lets an optional one be left out: "drag 1 2 3 4" has no
      // fifth, so its seconds pass.
      for (std::size_t i = from; i < to && i < c.args.size(); ++i) {
        double d;
        if (!Number(c.args[i], d)) {
          error = At(line) + "'" + c.args[i] + "' is not a number";
          return false;
        }
        if (d < 0) {
          error = At(line) + "'" + c.args[i] + "' must not be negative";
          return false;
        }
        if (d > max) {
          error =
              At(line) + "'" + c.args[i] + "' is more than " + std::to_string(std::lround(max)) + " " + unit;
          return false;
        }
      }
      return true;
    };
    auto seconds = [&](std::size_t at) { return numbers(at, at + 1, kMaxSeconds, "seconds"); };
    auto points = [&](std::size_t from, std::size_t to) { return numbers(from, to, kMaxPixels, "pixels"); };
    auto count = [&](std::size_t min, std::size_t max, const char* usage) {
      if (c.args.size() < min || c.args.size() > max) {
        error = At(line) + "usage: " + usage;
        return false;
      }
      return true;
    };
    // The count is checked before the numbers, so a wrong count gets the usage message. These
    // counts are also what lets Run index its arguments.
    bool ok = false;
    if (c.verb == "wait") ok = count(1, 1, "wait S") && seconds(0);
    else if (c.verb == "tap") ok = count(2, 2, "tap X Y") && points(0, 2);
    else if (c.verb == "drag") ok = count(4, 5, "drag X1 Y1 X2 Y2 [S]") && points(0, 4) && seconds(4);
    else if (c.verb == "tap-on") ok = count(1, 1, "tap-on TARGET");
    else if (c.verb == "drag-to") ok = count(2, 3, "drag-to TARGET TARGET [S]") && seconds(2);
    else if (c.verb == "hold-to") ok = count(2, 3, "hold-to TARGET TARGET [S]") && seconds(2);
    else if (c.verb == "press") ok = count(1, 1, "press TARGET");
    else if (c.verb == "key") {
      ok = count(1, 1, "key NAME");
      // Run dereferences the parsed key, so an unknown name must be stopped here.
      if (ok && !engine::ParseKey(c.args[0])) {
        error = At(line) + "'" + c.args[0] +
                "' is not a key: A-Z, 0-9, F1-F12, Left, Right, Up, Down, Enter, Space, Escape, Tab or "
                "Backspace, after Ctrl+ or Shift+ if held";
        ok = false;
      }
    } else if (c.verb == "dump") ok = count(1, 1, "dump FILE");
    else if (c.verb == "screenshot") ok = count(1, 1, "screenshot FILE");
    else error = At(line) + "unknown command '" + c.verb + "'";
    if (!ok) return false;
    commands_.push_back(std::move(c));
  }
  return true;
}

// A tap adds two frames and a key one that are not in this sum.
double ScriptRunner::Duration() const {
  double total = 0;
  for (const auto& c : commands_)
    if (c.verb == "wait") total += std::strtod(c.args[0].c_str(), nullptr);
  return total;
}

bool ScriptRunner::Frames(const Hooks& hooks, double seconds) {
  // Rounds to whole frames: 0.2 s is 12, 0.01 s is 1, and 0.005 s is none.
  const long frames = std::max(0L, std::lround(seconds / kFrame));
  for (long i = 0; i < frames; ++i)
    if (!hooks.frame()) {
      // Never reset, so the commands that follow are skipped too.
      stopped_ = true;
      return false;
    }
  return true;
}

bool ScriptRunner::Gesture(engine::World& world, const Hooks& hooks, engine::Vec2 from, engine::Vec2 to,
                           double seconds, bool drag, bool release) {
  if (held_) {  // a finger kept down by hold-to lifts where it is before the next gesture
    world.PointerUp(*held_);
    held_.reset();
    if (!Frames(hooks, kFrame)) return false;
  }
  // A frame follows each pointer event, so the world runs between the press, the moves and the
  // release.
  world.PointerDown(from);
  if (!Frames(hooks, kFrame)) return false;
  if (drag) {
    // Parsing bounds the seconds, so the count fits.
    const long steps = std::max(2L, std::lround(seconds / kFrame));
    // Starts at 1 and includes the last step, so the final move lands on `to`: 0.1 s gives six
    // moves, each a sixth of the way. Even at 0 seconds there are two, one of them halfway.
    for (long i = 1; i <= steps; ++i) {
      world.PointerMove(from + (to - from) * (static_cast<float>(i) / steps));
      if (!Frames(hooks, kFrame)) return false;
    }
  }
  if (!release) {
    // Only another gesture lifts this finger; wait, key, dump and screenshot leave it down, so a
    // screenshot can show a drag under way.
    held_ = to;
    return true;
  }
  world.PointerUp(to);
  return Frames(hooks, kFrame);
}

bool ScriptRunner::Run(engine::World& world, const Hooks& hooks, std::string& error) {
  for (const Command& c : commands_) {
    // Being stopped by the frame hook is not an error. The results of Frames and Gesture are
    // ignored below because this test covers them.
    if (stopped_) return true;
    auto num = [&](std::size_t i) { return static_cast<float>(std::strtod(c.args[i].c_str(), nullptr)); };
    auto fail = [&](const std::string& what) {
      error = At(c.line) + what;
      return false;
    };
    if (c.verb == "wait") {
      Frames(hooks, num(0));
    } else if (c.verb == "tap") {
      Gesture(world, hooks, {num(0), num(1)}, {num(0), num(1)}, 0, false);
    } else if (c.verb == "drag") {
      Gesture(world, hooks, {num(0), num(1)}, {num(2), num(3)}, c.args.size() > 4 ? num(4) : 0.2, true);
    } else if (c.verb == "tap-on" || c.verb == "press") {
      std::string why;
      engine::GameObject* target = engine::FindTarget(world, c.args[0], why);
      if (!target) return fail(why);
      // The Button must sit on the target itself. After this test press is the same tap as tap-on,
      // not a direct call to the button.
      if (c.verb == "press" && !target->GetComponent<engine::Button>())
        return fail("'" + c.args[0] + "' is not a button");
      auto at = engine::FindScreenPoint(world, *target);
      if (!at) return fail("'" + c.args[0] + "' cannot be reached: no point of it is the front-most hit");
      Gesture(world, hooks, *at, *at, 0, false);
    } else if (c.verb == "drag-to" || c.verb == "hold-to") {
      std::string why;
      engine::GameObject* from = engine::FindTarget(world, c.args[0], why);
      if (!from) return fail(why);
      engine::GameObject* to = engine::FindTarget(world, c.args[1], why);
      if (!to) return fail(why);
      // Both ends are fixed before the pointer goes down, so a target that moves during the drag
      // is not followed.
      auto start = engine::FindScreenPoint(world, *from);
      if (!start) return fail("'" + c.args[0] + "' cannot be reached: no point of it is the front-most hit");
      auto end = engine::FindScreenPoint(world, *to, from);
      if (!end) return fail("'" + c.args[1] + "' cannot be reached: no point of it is the front-most hit");
      Gesture(world, hooks, *start, *end, c.args.size() > 2 ? num(2) : 0.2, true, c.verb == "drag-to");
    } else if (c.verb == "key") {
      world.KeyDown(*engine::ParseKey(c.args[0]));
      Frames(hooks, kFrame);
    } else if (c.verb == "dump" || c.verb == "screenshot") {
      std::string why;
      const bool ok = c.verb == "dump" ? hooks.dump(c.args[0], why) : hooks.screenshot(c.args[0], why);
      if (!ok) {
        // Set for a failed write alone, so the caller can tell it from a target that was not found
        // or reached.
        writeFailed_ = true;
        return fail(why);
      }
    }
  }
  return true;
}
