#pragma once
// The shipped scene files as JSON, for tests that change a scene before they load it: take an
// object out of it, say, to see what the game does without it.
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace scene_file {

// The shipped file at `path` under the scene folder, without its ending ("Klondike/Game",
// "Templates/PyramidCard").
inline nlohmann::json Shipped(const std::string& path) {
  std::ifstream in(std::string(SOLITAIRE_SCENE_DIR) + "/" + path + ".json");
  return nlohmann::json::parse(in);
}

// Takes the first object named `name`, at any depth, out of a list of objects.
inline bool RemoveNamed(nlohmann::json& objects, const std::string& name) {
  for (auto it = objects.begin(); it != objects.end(); ++it) {
    if ((*it)["name"] == name) {
      objects.erase(it);
      return true;
    }
    if (it->contains("children") && RemoveNamed((*it)["children"], name)) return true;
  }
  return false;
}

}  // namespace scene_file
