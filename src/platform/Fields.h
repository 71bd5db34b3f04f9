#pragma once
// One visitor serves both the scene loader (reading a component's scene-set fields) and the
// state dump (writing a component's state): a component lists its fields once per purpose.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/Resources.h"

namespace engine {

class ObjectRef;

class Fields {
 public:
  virtual ~Fields() = default;
  virtual void Field(std::string_view name, bool& v) = 0;
  virtual void Field(std::string_view name, int& v) = 0;
  virtual void Field(std::string_view name, float& v) = 0;
  virtual void Field(std::string_view name, std::string& v) = 0;
  virtual void Field(std::string_view name, Vec2& v) = 0;
  virtual void Field(std::string_view name, Vec3& v) = 0;
  virtual void Field(std::string_view name, Color& v) = 0;
  virtual void Field(std::string_view name, Sprite& v) = 0;
  virtual void Field(std::string_view name, AudioClip& v) = 0;
  virtual void Field(std::string_view name, ObjectRef& v) = 0;
  virtual void Field(std::string_view name, std::vector<ObjectRef>& v) = 0;
  virtual void Field(std::string_view name, std::vector<std::string>& v) = 0;
  virtual void Field(std::string_view name, std::vector<std::vector<std::string>>& v) = 0;
  virtual void Field(std::string_view name, std::map<std::string, std::vector<std::string>>& v) = 0;
  // Dump only: a value computed for the occasion.
  void Value(std::string_view name, bool v) { Field(name, v); }
  void Value(std::string_view name, int v) { Field(name, v); }
  void Value(std::string_view name, float v) { Field(name, v); }
  void Value(std::string_view name, std::string v) { Field(name, v); }
};

// Where a component writes its part of the state dump: a member of its own ("klondike"),
// or an entry of a group keyed by its object's name ("cards" → "SA").
class StateDump {
 public:
  virtual ~StateDump() = default;
  virtual Fields& Member(std::string_view key) = 0;
  virtual Fields& Entry(std::string_view group, std::string_view name) = 0;
};

}  // namespace engine
