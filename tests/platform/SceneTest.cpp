// Scenes and templates from JSON: building, persistence across loads, and clear errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Registry.h"
#include "platform/Resources.h"
#include "platform/TestPrinters.h"
#include "platform/headless/HeadlessGame.h"

namespace {

using engine::GameObject;
using engine::Vec3;
using nlohmann::json;

// Builds scenes and templates from JSON inside a HeadlessGame and checks the world that comes out:
// objects, fields, references, lifetimes and error text. Three small components, registered under
// their kTypeName, are what the JSON refers to; one records what was loaded into it, one keeps its
// object across loads, and one leaves or breaks things while its own code is running. Well-formed
// documents come from TableScene, Named and SceneOf, and the failing ones are mostly TableScene
// with one thing spoiled. The two Leaver counters are shared by the whole process, so a test that
// reads them must first reset g_leaversFreed.
class FieldsHolder : public engine::ComponentOf<FieldsHolder> {
 public:
  static constexpr const char* kTypeName = "TestSceneFields";
  int count = 0;
  std::string label;
  engine::ObjectRef target;
  engine::AudioClip clip;
  engine::Sprite sprite;
  int presses = 0;
  bool awoken = false;
  void Awake() override { awoken = true; }
  // Pairs each JSON key with the member it fills. A key that is not listed here makes the load
  // fail, which the unknown field case relies on, so presses and awoken cannot be set from a
  // scene.
  void SceneFields(engine::Fields& f) override {
    f.Field("count", count);
    f.Field("label", label);
    f.Field("target", target);
    f.Field("clip", clip);
    f.Field("sprite", sprite);
  }
  void OnPressGo() { ++presses; }
};

// Survives scene loads, as the shared sound player and the ad controller do.
class Keeper : public engine::ComponentOf<Keeper> {
 public:
  static constexpr const char* kTypeName = "TestSceneKeeper";
  // Marks the whole object, so its children survive with it; the persistence test looks for
  // Keeper/Child after the next load.
  void Awake() override { world().DontDestroyOnLoad(&gameObject()); }
};

// Counted outside the object because a freed Leaver can no longer be asked anything.
int g_leaversFreed = 0;
// Starts at -1, which no count can be, so an expectation of 0 also shows that the handler ran.
int g_leaversFreedDuringPress = -1;

// Leaves the scene from a button handler and carries on, as a home button does.
class Leaver : public engine::ComponentOf<Leaver> {
 public:
  static constexpr const char* kTypeName = "TestSceneLeaver";
  ~Leaver() override { ++g_leaversFreed; }
  bool isPress = false;
  void OnPressLeave() {
    // Pressed between frames, this swaps the scene before it returns, yet this object's memory
    // must stay until the end of the next frame because the lines below still use it.
    world().LoadScene("Scenes/SceneNext");
    // Copied right after the call: had the load freed this object, the count would already be 1
    // here.
    g_leaversFreedDuringPress = g_leaversFreed;
    isPress = true;  // still our own memory
  }
  // Destroys its own object, then asks for a template that turns out broken.
  void OnPressBreak() {
    // Destroying first leaves this object waiting to be freed while the broken template is cleaned
    // up. A cleanup that freed everything waiting would take the running handler's object along
    // with it.
    world().Destroy(&gameObject());
    broken = world().LoadTemplate("TestBadCard") == nullptr;
    g_leaversFreedDuringPress = g_leaversFreed;
  }
  bool broken = false;
  // Leaves from a flow in the middle of a frame.
  void Update() override {
    if (leaveInUpdate) {
      // Cleared before asking, so the request is made once even when the load has to wait and
      // Update goes on running for many frames.
      leaveInUpdate = false;
      world().LoadScene("Scenes/SceneNext");
      sceneDuringFrame = world().scenePath();
    }
  }
  bool leaveInUpdate = false;
  std::string sceneDuringFrame;
};

// These objects exist for what their constructors do: they register each type, and the handlers it
// offers, before a test runs. A binding such as TestSceneFields.OnPressGo is looked up by these
// names.
const engine::RegisterComponent<FieldsHolder> registerFields{{"OnPressGo", &FieldsHolder::OnPressGo}};
const engine::RegisterComponent<Keeper> registerKeeper;
const engine::RegisterComponent<Leaver> registerLeaver{{"OnPressLeave", &Leaver::OnPressLeave},
                                                       {"OnPressBreak", &Leaver::OnPressBreak}};

// The failing scenes reach into this document by index, so the order matters: object 1 is Table
// with children Pile and Slot, object 2 is MainCanvas with Deck, whose component 1 is the Button.
// Pile's target names Slot, which comes later in the text, so a reference can be resolved only
// once the later objects exist.
json TableScene() {
  return json::parse(R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "size": 512}]},
    {"name": "Table", "tag": "Board", "position": [1, 2, 3], "scale": [2, 2, 1], "children": [
      {"name": "Pile", "active": false, "components": [
        {"type": "TestSceneFields", "count": 3, "label": "stock", "target": "Table/Slot",
         "clip": "cardMove", "sprite": "cardback/easy"}]},
      {"name": "Slot", "position": [10, 0, 0]}]},
    {"name": "MainCanvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Deck", "z": -2,
       "rect": {"anchor": [1, 1], "pivot": [0.5, 0.5], "position": [-60, -90], "size": [100, 140]},
       "components": [
         {"type": "Image", "sprite": "cardback/easy", "color": [255, 255, 255, 255]},
         {"type": "Button", "onClick": ["TestSceneFields.OnPressGo"]}]}]}]})");
}

