#pragma once
// The world: the objects of the running scene (and the persistent ones), scene loading,
// queries, the frame, delays, tweens, the pointer and the draw list.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Components.h"
#include "platform/Draw.h"
#include "platform/Flow.h"
#include "platform/Keys.h"
#include "platform/Object.h"
#include "platform/Platform.h"
#include "platform/Scene.h"
#include "platform/Tween.h"

namespace engine {

struct RaycastHit {
  GameObject* object = nullptr;
  std::string name;
  std::string tag;
  float z = 0;
};

class World;

// Awaitable: resumes the flow at the first frame whose time reaches the due time.
struct DelayAwaiter {
  World* world;
  double due;
  bool await_ready() const noexcept { return false; }
  template <class Promise>
  void await_suspend(coro::coroutine_handle<Promise> handle);
  void await_resume() const noexcept {}
};

class World {
 public:
  World(Platform& platform, SceneLibrary& scenes);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* ById(std::uint32_t id);
  std::uint32_t id() const { return id_; }
  Platform& platform() const { return platform_; }
  SceneLibrary& scenes() const { return scenes_; }

  // Objects.
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // Destroys the object and its children at once for every handle and query; the memory
  // goes at the end of the frame.
  void Destroy(GameObject* object);
  void DontDestroyOnLoad(GameObject* object);
  GameObject* Instantiate(const GameObject& original, Vec3 position, GameObject* parent);
  // The live template object of a name (changes to it reach later instances); null and a
  // logged error when there is no such template.
  GameObject* LoadTemplate(std::string_view name);

