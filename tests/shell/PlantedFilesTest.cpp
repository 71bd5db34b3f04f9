// The data folder against what another local user may plant in it: a link, a pipe, a socket,
// a folder or a device in place of each document the game keeps and of the temporary it
// writes one through, before the game starts and while it runs. Nothing outside the folder
// changes, the game never waits on one, a planted document is set aside with one log line,
// and what the game keeps afterwards is plain files. The folders and files the game makes
// are the player's alone whatever the umask.
#include <gtest/gtest.h>

#ifndef __EMSCRIPTEN__
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Storage.h"
#include "platform/headless/HeadlessGame.h"
#include "shell/Global.h"
#include "shell/Keeper.h"

namespace {

namespace fs = std::filesystem;

enum class Plant { kLinkToMissing, kLinkToFile, kPipe, kSocket, kFolder, kDevice };
enum class When { kAtStart, kWhileRunning };

const char* NameOf(Plant plant) {
  switch (plant) {
    case Plant::kLinkToMissing:
      return "LinkToMissing";
    case Plant::kLinkToFile:
      return "LinkToFile";
    case Plant::kPipe:
      return "Pipe";
    case Plant::kSocket:
      return "Socket";
    case Plant::kFolder:
      return "Folder";
    case Plant::kDevice:
      return "Device";
  }
  return "";
}

// The documents a player's session reads and writes, each also as the temporary a run of
// this process would have written it through before its name could not be guessed.
const std::vector<std::string>& Targets() {
  static const std::vector<std::string> targets = [] {
    std::vector<std::string> names;
    for (const char* document : {"settings.json", "statistics.json", "klondike-easy.json"}) {
      names.push_back(document);
      names.push_back(std::string(document) + ".tmp." + std::to_string(::getpid()));
    }
    return names;
  }();
  return targets;
}

bool IsTemporary(const std::string& name) { return name.find(".tmp.") != std::string::npos; }

// A data folder and, beside it, a folder the game must never touch: one file of the
// player's and the path a link may name before anything is there.
class Folders {
 public:
  Folders() {
    static int next = 0;
    root_ =
        fs::temp_directory_path() / ("planted-" + std::to_string(::getpid()) + "-" + std::to_string(next++));
    fs::remove_all(root_);
    fs::create_directories(outside());
    std::ofstream(outside() / "letter.txt") << "the player's own letter";
  }
  ~Folders() { fs::remove_all(root_); }
  fs::path data() const { return root_ / "data"; }
  fs::path outside() const { return root_ / "outside"; }

  // Every file beside the data folder with its bytes, to tell that nothing there changed.
  std::map<std::string, std::string> Outside() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(outside())) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[entry.path().lexically_relative(outside()).string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return files;
  }

  // False when this machine does not let the test make that kind of thing.
  bool PlantAt(const std::string& name, Plant plant) const {
    const std::string path = (data() / name).string();
    switch (plant) {
      case Plant::kLinkToMissing:
        return ::symlink((outside() / "missing").c_str(), path.c_str()) == 0;
      case Plant::kLinkToFile:
        return ::symlink((outside() / "letter.txt").c_str(), path.c_str()) == 0;
      case Plant::kPipe:
        return ::mkfifo(path.c_str(), 0666) == 0;
      case Plant::kFolder:
        return ::mkdir(path.c_str(), 0777) == 0;
      case Plant::kDevice:
        return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
      case Plant::kSocket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) return false;
        std::strcpy(address.sun_path, path.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) ::close(fd);
        return bound;
      }
    }
    return false;
  }

 private:
  fs::path root_;
};

class PlantedFilesTest : public ::testing::TestWithParam<std::tuple<Plant, When>> {
 protected:
  void TearDown() override {
    shell::Keeper::Reset();
    Global::Reset();
  }
};

// What a player does in one session: the home screen (its settings read), the sound button
// twice (the settings kept), then the Klondike table (its kept game read), a stock turn (the
// game kept), the restart button (the statistics read and kept) and a turn of the new deal.
// `planting` runs once the home screen is up, before anything is kept.
std::vector<std::string> PlaySession(const fs::path& data, const std::function<void()>& planting) {
  engine::FolderStorage storage(data.string());
  std::string why;
  EXPECT_TRUE(storage.Open(why)) << why;
  shell::Keeper::Reset();
  Global::Reset();
  engine::HeadlessGame game;
  game.platform.SetStorage(&storage);
  auto press = [&](const char* path, double settle) {
    engine::GameObject* button = game.world.Find(path);
    EXPECT_TRUE(button && game.TapOn(*button)) << path;
    game.Run(settle);
  };
  EXPECT_TRUE(game.Load("Scenes/Home"));
  game.Run(0.5);
  planting();
  press("MainCanvas/SoundButton", 0.2);
  press("MainCanvas/SoundButton", 0.2);
  Global::SetGame("Klondike");
  Global::SetMode(Global::eMode::EASY);
  EXPECT_TRUE(game.Load("Scenes/Klondike/Game"));
  game.Run(3);
  press("Deck/PileButton", 0.5);
  press("RestartBottomButton", 3);
  press("Deck/PileButton", 0.5);
  std::vector<std::string> keeperLines;
  for (const auto& line : game.platform.log)
    if (line.rfind("Keeper:", 0) == 0) keeperLines.push_back(line);
  return keeperLines;
}

