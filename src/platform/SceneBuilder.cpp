/*
 * Builds live objects from a parsed document in two passes. BuildObject first creates the whole
 * tree with its components and queues each component's JSON; ApplyFields then fills the fields,
 * when the objects they may refer to exist. An error in either pass goes through Fail, which
 * destroys the roots made so far, and reaches the caller as a SceneError. The queue and lists are
 * not cleared, so a builder serves one document.
 */
#include "platform/SceneBuilder.h"

#include <algorithm>
#include <set>

#include "platform/JsonFields.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/World.h"

namespace engine {

using nlohmann::json;

namespace {

// A missing key gives `fallback`; a key that is present with the wrong shape throws, so a mistake
// in a file is not hidden by the default.
Vec2 ReadVec2(const json& j, const std::string& file, const std::string& object, const char* key,
              Vec2 fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
    throw SceneError(file, object, std::string("'") + key + "' must be two numbers");
  return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

Vec3 ReadVec3(const json& j, const std::string& file, const std::string& object, const char* key,
              Vec3 fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_array() || it->size() != 3)
    throw SceneError(file, object, std::string("'") + key + "' must be three numbers");
  for (const auto& n : *it)
    if (!n.is_number()) throw SceneError(file, object, std::string("'") + key + "' must be three numbers");
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

float ReadNumber(const json& j, const std::string& file, const std::string& object, const char* key,
                 float fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_number()) throw SceneError(file, object, std::string("'") + key + "' must be a number");
  return it->get<float>();
}

// Checks a button binding "Type.Handler" against the registered types.
void CheckBinding(const std::string& binding, const std::string& file, const std::string& object) {
  // Split at the first dot: "Menu.OnPressPlay" needs a registered type "Menu" with a handler
  // "OnPressPlay".
  const auto dot = binding.find('.');
  if (dot == std::string::npos)
    throw SceneError(file, object, "button binding '" + binding + "' is not Type.Handler");
  const auto* type = ComponentRegistry::Get().Find(binding.substr(0, dot));
  if (!type) throw SceneError(file, object, "button binding '" + binding + "': unknown component");
  if (!type->handlers.contains(binding.substr(dot + 1)))
    throw SceneError(file, object, "button binding '" + binding + "': unknown handler");
}

}  // namespace

// Creates one object, its components and then its children, depth first. Component fields are only
// queued here, as they may name objects that come later in the document. Errors carry the object's
// path, or the parent's while the object's own name is not yet known.
GameObject* SceneBuilder::BuildObject(const json& spec, GameObject* parent, const std::string& parentPath,
                                      int depth) {
  // Roots come in at depth 1, so with a limit of 64 the 64th level is still built and the 65th is
  // refused.
  if (depth > kMaxDepth)
    throw SceneError(file_, parentPath, "objects nested more than " + std::to_string(kMaxDepth) + " deep");
  if (!spec.is_object()) throw SceneError(file_, parentPath, "an object must be a JSON object");
  if (!spec.contains("name") || !spec["name"].is_string())
    throw SceneError(file_, parentPath, "an object needs a \"name\"");
  const std::string name = spec["name"].get<std::string>();
  const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  // The accepted keys; anything else is an error, so a misspelt key is reported instead of quietly
  // leaving a default in place.
  static const std::set<std::string> known = {"name", "tag",        "active",   "position", "scale",
                                              "rect", "components", "children", "z"};
  for (auto it = spec.begin(); it != spec.end(); ++it)
    if (!known.contains(it.key())) throw SceneError(file_, path, "unknown key '" + it.key() + "'");

  GameObject& o = world_.CreateObject(name, parent);
  // Recorded before the checks below can throw, so that Fail finds a half-built root.
  if (!parent) created_.push_back(&o);
  // Marked before components are attached and children built; each child passes through here as
  // well.
  if (template_) o.template_ = true;
  if (spec.contains("tag")) {
    if (!spec["tag"].is_string()) throw SceneError(file_, path, "'tag' must be a text");
    o.SetTag(spec["tag"].get<std::string>());
  }
  if (spec.contains("active")) {
    if (!spec["active"].is_boolean()) throw SceneError(file_, path, "'active' must be true or false");
    o.SetActive(spec["active"].get<bool>());
  }
  o.SetLocalScale(ReadVec3(spec, file_, path, "scale", {1, 1, 1}));
  if (spec.contains("rect")) {
    const json& r = spec["rect"];
    if (!r.is_object()) throw SceneError(file_, path, "'rect' must be an object");
    static const std::set<std::string> rectKeys = {"anchorMin", "anchorMax", "anchor",
                                                   "pivot",     "position",  "size"};
    for (auto it = r.begin(); it != r.end(); ++it)
      if (!rectKeys.contains(it.key())) throw SceneError(file_, path, "unknown rect key '" + it.key() + "'");
    o.MakeRect();
    RectTransform& rt = *o.rect();
    // `anchor` is shorthand for both corners: [0, 1] alone sets anchorMin and anchorMax to (0, 1),
    // and giving either corner by its own key overrides just that one.
    const Vec2 anchor = ReadVec2(r, file_, path, "anchor", {0.5f, 0.5f});
    rt.anchorMin = ReadVec2(r, file_, path, "anchorMin", anchor);
    rt.anchorMax = ReadVec2(r, file_, path, "anchorMax", anchor);
    rt.pivot = ReadVec2(r, file_, path, "pivot", {0.5f, 0.5f});
    rt.anchoredPosition = ReadVec2(r, file_, path, "position", {});
    rt.sizeDelta = ReadVec2(r, file_, path, "size", {100, 100});
    o.localPosition_.z = ReadNumber(spec, file_, path, "z", 0.0f);
  } else {
    o.localPosition_ = ReadVec3(spec, file_, path, "position", {});
    // A separate "z" wins over the third number of "position": [1, 2, 3] with "z" 5 ends at depth
    // 5, and without "z" it stays 3.
    o.localPosition_.z = ReadNumber(spec, file_, path, "z", o.localPosition_.z);
  }
  if (spec.contains("components")) {
    if (!spec["components"].is_array()) throw SceneError(file_, path, "'components' must be a list");
    for (const json& c : spec["components"]) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        throw SceneError(file_, path, "a component needs a \"type\"");
      const std::string typeName = c["type"].get<std::string>();
      const ComponentType* type = ComponentRegistry::Get().Find(typeName);
      if (!type) throw SceneError(file_, path, "unknown component '" + typeName + "'");
      auto component = type->create();
      // Taken before the move below hands the component to the object; the lists keep this plain
      // pointer and own nothing.
      Component* raw = component.get();
      o.Attach(std::move(component));
      made_.push_back(raw);
      // `&c` points into the caller's document, which therefore has to stay alive and unchanged
      // until ApplyFields has run.
      pending_.push_back({raw, &c, path});
    }
  }
  if (spec.contains("children")) {
    if (!spec["children"].is_array()) throw SceneError(file_, path, "'children' must be a list");
    for (const json& child : spec["children"]) BuildObject(child, &o, path, depth + 1);
  }
  return &o;
}