  // Queries over the active objects of the scene.
  GameObject* Find(std::string_view path) const;
  template <class T>
  T* FindObjectOfType() const {
    T* found = nullptr;
    ForEachActive([&](GameObject& o) {
      if (!found) found = o.GetComponent<T>();
    });
    return found;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> found;
    ForEachActive([&](GameObject& o) {
      for (const auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
    });
    return found;
  }
  Component* FindComponentByTypeName(std::string_view typeName) const;
  void ForEachActive(const std::function<void(GameObject&)>& visit) const;
  // Every object of the scene in tree order, inactive ones included.
  void ForEachObject(const std::function<void(GameObject&)>& visit) const;
  const std::vector<GameObject*>& roots() const { return roots_; }
  Camera* mainCamera() const;

  // Scenes: a load requested during a frame happens at the end of that frame, or at the end
  // of the first frame after the scene's files have come (`SceneArriving`); the scene shown
  // meanwhile goes on.
  void LoadScene(std::string path);
  // The scene's file is not there yet, but the platform's files are still on their way.
  bool SceneArriving(const std::string& path);
  // Loads at once; false (and a logged error naming file and object) when the scene is bad.
  bool LoadSceneNow(const std::string& path);
  const std::string& scenePath() const { return scenePath_; }
  std::string sceneName() const;
  const std::string& lastError() const { return lastError_; }

  // The frame: input, starts and updates, tweens, due delays, then requests; then the
  // destroyed objects are reclaimed and a requested scene loads.
  void Step(double dt);
  double time() const { return time_; }
  std::uint64_t frameCount() const { return frames_; }
  DelayAwaiter Delay(int milliseconds) { return {this, time_ + milliseconds / 1000.0}; }
  void ScheduleAt(double due, Resumer resume) { timers_.push_back({due, std::move(resume)}); }
  std::size_t pendingDelays() const { return timers_.size(); }
  // A frame wanted by game time `time` at the latest, for what an Update watches rather than
  // awaits (a clock's next second, a highlight's end; now: every frame). Asked for during a
  // frame, it holds until the next frame, so ask again each frame.
  void WakeAt(double time) { wakeAt_ = std::min(wakeAt_, time); }
  // When the game next needs a frame, in game time: now while something moves or waits on
  // frames (a tween, a pressed pointer, queued input, a scene to load, a request that needs polling,
  // ad events), else the earliest delay or wake; infinity when only input can change anything.
  double nextDue() const;
  Tweens& tweens() { return tweens_; }

  // Pointer input, queued by the backend and handled at the start of the next frame.
  void PointerDown(Vec2 screen);
  void PointerMove(Vec2 screen);
  void PointerUp(Vec2 screen);
  // A key press, queued and handled with the pointer at the start of the next frame. Tab
  // (Shift+Tab back) moves the focus through the screen's buttons, and Enter or Space
  // presses the focused one; every other key goes to the key handlers (Keys.h).
  void KeyDown(KeyEvent key);
  // The button Tab gave the focus to, or null; it is drawn ringed.
  GameObject* focusedButton() const { return focus_.get(); }
  Vec2 pointerPosition() const { return pointer_.position; }
  bool pointerPressed() const { return pointer_.pressed; }
  // How many times the pointer has gone down: a component that looks each frame can tell a
  // touch or a click came since, however short.
  std::uint64_t pointerPresses() const { return pointerPresses_; }
  bool dragging() const { return pointer_.dragging; }
  // The finger is down on this object's click handler and still over it, with no drag:
  // a button shows itself pressed meanwhile.
  bool held(const GameObject& object) const;
  float dragThreshold() const;

  // Every hit under a screen point, front-most first.
  std::vector<RaycastHit> RaycastAll(Vec2 screen) const;
  // The active colliders whose boxes overlap the given one (not itself).
  std::vector<BoxCollider*> OverlapCollider(const BoxCollider& collider) const;
  // Screen pixel → world point on the camera plane, and back.
  Vec2 ScreenToWorld(Vec2 screen) const;
  Vec2 WorldToScreen(Vec3 world) const;

  DrawList BuildDrawList() const;
  // The area an active object draws over, in world units, as the draw list places it: its
  // image's or text's rectangle, or its sprite; none for an object that draws nothing.
  std::optional<Rect> DrawnArea(const GameObject& object) const;

 private:
  friend class GameObject;
  friend class ObjectRef;
  friend class SceneBuilder;
  struct Slot {
    std::unique_ptr<GameObject> object;
    std::uint32_t generation = 1;
  };
  struct Timer {
    double due;
    Resumer resume;
  };
  struct PointerState {
    Vec2 position;
    Vec2 pressPosition;
    bool pressed = false;
    bool dragging = false;
    bool overClickTarget = false;  // the pointer still lies over what it pressed
    ObjectRef clickTarget, downTarget, dragTarget;
  };
  struct PointerQueued {
    enum Kind { Down, Move, Up } kind;
    Vec2 position;
  };

  GameObject& NewObject(std::string name);
  GameObject* Clone(const GameObject& original, GameObject* parent, std::vector<Component*>& made);
  void Awaken(const std::vector<Component*>& components);
  void MarkDestroyed(GameObject& object);
  void Reclaim();
  void DestroyScene(bool keepPersistent);
  void HandlePointer(const PointerQueued& e);
  void HandleKey(const KeyEvent& e);
  void MoveFocus(bool back);
  void RunStartsAndUpdates();
  void RunTimers();
  GameObject* ObjectAt(std::uint32_t slot, std::uint32_t generation) const;

  Platform& platform_;
  SceneLibrary& scenes_;
  std::uint32_t id_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> freeSlots_;
  std::vector<GameObject*> roots_;
  std::vector<GameObject*> templateRoots_;
  std::vector<std::pair<std::string, GameObject*>> templates_;
  std::vector<GameObject*> doomed_;
  std::vector<Timer> timers_;
  Tweens tweens_;
  PointerState pointer_;
  std::uint64_t pointerPresses_ = 0;
  std::vector<PointerQueued> pointerQueue_;
  std::vector<KeyEvent> keyQueue_;
  ObjectRef focus_;
  std::string scenePath_;
  std::string pendingScene_;
  std::string lastError_;
  mutable CompRef<Camera> camera_;
  double time_ = 0;
  double wakeAt_ = std::numeric_limits<double>::infinity();
  std::uint64_t frames_ = 0;
  bool inFrame_ = false;
};

template <class Promise>
void DelayAwaiter::await_suspend(coro::coroutine_handle<Promise> handle) {
  world->ScheduleAt(due, MakeResumer(handle));
}

}  // namespace engine
