#pragma once
// Scene and template files: where they live, and the errors that name file and object.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

struct SceneError : std::runtime_error {
  SceneError(const std::string& file, const std::string& object, const std::string& message)
      : std::runtime_error(file + (object.empty() ? "" : ": object '" + object + "'") + ": " + message) {}
};

// "Scenes/Klondike/Game" is <dir>/Klondike/Game.json; template "KlondikeCard" is
// <dir>/Templates/KlondikeCard.json. Documents added in code take precedence (tests).
class SceneLibrary {
 public:
  explicit SceneLibrary(std::string dir = SOLITAIRE_SCENE_DIR) : dir_(std::move(dir)) {}
  void AddScene(std::string path, nlohmann::json doc) { scenes_[std::move(path)] = std::move(doc); }
  void AddTemplate(std::string name, nlohmann::json doc) { templates_[std::move(name)] = std::move(doc); }

  // The parsed document and its file name; throws SceneError when missing or malformed.
  const nlohmann::json& Scene(const std::string& path, std::string& file);
  const nlohmann::json& Template(const std::string& name, std::string& file);
  bool HasTemplate(const std::string& name);
  // Whether the scene was added or its file is there (it may still be malformed).
  bool HasScene(const std::string& path) const;

  // Every scene path and template name the folder holds.
  std::vector<std::string> ScenePaths() const;
  std::vector<std::string> TemplateNames() const;
  const std::string& dir() const { return dir_; }

 private:
  std::string SceneFile(const std::string& path) const;
  const nlohmann::json& Load(std::map<std::string, nlohmann::json>& cache, const std::string& key,
                             const std::string& file);
  std::string dir_;
  std::map<std::string, nlohmann::json> scenes_, templates_;
  std::map<std::string, nlohmann::json> fileCache_;
};

}  // namespace engine
