/*
 * Holds one process-wide record behind static accessors. Reading or setting a value in it runs
 * Initialise first, so the two screen-fit values are worked out once, on first use, and a later
 * screen change leaves them as they are until Reset. games() uses neither the record nor the
 * screen.
 */
#include "shell/Global.h"

#include <cmath>

#include "platform/Platform.h"

namespace {

struct State {
  bool initialised = false;
  float baseW = 0, baseH = 0;
  float ratio = 0, paddingTop = 0;
  std::optional<std::string> game;
  Global::eMode mode = Global::eMode::EASY;
  bool processing = false;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void Global::Initialise() {
  State& s = state();
  if (s.initialised) return;
  s.initialised = true;
  s.baseW = 768;
  s.baseH = 1024;
  // getRatio divides by the base size, so baseW and baseH must be set before it runs. A 1920 ×
  // 1080 screen gives 1.778 / 0.75, about 2.37.
  s.ratio = getRatio();
  s.paddingTop = getPaddingTop();
}

float Global::getRatio() {
  const auto screen = engine::Application::screen();
  const float width = static_cast<float>(screen.width);
  const float height = static_cast<float>(screen.height);
  const float screenAspect = width / height;
  const float baseAspect = state().baseW / state().baseH;
  return screenAspect / baseAspect;
}

// The smaller of 15% of the screen height and 90 units at 160 to the inch, rounded up: 1080 pixels
// high at 160 dpi compares 162 with 90 and gives 90.
float Global::getPaddingTop() {
  const auto screen = engine::Application::screen();
  const float share = static_cast<float>(screen.height) * 0.15f;
  const float banner = screen.dpi / 160.0f * 90.0f;
  const float smaller = share < banner ? share : banner;
  return std::ceil(smaller);
}

// The games are fixed; unlike the screen-fit values they need no running platform, so what is
// kept between runs can name them before a game starts.
const std::array<std::string, 3>& Global::games() {
  static const std::array<std::string, 3> kGames{"Klondike", "Pyramid", "FreeCell"};
  return kGames;
}
float Global::Ratio() {
  Initialise();
  return state().ratio;
}
float Global::PaddingTop() {
  Initialise();
  return state().paddingTop;
}
const std::optional<std::string>& Global::Game() {
  Initialise();
  return state().game;
}
void Global::SetGame(std::string game) {
  Initialise();
  state().game = std::move(game);
}
Global::eMode Global::Mode() {
  Initialise();
  return state().mode;
}
void Global::SetMode(eMode mode) {
  Initialise();
  state().mode = mode;
}
bool Global::IsProcessing() {
  Initialise();
  return state().processing;
}
void Global::SetIsProcessing(bool processing) {
  Initialise();
  state().processing = processing;
}
// Drops the chosen game and mode too.
void Global::Reset() { state() = State{}; }