// In the braces passed as extra, a list made only of pairs that start with a string becomes a JSON
// object, and any other list an array. That is why one component takes three levels: {{"type",
// "X"}} is an object, and one more pair of braces makes it a list of one.
json Named(const std::string& name, json extra = json::object()) {
  extra["name"] = name;
  return extra;
}

// Taking a vector keeps "objects" a JSON array whatever the number of objects.
json SceneOf(std::vector<json> objects) { return {{"objects", objects}}; }

}  // namespace

TEST(Scene, BuildsObjectsFieldsAndReferences) {
  engine::HeadlessGame game;
  game.scenes.AddScene("Scenes/SceneTable", TableScene());
  ASSERT_TRUE(game.Load("Scenes/SceneTable")) << game.world.lastError();
  EXPECT_EQ(game.world.scenePath(), "Scenes/SceneTable");
  // The name is the last part of the path.
  EXPECT_EQ(game.world.sceneName(), "SceneTable");

  GameObject* table = game.world.Find("Table");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->tag(), "Board");
  EXPECT_EQ(table->position(), (Vec3{1, 2, 3}));
  // The parent is at x 1 with scale 2, so Slot's 10 becomes 1 + 2 × 10 = 21, while its zero y and
  // z stay at the parent's 2 and 3.
  EXPECT_EQ(table->FindChild("Slot")->position(), (Vec3{21, 2, 3}));  // local, under a scaled parent
  EXPECT_EQ(game.world.Find("Table/Pile"), nullptr);                  // inactive
  // FindChild does reach an inactive child, where the world's Find does not.
  GameObject* pile = table->FindChild("Pile");
  auto* fields = pile->GetComponent<FieldsHolder>();
  ASSERT_NE(fields, nullptr);
  // Awake has run although Pile is inactive in the scene.
  EXPECT_TRUE(fields->awoken);
  EXPECT_EQ(fields->count, 3);
  EXPECT_EQ(fields->label, "stock");
  EXPECT_EQ(fields->target.get(), table->FindChild("Slot"));
  ASSERT_TRUE(fields->clip);
  EXPECT_EQ(fields->clip->name, "cardMove");
  ASSERT_TRUE(fields->sprite);
  // The sprite's own name is only the part after the slash in cardback/easy.
  EXPECT_EQ(fields->sprite->name, "easy");

  GameObject* deck = game.world.Find("MainCanvas/Deck");
  ASSERT_NE(deck, nullptr);
  ASSERT_NE(deck->rect(), nullptr);
  EXPECT_EQ(deck->rect()->anchorMin, (engine::Vec2{1, 1}));
  EXPECT_EQ(deck->RectSize(), (engine::Vec2{100, 140}));
  // A rect's position has only two numbers, so the depth comes from the separate z key.
  EXPECT_EQ(deck->position().z, -2);
  // The canvas is the camera's view: 576 × 1024 units on a 9:16 phone at camera size 512.
  EXPECT_NEAR(deck->position().x, 1080.0f / 1920 * 1024 / 2 - 60, 1e-3);
  // Anchored to the top right corner, the deck sits 60 in and 90 down from it: x is 288 - 60 = 228
  // and y is 512 - 90 = 422.
  EXPECT_NEAR(deck->position().y, 512 - 90, 1e-3);
  EXPECT_EQ(deck->GetComponent<engine::Image>()->sprite, fields->sprite);  // sets are loaded once
}

