// The shuffle, the deal and the table's set-up.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "KlondikeTable.h"
#include "platform/Components.h"
#include "platform/Resources.h"
#include "support/SceneFile.h"

using namespace klondike_test;

namespace {

// The generator that always draws n − 1 leaves the deck as generated: spades to hearts, ace
// to king, and the deal takes its cards from the end.
void UseLastDraws() {
  // With an empty script every draw falls back to the last index, so each shuffle step swaps a
  // card with itself. The factory has to be in place before Open, because the shuffle draws its
  // numbers then.
  engine::Application::SetRandomFactory([] { return std::make_unique<ScriptedRandom>(std::vector<int>{}); });
}

// Counts cards that exist as scene objects. Cards in the stock are held by name and have none, so
// a finished deal gives 28, and one card turned from the stock makes it 29.
int CardObjects(const engine::World& world) {
  return static_cast<int>(world.FindObjectsOfType<KlondikeCard>().size());
}

}  // namespace

TEST(KlondikeDeal, DrawingTheLastEveryTimeLeavesTheDeckInGeneratedOrder) {
  Table t(Global::eMode::EASY);
  UseLastDraws();
  t.Open();
  const Lines expected{{{"HK"},
                        {"HQ", "H6"},
                        {"HJ", "H5", "CK"},
                        {"H10", "H4", "CQ", "C8"},
                        {"H9", "H3", "CJ", "C7", "C4"},
                        {"H8", "H2", "C10", "C6", "C3", "CA"},
                        {"H7", "HA", "C9", "C5", "C2", "DK", "DQ"}}};
  for (int k = 0; k < 7; ++k)
    EXPECT_EQ(t.table()->tableau(k), expected[static_cast<std::size_t>(k)]) << "line " << k;
  // The lines take 1 + 2 + … + 7 = 28 cards, so the first 24 of the 52 stay behind in their
  // generated order.
  Names stock(AllNames().begin(), AllNames().begin() + 24);  // SA … SK, DA … DJ
  EXPECT_EQ(t.table()->stock(), stock);
  EXPECT_TRUE(t.table()->waste().empty());
  for (const char* m : {"S", "D", "C", "H"}) EXPECT_TRUE(t.table()->foundation(m).empty());
}

TEST(KlondikeDeal, EveryCardLiesAtItsPlaceWithItsFlags) {
  Table t(Global::eMode::EASY);
  t.Open();
  Klondike& k = *t.table();
  EXPECT_FALSE(k.isMoving);
  EXPECT_FALSE(k.isCleared);
  EXPECT_EQ(CardObjects(t.game.world), 28);
  EXPECT_EQ(t.Count("cardMove"), 7);  // one per line, as its top card turns up
  // Starts with the stock's names and gains each line's cards below. 24 + 28 names make 52
  // distinct ones only if no card is dealt twice or lost.
  std::set<std::string> names(k.stock().begin(), k.stock().end());
  EXPECT_EQ(k.stock().size(), 24u);
  for (int line = 0; line < 7; ++line) {
    const Names& cards = k.tableau(line);
    ASSERT_EQ(cards.size(), static_cast<std::size_t>(line + 1));
    const engine::GameObject* slot = t.obj("Line/Line" + std::to_string(line));
    const engine::Vec3 anchor = slot->position();
    for (std::size_t d = 0; d < cards.size(); ++d) {
      SCOPED_TRACE(cards[d]);
      names.insert(cards[d]);
      const engine::GameObject* o = t.card(cards[d]);
      ASSERT_NE(o, nullptr);
      const engine::Vec3 p = o->position();
      EXPECT_FLOAT_EQ(p.x, anchor.x);
      EXPECT_NEAR(p.y, anchor.y - 45.0f * static_cast<float>(d), 1e-3);
      // The factor is d + 1, so even the first card stands 0.01 off the slot and the seventh 0.07.
      // The tolerance must stay well under that 0.01 step, or two cards at one depth would pass.
      EXPECT_NEAR(p.z, anchor.z - 0.01f * static_cast<float>(d + 1), 1e-5);
      EXPECT_EQ(o->parent(), slot);
      const KlondikeCard& c = *o->GetComponent<KlondikeCard>();
      // Right after a deal the face-up card and the last card of a line are the same one, so a
      // single value checks both flags.
      const bool top = d + 1 == cards.size();
      EXPECT_EQ(c.place, "line");
      EXPECT_EQ(c.front, top);
      EXPECT_EQ(c.last, top);
      EXPECT_EQ(o->tag(), "Card");
    }
  }
  EXPECT_EQ(names.size(), 52u);
}

TEST(KlondikeDeal, TheTableIsBusyUntilTheLastCardIsMade) {
  Table t(Global::eMode::EASY);
  // Loads the scene directly, since Open returns with the deal already finished and the steps in
  // between could not be watched.
  ASSERT_TRUE(t.game.Load("Scenes/Klondike/Game"));
  int frames = 0, previous = 0;
  for (; frames < 120; ++frames) {
    t.game.Frame();
    const int made = CardObjects(t.game.world);
    EXPECT_LE(made - previous, 1) << "one card per 10 ms step";
    previous = made;
    // The flag has to drop in the very frame that shows the 28th card, neither earlier nor later.
    EXPECT_EQ(t.table()->isMoving, made < 28) << "frame " << frames;
    // Goes on past frame 40 even when the deal is done, to see that no 29th card follows and the
    // flag stays down. A deal that stalls runs into the 120-frame limit and fails the count below.
    if (made == 28 && frames > 40) break;
  }
  EXPECT_EQ(previous, 28);
}

