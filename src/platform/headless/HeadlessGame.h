#pragma once
// A whole game on the headless backend, for tests, benchmarks and scripted runs: load a
// scene, step game time exactly, and press, drag and tap like a finger at screen points.
// Limitations: one pointer; gestures take whole 60 Hz frames. Dependencies: the engine only.
#include <optional>
#include <string>

#include "platform/World.h"
#include "platform/headless/HeadlessPlatform.h"

namespace engine {

class HeadlessGame {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  explicit HeadlessGame(ScreenMetrics screen = {1080, 1920, 420}, std::string sceneDir = SOLITAIRE_SCENE_DIR);
  ~HeadlessGame();

 private:
  // Keeps `Application` on a live game: this one while it runs, then the newest game still
  // running, or none. Declared first so it lets go only after the world has shut down.
  struct Current {
    explicit Current(HeadlessGame* game);
    ~Current();
    HeadlessGame* game;
    bool installed = false;
  } current_;

 public:
  HeadlessPlatform platform;
  SceneLibrary scenes;
  World world;

  bool Load(const std::string& scenePath);
  void Frame() { world.Step(kFrame); }
  // Runs whole frames until `seconds` of game time have passed.
  void Run(double seconds);

  // Finger gestures at screen pixels; each step is one frame.
  void Tap(Vec2 at);
  void Drag(Vec2 from, Vec2 to, double seconds = 0.2);

  // A screen point inside the object where it is the front-most hit, leaving out the
  // `ignoring` object and what hangs under it; none when it cannot be reached.
  std::optional<Vec2> PointOn(const GameObject& target, const GameObject* ignoring = nullptr) const;
  bool TapOn(const GameObject& target);
  bool DragTo(const GameObject& from, const GameObject& to, double seconds = 0.2);
};

}  // namespace engine
