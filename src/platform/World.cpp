/*
 * Keeps a tree of game objects and drives it frame by frame: `Step` hands queued input to
 * handlers, runs starts, updates, tweens and due timers, then frees what was destroyed and loads a
 * waiting scene. Objects live in numbered slots with a generation, so a handle to a freed object
 * resolves to null through `ObjectAt`. Destruction has two stages, a mark at once and the memory
 * later in `Reclaim`, so raw pointers taken during a frame outlast a `Destroy`. Hit tests and the
 * draw list order by z, then by tree position, so the last drawn is the first hit.
 */
#include "platform/World.h"

#include <algorithm>
#include <cmath>

#include "platform/AdSdk.h"
#include "platform/Http.h"
#include "platform/Registry.h"
#include "platform/SceneBuilder.h"

namespace engine {
namespace {

// Indexed by world id minus one. Entries are set to null when a world ends and not erased, so the
// other worlds' ids keep pointing at the right place.
std::vector<World*>& Worlds() {
  static std::vector<World*> worlds;
  return worlds;
}

// Climbs from the object to the nearest ancestor, itself included, that is active and has a
// component implementing `I`. This is how a hit on a button's label reaches the button.
template <class I>
GameObject* FindHandler(GameObject* object) {
  for (GameObject* o = object; o; o = o->parent()) {
    if (!o->activeInHierarchy()) continue;
    for (const auto& c : o->components())
      if (dynamic_cast<I*>(c.get())) return o;
  }
  return nullptr;
}

// Delivers an event to every handler component of the object, stopping if a handler
// destroys it.
template <class I, class F>
void Send(const ObjectRef& target, F call) {
  GameObject* object = target.get();
  if (!object) return;
  // Collected before any call, because a handler may add or remove components while it runs.
  std::vector<I*> handlers;
  for (const auto& c : object->components())
    if (auto* h = dynamic_cast<I*>(c.get())) handlers.push_back(h);
  for (I* h : handlers) {
    if (!target) return;
    call(*h);
  }
}

}  // namespace

World::World(Platform& platform, SceneLibrary& scenes) : platform_(platform), scenes_(scenes) {
  Worlds().push_back(this);
  // The size after the push is the id, so the first world gets 1 and 0 never names a world.
  id_ = static_cast<std::uint32_t>(Worlds().size());
}

World::~World() {
  // Tell every component first, then free the flows while all objects still exist.
  ForEachObject([&](GameObject& o) { MarkDestroyed(o); });
  // Templates are tracked in a list of their own. Marking twice is harmless, since `MarkDestroyed`
  // returns at once for an object already marked.
  for (GameObject* t : templateRoots_) MarkDestroyed(*t);
  tweens_.KillAll();
  timers_.clear();
  // Goes over the slots and not the tree, so objects destroyed earlier but not yet reclaimed lose
  // their flows here too.
  for (auto& slot : slots_)
    if (slot.object)
      for (const auto& c : slot.object->components_) c->DestroyFlows();
  roots_.clear();
  slots_.clear();
  Worlds()[id_ - 1] = nullptr;
}

World* World::ById(std::uint32_t id) {
  auto& worlds = Worlds();
  return id >= 1 && id <= worlds.size() ? worlds[id - 1] : nullptr;
}

// Turns a handle's slot and generation into the object. A mismatched generation means the slot was
// freed since the handle was made; an object marked destroyed counts as gone although its memory
// still exists.
GameObject* World::ObjectAt(std::uint32_t slot, std::uint32_t generation) const {
  if (slot >= slots_.size()) return nullptr;
  const Slot& s = slots_[slot];
  if (s.generation != generation || !s.object || s.object->destroyed_) return nullptr;
  return s.object.get();
}

// Takes the most recently freed slot, or adds one. The object sits behind a `unique_ptr`, so its
// address holds when `slots_` grows. It is not in the tree yet: `CreateObject` links it.
GameObject& World::NewObject(std::string name) {
  std::uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  slots_[slot].object.reset(new GameObject(*this, slot, std::move(name)));
  return *slots_[slot].object;
}

GameObject& World::CreateObject(std::string name, GameObject* parent) {
  GameObject& o = NewObject(std::move(name));
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
    // A child made under a template belongs to the template as well; `Clone` clears the flag again
    // on its copies.
    o.template_ = parent->template_;
  } else {
    roots_.push_back(&o);
  }
  return o;
}