TEST(KlondikeDeal, TheBackShowsTheDifficulty) {
  for (auto [mode, back] : {std::pair{Global::eMode::EASY, "easy"}, std::pair{Global::eMode::HARD, "hard"}}) {
    SCOPED_TRACE(back);
    Table t(mode);
    t.Open();
    EXPECT_EQ(t.obj("Deck/PileButton")->GetComponent<engine::Image>()->sprite->name, back);
    const auto* faceDown = t.card(t.table()->tableau(6).front())->GetComponent<engine::SpriteRenderer>();
    ASSERT_TRUE(faceDown->sprite);
    EXPECT_EQ(faceDown->sprite->name, back);
    const std::string topName = t.table()->tableau(6).back();
    EXPECT_EQ(t.card(topName)->GetComponent<engine::SpriteRenderer>()->sprite->name, topName);
  }
}

TEST(KlondikeDeal, TheStockTurnsWhileTheDealRuns) {
  Table t(Global::eMode::EASY);
  ASSERT_TRUE(t.game.Load("Scenes/Klondike/Game"));
  // Long enough for the deal to start, too short for 28 steps of 10 ms; the assertion below makes
  // sure the press really lands during the deal.
  t.game.Run(0.1);
  ASSERT_TRUE(t.table()->isMoving);
  ASSERT_TRUE(t.Press("Deck/PileButton"));
  t.game.Run(1.0);
  EXPECT_EQ(t.table()->waste().size(), 1u);
  EXPECT_EQ(t.table()->stock().size(), 23u);
  EXPECT_EQ(CardObjects(t.game.world), 29);
  EXPECT_FALSE(t.table()->isMoving);
}

// Restarts while a deal runs, pressed again and again or run twice in one frame, leave one
// table: the newest deal alone makes its 28 cards.
TEST(KlondikeDeal, OverlappingRestartsLeaveOneTable) {
  Table t(Global::eMode::EASY);
  ASSERT_TRUE(t.game.Load("Scenes/Klondike/Game"));
  t.game.Run(0.15);
  ASSERT_TRUE(t.Press("RestartBottomButton"));
  t.game.Run(0.05);
  auto* restart = t.obj("RestartBottomButton")->GetComponent<engine::Button>();
  // No frame runs between these two calls, so the second restart meets the first before its deal
  // has made a step.
  restart->Press();
  restart->Press();
  for (int frame = 0; frame < 90; ++frame) {
    t.game.Frame();
    // Checked in each frame, because two deals running side by side, or cards left from an older
    // one, could exceed 28 for a moment and be gone by the end.
    EXPECT_LE(CardObjects(t.game.world), 28);
  }
  Klondike& k = *t.table();
  EXPECT_FALSE(k.isMoving);
  EXPECT_EQ(CardObjects(t.game.world), 28);
  // A multiset keeps duplicates: its size of 52 counts the cards, and the set built from it below
  // shows that they are 52 different ones.
  std::multiset<std::string> names(k.stock().begin(), k.stock().end());
  for (int line = 0; line < 7; ++line) {
    EXPECT_EQ(k.tableau(line).size(), static_cast<std::size_t>(line + 1));
    names.insert(k.tableau(line).begin(), k.tableau(line).end());
  }
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 52u);
  EXPECT_EQ(names.size(), 52u);
}

// Leaving the table while it deals: the deal dies with the table and touches nothing of the
// next scene.
TEST(KlondikeDeal, LeavingTheSceneEndsTheDeal) {
  const nlohmann::json empty = {
      {"objects", {{{"name", "Main Camera"}, {"components", {{{"type", "Camera"}}}}}}}};
  for (double leaveAt : {0.05, 0.3}) {
    SCOPED_TRACE(leaveAt);
    Table t(Global::eMode::EASY);
    t.game.scenes.AddScene("Scenes/Test/Empty", empty);
    ASSERT_TRUE(t.game.Load("Scenes/Klondike/Game"));
    t.game.Run(leaveAt);
    t.game.world.LoadScene("Scenes/Test/Empty");
    // Gives a step left over from the old scene time to fire before the checks.
    t.game.Run(1.0);
    EXPECT_EQ(t.game.world.scenePath(), "Scenes/Test/Empty");
    EXPECT_EQ(t.table(), nullptr);
    EXPECT_EQ(t.game.world.pendingDelays(), 0u);
  }
}

namespace {

// A scratch folder of this process, gone with the test however it ends.
struct ScratchDir {
  // The process id keeps parallel runs apart, and a leftover folder of the same name is cleared
  // first. The folder itself is not created here; the tests do that when they fill it.
  explicit ScratchDir(const std::string& name)
      : path(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()))) {
    std::filesystem::remove_all(path);
  }
  ~ScratchDir() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

