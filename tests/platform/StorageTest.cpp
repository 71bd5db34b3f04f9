// The kept documents: a folder's files written whole, read back bounded, set aside as .bad;
// names that are not the game's refused; and a writer killed at random moments never leaves
// a broken document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Storage.h"

#ifndef __EMSCRIPTEN__
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary one, removed with the fixture.
class Folder {
 public:
  Folder() {
    // The process id keeps test programs running at once apart, and the counter keeps two fixtures
    // of one program apart. The folder is cleared here but not made, so making it is left to the
    // storage's Open.
    path = fs::temp_directory_path() /
           ("storage-test-" + std::to_string(::getpid()) + "-" + std::to_string(next_++));
    fs::remove_all(path);
  }
  ~Folder() { fs::remove_all(path); }
  // Reads the raw bytes past the storage, to check what really lies on disk. A missing file gives
  // an empty string, not a failure.
  std::string Read(const std::string& file) const {
    std::ifstream in(path / file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path path;

 private:
  static inline int next_ = 0;
};

// A failed Open is reported with EXPECT because ASSERT can only be used in a function that returns
// void. The test then goes on with the storage as it is.
engine::FolderStorage Opened(const Folder& folder) {
  engine::FolderStorage storage(folder.path.string());
  std::string why;
  EXPECT_TRUE(storage.Open(why)) << why;
  return storage;
}

}  // namespace

TEST(FolderStorage, WritesReadsReplacesAndRemoves) {
  Folder folder;
  folder.path /= "deep/er";  // made with its parents
  auto storage = Opened(folder);
  std::string why;
  EXPECT_EQ(storage.Read("settings.json"), std::nullopt);
  ASSERT_TRUE(storage.Write("settings.json", "{\"a\":1}", why)) << why;
  ASSERT_TRUE(storage.Write("settings.json", "{\"a\":2}", why)) << why;
  EXPECT_EQ(storage.Read("settings.json"), "{\"a\":2}");
  // The same bytes seen without the storage: the text is stored as given, with nothing put around
  // it.
  EXPECT_EQ(folder.Read("settings.json"), "{\"a\":2}");
  // Counts every entry of the folder, so two writes of one name must leave exactly one file.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1)
      << "no temporary file stays behind";
  storage.Remove("settings.json");
  EXPECT_EQ(storage.Read("settings.json"), std::nullopt);
}

TEST(FolderStorage, SetsAsideAsBadKeepingTheLastOne) {
  Folder folder;
  auto storage = Opened(folder);
  std::string why;
  ASSERT_TRUE(storage.Write("klondike-easy.json", "first", why));
  ASSERT_TRUE(storage.SetAside("klondike-easy.json", why)) << why;
  // The second round meets a .bad file already in place; setting aside has to replace it rather
  // than fail or keep "first".
  ASSERT_TRUE(storage.Write("klondike-easy.json", "second", why));
  ASSERT_TRUE(storage.SetAside("klondike-easy.json", why)) << why;
  EXPECT_EQ(storage.Read("klondike-easy.json"), std::nullopt);
  EXPECT_EQ(folder.Read("klondike-easy.json.bad"), "second");
  EXPECT_TRUE(storage.SetAside("never-written.json", why)) << "nothing to set aside is no failure";
}

TEST(FolderStorage, ReadsAtMostOneByteOverTheLimit) {
  Folder folder;
  auto storage = Opened(folder);
  std::string why;
  // Writing does not enforce the limit: a document three times as long is accepted, and only
  // reading is bounded.
  ASSERT_TRUE(storage.Write("big.json", std::string(engine::Storage::kMaxBytes * 3, 'x'), why));
  // The one extra byte lets a caller tell a document that is too long from one of exactly
  // kMaxBytes, without the whole file being loaded.
  EXPECT_EQ(storage.Read("big.json")->size(), engine::Storage::kMaxBytes + 1);
}

TEST(FolderStorage, RefusesWhatIsNotADocumentName) {
  Folder folder;
  auto storage = Opened(folder);
  // One name for each way to be refused: empty, climbing out, a subfolder, an absolute path, a
  // leading dot, two dots in a row, a control character, a space, and bytes outside ASCII.
  for (const char* name : {"", "../escape.json", "a/b.json", "/etc/passwd", ".hidden", "x..json", "tab\tname",
                           "name with space", "\xc3\xa9t\xc3\xa9.json"}) {
    SCOPED_TRACE(name);
    std::string why;
    EXPECT_FALSE(engine::IsDocumentName(name));
    // The storage has to refuse the name by itself, whether or not its caller asked IsDocumentName
    // first.
    EXPECT_FALSE(storage.Write(name, "x", why));
    EXPECT_EQ(storage.Read(name), std::nullopt);
  }
  // Where "../escape.json" would have landed had the name simply been joined to the folder.
  EXPECT_FALSE(fs::exists(folder.path.parent_path() / "escape.json"));
  // Several single dots are fine, so a document that was set aside still has a valid name.
  EXPECT_TRUE(engine::IsDocumentName("pyramid-hard.json.bad"));
}

TEST(FolderStorage, OpenFailsWhereNoFolderCanBe) {
  Folder folder;
  fs::create_directories(folder.path);
  // The unnamed stream closes at the end of the statement, so the file exists before Open tries to
  // make a folder beneath it.
  std::ofstream(folder.path / "file") << "x";
  engine::FolderStorage storage((folder.path / "file" / "inside").string());
  std::string why;
  EXPECT_FALSE(storage.Open(why));
  EXPECT_NE(why.find("cannot make the folder"), std::string::npos) << why;
}

TEST(FolderStorage, UserDataFolderFollowsXdgThenHome) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // Copied before the first setenv, which may invalidate what getenv returned. Afterwards the two
  // pointers only tell whether the variable was set.
  const std::string oldXdg = xdg ? xdg : "", oldHome = home ? home : "";
  ::setenv("HOME", "/home/player", 1);
  ::setenv("XDG_DATA_HOME", "/data", 1);
  EXPECT_EQ(engine::FolderStorage::UserDataFolder("solitaire"), "/data/solitaire");
  ::setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
  EXPECT_EQ(engine::FolderStorage::UserDataFolder("solitaire"), "/home/player/.local/share/solitaire");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(engine::FolderStorage::UserDataFolder("solitaire"), "/home/player/.local/share/solitaire");
  // Needs no else: the variable is already unset at this point, which is right if it was unset
  // before the test.
  if (xdg) ::setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
  if (home) ::setenv("HOME", oldHome.c_str(), 1);
  else ::unsetenv("HOME");
}