// Marks the object and everything below it, and queues them for `Reclaim`. The flag is set first,
// so a `Destroy` of the same object from its own `OnDestroy` returns at once. Flows are cancelled
// before `OnDestroy` runs.
void World::MarkDestroyed(GameObject& object) {
  if (object.destroyed_) return;
  object.destroyed_ = true;
  doomed_.push_back(&object);
  for (const auto& c : object.components_) c->CancelFlows();
  for (const auto& c : object.components_) c->OnDestroy();
  for (GameObject* child : object.children_) MarkDestroyed(*child);
}

void World::Destroy(GameObject* object) {
  if (!object || object->destroyed_) return;
  // Only the top object is unlinked from its parent or from the roots; its descendants stay
  // attached to it and are marked along with it.
  auto& from = object->parent_ ? object->parent_->children_ : roots_;
  from.erase(std::remove(from.begin(), from.end(), object), from.end());
  if (!object->parent_) {
    templateRoots_.erase(std::remove(templateRoots_.begin(), templateRoots_.end(), object),
                         templateRoots_.end());
    // A destroyed template is loaded afresh next time.
    templates_.erase(std::remove_if(templates_.begin(), templates_.end(),
                                    [object](const auto& t) { return t.second == object; }),
                     templates_.end());
  }
  MarkDestroyed(*object);
}

void World::Reclaim() {
  // Loops because releasing flows or objects can run destructors that destroy further objects,
  // which land in the emptied `doomed_` and form the next batch.
  while (!doomed_.empty()) {
    auto doomed = std::move(doomed_);
    doomed_.clear();
    // The flows of the whole batch go before any of its objects, since a flow's locals may still
    // refer to another object of the batch.
    for (GameObject* o : doomed)
      for (const auto& c : o->components_) c->DestroyFlows();
    for (GameObject* o : doomed) {
      Slot& s = slots_[o->slot_];
      // Copied out because `o` dangles after the reset. The generation is raised before the slot
      // is offered again, so old handles cannot resolve to the slot's next object.
      const std::uint32_t slot = o->slot_;
      s.object.reset();
      ++s.generation;
      freeSlots_.push_back(slot);
    }
  }
}

// The flag goes on the root, the only place where the scene change looks for it, so the whole tree
// around the object is kept.
void World::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  while (object->parent_) object = object->parent_;
  object->persistent_ = true;
}

// Copies the object, its components and its children, parents before children, and lists the new
// components in `made` in that order. Nothing is woken here: the caller passes `made` to `Awaken`
// once the copy is in place.
GameObject* World::Clone(const GameObject& original, GameObject* parent, std::vector<Component*>& made) {
  GameObject& copy = CreateObject(original.name_, parent);
  copy.template_ = false;
  copy.tag_ = original.tag_;
  copy.active_ = original.active_;
  copy.localPosition_ = original.localPosition_;
  copy.localScale_ = original.localScale_;
  if (original.rect_) copy.rect_ = std::make_unique<RectTransform>(*original.rect_);
  for (const auto& c : original.components_) {
    auto clone = c->Clone();
    // The source may have been awake and started already; the copy must get its own `Awake` and
    // `Start`.
    clone->awoken_ = false;
    clone->started_ = false;
    made.push_back(clone.get());
    copy.Attach(std::move(clone));
  }
  for (const GameObject* child : original.children_) Clone(*child, &copy, made);
  return &copy;
}

// Wakes each component once, on inactive objects as well. The handles are taken up front because
// one `Awake` may destroy the owner of a later component, which is then skipped. The flag is set
// before the call, so a nested `Awaken` does not wake it again.
void World::Awaken(const std::vector<Component*>& components) {
  std::vector<std::pair<ObjectRef, Component*>> list;
  for (Component* c : components) list.emplace_back(c->ref(), c);
  for (auto& [ref, c] : list) {
    if (!ref || c->awoken_) continue;
    c->awoken_ = true;
    c->Awake();
  }
}

GameObject* World::Instantiate(const GameObject& original, Vec3 position, GameObject* parent) {
  std::vector<Component*> made;
  GameObject* copy = Clone(original, nullptr, made);
  if (parent) copy->SetParent(parent, false);
  copy->SetPosition(position);
  // Comes last, so every `Awake` sees the copy under its parent and at its position.
  Awaken(made);
  return copy;
}

