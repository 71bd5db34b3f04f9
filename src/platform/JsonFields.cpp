/*
 * Moves component fields between JSON and typed members. In the reader, each Field overload finds
 * its key through Take, checks the kind of value, converts it and assigns it; an absent key leaves
 * the member as it was. Rejected values go to Fail, which throws SceneError. Take also notes the
 * names it found, so CheckAllUsed gives a true answer only after the component's fields have been
 * visited. The writer overloads here reduce sprites, clips and objects to their names.
 */
#include "platform/JsonFields.h"

#include "platform/Scene.h"

namespace engine {

using nlohmann::json;

JsonFieldReader::JsonFieldReader(const json& fields, Resolver resolve, std::string file, std::string object,
                                 std::string type)
    : fields_(fields),
      resolve_(std::move(resolve)),
      file_(std::move(file)),
      object_(std::move(object)),
      type_(std::move(type)) {}

// Null means the key is absent. Otherwise the pointer leads into fields_, and the name counts as
// used even if its value is then refused.
const json* JsonFieldReader::Take(std::string_view name) {
  auto it = fields_.find(name);
  if (it == fields_.end()) return nullptr;
  used_.emplace(name);
  return &*it;
}

// Builds messages such as "Door.speed: expected a number" for type "Door" and field "speed". It
// always throws, so callers go on after a failed check without a return.
void JsonFieldReader::Fail(std::string_view name, const std::string& what) const {
  throw SceneError(file_, object_, type_ + "." + std::string(name) + ": " + what);
}

// Run this after the last Field call; earlier, keys that are still to be read would be reported as
// unknown. The key "type" passes without a field taking it.
void JsonFieldReader::CheckAllUsed() const {
  for (auto it = fields_.begin(); it != fields_.end(); ++it)
    if (it.key() != "type" && !used_.contains(it.key()))
      throw SceneError(file_, object_, type_ + " has no field '" + it.key() + "'");
}

// Both bounds are inclusive. Callers index the result without a check, relying on at least min
// entries.
std::vector<float> JsonFieldReader::Numbers(std::string_view name, const json& j, std::size_t min,
                                            std::size_t max) const {
  if (!j.is_array() || j.size() < min || j.size() > max)
    Fail(name, "expected " + std::to_string(min) + " to " + std::to_string(max) + " numbers");
  std::vector<float> out;
  for (const auto& n : j) {
    if (!n.is_number()) Fail(name, "expected numbers");
    out.push_back(n.get<float>());
  }
  return out;
}

void JsonFieldReader::Field(std::string_view name, bool& v) {
  if (auto* j = Take(name)) {
    if (!j->is_boolean()) Fail(name, "expected true or false");
    v = j->get<bool>();
  }
}
void JsonFieldReader::Field(std::string_view name, int& v) {
  if (auto* j = Take(name)) {
    // A number written as 3.0 is stored as floating point by the JSON library and is refused here.
    if (!j->is_number_integer()) Fail(name, "expected a whole number");
    v = j->get<int>();
  }
}
void JsonFieldReader::Field(std::string_view name, float& v) {
  if (auto* j = Take(name)) {
    // Whole numbers pass too, so 2 is as good as 2.0.
    if (!j->is_number()) Fail(name, "expected a number");
    v = j->get<float>();
  }
}
void JsonFieldReader::Field(std::string_view name, std::string& v) {
  if (auto* j = Take(name)) {
    if (!j->is_string()) Fail(name, "expected a text");
    v = j->get<std::string>();
  }
}
void JsonFieldReader::Field(std::string_view name, Vec2& v) {
  if (auto* j = Take(name)) {
    auto n = Numbers(name, *j, 2, 2);
    v = {n[0], n[1]};
  }
}
void JsonFieldReader::Field(std::string_view name, Vec3& v) {
  if (auto* j = Take(name)) {
    auto n = Numbers(name, *j, 3, 3);
    v = {n[0], n[1], n[2]};
  }
}
void JsonFieldReader::Field(std::string_view name, Color& v) {
  if (auto* j = Take(name)) {
    // [r, g, b] or [r, g, b, a], in 0..255 like a paint program.
    auto n = Numbers(name, *j, 3, 4);
    // Three numbers mean opaque: [255, 51, 0] becomes {1, 0.2, 0, 1}.
    v = {n[0] / 255.0f, n[1] / 255.0f, n[2] / 255.0f, n.size() == 4 ? n[3] / 255.0f : 1.0f};
  }
}
void JsonFieldReader::Field(std::string_view name, Sprite& v) {
  if (auto* j = Take(name)) {
    // An explicit null clears the sprite, while an absent key keeps the one already set.
    if (j->is_null()) {
      v = nullptr;
      return;
    }
    if (!j->is_string()) Fail(name, "expected a sprite as \"set/name\"");
    v = Resources::Get().FindSprite(j->get<std::string>());
    if (!v) Fail(name, "unknown sprite '" + j->get<std::string>() + "'");
  }
}
void JsonFieldReader::Field(std::string_view name, AudioClip& v) {
  if (auto* j = Take(name)) {
    // There is no null case for clips: null is not a string, so it ends in Fail.
    if (!j->is_string()) Fail(name, "expected a clip name");
    v = Resources::Get().Clip(j->get<std::string>());
    if (!v) Fail(name, "unknown clip '" + j->get<std::string>() + "'");
  }
}
void JsonFieldReader::Field(std::string_view name, ObjectRef& v) {
  if (auto* j = Take(name)) {
    if (j->is_null()) {
      v = ObjectRef();
      return;
    }
    if (!j->is_string()) Fail(name, "expected an object path");
    // The path's meaning is up to the resolver passed to the constructor; an empty handle from it
    // counts as an error.
    v = resolve_(j->get<std::string>());
    if (!v) Fail(name, "no object at '" + j->get<std::string>() + "'");
  }
}
void JsonFieldReader::Field(std::string_view name, std::vector<ObjectRef>& v) {
  if (auto* j = Take(name)) {
    if (!j->is_array()) Fail(name, "expected a list of object paths");
    // The list replaces the old entries rather than adding to them. A bad entry throws midway,
    // with the earlier ones already stored.
    v.clear();
    for (const auto& p : *j) {
      // Null is accepted for a single reference but not as an entry of a list.
      if (!p.is_string()) Fail(name, "expected a list of object paths");
      ObjectRef r = resolve_(p.get<std::string>());
      if (!r) Fail(name, "no object at '" + p.get<std::string>() + "'");
      v.push_back(r);
    }
  }
}
void JsonFieldReader::Field(std::string_view name, std::vector<std::string>& v) {
  if (auto* j = Take(name)) {
    // A lone text is short for a list of one: "a" gives {"a"}.
    if (j->is_string()) {
      v = {j->get<std::string>()};
      return;
    }
    if (!j->is_array()) Fail(name, "expected a list of texts");
    v.clear();
    for (const auto& s : *j) {
      if (!s.is_string()) Fail(name, "expected a list of texts");
      v.push_back(s.get<std::string>());
    }
  }
}
void JsonFieldReader::Field(std::string_view name, std::vector<std::vector<std::string>>& v) {
  if (auto* j = Take(name)) {
    // The library checks the nested shape while converting; its exception is turned into a
    // SceneError that names the field.
    try {
      v = j->get<std::vector<std::vector<std::string>>>();
    } catch (const json::exception&) { Fail(name, "expected lists of texts"); }
  }
}
void JsonFieldReader::Field(std::string_view name, std::map<std::string, std::vector<std::string>>& v) {
  if (auto* j = Take(name)) {
    try {
      v = j->get<std::map<std::string, std::vector<std::string>>>();
    } catch (const json::exception&) { Fail(name, "expected a map of lists of texts"); }
  }
}

void JsonFieldWriter::Field(std::string_view name, Sprite& v) {
  out_[std::string(name)] = v ? json(v->name) : json(nullptr);
}
void JsonFieldWriter::Field(std::string_view name, AudioClip& v) {
  out_[std::string(name)] = v ? json(v->name) : json(nullptr);
}
// Writes the object's own name, not its path, so two objects with the same name look alike in the
// dump.
void JsonFieldWriter::Field(std::string_view name, ObjectRef& v) {
  out_[std::string(name)] = v ? json(v->name()) : json(nullptr);
}
void JsonFieldWriter::Field(std::string_view name, std::vector<ObjectRef>& v) {
  // Starting from an explicit array makes an empty list come out as [] rather than null. Empty
  // handles stay in as null, so positions match the vector.
  json list = json::array();
  for (auto& r : v) list.push_back(r ? json(r->name()) : json(nullptr));
  out_[std::string(name)] = list;
}

}  // namespace engine