TEST(MemoryStorage, SetsAsideAsBad) {
  engine::MemoryStorage storage;
  std::string why;
  ASSERT_TRUE(storage.Write("stats.json", "old", why));
  ASSERT_TRUE(storage.SetAside("stats.json", why));
  EXPECT_EQ(storage.Read("stats.json"), std::nullopt);
  // In memory the set-aside text is an ordinary entry under the name with .bad added, so Read
  // finds it.
  EXPECT_EQ(storage.Read("stats.json.bad"), "old");
}

#ifndef __EMSCRIPTEN__
// A child rewrites one document over and over, each time a different size, until it is killed
// after a random wait; whatever moment the kill came, the document is a whole one that parses,
// and opening the folder again clears the temporary file the child left.
TEST(FolderStorage, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewDocument) {
  constexpr int kKills = 300;
  Folder folder;
  auto storage = Opened(folder);
  std::string why;
  // The text depends on the generation alone, so the parent can rebuild exactly what the child
  // wrote from the number it reads back. Generation 0 has 1024 bytes of filler, generation 1 has
  // 7919 + 1024 = 8943.
  auto document = [](int generation) {
    // 1 to 64 KiB, so a kill often lands inside a write.
    const std::string filler((generation * 7919) % (64 * 1024) + 1024, 'x');
    return nlohmann::json{{"generation", generation}, {"filler", filler}}.dump();
  };
  // Generation 0 is there before the first child starts, so a kill that comes before any write
  // still leaves a document to read.
  ASSERT_TRUE(storage.Write("game.json", document(0), why));
  // The fixed seed repeats the same waits in each run; where in a write the kill lands still
  // depends on the system's scheduling.
  std::mt19937 random(20240611);
  int lastSeen = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      engine::FolderStorage writer(folder.path.string());
      std::string ignored;
      // The loop has no end, so the child never returns into the test framework; only the kill
      // stops it. Starting after lastSeen makes the generations rise across children too.
      for (int generation = lastSeen + 1;; ++generation)
        writer.Write("game.json", document(generation), ignored);
    }
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
    ::kill(child, SIGKILL);
    // Waiting reaps the child and makes sure it is gone before the parent reads, so no write runs
    // during the checks.
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto text = storage.Read("game.json");
    ASSERT_TRUE(text) << "after kill " << kill;
    // With exceptions off, a broken text gives a discarded value, and the next check can name the
    // kill that caused it.
    const auto parsed = nlohmann::json::parse(*text, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << "after kill " << kill << ": a broken document";
    const int generation = parsed["generation"];
    // Comparing the whole text also catches a document that parses but mixes two generations.
    ASSERT_EQ(*text, document(generation)) << "after kill " << kill;
    // Equal is allowed: a child killed before its first write was finished leaves the document as
    // it was.
    ASSERT_GE(generation, lastSeen) << "an older document came back";
    lastSeen = generation;
  }
  // Opening again has to come before the listing below, since that is what clears the leftovers of
  // the last killed child.
  ASSERT_TRUE(Opened(folder).Read("game.json"));
  for (const auto& entry : fs::directory_iterator(folder.path))
    EXPECT_EQ(entry.path().filename(), "game.json") << "left behind: " << entry.path();
}
#endif