// Loads one scene over another, then the first one again, and follows the old objects through
// references taken beforehand.
TEST(Scene, PersistentObjectsSurviveAndTheRestIsDestroyed) {
  engine::HeadlessGame game;
  game.scenes.AddScene("Scenes/SceneFirst",
                       SceneOf({Named("Keeper", {{"components", {{{"type", "TestSceneKeeper"}}}},
                                                 {"children", {Named("Child")}}}),
                                Named("Table", {{"children", {Named("Pile")}}})}));
  game.scenes.AddScene("Scenes/SceneSecond", SceneOf({Named("Home")}));
  ASSERT_TRUE(game.Load("Scenes/SceneFirst"));
  // References are kept instead of pointers because a reference turns false once its object is
  // destroyed, while a pointer would be left dangling.
  const engine::ObjectRef keeper = game.world.Find("Keeper")->ref();
  const engine::ObjectRef table = game.world.Find("Table")->ref();
  const engine::ObjectRef pile = game.world.Find("Table/Pile")->ref();

  ASSERT_TRUE(game.Load("Scenes/SceneSecond"));
  EXPECT_TRUE(keeper);
  EXPECT_NE(game.world.Find("Keeper/Child"), nullptr);
  EXPECT_FALSE(table);
  EXPECT_FALSE(pile);
  EXPECT_NE(game.world.Find("Home"), nullptr);
  game.Run(0.1);
  ASSERT_TRUE(game.Load("Scenes/SceneFirst"));  // its own Keeper comes again: both are there
  EXPECT_TRUE(keeper);
  EXPECT_EQ(game.world.FindObjectsOfType<Keeper>().size(), 2u);
}

// A load asked for in Update must not pull the scene away from under the frame that is running;
// the swap comes within the same Frame call, after the updates.
TEST(Scene, LoadRequestedInAFrameHappensAtItsEnd) {
  engine::HeadlessGame game;
  game.scenes.AddScene("Scenes/SceneLeave",
                       SceneOf({Named("Leaver", {{"components", {{{"type", "TestSceneLeaver"}}}}})}));
  game.scenes.AddScene("Scenes/SceneNext", SceneOf({Named("Next")}));
  ASSERT_TRUE(game.Load("Scenes/SceneLeave"));
  auto* leaver = game.world.Find("Leaver")->GetComponent<Leaver>();
  leaver->leaveInUpdate = true;
  // The leaver pointer belongs to the old scene and must not be used after this call.
  game.Frame();
  EXPECT_EQ(game.world.scenePath(), "Scenes/SceneNext");
  EXPECT_NE(game.world.Find("Next"), nullptr);
  EXPECT_EQ(game.world.Find("Leaver"), nullptr);
}

// A handler that leaves the scene and then touches its own fields must not find them freed,
// even when a test presses the button between frames.
TEST(Scene, LeavingFromAHandlerBetweenFramesKeepsTheHandlerAlive) {
  engine::HeadlessGame game;
  game.scenes.AddScene(
      "Scenes/SceneLeave",
      SceneOf({Named("Leaver", {{"components",
                                 {{{"type", "TestSceneLeaver"}},
                                  {{"type", "Button"}, {"onClick", {"TestSceneLeaver.OnPressLeave"}}}}}})}));
  game.scenes.AddScene("Scenes/SceneNext", SceneOf({Named("Next")}));
  ASSERT_TRUE(game.Load("Scenes/SceneLeave"));
  // Earlier tests have freed Leavers too, so the count starts again from zero here.
  g_leaversFreed = 0;
  // No frame is running, so the new scene is already in place when Press returns; only the old
  // objects' memory waits.
  game.world.Find("Leaver")->GetComponent<engine::Button>()->Press();
  EXPECT_EQ(g_leaversFreedDuringPress, 0);
  EXPECT_EQ(game.world.scenePath(), "Scenes/SceneNext");
  // Find no longer sees the destroyed object, although its memory is still held until the frame
  // below.
  EXPECT_EQ(game.world.Find("Leaver"), nullptr);
  game.Frame();
  EXPECT_EQ(g_leaversFreed, 1);  // freed at the end of the next frame
}

