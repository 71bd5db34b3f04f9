#pragma once
// Turns scene and template documents into objects, with errors naming file and object.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Object.h"

namespace engine {

class World;

class SceneBuilder {
 public:
  SceneBuilder(World& world, std::string file) : world_(world), file_(std::move(file)) {}
  // The roots of a scene document {"objects": [...]}; `made` gets every component.
  std::vector<GameObject*> BuildScene(const nlohmann::json& doc, std::vector<Component*>& made);
  // A template document {"object": {...}}: a live object outside the scene.
  GameObject* BuildTemplate(const nlohmann::json& doc);

 private:
  struct Pending {
    Component* component;
    const nlohmann::json* fields;
    std::string path;
  };
  // Objects nest at most this deep; a deeper document is refused before it can exhaust the stack.
  static constexpr int kMaxDepth = 64;

  GameObject* BuildObject(const nlohmann::json& spec, GameObject* parent, const std::string& parentPath,
                          int depth);
  void ApplyFields(const std::vector<GameObject*>& roots);
  void Fail();

  World& world_;
  std::string file_;
  std::vector<Pending> pending_;
  std::vector<Component*> made_;
  std::vector<GameObject*> created_;
  bool template_ = false;
};

}  // namespace engine
