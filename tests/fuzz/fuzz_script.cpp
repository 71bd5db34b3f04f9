// An input script, read and played as `--script` does: refused with an error naming its line,
// or played on the home screen to its end (or until a few seconds of game time have passed),
// every failure a message and no output file written.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "app/ScriptRunner.h"
#include "platform/headless/HeadlessGame.h"
#include "shell/Global.h"
#include "shell/Keeper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ScriptRunner script;
  std::string error;
  if (!script.Parse(text, error)) {
    fuzz::Check(error.rfind("script line ", 0) == 0, "a refused script names its line: " + error);
    return 0;
  }
  const double duration = script.Duration();
  fuzz::Check(std::isfinite(duration) && duration >= 0, "a script's length is a number of seconds");
  fuzz::Check(duration <= ScriptRunner::kMaxSeconds * static_cast<double>(size),
              "each step is at most an hour");

  shell::Keeper::Reset();
  Global::Reset();
  engine::HeadlessGame game;
  if (!game.Load("Scenes/Home")) fuzz::Check(false, "the home screen loads: " + game.world.lastError());
  int frames = 0;
  ScriptRunner::Hooks hooks;
  hooks.frame = [&] {
    if (++frames > 300) return false;  // five seconds of game time are enough to reach every path
    game.Frame();
    return true;
  };
  hooks.dump = [](const std::string& file, std::string&) { return !file.empty(); };
  hooks.screenshot = hooks.dump;
  if (!script.Run(game.world, hooks, error)) fuzz::Check(!error.empty(), "a script that fails says why");
  return 0;
}