namespace {
// One way to spoil a scene and the error it must give. make is a plain function pointer, so the
// lambdas in the table cannot capture anything.
struct BadScene {
  const char* what;
  json (*make)();
  const char* object;   // named in the message
  const char* message;  // part of the message
};

// Sets one key of the TestSceneFields component on Table/Pile, replacing the value if the key is
// there and adding it if not, so it serves both wrong values and unknown fields.
json WithPileField(const char* key, json value) {
  json s = TableScene();
  s["objects"][1]["children"][0]["components"][0][key] = std::move(value);
  return s;
}
// Replaces the Deck button's onClick list with this single binding.
json WithDeckBinding(const char* binding) {
  json s = TableScene();
  s["objects"][2]["children"][0]["components"][1]["onClick"] = {binding};
  return s;
}

// Each entry spoils one thing, so the message can have only one cause. The object is given by its
// full path from the root, as the error must print it.
const BadScene kBadScenes[] = {
    {"unknown component",
     [] {
       json s = TableScene();
       s["objects"][1]["children"][0]["components"][0]["type"] = "Nope";
       return s;
     },
     "Table/Pile", "unknown component 'Nope'"},
    {"unknown field", [] { return WithPileField("colour", 1); }, "Table/Pile",
     "TestSceneFields has no field 'colour'"},
    {"field of the wrong kind", [] { return WithPileField("count", "three"); }, "Table/Pile",
     "expected a whole number"},
    {"unknown sprite", [] { return WithPileField("sprite", "cardback/nope"); }, "Table/Pile",
     "unknown sprite 'cardback/nope'"},
    {"unknown clip", [] { return WithPileField("clip", "nope"); }, "Table/Pile", "unknown clip 'nope'"},
    {"reference to nothing", [] { return WithPileField("target", "Table/Nowhere"); }, "Table/Pile",
     "no object at 'Table/Nowhere'"},
    {"unknown handler", [] { return WithDeckBinding("TestSceneFields.OnPressNope"); }, "MainCanvas/Deck",
     "unknown handler"},
    {"binding to an unknown type", [] { return WithDeckBinding("Nope.OnPressGo"); }, "MainCanvas/Deck",
     "unknown component"},
    {"binding without a type", [] { return WithDeckBinding("OnPressGo"); }, "MainCanvas/Deck",
     "not Type.Handler"},
    {"unknown object key",
     [] {
       json s = TableScene();
       s["objects"][1]["colour"] = "green";
       return s;
     },
     "Table", "unknown key 'colour'"},
    {"object without a name",
     [] {
       // Slot has no name left to be reported by, so the error is expected to name its parent,
       // Table.
       json s = TableScene();
       s["objects"][1]["children"][1].erase("name");
       return s;
     },
     "Table", "needs a \"name\""},
    {"z that is not a number",
     [] {
       json s = TableScene();
       s["objects"][2]["children"][0]["z"] = "front";
       return s;
     },
     "MainCanvas/Deck", "'z' must be a number"},
    {"position of the wrong size",
     [] {
       json s = TableScene();
       s["objects"][1]["position"] = {1, 2};
       return s;
     },
     "Table", "'position' must be three numbers"},
};
}  // namespace

