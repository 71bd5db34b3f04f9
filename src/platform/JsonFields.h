/*
 * Lets one sequence of Field calls serve both directions: given a reader, the calls fill the
 * members from JSON, and given a writer, they copy the members out. Both classes work on a JSON
 * value owned by the caller and hold it by reference, so it must outlive them.
 */
#pragma once
// The two JSON faces of `Fields`: reading scene-set fields, writing the state dump.
#include <functional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Fields.h"
#include "platform/Object.h"

namespace engine {

// Serves one component: its used names and error texts belong to a single set of fields.
class JsonFieldReader final : public Fields {
 public:
  using Resolver = std::function<ObjectRef(const std::string& path)>;
  // Keeps a reference to fields, so don't pass a temporary. The file, object and type texts serve
  // only the error messages.
  JsonFieldReader(const nlohmann::json& fields, Resolver resolve, std::string file, std::string object,
                  std::string type);
  // Throws SceneError naming the first key no field of the component took.
  void CheckAllUsed() const;

  // The overloads leave v untouched when the key is absent, so a component's initial values act as
  // defaults.
  void Field(std::string_view name, bool& v) override;
  void Field(std::string_view name, int& v) override;
  void Field(std::string_view name, float& v) override;
  void Field(std::string_view name, std::string& v) override;
  void Field(std::string_view name, Vec2& v) override;
  void Field(std::string_view name, Vec3& v) override;
  void Field(std::string_view name, Color& v) override;
  void Field(std::string_view name, Sprite& v) override;
  void Field(std::string_view name, AudioClip& v) override;
  void Field(std::string_view name, ObjectRef& v) override;
  void Field(std::string_view name, std::vector<ObjectRef>& v) override;
  void Field(std::string_view name, std::vector<std::string>& v) override;
  void Field(std::string_view name, std::vector<std::vector<std::string>>& v) override;
  void Field(std::string_view name, std::map<std::string, std::vector<std::string>>& v) override;

 private:
  const nlohmann::json* Take(std::string_view name);
  // Being noreturn, it lets the code after a failed check assume that the check passed.
  [[noreturn]] void Fail(std::string_view name, const std::string& what) const;
  std::vector<float> Numbers(std::string_view name, const nlohmann::json& j, std::size_t min,
                             std::size_t max) const;

  const nlohmann::json& fields_;
  Resolver resolve_;
  std::string file_, object_, type_;
  // The names Take has found. Keys of fields_ missing from this set, apart from "type", are what
  // CheckAllUsed rejects.
  std::set<std::string, std::less<>> used_;
};

// Writes under the field's name and replaces an earlier value of the same name. The members come
// in as non-const references because the interface is shared with the reader; they are not
// changed.
class JsonFieldWriter final : public Fields {
 public:
  // The target must be null or an object: indexing by text turns null into an object and throws
  // for other kinds.
  explicit JsonFieldWriter(nlohmann::json& out) : out_(out) {}
  void Field(std::string_view name, bool& v) override { out_[std::string(name)] = v; }
  void Field(std::string_view name, int& v) override { out_[std::string(name)] = v; }
  void Field(std::string_view name, float& v) override { out_[std::string(name)] = v; }
  void Field(std::string_view name, std::string& v) override { out_[std::string(name)] = v; }
  // The braces make a JSON array, [x, y].
  void Field(std::string_view name, Vec2& v) override { out_[std::string(name)] = {v.x, v.y}; }
  void Field(std::string_view name, Vec3& v) override { out_[std::string(name)] = {v.x, v.y, v.z}; }
  // Channels go out as stored, in 0..1, whereas the reader expects 0..255: a red read as 255 is
  // dumped as 1.
  void Field(std::string_view name, Color& v) override { out_[std::string(name)] = {v.r, v.g, v.b, v.a}; }
  void Field(std::string_view name, Sprite& v) override;
  void Field(std::string_view name, AudioClip& v) override;
  void Field(std::string_view name, ObjectRef& v) override;
  void Field(std::string_view name, std::vector<ObjectRef>& v) override;
  void Field(std::string_view name, std::vector<std::string>& v) override { out_[std::string(name)] = v; }
  void Field(std::string_view name, std::vector<std::vector<std::string>>& v) override {
    out_[std::string(name)] = v;
  }
  void Field(std::string_view name, std::map<std::string, std::vector<std::string>>& v) override {
    out_[std::string(name)] = v;
  }

 private:
  nlohmann::json& out_;
};

}  // namespace engine
