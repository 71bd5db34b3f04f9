/*
 * Builds one JSON tree describing a running world, in two passes over its objects. The first pass
 * records the general facts of each object under its path. The second lets each component add its
 * own fields through an adapter that hands out writers into the same tree. Those writers live as
 * long as the adapter, which holds a reference to the root and so must not outlive it.
 */
#include "app/StateDumper.h"

#include <map>

#include "platform/JsonFields.h"
#include "shell/Global.h"

using nlohmann::json;

namespace {

class JsonStateDump final : public engine::StateDump {
 public:
  explicit JsonStateDump(json& root) : root_(root) {}
  engine::Fields& Member(std::string_view key) override { return Writer(root_[std::string(key)]); }
  engine::Fields& Entry(std::string_view group, std::string_view name) override {
    return Writer(root_[std::string(group)][std::string(name)]);
  }

 private:
  // A key just created by operator[] is null and becomes an empty object here; an existing object
  // is kept, so several components can add to one group. Any other value under that key is
  // replaced.
  engine::Fields& Writer(json& at) {
    if (!at.is_object()) at = json::object();
    writers_.push_back(std::make_unique<engine::JsonFieldWriter>(at));
    return *writers_.back();
  }
  json& root_;
  // Held by pointer so that a reference already returned stays valid when the vector grows.
  std::vector<std::unique_ptr<engine::JsonFieldWriter>> writers_;
};

json Vec(engine::Vec3 v) { return json::array({v.x, v.y, v.z}); }

}  // namespace

json DumpState(const engine::World& world, const std::vector<std::string>& sounds,
               const std::vector<std::string>& log, const std::vector<std::string>& openedUrls) {
  json root;
  root["scene"] = world.scenePath();
  root["time"] = world.time();
  const auto& game = Global::Game();
  root["global"] = {{"Game", game ? json(*game) : json(nullptr)},
                    {"Mode", Global::ModeName(Global::Mode())},
                    {"Ratio", Global::Ratio()},
                    {"PaddingTop", Global::PaddingTop()}};
  root["sounds"] = sounds;
  root["log"] = log;
  root["openedUrls"] = openedUrls;
  json objects = json::object();
  std::map<std::string, int> seen;
  world.ForEachObject([&](engine::GameObject& o) {
    std::string path = o.Path();
    // Objects may share a path: three at "A/B" become "A/B", "A/B#2" and "A/B#3", numbered in
    // visiting order, so none overwrites another.
    if (int n = seen[path]++; n > 0) path.append("#").append(std::to_string(n + 1));
    json entry = {{"active", o.activeInHierarchy()},
                  {"tag", o.tag()},
                  {"position", Vec(o.position())},
                  {"scale", Vec(o.localScale())}};
    if (auto* group = o.GetComponent<engine::CanvasGroup>()) entry["alpha"] = group->alpha;
    if (auto* button = o.GetComponent<engine::Button>()) entry["interactable"] = button->interactable;
    if (auto* image = o.GetComponent<engine::Image>())
      entry["sprite"] = image->sprite ? json(image->sprite->name) : json(nullptr);
    // With both an Image and a SpriteRenderer, the renderer's sprite wins.
    if (auto* renderer = o.GetComponent<engine::SpriteRenderer>())
      entry["sprite"] = renderer->sprite ? json(renderer->sprite->name) : json(nullptr);
    if (const auto area = world.DrawnArea(o)) {
      // Screen pixels from the top left, after the camera: what lies off screen or under what.
      const engine::Vec2 a = world.WorldToScreen({area->x, area->y + area->h, 0});
      const engine::Vec2 b = world.WorldToScreen({area->x + area->w, area->y, 0});
      // Stored as x, y, width, height: corners (100, 200) and (180, 320) give [100, 200, 80, 120].
      entry["screen"] = json::array({a.x, a.y, b.x - a.x, b.y - a.y});
    }
    objects[path] = std::move(entry);
  });
  root["objects"] = std::move(objects);
  // Runs after "objects" is assigned, since that assignment would discard anything a component had
  // written there.
  JsonStateDump dump(root);
  world.ForEachObject([&](engine::GameObject& o) {
    for (const auto& c : o.components()) c->Dump(dump);
  });
  return root;
}

// Texts from outside (a server's bytes in a log line) may not be UTF-8; the dump replaces
// what is not, rather than fail.
std::string DumpText(const json& state) {
  return state.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}