// Every case gets its own game, so neither the last error nor the log can carry over from the case
// before.
TEST(Scene, BadSceneIsAClearErrorAndTheOldSceneStays) {
  for (const BadScene& bad : kBadScenes) {
    SCOPED_TRACE(bad.what);
    engine::HeadlessGame game;
    game.scenes.AddScene("Scenes/SceneGood", SceneOf({Named("Marker")}));
    game.scenes.AddScene("Scenes/SceneBad", bad.make());
    // A good scene goes in first, so that there is something for the failed load to leave
    // standing.
    ASSERT_TRUE(game.Load("Scenes/SceneGood"));

    EXPECT_FALSE(game.Load("Scenes/SceneBad"));
    const std::string& error = game.world.lastError();
    EXPECT_NE(error.find("<scene Scenes/SceneBad>"), std::string::npos) << error;
    // The closing quote is part of the search: an error about 'Table/Pile' would not pass for one
    // about 'Table'.
    EXPECT_NE(error.find(std::string("object '") + bad.object + "'"), std::string::npos) << error;
    EXPECT_NE(error.find(bad.message), std::string::npos) << error;
    // Stops here if the log is empty, because back() on an empty container is undefined.
    ASSERT_FALSE(game.platform.log.empty());
    EXPECT_EQ(game.platform.log.back(), "Scene error: " + error);

    EXPECT_EQ(game.world.scenePath(), "Scenes/SceneGood");
    EXPECT_NE(game.world.Find("Marker"), nullptr);
    EXPECT_EQ(game.world.Find("Table"), nullptr);  // nothing half-built is left
    EXPECT_EQ(game.world.Find("MainCanvas"), nullptr);
    // A few more frames show that the world still runs after the failed load.
    game.Run(0.1);
  }
}

TEST(Scene, BadFilesOnDiskNameTheFile) {
  // The process id in the folder name keeps test processes running side by side out of each
  // other's files.
  const auto dir =
      std::filesystem::temp_directory_path() / ("solitaire-scenes-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Templates");
  std::ofstream(dir / "Broken.json") << R"({"objects": [ {"name": )";
  std::ofstream(dir / "NoObjects.json") << R"({"things": []})";
  // A number beyond a double's range: the parser throws another kind of error for it.
  std::ofstream(dir / "Huge.json") << R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})";
  // Templates are read from the Templates folder inside the scene folder, while a scene path such
  // as Scenes/Broken becomes Broken.json directly in it.
  std::ofstream(dir / "Templates" / "Broken.json") << R"({"object": )";
  {
    // The game lives in its own block so that it is gone before the folder is removed.
    engine::HeadlessGame game({1080, 1920, 420}, dir.string());
    struct Case {
      const char* path;
      const char* file;
      const char* message;
    };
    for (const Case c : {Case{"Scenes/Broken", "Broken.json", "not valid JSON"},
                         Case{"Scenes/Huge", "Huge.json", "not valid JSON"},
                         Case{"Scenes/NoObjects", "NoObjects.json", "needs an \"objects\" list"},
                         Case{"Scenes/Missing", "Missing.json", "no such file"}}) {
      SCOPED_TRACE(c.path);
      EXPECT_FALSE(game.Load(c.path));
      EXPECT_NE(game.world.lastError().find((dir / c.file).string()), std::string::npos)
          << game.world.lastError();
      EXPECT_NE(game.world.lastError().find(c.message), std::string::npos) << game.world.lastError();
    }
    EXPECT_EQ(game.world.LoadTemplate("Broken"), nullptr);
    EXPECT_NE(game.world.lastError().find("not valid JSON"), std::string::npos);
    EXPECT_EQ(game.world.LoadTemplate("Missing"), nullptr);
    // A missing template is reported with the full path that was tried, as the scenes are.
    EXPECT_NE(game.world.lastError().find((dir / "Templates" / "Missing.json").string()), std::string::npos);
    game.Frame();
  }
  std::filesystem::remove_all(dir);
}

