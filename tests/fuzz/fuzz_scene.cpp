// A scene file, read from the scene folder and built as the game loads a scene: either
// refused with an error naming the file, or built and played for a few frames. The shipped
// templates lie beside it, so a scene may instance them as the game's do.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "FuzzCheck.h"
#include "platform/headless/HeadlessGame.h"
#include "shell/Global.h"
#include "shell/Keeper.h"

namespace {

// A scene folder of the fuzzer's own, gone when it exits: the shipped templates, and the
// scene under test.
struct Folder {
  Folder()
      : path(std::filesystem::temp_directory_path() /
             ("solitaire-fuzz-scene-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
    std::filesystem::remove(path / "Templates");
    std::filesystem::create_directory_symlink(std::filesystem::path(SOLITAIRE_SCENE_DIR) / "Templates",
                                              path / "Templates");
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

const std::filesystem::path& SceneFolder() {
  static const Folder folder;
  return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(SceneFolder() / "Fuzz.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  shell::Keeper::Reset();
  Global::Reset();
  engine::HeadlessGame game({1080, 1920, 420}, SceneFolder().string());
  if (!game.Load("Scenes/Fuzz")) {
    fuzz::Check(game.world.lastError().find("Fuzz.json") != std::string::npos,
                "a refused scene names its file: " + game.world.lastError());
    return 0;
  }
  for (int i = 0; i < 3; ++i) game.Frame();
  (void)game.world.BuildDrawList();
  return 0;
}