bool Logged(const std::vector<std::string>& log, const std::string& part) {
  for (const auto& line : log)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(KlondikeDeal, AMissingSceneObjectIsLoggedAndTheTableStaysStill) {
  const std::vector<std::pair<std::string, std::string>> cases{{"Wrapper", "UI element 'Wrapper'"},
                                                               {"PileButton", "object 'Deck/PileButton'"},
                                                               {"SuitH", "object 'Suit/SuitH'"},
                                                               {"Line3", "object 'Line/Line3'"},
                                                               {"AlertCanvas", "object 'AlertCanvas'"},
                                                               {"Modal", "object 'AlertCanvas/Modal'"},
                                                               {"Panel", "object 'AlertCanvas/Modal/Panel'"},
                                                               {"Main Camera", "camera"}};
  for (const auto& [object, message] : cases) {
    SCOPED_TRACE(object);
    Table t(Global::eMode::EASY);
    // Read afresh for each case, so that one removal does not carry over into the next.
    nlohmann::json scene = scene_file::Shipped("Klondike/Game");
    ASSERT_TRUE(scene_file::RemoveNamed(scene["objects"], object));
    t.game.scenes.AddScene("Scenes/Klondike/Game", scene);
    ASSERT_TRUE(t.game.Load("Scenes/Klondike/Game"));
    t.game.Run(1.0);
    EXPECT_TRUE(Logged(t.game.platform.log, "Klondike: the scene has no " + message))
        << t.game.platform.log.size();
    ASSERT_NE(t.table(), nullptr);
    EXPECT_FALSE(t.table()->ready());
    EXPECT_EQ(CardObjects(t.game.world), 0);
    // The buttons that are still there do nothing harmful.
    for (const char* path : {"Deck/PileButton", "RestackButton", "RestartBottomButton"})
      if (auto* o = t.obj(path))
        if (auto* b = o->GetComponent<engine::Button>()) b->Press();
    // A restart that wrongly began a deal would have made cards by now.
    t.game.Run(0.5);
    EXPECT_EQ(CardObjects(t.game.world), 0);
  }
}

TEST(KlondikeDeal, AMissingTemplateIsLogged) {
  // Declared before the game, so it is destroyed after it and the scene folder outlasts its user.
  const ScratchDir scratch("klondike_no_template");
  const auto& dir = scratch.path;
  std::filesystem::create_directories(dir / "Klondike");
  // The scene file is the one thing copied, so the card template cannot be found in this folder.
  std::filesystem::copy_file(std::string(SOLITAIRE_SCENE_DIR) + "/Klondike/Game.json",
                             dir / "Klondike/Game.json", std::filesystem::copy_options::overwrite_existing);
  Global::Reset();
  engine::HeadlessGame game({1080, 1920, 420}, dir.string());
  ASSERT_TRUE(game.Load("Scenes/Klondike/Game"));
  game.Run(1.0);
  EXPECT_TRUE(Logged(game.platform.log, "Klondike: the scene has no card template 'KlondikeCard'"));
  EXPECT_TRUE(game.world.FindObjectsOfType<KlondikeCard>().empty());
}

// A face the art lacks leaves that card blank and the game goes on.
TEST(KlondikeDeal, AMissingFaceIsLoggedAndTheGameGoesOn) {
  const std::string assets = engine::Resources::Get().assetDir();
  const ScratchDir scratch("klondike_no_face");
  const auto& dir = scratch.path;
  std::filesystem::copy(assets, dir, std::filesystem::copy_options::recursive);
  {
    std::ifstream in(dir / "sprites/cardfront.json");
    nlohmann::json doc = nlohmann::json::parse(in);
    auto& sprites = doc["sprites"];
    for (auto it = sprites.begin(); it != sprites.end(); ++it)
      if ((*it)["name"] == "CA") {
        // Erasing invalidates the iterator, so the loop must end here.
        sprites.erase(it);
        break;
      }
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game reads it.
    std::ofstream(dir / "sprites/cardfront.json") << doc.dump();
  }
  engine::Resources::Get().SetAssetDir(dir.string());
  struct Restore {
    std::string dir;
    // The asset folder is shared by the whole process. This runs before the scratch folder is
    // deleted, also when an assertion leaves the test early, so later tests do not look in a
    // folder that is gone.
    ~Restore() { engine::Resources::Get().SetAssetDir(dir); }
  } restore{assets};
  {
    Table t(Global::eMode::EASY);
    UseLastDraws();  // CA tops line 5
    t.Open();
    EXPECT_TRUE(Logged(t.game.platform.log, "Klondike: no sprite 'CA' in the set 'cardfront'"));
    EXPECT_FALSE(t.card("CA")->GetComponent<engine::SpriteRenderer>()->sprite);
    // The ace still goes to its foundation, because the move depends on the card's name and not on
    // its picture.
    ASSERT_TRUE(t.Tap("CA"));
    t.Settle();
    EXPECT_EQ(t.table()->foundation("C"), Names{"CA"});
  }
}