// A page starts with its home screen's files alone; the rest come a moment later. A scene
// asked for before its files are in waits for them, the scene on the screen going on, and then
// finds its sprites and clips, even those something looked for too early.
TEST(Scene, SceneAskedForBeforeItsFilesCameLoadsOnceTheyAreIn) {
  const auto dir = std::filesystem::temp_directory_path() / ("solitaire-later-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "scenes");
  std::filesystem::create_directories(dir / "assets" / "sprites");
  std::filesystem::create_directories(dir / "assets" / "sounds");
  // Resources is shared by the whole process, so the folder in use is remembered here and put back
  // at the end for the tests that follow.
  const std::string assets = engine::Resources::Get().assetDir();
  engine::Resources::Get().SetAssetDir((dir / "assets").string());
  {
    engine::HeadlessGame game({1080, 1920, 420}, (dir / "scenes").string());
    // Only this scene is held in memory. SceneNext is not added, so it can come only from the file
    // written later.
    game.scenes.AddScene("Scenes/SceneLeave",
                         SceneOf({Named("Leaver", {{"components", {{{"type", "TestSceneLeaver"}}}}})}));
    ASSERT_TRUE(game.Load("Scenes/SceneLeave"));
    game.platform.SetFilesArriving(true);
    auto* leaver = game.world.Find("Leaver")->GetComponent<Leaver>();
    leaver->leaveInUpdate = true;
    // The request is made in the first of these frames and stays pending through the rest, without
    // an error and without touching the running scene.
    game.Run(0.5);
    EXPECT_EQ(game.world.scenePath(), "Scenes/SceneLeave");
    EXPECT_EQ(game.world.Find("Leaver")->GetComponent<Leaver>(), leaver);  // still playing
    EXPECT_EQ(game.world.lastError(), "");
    // These early misses must not be remembered as final, or the scene would fail to find the same
    // sprite and clip once their files are there.
    EXPECT_EQ(engine::Resources::Get().FindSprite("late/face"), nullptr);  // asked for too early
    EXPECT_EQ(engine::Resources::Get().Clip("lateClip"), nullptr);

    // The files land, all at once.
    std::ofstream(dir / "assets" / "sprites" / "late.json")
        << R"({"width": 64, "height": 64, "sprites": [{"name": "face", "x": 0, "y": 0, "w": 32, "h": 48}]})";
    // Four bytes are enough, since the test only needs the clip to be found.
    std::ofstream(dir / "assets" / "sounds" / "lateClip.wav") << "RIFF";
    std::ofstream(dir / "scenes" / "SceneNext.json")
        << SceneOf(
               {Named("Next",
                      {{"components",
                        {{{"type", "TestSceneFields"}, {"sprite", "late/face"}, {"clip", "lateClip"}}}}})})
               .dump();
    game.platform.SetFilesArriving(false);
    // One frame is enough for the waiting load to go through; nobody asks for the scene again.
    game.Frame();
    EXPECT_EQ(game.world.scenePath(), "Scenes/SceneNext");
    ASSERT_NE(game.world.Find("Next"), nullptr);
    const auto* fields = game.world.Find("Next")->GetComponent<FieldsHolder>();
    ASSERT_NE(fields->sprite, nullptr);
    // The height of 48 comes from the late.json written above, so the sprite was read from the new
    // file.
    EXPECT_EQ(fields->sprite->h, 48);
    ASSERT_NE(fields->clip, nullptr);

    // A scene that is not among them, once they are all in, is the error it always was.
    game.world.LoadScene("Scenes/Nowhere");
    game.Frame();
    EXPECT_EQ(game.world.scenePath(), "Scenes/SceneNext");
    EXPECT_NE(game.world.lastError().find("no such file"), std::string::npos) << game.world.lastError();
  }
  engine::Resources::Get().SetAssetDir(assets);
  std::filesystem::remove_all(dir);
}

TEST(Scene, TemplatesAreLiveAndInstancedWithTheirChanges) {
  engine::HeadlessGame game;
  game.scenes.AddTemplate("TestCard", json::parse(R"({"object": {"name": "Card", "tag": "Card",
      "components": [{"type": "TestSceneFields", "count": 1}, {"type": "BoxCollider", "size": [100, 140]}],
      "children": [{"name": "Image"}]}})"));
  GameObject* card = game.world.LoadTemplate("TestCard");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(game.world.LoadTemplate("TestCard"), card);  // one live template
  EXPECT_TRUE(card->isTemplate());
  EXPECT_FALSE(card->GetComponent<FieldsHolder>()->awoken);  // inert
  EXPECT_EQ(game.world.Find("Card"), nullptr);
  EXPECT_TRUE(game.world.roots().empty());

  // Taken before the template is changed, so this instance must keep the count of 1 it was made
  // with.
  GameObject* first = game.world.Instantiate(*card, {0, 0, 0}, nullptr);
  card->GetComponent<FieldsHolder>()->count = 7;  // a change to the template...
  card->SetTag("Changed");
  GameObject* second = game.world.Instantiate(*card, {5, 0, 0}, nullptr);
  EXPECT_EQ(first->GetComponent<FieldsHolder>()->count, 1);
  EXPECT_EQ(second->GetComponent<FieldsHolder>()->count, 7);  // ...reaches later instances
  EXPECT_EQ(second->tag(), "Changed");
  EXPECT_TRUE(second->GetComponent<FieldsHolder>()->awoken);
  EXPECT_FALSE(second->isTemplate());
  EXPECT_FALSE(second->FindChild("Image")->isTemplate());
  // The two instances are the only roots; the live template is not counted among them.
  EXPECT_EQ(game.world.roots().size(), 2u);
  game.Frame();
  EXPECT_EQ(game.world.LoadTemplate("TestCard"), card);  // templates outlive frames and loads
}

