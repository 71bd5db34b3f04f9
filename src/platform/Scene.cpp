/*
 * Finds scene and template documents by name and hands out references to the parsed JSON. Both
 * lookups first work out a file name, or a label for a document added in code, then share one
 * loader that tries the added documents, the files parsed earlier and finally the disk. The two
 * listings look only at the folder, so documents added in code do not appear in them.
 */
#include "platform/Scene.h"

#include <filesystem>
#include <optional>

#include "platform/FileBytes.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

// The reference points into a map node and survives later loads. A failed read or parse throws
// before anything is stored, so the next call tries the file again.
const json& SceneLibrary::Load(std::map<std::string, json>& added, const std::string& key,
                               const std::string& file) {
  if (auto it = added.find(key); it != added.end()) return it->second;
  if (auto it = fileCache_.find(file); it != fileCache_.end()) return it->second;
  const std::optional<std::string> text = ReadFileBytes(file);
  if (!text) throw SceneError(file, "", "no such file");
  try {
    return fileCache_.emplace(file, json::parse(*text)).first->second;
  } catch (const json::exception& e) {
    // A syntax error, and also a number too large for a double (1e400), which the parser
    // reports as out of range.
    throw SceneError(file, "", std::string("not valid JSON: ") + e.what());
  }
}

std::string SceneLibrary::SceneFile(const std::string& path) const {
  std::string relative = path;
  // Drops the 7 characters of the prefix: "Scenes/Klondike/Game" and "Klondike/Game" name the same
  // file. Added scenes are still matched by the exact path given.
  if (relative.starts_with("Scenes/")) relative = relative.substr(7);
  return dir_ + "/" + relative + ".json";
}

bool SceneLibrary::HasScene(const std::string& path) const {
  return scenes_.contains(path) || fs::exists(SceneFile(path));
}

const json& SceneLibrary::Scene(const std::string& path, std::string& file) {
  file = SceneFile(path);
  // The label stands in for a file name in error messages; Load finds the added document first and
  // never opens it as a file.
  if (scenes_.contains(path)) file = "<scene " + path + ">";
  return Load(scenes_, path, file);
}

const json& SceneLibrary::Template(const std::string& name, std::string& file) {
  file = dir_ + "/Templates/" + name + ".json";
  if (templates_.contains(name)) file = "<template " + name + ">";
  return Load(templates_, name, file);
}

bool SceneLibrary::HasTemplate(const std::string& name) {
  return templates_.contains(name) || fs::exists(dir_ + "/Templates/" + name + ".json");
}

std::vector<std::string> SceneLibrary::ScenePaths() const {
  std::vector<std::string> paths;
  if (!fs::exists(dir_)) return paths;
  for (const auto& e : fs::recursive_directory_iterator(dir_)) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    auto rel = fs::relative(e.path(), dir_);
    // Only a top-level Templates folder is skipped; one deeper down is listed like other scenes.
    if (rel.begin()->string() == "Templates") continue;
    rel.replace_extension();
    paths.push_back("Scenes/" + rel.generic_string());
  }
  // Directory iteration has no fixed order, so sorting makes the list the same on each run.
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::vector<std::string> SceneLibrary::TemplateNames() const {
  std::vector<std::string> names;
  const fs::path dir = dir_ + "/Templates";
  if (!fs::exists(dir)) return names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace engine
