#pragma once
// Helpers for the navigation tests: a phone-sized headless game, finger gestures given in
// world units, and stand-in table scenes for leaving a difficulty screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/AdSdk.h"
#include "platform/headless/HeadlessGame.h"
#include "shell/Global.h"

namespace shelltest {

inline engine::Vec2 ScreenAt(engine::HeadlessGame& game, float x, float y) {
  return game.world.WorldToScreen({x, y, 0});
}

// A finger pressed at `fromX`, then moved through the world x positions `moves`, one
// pointer event per frame, and lifted where it last was.
inline void Gesture(engine::HeadlessGame& game, float fromX, const std::vector<float>& moves, float y = 0) {
  game.world.PointerDown(ScreenAt(game, fromX, y));
  game.Frame();
  float at = fromX;
  for (float x : moves) {
    at = x;
    game.world.PointerMove(ScreenAt(game, x, y));
    game.Frame();
  }
  game.world.PointerUp(ScreenAt(game, at, y));
  game.Frame();
}

// A swipe whose content travel, counted from where the drag begins, passes through
// `travel` (world units; negative is leftward). The finger first moves 25 units to start
// the drag (the threshold on this phone is under 19 units), then the travel follows.
inline void Swipe(engine::HeadlessGame& game, const std::vector<float>& travel, float y = 0) {
  const bool left = !travel.empty() && travel.front() < 0;
  const float press = left ? 250.0f : -250.0f;
  const float begin = press + (left ? -25.0f : 25.0f);
  std::vector<float> moves{begin};
  for (float t : travel) moves.push_back(begin + t);
  Gesture(game, press, moves, y);
}

// Evenly spaced positions from `from` (excluded) to `to` in steps of about `step`.
inline std::vector<float> Steps(float from, float to, float step) {
  std::vector<float> out;
  const int n = std::max(1, static_cast<int>(std::abs(to - from) / step + 0.5f));
  for (int i = 1; i <= n; ++i)
    out.push_back(from + (to - from) * static_cast<float>(i) / static_cast<float>(n));
  return out;
}

// A table scene with only what leaving it needs: the shared objects and the home button.
inline nlohmann::json StandInTable() {
  return nlohmann::json::parse(R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "size": 512}]},
    {"name": "Audio", "components": [{"type": "AudioSource"},
      {"type": "Audio", "button": "button", "cardMove": "cardMove", "cardTurn": "cardTurn",
       "error": "error", "gameClear": "gameClear"}]},
    {"name": "AdMob", "components": [{"type": "AdMob", "isTest": true}]},
    {"name": "MainCanvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "HomeLeftButton", "rect": {"anchor": [0, 1], "position": [60, -60], "size": [84, 84]},
       "components": [{"type": "Image", "sprite": "ui/icon_home"},
                      {"type": "Button", "onClick": ["HomeButton.OnPress"]}, {"type": "HomeButton"}]}]}]})");
}

inline int Count(const std::vector<std::string>& list, const std::string& value) {
  return static_cast<int>(std::count(list.begin(), list.end(), value));
}

}  // namespace shelltest