// A template that fails to load gives a null pointer, an error naming the template and the
// object's path, and nothing left in the world.
TEST(Scene, BadTemplatesAreClearErrors) {
  struct Case {
    const char* what;
    const char* doc;
    const char* message;
  };
  for (const Case c :
       {Case{"unknown component", R"({"object": {"name": "Card", "components": [{"type": "Nope"}]}})",
             "object 'Card': unknown component 'Nope'"},
        Case{"z that is not a number",
             R"({"object": {"name": "Card", "children": [{"name": "Face", "z": "up"}]}})",
             "object 'Card/Face': 'z' must be a number"},
        Case{"no object", R"({"objects": []})", "a template needs an \"object\""}}) {
    SCOPED_TRACE(c.what);
    engine::HeadlessGame game;
    game.scenes.AddTemplate("TestBadCard", json::parse(c.doc));
    EXPECT_EQ(game.world.LoadTemplate("TestBadCard"), nullptr);
    EXPECT_NE(game.world.lastError().find("<template TestBadCard>"), std::string::npos);
    EXPECT_NE(game.world.lastError().find(c.message), std::string::npos) << game.world.lastError();
    EXPECT_TRUE(game.world.roots().empty());
    game.Frame();
  }
  engine::HeadlessGame game;
  EXPECT_EQ(game.world.LoadTemplate("NoSuchTemplate"), nullptr);
  EXPECT_NE(game.world.lastError().find("no such file"), std::string::npos);
}

TEST(Scene, BrokenTemplateFreesNothingThatIsStillRunning) {
  engine::HeadlessGame game;
  game.scenes.AddTemplate("TestBadCard",
                          json::parse(R"({"object": {"name": "Card", "components": [{"type": "Nope"}]}})"));
  auto& leaver = game.world.CreateObject("Leaver").AddComponent<Leaver>();
  g_leaversFreed = 0;
  g_leaversFreedDuringPress = -1;
  // Called directly and not through a Button, so nothing but the delayed freeing keeps the object
  // alive while the handler runs.
  leaver.OnPressBreak();
  EXPECT_EQ(g_leaversFreedDuringPress, 0);
  game.Frame();
  EXPECT_EQ(g_leaversFreed, 1);
}

TEST(Scene, DestroyedTemplateLoadsAfresh) {
  engine::HeadlessGame game;
  game.scenes.AddTemplate("TestCard", json::parse(R"({"object": {"name": "Card"}})"));
  GameObject* card = game.world.LoadTemplate("TestCard");
  ASSERT_NE(card, nullptr);
  // The world hands out one live template per name, so destroying it must also make the world
  // forget it; otherwise the next LoadTemplate would return freed memory.
  game.world.Destroy(card);
  game.Frame();  // its memory is gone
  GameObject* again = game.world.LoadTemplate("TestCard");
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->destroyed());
  EXPECT_NE(game.world.Instantiate(*again, {}, nullptr), nullptr);
}