std::optional<nlohmann::json> KeptDocument(const fs::path& path) {
  if (!fs::is_regular_file(fs::symlink_status(path))) return std::nullopt;
  std::ifstream in(path);
  auto parsed = nlohmann::json::parse(in, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

}  // namespace

TEST_P(PlantedFilesTest, NothingOutsideChangesTheGameNeverWaitsAndEachDocumentIsSetAsideOnce) {
  const auto [plant, when] = GetParam();
  for (const std::string& target : Targets()) {
    SCOPED_TRACE(target);
    Folders folders;
    const auto outsideBefore = folders.Outside();
    bool planted = false;
    const std::function<void()> plantIt = [&] { planted = folders.PlantAt(target, plant); };
    if (when == When::kAtStart) {
      fs::create_directories(folders.data());
      plantIt();
    }
    const auto lines =
        PlaySession(folders.data(), when == When::kWhileRunning ? plantIt : std::function<void()>([] {}));
    if (!planted) GTEST_SKIP() << "this machine does not let the test plant " << NameOf(plant);

    EXPECT_EQ(folders.Outside(), outsideBefore) << "the game changed a file outside its folder";
    const std::string document = target.substr(0, target.find(".tmp."));
    const auto naming = std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(document) != std::string::npos;
    });
    std::string said;
    for (const auto& l : lines) said += "\n  " + l;
    if (IsTemporary(target)) {
      EXPECT_TRUE(lines.empty()) << "a planted temporary is no news to the player:" << said;
    } else if (when == When::kAtStart) {
      EXPECT_EQ(naming, 1) << said;
      EXPECT_EQ(lines.size(), 1u) << said;
      EXPECT_NE(said.find("is set aside"), std::string::npos) << said;
    } else {
      EXPECT_LE(lines.size(), 1u) << said;
    }

    // The game in progress and the statistics are kept as plain files that read back.
    const auto kept = KeptDocument(folders.data() / "klondike-easy.json");
    ASSERT_TRUE(kept) << "the game in progress is not kept";
    EXPECT_EQ((*kept)["actions"], nlohmann::json({"turn"}));
    const auto statistics = KeptDocument(folders.data() / "statistics.json");
    ASSERT_TRUE(statistics) << "the statistics are not kept";
    EXPECT_EQ((*statistics)["games"]["Klondike"]["easy"]["played"], 1);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKindAndMoment, PlantedFilesTest,
                         ::testing::Combine(::testing::Values(Plant::kLinkToMissing, Plant::kLinkToFile,
                                                              Plant::kPipe, Plant::kSocket, Plant::kFolder,
                                                              Plant::kDevice),
                                            ::testing::Values(When::kAtStart, When::kWhileRunning)),
                         [](const auto& info) {
                           return std::string(NameOf(std::get<0>(info.param))) +
                                  (std::get<1>(info.param) == When::kAtStart ? "AtStart" : "WhileRunning");
                         });

// Under umask 000 the data folder and the parents the game makes for it are 0700, and every
// file it keeps there is 0600; a folder that was there already keeps its own mode.
TEST(DataFolder, IsThePlayersAloneWhateverTheUmask) {
  Folders folders;
  fs::create_directories(folders.data());
  fs::permissions(folders.data(), fs::perms(0755));
  const fs::path made = folders.data() / "share";
  const fs::path solitaire = made / "solitaire";
  const mode_t old = ::umask(0);
  PlaySession(solitaire, [] {});
  ::umask(old);
  auto mode = [](const fs::path& p) {
    return static_cast<int>(fs::status(p).permissions() & fs::perms::all);
  };
  EXPECT_EQ(mode(folders.data()), 0755);
  EXPECT_EQ(mode(made), 0700);
  EXPECT_EQ(mode(solitaire), 0700);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(solitaire)) {
    ++files;
    EXPECT_EQ(mode(entry.path()), 0600) << entry.path();
  }
  EXPECT_GE(files, 3) << "settings, statistics and the game in progress";
}
#endif