Component* World::FindComponentByTypeName(std::string_view typeName) const {
  Component* found = nullptr;
  ForEachActive([&](GameObject& o) {
    // The walk cannot be stopped early, so once there is a match the remaining visits return at
    // once.
    if (found) return;
    for (const auto& c : o.components())
      if (typeName == c->typeName()) {
        found = c.get();
        return;
      }
  });
  return found;
}

void World::ForEachActive(const std::function<void(GameObject&)>& visit) const {
  // Pushed in reverse so that they pop in tree order: roots A (with children A1, A2) and B are
  // visited as A, A1, A2, B. `RaycastAll` counts on this order for ties.
  std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    // Skipping an inactive object skips its whole subtree, because its children are never pushed.
    if (!o->active_ || o->destroyed_) continue;
    visit(*o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
}

void World::ForEachObject(const std::function<void(GameObject&)>& visit) const {
  std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (o->destroyed_) continue;
    visit(*o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
}

// Matches the last name of the path against each active object, then climbs to check the names
// before it. "Deck/PileButton" finds the first PileButton directly under a Deck, wherever that
// Deck hangs; "/Deck/PileButton" needs Deck to be a root. A trailing slash is ignored, and an
// empty path or "/" gives null.
GameObject* World::Find(std::string_view path) const {
  const bool anchored = path.starts_with('/');
  if (anchored) path.remove_prefix(1);
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const auto slash = path.find('/');
    parts.push_back(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  if (parts.empty()) return nullptr;
  GameObject* found = nullptr;
  ForEachActive([&](GameObject& o) {
    if (found || o.name_ != parts.back()) return;
    const GameObject* at = &o;
    for (auto it = parts.rbegin() + 1; it != parts.rend(); ++it) {
      at = at->parent_;
      if (!at || at->name_ != *it) return;
    }
    // After the climb `at` is the object for the first name in the path, which a leading slash
    // requires to have no parent.
    if (anchored && at->parent_) return;
    found = &o;
  });
  return found;
}

Camera* World::mainCamera() const {
  // The cached camera is kept while its object is active, even if another camera now comes earlier
  // in the tree. A null result is not final: the next call searches again.
  if (Camera* cached = camera_.get(); cached && cached->gameObject().activeInHierarchy()) return cached;
  Camera* found = nullptr;
  ForEachActive([&](GameObject& o) {
    if (!found) found = o.GetComponent<Camera>();
  });
  camera_ = CompRef<Camera>(found);
  return found;
}

std::string World::sceneName() const {
  const auto slash = scenePath_.rfind('/');
  return slash == std::string::npos ? scenePath_ : scenePath_.substr(slash + 1);
}

void World::LoadScene(std::string path) {
  // There is one pending scene, so a later request replaces an earlier one. Waiting for the end of
  // the frame keeps the tree in place for the handlers and updates still to run.
  if (inFrame_ || SceneArriving(path)) pendingScene_ = std::move(path);
  else LoadSceneNow(path);
}

bool World::SceneArriving(const std::string& path) {
  // Once no more files are coming, a scene still missing no longer counts as arriving, so the load
  // goes ahead instead of waiting for ever.
  return !scenes_.HasScene(path) && platform_.FilesArriving();
}

void World::DestroyScene(bool keepPersistent) {
  // A copy, because `Destroy` removes entries from `roots_` during the loop.
  auto roots = roots_;
  for (GameObject* r : roots)
    if (!(keepPersistent && r->persistent_)) Destroy(r);
}

// Builds a template on first use and returns the same object afterwards, until it is destroyed. A
// failed build is not remembered, so the next call tries again.
GameObject* World::LoadTemplate(std::string_view name) {
  for (auto& [n, o] : templates_)
    if (n == name && !o->destroyed_) return o;
  try {
    std::string file;
    const auto& doc = scenes_.Template(std::string(name), file);
    SceneBuilder builder(*this, file);
    GameObject* t = builder.BuildTemplate(doc);
    templates_.emplace_back(std::string(name), t);
    templateRoots_.push_back(t);
    return t;
  } catch (const SceneError& e) {
    lastError_ = e.what();
    platform_.Log(std::string("Scene error: ") + e.what());
    return nullptr;
  }
}

// Builds the new scene beside the old one, so a `SceneError` leaves the current scene running and
// only sets the last error.
bool World::LoadSceneNow(const std::string& path) {
  std::vector<GameObject*> built;
  std::vector<Component*> made;
  try {
    std::string file;
    const auto& doc = scenes_.Scene(path, file);
    SceneBuilder builder(*this, file);
    built = builder.BuildScene(doc, made);
  } catch (const SceneError& e) {
    lastError_ = e.what();
    platform_.Log(std::string("Scene error: ") + e.what());
    return false;
  }
  // The new objects are complete: leave the old scene, then wake the new one.
  // Their memory goes at the end of the frame, like any destroyed object's: the load may
  // have been asked for by a handler of the old scene that is still running.
  auto oldRoots = roots_;
  // The new roots are in `roots_` by now too, so they are told apart by looking them up in
  // `built`.
  for (GameObject* r : oldRoots)
    if (!r->persistent_ && std::find(built.begin(), built.end(), r) == built.end()) Destroy(r);
  scenePath_ = path;
  // Keeps only the position: a press begun in the old scene cannot end as a click or a drag in the
  // new one.
  pointer_ = PointerState{pointer_.position};
  // Runs after the old scene is marked and the path is set, so searches made in `Awake` see only
  // the new and the persistent objects.
  Awaken(made);
  return true;
}

void World::Step(double dt) {
  inFrame_ = true;
  ++frames_;
  time_ += dt;
  // Cleared before anything runs, so a wake asked for during this frame counts and one from the
  // last frame lapses.
  wakeAt_ = std::numeric_limits<double>::infinity();
  // Both queues are moved out first, so input queued by a handler waits for the next frame.
  auto queue = std::move(pointerQueue_);
  pointerQueue_.clear();
  for (const auto& e : queue) HandlePointer(e);
  auto keys = std::move(keyQueue_);
  keyQueue_.clear();
  // Once a scene change is pending, the remaining keys are dropped: they were meant for the scene
  // being left.
  for (const auto& k : keys)
    if (pendingScene_.empty()) HandleKey(k);
  RunStartsAndUpdates();
  tweens_.Update(static_cast<float>(dt));
  RunTimers();
  if (HttpClient* http = platform_.http()) http->Poll();
  if (AdSdk* ads = platform_.ads()) ads->DispatchEvents();
  inFrame_ = false;
  Reclaim();
  // The scene loads after `Reclaim`, so the objects it destroys are freed at the end of the next
  // step.
  if (!pendingScene_.empty() && !SceneArriving(pendingScene_)) {
    const std::string path = std::move(pendingScene_);
    // Emptied before the load, so a request that an `Awake` of the new scene leaves pending is not
    // wiped.
    pendingScene_.clear();
    LoadSceneNow(path);
  }
}

double World::nextDue() const {
  HttpClient* http = platform_.http();
  AdSdk* ads = platform_.ads();
  if (tweens_.activeCount() > 0 || pointer_.pressed || !pointerQueue_.empty() || !pendingScene_.empty() ||
      (http && http->NeedsFrames()) || (ads && ads->pendingEvents() > 0))
    return time_;
  double due = wakeAt_;
  for (const Timer& t : timers_) due = std::min(due, t.due);
  // A due time already past is raised to now: at time 5 a wake at 4.2 gives 5. With no timer and
  // no wake the result stays infinite.
  return std::max(due, time_);
}

// Works from a snapshot, so objects and components created during this pass start in the next
// frame. Every pending `Start` runs before the first `Update`, and an object switched off or
// destroyed in between gets no `Update`.
void World::RunStartsAndUpdates() {
  std::vector<std::pair<ObjectRef, Component*>> list;
  ForEachActive([&](GameObject& o) {
    for (const auto& c : o.components()) list.emplace_back(o.ref(), c.get());
  });
  for (auto& [ref, c] : list) {
    if (!ref || c->started_) continue;
    c->started_ = true;
    c->Start();
  }
  for (auto& [ref, c] : list) {
    GameObject* o = ref.get();
    if (!o || !o->activeInHierarchy()) continue;
    c->Update();
  }
}

void World::RunTimers() {
  std::vector<Timer> due;
  // The tolerance absorbs rounding in the summed time: ten steps of 0.1 add up to just under 1.0
  // and must still fire a timer due at 1.0.
  auto it = std::stable_partition(timers_.begin(), timers_.end(),
                                  [&](const Timer& t) { return t.due > time_ + 1e-9; });
  due.assign(std::make_move_iterator(it), std::make_move_iterator(timers_.end()));
  // Due timers leave the list before any resumes, because a resumed flow may schedule a new delay.
  // Even a delay of zero made there waits for the next frame.
  timers_.erase(it, timers_.end());
  // Earlier due times resume first; equal ones keep the order in which they were scheduled.
  std::stable_sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
  for (auto& t : due) t.resume();
}

// --- pointer ---

void World::KeyDown(KeyEvent key) { keyQueue_.push_back(std::move(key)); }

// Offers a key in turn to the focus, the focused button and the key handlers. With Ctrl held, Tab,
// Enter and Space skip the first two and go to the handlers.
void World::HandleKey(const KeyEvent& e) {
  if (e.key == "Tab" && !e.ctrl) {
    MoveFocus(e.shift);
    return;
  }
  GameObject* focused = focus_.get();
  if (focused && !focused->activeInHierarchy()) focus_ = {}, focused = nullptr;
  if (focused && (e.key == "Enter" || e.key == "Space") && !e.ctrl) {
    // A focused button that is not interactable still uses up the key, so Enter does not fall
    // through to the handlers.
    if (auto* button = focused->GetComponent<Button>(); button && button->interactable) button->Press();
    return;
  }
  // The arrows steer a table's cursor: the button lets go of the focus.
  if (e.key == "Left" || e.key == "Right" || e.key == "Up" || e.key == "Down") focus_ = {};
  std::vector<IKeyHandler*> handlers = FindObjectsOfType<IKeyHandler>();
  // Higher priority first; equal priorities keep tree order. The first handler to return true ends
  // the search.
  std::stable_sort(handlers.begin(), handlers.end(), [](const IKeyHandler* a, const IKeyHandler* b) {
    return a->keyPriority() > b->keyPriority();
  });
  std::vector<ObjectRef> owners;
  for (IKeyHandler* h : handlers) owners.push_back(dynamic_cast<Component*>(h)->gameObject().ref());
  for (std::size_t i = 0; i < handlers.size(); ++i) {
    // A handler before may have left the scene or destroyed this one's object.
    if (!owners[i].get() || !pendingScene_.empty()) return;
    if (handlers[i]->OnKey(e)) return;
  }
}

void World::MoveFocus(bool back) {
  // The screen's buttons that take a press, top row first, each row left to right.
  std::vector<GameObject*> buttons;
  for (Button* b : FindObjectsOfType<Button>())
    if (b->interactable && b->gameObject().activeInHierarchy()) buttons.push_back(&b->gameObject());
  if (buttons.empty()) {
    focus_ = {};
    return;
  }
  const auto centre = [](const GameObject* o) {
    const Rect r = o->WorldRect();
    return Vec2{r.x + r.w / 2, r.y + r.h / 2};
  };
  std::stable_sort(buttons.begin(), buttons.end(), [&](const GameObject* a, const GameObject* b) {
    const Vec2 p = centre(a), q = centre(b);
    // Centres at most 1 unit apart in height count as one row: at heights 100.4 and 100 the one
    // further left comes first.
    if (std::abs(p.y - q.y) > 1) return p.y > q.y;
    return p.x < q.x;
  });
  // With no focus, or a focused button that no longer qualifies, nothing is found: Tab then starts
  // at the first button and Shift+Tab at the last.
  const auto at = std::find(buttons.begin(), buttons.end(), focus_.get());
  std::size_t next = 0;
  if (at != buttons.end()) {
    const auto i = static_cast<std::size_t>(at - buttons.begin());
    // Wraps at both ends. Adding the size before subtracting keeps the unsigned index from going
    // below zero: with four buttons, back from 0 is (0 + 4 - 1) % 4 = 3.
    next = back ? (i + buttons.size() - 1) % buttons.size() : (i + 1) % buttons.size();
  } else if (back) {
    next = buttons.size() - 1;
  }
  focus_ = buttons[next]->ref();
}

// All three kinds share one queue, so a down, move and up within one frame are replayed in the
// order they came.
void World::PointerDown(Vec2 screen) { pointerQueue_.push_back({PointerQueued::Down, screen}); }
void World::PointerMove(Vec2 screen) { pointerQueue_.push_back({PointerQueued::Move, screen}); }
void World::PointerUp(Vec2 screen) { pointerQueue_.push_back({PointerQueued::Up, screen}); }

// Ten density-independent pixels, and never fewer than ten pixels: by the density when the
// screen tells it, else by its pixel scale (a browser page's device pixel ratio).
float World::dragThreshold() const {
  const ScreenMetrics screen = platform_.screen();
  // At 320 dpi the scale is 2 and the threshold 20 pixels; at 120 dpi it is 0.75, raised to 1,
  // which gives 10.
  const float scale = screen.dpi > 0 ? screen.dpi / 160.0f : screen.pixelScale;
  return 10.0f * std::max(1.0f, scale);
}

bool World::held(const GameObject& object) const {
  return pointer_.pressed && !pointer_.dragging && pointer_.overClickTarget &&
         pointer_.clickTarget.get() == &object;
}

void World::HandlePointer(const PointerQueued& e) {
  PointerState& p = pointer_;
  p.position = e.position;
  PointerEvent event{e.position, p.pressPosition};
  switch (e.kind) {
    case PointerQueued::Down: {
      // A second down before the up is ignored, so the targets of the first press stand.
      if (p.pressed) break;
      ++pointerPresses_;
      p = PointerState{e.position, e.position, true};
      event.pressPosition = e.position;
      const auto hits = RaycastAll(e.position);
      GameObject* front = hits.empty() ? nullptr : hits.front().object;
      // Each kind of handler is looked for separately, so a press may go to a child while the drag
      // goes to an ancestor.
      p.downTarget = FindHandler<IPointerDownHandler>(front);
      p.clickTarget = FindHandler<IPointerClickHandler>(front);
      p.dragTarget = FindHandler<IDragHandler>(front);
      p.overClickTarget = static_cast<bool>(p.clickTarget);
      Send<IPointerDownHandler>(p.downTarget, [&](IPointerDownHandler& h) { h.OnPointerDown(event); });
      break;
    }
    case PointerQueued::Move: {
      if (!p.pressed) break;
      if (!p.dragging && p.dragTarget) {
        const Vec2 d = e.position - p.pressPosition;
        // Measured in a straight line from the press. Once begun, a drag lasts until the up even
        // if the pointer returns, and the same move that begins it also sends the first `OnDrag`.
        if (std::hypot(d.x, d.y) >= dragThreshold()) {
          p.dragging = true;
          Send<IBeginDragHandler>(p.dragTarget, [&](IBeginDragHandler& h) { h.OnBeginDrag(event); });
        }
      }
      if (p.dragging) Send<IDragHandler>(p.dragTarget, [&](IDragHandler& h) { h.OnDrag(event); });
      if (p.clickTarget && !p.dragging) {
        const auto hits = RaycastAll(e.position);
        GameObject* front = hits.empty() ? nullptr : hits.front().object;
        p.overClickTarget = FindHandler<IPointerClickHandler>(front) == p.clickTarget.get();
      }
      break;
    }
    case PointerQueued::Up: {
      if (!p.pressed) break;
      // The state is reset before the handlers run, so they already see the pointer as released;
      // the copy keeps the targets they are sent to.
      const PointerState was = p;
      p = PointerState{e.position};
      Send<IPointerUpHandler>(was.downTarget, [&](IPointerUpHandler& h) { h.OnPointerUp(event); });
      if (was.dragging) {
        Send<IEndDragHandler>(was.dragTarget, [&](IEndDragHandler& h) { h.OnEndDrag(event); });
      } else if (was.clickTarget) {
        // Hit again after `OnPointerUp`, which may have changed the scene. A click needs the
        // front-most hit to lead to the same object as at the press, and a drag never ends in one.
        const auto hits = RaycastAll(e.position);
        GameObject* front = hits.empty() ? nullptr : hits.front().object;
        if (FindHandler<IPointerClickHandler>(front) == was.clickTarget.get())
          Send<IPointerClickHandler>(was.clickTarget,
                                     [&](IPointerClickHandler& h) { h.OnPointerClick(event); });
      }
      break;
    }
  }
}

// --- hits ---

Vec2 World::ScreenToWorld(Vec2 screen) const {
  const Camera* cam = mainCamera();
  // Without a camera, screen and world coordinates are taken as the same, here and in
  // `WorldToScreen`.
  if (!cam) return screen;
  const Vec3 w = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  return {w.x, w.y};
}

Vec2 World::WorldToScreen(Vec3 world) const {
  const Camera* cam = mainCamera();
  if (!cam) return {world.x, world.y};
  const Vec3 s = cam->WorldToScreenPoint(world);
  return {s.x, s.y};
}

std::vector<RaycastHit> World::RaycastAll(Vec2 screen) const {
  const Vec2 w = ScreenToWorld(screen);
  struct Found {
    RaycastHit hit;
    int order;
  };
  std::vector<Found> found;
  int order = 0;
  ForEachActive([&](GameObject& o) {
    ++order;
    bool hit = false;
    if (auto* box = o.GetComponent<BoxCollider>()) hit = box->WorldBox().Contains(w);
    if (!hit)
      if (auto* image = o.GetComponent<Image>(); image && image->raycastTarget)
        hit = o.WorldRect().Contains(w);
    if (hit) found.push_back({{&o, o.name(), o.tag(), o.position().z}, order});
  });
  // Smaller z is nearer. At equal z the later object in tree order wins, because the draw list
  // puts it on top: of orders 3 and 7, 7 comes first.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.hit.z != b.hit.z) return a.hit.z < b.hit.z;
    return a.order > b.order;
  });
  std::vector<RaycastHit> hits;
  for (auto& f : found) hits.push_back(std::move(f.hit));
  return hits;
}

std::vector<BoxCollider*> World::OverlapCollider(const BoxCollider& collider) const {
  std::vector<BoxCollider*> found;
  const Rect box = collider.WorldBox();
  ForEachActive([&](GameObject& o) {
    auto* other = o.GetComponent<BoxCollider>();
    if (other && other != &collider && other->WorldBox().Overlaps(box)) found.push_back(other);
  });
  return found;
}

// --- drawing ---

std::optional<Rect> World::DrawnArea(const GameObject& o) const {
  if (!o.activeInHierarchy() || o.destroyed()) return std::nullopt;
  const Image* image = o.GetComponent<Image>();
  const Text* text = o.GetComponent<Text>();
  if (o.rect() && (image || (text && !text->text.empty()))) return o.WorldRect();
  if (const auto* r = o.GetComponent<SpriteRenderer>(); r && r->sprite) {
    const Vec2 size = r->DrawSize();
    const Vec3 p = o.position(), s = o.lossyScale();
    // Centred on the object: a sprite 4 wide at scale 2 and x 10 covers 6 to 14.
    return Rect{p.x - size.x * s.x / 2, p.y - size.y * s.y / 2, size.x * s.x, size.y * s.y};
  }
  return std::nullopt;
}

DrawList World::BuildDrawList() const {
  DrawList list;
  const Camera* cam = mainCamera();
  if (cam) {
    list.cameraPosition = cam->gameObject().position();
    list.orthographicSize = cam->orthographicSize;
    list.background = cam->background;
  }
  std::vector<DrawItem> items;
  // Sorted instead of the items themselves: back to front by z, ties in tree order.
  struct Key {
    float z;
    int order;
    std::uint32_t index;
  };
  std::vector<Key> keys;
  items.reserve(slots_.size());
  keys.reserve(slots_.size());
  int order = 0;
  auto add = [&](DrawItem&& d) {
    // An object can add a sprite, an image and a text, in that order, and the counter keeps them
    // so when their z is equal. The index is used because `items` may move as it grows.
    keys.push_back({d.z, ++order, static_cast<std::uint32_t>(items.size())});
    items.push_back(std::move(d));
  };
  // Depth-first with the canvas-group alpha and the parent's placement carried down, so
  // that no object climbs to the root for its position, scale or rectangle.
  struct Placement {
    Vec3 position;
    Vec3 scale{1, 1, 1};
    Vec2 rectSize;
  };
  struct Frame {
    GameObject* object;
    float alpha;
    Placement parent;
  };
  std::vector<Frame> stack;
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back({*it, 1.0f, {}});
  while (!stack.empty()) {
    auto [o, alpha, parent] = stack.back();
    stack.pop_back();
    if (!o->active_ || o->destroyed_) continue;
    if (auto* group = o->GetComponent<CanvasGroup>()) alpha *= group->alpha;
    // Skips the children too, since their alpha is multiplied by this one and would be zero as
    // well.
    if (alpha <= 0) continue;
    Placement here;
    if (o->parent_) {
      // A child at local 5 under a parent at 100 with scale 2 lands at 110; with a scale of 3 of
      // its own it ends at 6.
      here.position = parent.position + engine::Scale(parent.scale, o->LocalPositionIn(parent.rectSize));
      here.scale = engine::Scale(parent.scale, o->localScale_);
    } else {
      here.position = o->LocalPositionIn({});
      here.scale = o->localScale_;
    }
    here.rectSize = o->RectSizeIn(parent.rectSize);
    const Vec3 p = here.position;
    const Vec3 s = here.scale;
    const float z = p.z;
    auto worldRect = [&, o = o] {  // a copy: clang 14 cannot capture a structured binding
      const Vec2 size = here.rectSize;
      // The pivot is the point of the rectangle that lies on the position: 0 puts the left or
      // bottom edge there, 0.5 the centre. A canvas is centred whatever its own pivot says.
      const Vec2 pivot = o->rect_ && !o->GetComponent<Canvas>() ? o->rect_->pivot : Vec2{0.5f, 0.5f};
      const float w = size.x * s.x, h = size.y * s.y;
      return Rect{p.x - pivot.x * w, p.y - pivot.y * h, w, h};
    };
    // Tints only the object's image; its sprite and text keep their own colours.
    Color dim{1, 1, 1, 1};
    if (auto* button = o->GetComponent<Button>(); button && !button->interactable)
      dim = {0.78f, 0.78f, 0.78f, 0.5f};
    else if (button && held(*o))
      dim = {0.72f, 0.72f, 0.72f, 1};  // pressed: a shade darker while the finger is on it
    if (auto* r = o->GetComponent<SpriteRenderer>(); r && r->sprite) {
      const Vec2 size = r->DrawSize();
      DrawItem d;
      d.kind = DrawItem::Kind::Sprite;
      d.sprite = r->sprite;
      d.rect = {p.x - size.x * s.x / 2, p.y - size.y * s.y / 2, size.x * s.x, size.y * s.y};
      d.z = z;
      d.color = r->color;
      d.color.a *= alpha;
      d.sliced = r->drawMode == SpriteRenderer::DrawMode::Sliced;
      d.slicePixelsPerUnit = r->sprite->pixelsPerUnit;
      add(std::move(d));
    }
    if (auto* image = o->GetComponent<Image>()) {
      DrawItem d;
      d.kind = image->sprite ? DrawItem::Kind::Sprite : DrawItem::Kind::Solid;
      d.sprite = image->sprite;
      d.rect = worldRect();
      d.z = z;
      d.color = {image->color.r * dim.r, image->color.g * dim.g, image->color.b * dim.b,
                 image->color.a * dim.a * alpha};
      d.sliced = image->sliced;
      d.slicePixelsPerUnit = image->sprite ? image->sprite->pixelsPerUnit : 1;
      if (d.color.a > 0) add(std::move(d));
    }
    if (auto* text = o->GetComponent<Text>(); text && !text->text.empty()) {
      DrawItem d;
      d.kind = DrawItem::Kind::Text;
      // Text without a rectangle gets an empty one at its position, so only the point is passed
      // on.
      d.rect = o->rect_ ? worldRect() : Rect{p.x, p.y, 0, 0};
      d.z = z;
      d.color = text->color;
      d.color.a *= alpha;
      d.text = text->text;
      d.fontSize = text->fontSize * s.y;
      d.align = static_cast<int>(text->align);
      d.bold = text->bold;
      d.shrinkToFit = text->shrinkToFit;
      add(std::move(d));
    }
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
      stack.push_back({*it, alpha, here});
  }
  // Largest z first, so nearer items are drawn over farther ones; this is the reverse of the order
  // in `RaycastAll`.
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.z != b.z) return a.z > b.z;
    return a.order < b.order;
  });
  list.items.reserve(items.size() + 4);
  for (const Key& k : keys) list.items.push_back(std::move(items[k.index]));
  // The focused button wears a ring over everything, so a player on keys sees what Enter
  // presses.
  if (const GameObject* focused = focus_.get(); focused && focused->activeInHierarchy()) {
    const Rect r = focused->WorldRect();
    constexpr float kGap = 6, kWidth = 5;
    const float left = r.x - kGap - kWidth, bottom = r.y - kGap - kWidth;
    // The gap and the bar lie outside the button on both sides, adding 22 units: a 100 by 40
    // button gets a ring of 122 by 62.
    const float width = r.w + 2 * (kGap + kWidth), height = r.h + 2 * (kGap + kWidth);
    const Color ring = Color::FromBytes(255, 214, 64);
    for (const Rect bar :
         {Rect{left, bottom, width, kWidth}, Rect{left, bottom + height - kWidth, width, kWidth},
          Rect{left, bottom, kWidth, height}, Rect{left + width - kWidth, bottom, kWidth, height}}) {
      DrawItem d;
      d.kind = DrawItem::Kind::Solid;
      d.rect = bar;
      d.color = ring;
      // Appended after the sort, so the bars stay last in the list whatever z the other items
      // have.
      list.items.push_back(std::move(d));
    }
  }
  return list;
}

}  // namespace engine
