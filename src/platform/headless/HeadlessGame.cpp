/*
 * Drives a world frame by frame and turns gestures into pointer calls, each followed by one frame
 * so that the game reacts to that position before the next. Gestures aimed at objects first look
 * up reachable screen points, then go through the point-based ones. Live games share one list,
 * oldest first, from which the application's current platform is picked again when a game goes.
 */
#include "platform/headless/HeadlessGame.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Targeting.h"

namespace engine {

namespace {
std::vector<HeadlessGame*>& LiveGames() {
  static std::vector<HeadlessGame*> games;
  return games;
}
}  // namespace

HeadlessGame::Current::Current(HeadlessGame* g) : game(g) { LiveGames().push_back(g); }

HeadlessGame::Current::~Current() {
  auto& games = LiveGames();
  games.erase(std::remove(games.begin(), games.end(), game), games.end());
  if (installed) Application::SetCurrent(games.empty() ? nullptr : &games.back()->platform);
}

HeadlessGame::HeadlessGame(ScreenMetrics screen, std::string sceneDir)
    : current_(this), platform(screen), scenes(std::move(sceneDir)), world(platform, scenes) {
  Application::SetCurrent(&platform);
}

HeadlessGame::~HeadlessGame() {
  // This body runs before the members are destroyed, so `platform` can still be compared;
  // `current_` acts on the flag last, and a game that is not the current one leaves the
  // application alone.
  current_.installed = Application::HasCurrent() && &Application::Current() == &platform;
}

bool HeadlessGame::Load(const std::string& scenePath) { return world.LoadSceneNow(scenePath); }

void HeadlessGame::Run(double seconds) {
  const long frames = std::lround(seconds / kFrame);
  for (long i = 0; i < frames; ++i) Frame();
}

void HeadlessGame::Tap(Vec2 at) {
  world.PointerDown(at);
  Frame();
  world.PointerUp(at);
  Frame();
}

void HeadlessGame::Drag(Vec2 from, Vec2 to, double seconds) {
  // The default 0.2 s gives 12 moves, 14 frames with press and release.
  const int steps = std::max(2, static_cast<int>(std::lround(seconds / kFrame)));
  world.PointerDown(from);
  Frame();
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / steps;
    world.PointerMove(from + (to - from) * t);
    Frame();
  }
  world.PointerUp(to);
  Frame();
}

std::optional<Vec2> HeadlessGame::PointOn(const GameObject& target, const GameObject* ignoring) const {
  return FindScreenPoint(world, target, ignoring);
}

bool HeadlessGame::TapOn(const GameObject& target) {
  auto at = PointOn(target);
  if (!at) return false;
  Tap(*at);
  return true;
}

bool HeadlessGame::DragTo(const GameObject& from, const GameObject& to, double seconds) {
  auto start = PointOn(from);
  auto end = PointOn(to, &from);
  // Both points are known before anything is pressed, so a failure leaves no gesture half done.
  if (!start || !end) return false;
  Drag(*start, *end, seconds);
  return true;
}

}  // namespace engine
