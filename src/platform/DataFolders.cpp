/*
 * Picks the scene and asset folders by trying an environment variable, then a place relative to
 * the executable, then paths fixed at build time. Only the second is checked for existence.
 */
#include "platform/DataFolders.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

std::string ExecutablePath() {
#ifdef __EMSCRIPTEN__
  return {};
#else
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.string();
#endif
}

DataFolders FindDataFolders(std::string_view app) {
  std::string variable;
  // toupper is undefined for negative values, hence the unsigned cast.
  for (char c : app) variable += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  variable += "_DATA_DIR";
  // An empty variable counts as unset.
  if (const char* dir = std::getenv(variable.c_str()); dir && *dir)
    return {std::string(dir) + "/scenes", std::string(dir) + "/assets"};

  const std::string self = ExecutablePath();
  if (!self.empty()) {
    // The install layout's data folder as seen from its bin folder ("../share"), then the app's.
    const fs::path shared = fs::path(self).parent_path() / SOLITAIRE_DATA_FROM_BIN / app;
    // With an error code, a path that cannot be examined yields false instead of throwing, and the
    // build's folders are used.
    std::error_code error;
    if (fs::is_directory(shared / "scenes", error))
      return {(shared / "scenes").lexically_normal().string(),
              (shared / "assets").lexically_normal().string()};
  }
  return {SOLITAIRE_SCENE_DIR, SOLITAIRE_ASSET_DIR};
}

}  // namespace engine