// The second pass: reads the queued fields in the order the components were made, a parent's
// before its children's. It needs the finished tree, since a field may point to any object under
// `roots`.
void SceneBuilder::ApplyFields(const std::vector<GameObject*>& roots) {
  // Turns a path into an object by trying the roots in order. With a root "Board", "Board" is the
  // root itself and "Board/Deck/Top" asks it for "Deck/Top". If that root has no such child, a
  // later root of the same name is still tried; no match gives an empty reference.
  auto resolve = [&roots](const std::string& path) -> ObjectRef {
    for (GameObject* r : roots) {
      if (path == r->name()) return r;
      if (path.starts_with(r->name() + "/"))
        if (GameObject* found = r->FindPath(path.substr(r->name().size() + 1))) return found;
    }
    return {};
  };
  for (const Pending& p : pending_) {
    JsonFieldReader reader(*p.fields, resolve, file_, p.path, p.component->typeName());
    p.component->SceneFields(reader);
    // Has to follow SceneFields, which does the reading this check is about.
    reader.CheckAllUsed();
    // Bindings can be checked only now, after SceneFields has run on the button.
    if (auto* button = dynamic_cast<Button*>(p.component))
      for (const auto& binding : button->onClick) CheckBinding(binding, file_, p.path);
  }
}

// The half-built objects go like any destroyed ones, their memory at the end of the frame:
// a template may be loaded from a flow whose own object was destroyed in this frame.
void SceneBuilder::Fail() {
  for (GameObject* r : created_) world_.Destroy(r);
}

std::vector<GameObject*> SceneBuilder::BuildScene(const json& doc, std::vector<Component*>& made) {
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
    throw SceneError(file_, "", "a scene needs an \"objects\" list");
  std::vector<GameObject*> roots;
  try {
    for (const json& spec : doc["objects"]) roots.push_back(BuildObject(spec, nullptr, "", 1));
    ApplyFields(roots);
  } catch (const SceneError&) {
    // A SceneError already names its place and passes on unchanged; other exceptions, below, are
    // wrapped so that the caller still learns the file.
    Fail();
    throw;
  } catch (const std::exception& e) {
    Fail();
    throw SceneError(file_, "", e.what());
  }
  // Reached only on success: when the build throws, the caller's list is left as it was.
  made = made_;
  return roots;
}

GameObject* SceneBuilder::BuildTemplate(const json& doc) {
  if (!doc.is_object() || !doc.contains("object"))
    throw SceneError(file_, "", "a template needs an \"object\"");
  // Set before BuildObject, which copies the mark to each object it creates.
  template_ = true;
  std::vector<GameObject*> roots;
  try {
    // Templates stand outside the scene: not a root, not found, not drawn.
    GameObject* t = BuildObject(doc["object"], nullptr, "", 1);
    world_.roots_.erase(std::remove(world_.roots_.begin(), world_.roots_.end(), t), world_.roots_.end());
    // The template's own root is the only one, so paths in its fields resolve inside the template
    // and cannot reach objects of the scene.
    roots.push_back(t);
    ApplyFields(roots);
    return t;
  } catch (const SceneError&) {
    Fail();
    throw;
  } catch (const std::exception& e) {
    Fail();
    throw SceneError(file_, "", e.what());
  }
}

}  // namespace engine
