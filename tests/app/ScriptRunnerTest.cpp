// Scripts drive the game through real pointer events, and say which line is wrong.
#include <gtest/gtest.h>

#include "app/ScriptRunner.h"
#include "app/StateDumper.h"
#include "platform/Registry.h"
#include "platform/headless/HeadlessGame.h"

namespace {

// Counts what the pointer does to it.
class Touchable : public engine::ComponentOf<Touchable>,
                  public engine::IPointerClickHandler,
                  public engine::IBeginDragHandler,
                  public engine::IDragHandler,
                  public engine::IEndDragHandler {
 public:
  // The scene JSON names its components by this string, so it has to match the "type" entries in
  // kScene exactly.
  static constexpr const char* kTypeName = "ScriptTestTouchable";
  // drags goes up in OnBeginDrag only, so it counts whole drag gestures and not the moves within
  // one.
  int clicks = 0, drags = 0;
  // Written only when a drag ends, so a test can tell a finger still held down from a drop.
  engine::Vec2 dropAt;
  void OnPointerClick(const engine::PointerEvent&) override { ++clicks; }
  void OnBeginDrag(const engine::PointerEvent&) override { ++drags; }
  void OnDrag(const engine::PointerEvent&) override {}
  void OnEndDrag(const engine::PointerEvent& e) override { dropAt = e.position; }
};

class Pressable : public engine::ComponentOf<Pressable> {
 public:
  static constexpr const char* kTypeName = "ScriptTestPressable";
  int presses = 0;
  void OnPressGo() { ++presses; }
};

// These run during static initialisation, before any test, so the scene loader can create both
// types by name. The second also binds the method name that the scene's Button calls through
// "ScriptTestPressable.OnPressGo".
const engine::RegisterComponent<Touchable> registerTouchable;
const engine::RegisterComponent<Pressable> registerPressable{{"OnPressGo", &Pressable::OnPressGo}};

// Two boxes side by side, a third hidden under the first, a button, and two objects that
// share a name.
const char* kScene = R"({"objects": [
  {"name": "Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "size": 512}]},
  {"name": "Left", "position": [-150, 0, 0], "components": [
     {"type": "BoxCollider", "size": [100, 100]}, {"type": "ScriptTestTouchable"}]},
  {"name": "Under", "position": [-150, 0, 1], "components": [
     {"type": "BoxCollider", "size": [80, 80]}, {"type": "ScriptTestTouchable"}]},
  {"name": "Right", "position": [150, 0, 0], "components": [
     {"type": "BoxCollider", "size": [100, 100]}, {"type": "ScriptTestTouchable"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "GoButton", "rect": {"anchor": [0.5, 0], "position": [0, 100], "size": [200, 80]},
     "components": [{"type": "Image"}, {"type": "Button", "onClick": ["ScriptTestPressable.OnPressGo"]}]}]},
  {"name": "Twin", "position": [0, 300, 0]},
  {"name": "Twin", "position": [0, -300, 0]},
  {"name": "Logic", "components": [{"type": "ScriptTestPressable"}]}
]})";

// One scene with one runner. Both live as long as the struct, so calling Go twice continues the
// same game with the pointer as the first script left it.
struct ScriptRun {
  // With a camera size of 512 on a screen 1024 high, one world unit is one pixel and the origin is
  // at (384, 512). Left at x -150 is therefore at screen x 234, and Right at 150 is at 534.
  engine::HeadlessGame game{{768, 1024, 160}};
  ScriptRunner runner;
  std::string error;
  std::vector<std::string> dumps;

  ScriptRun() {
    game.scenes.AddScene("Scenes/ScriptTest", nlohmann::json::parse(kScene));
    EXPECT_TRUE(game.Load("Scenes/ScriptTest")) << game.world.lastError();
  }
  // Returns false for a parse error and for a failure while running alike, with the reason in
  // error in both cases. Hooks capture locals by reference, which is enough because Run finishes
  // before they go out of scope.
  bool Go(const std::string& text) {
    if (!runner.Parse(text, error)) return false;
    ScriptRunner::Hooks hooks{[&] {
                                game.Frame();
                                return true;
                              },
                              [&](const std::string& file, std::string&) {
                                // Only the file name is kept and nothing is written to disk, so
                                // tests can check that the dump command reached its hook.
                                dumps.push_back(file);
                                return true;
                              },
                              [](const std::string&, std::string&) { return true; }};
    return runner.Run(game.world, hooks, error);
  }
  // The name must belong to an object with a Touchable, because both lookups are dereferenced
  // without a check.
  Touchable& Box(const char* name) { return *game.world.Find(name)->GetComponent<Touchable>(); }
};

}  // namespace

TEST(ScriptRunner, TapDragAndPressGoThroughRaycasts) {
  ScriptRun run;
  ASSERT_TRUE(
      run.Go("tap-on Left\n"
             "tap 534 512   # the right box, by its screen point\n"
             "drag-to Left Right 0.3\n"
             "press GoButton\n"
             "wait 0.5\n"
             "dump out.json\n"))
      << run.error;
  // Left is touched by two gestures, the tap and the start of the drag. A count of 1 shows that
  // releasing after a real drag is not also a click.
  EXPECT_EQ(run.Box("Left").clicks, 1);
  EXPECT_EQ(run.Box("Right").clicks, 1);
  EXPECT_EQ(run.Box("Left").drags, 1);
  EXPECT_EQ(run.Box("Under").clicks, 0);  // covered by Left: never the front-most hit
  // Right is 100 wide around x 534, so half its width plus one pixel accepts a drop anywhere
  // across the box.
  EXPECT_NEAR(run.Box("Left").dropAt.x, 534, 51);
  // The press lands on GoButton but is counted on Logic, so this also covers the onClick link from
  // the scene.
  EXPECT_EQ(run.game.world.Find("Logic")->GetComponent<Pressable>()->presses, 1);
  EXPECT_EQ(run.dumps, std::vector<std::string>{"out.json"});
}

TEST(ScriptRunner, HoldToKeepsTheFingerDownUntilTheNextGesture) {
  ScriptRun run;
  ASSERT_TRUE(run.Go("hold-to Left Right 0.3\nwait 0.5\n")) << run.error;
  EXPECT_EQ(run.Box("Left").drags, 1);
  // dropAt still has its starting value, which shows that OnEndDrag has not run even after the
  // half second of waiting.
  EXPECT_EQ(run.Box("Left").dropAt.x, 0) << "still held: no drop yet";
  // A second script on the same run: the finger held by the first one has to survive between the
  // two Run calls.
  ASSERT_TRUE(run.Go("tap-on GoButton\n")) << run.error;
  EXPECT_NEAR(run.Box("Left").dropAt.x, 534, 51) << "the next gesture lifts it where it was held";
  // Lifting the held finger must not use up the new gesture; the tap still presses the button.
  EXPECT_EQ(run.game.world.Find("Logic")->GetComponent<Pressable>()->presses, 1);
}

TEST(ScriptRunner, ShortMovesStayTaps) {
  ScriptRun run;
  // 5 pixels is under the drag threshold: the press and release are a click.
  ASSERT_TRUE(run.Go("drag 234 512 239 512\n")) << run.error;
  // The drag starts at (234, 512), the centre of Left, and ends at 239, still well inside the box,
  // so press and release hit the same object.
  EXPECT_EQ(run.Box("Left").clicks, 1);
  EXPECT_EQ(run.Box("Left").drags, 0);
}

TEST(ScriptRunner, ErrorsNameTheLine) {
  struct Case {
    const char* script;
    const char* expected;
  };
  const Case cases[] = {
      {"wait 1\nhop 3\n", "script line 2: unknown command 'hop'"},
      {"tap 10\n", "script line 1: usage: tap X Y"},
      {"# fine\nwait soon\n", "script line 2: 'soon' is not a number"},
      {"wait -1\n", "script line 1: '-1' must not be negative"},
      {"key Ctrl+Shift+Z\nkey Ctrl+Q+Z\n",
       "script line 2: 'Ctrl+Q+Z' is not a key: A-Z, 0-9, F1-F12, Left, Right, Up, Down, Enter, Space, "
       "Escape, "
       "Tab or Backspace, after Ctrl+ or Shift+ if held"},
      {"key\n", "script line 1: usage: key NAME"},
      {"tap-on Nobody\n", "script line 1: no active object named 'Nobody'"},
      {"wait 0\ntap-on Twin\n", "script line 2: more than one active object is named 'Twin'; give its path"},
      {"tap-on Under\n", "script line 1: 'Under' cannot be reached"},
      {"press Left\n", "script line 1: 'Left' is not a button"},
      {"drag-to Left Canvas/Missing\n", "script line 1: no active object at 'Canvas/Missing'"},
      // Times past an hour of game time, and points far off any screen.
      {"wait 1e9\n", "script line 1: '1e9' is more than 3600 seconds"},
      {"wait 1e20\n", "script line 1: '1e20' is more than 3600 seconds"},
      {"wait 3600.5\n", "script line 1: '3600.5' is more than 3600 seconds"},
      {"wait 1\ndrag 1 1 5 5 1e9\n", "script line 2: '1e9' is more than 3600 seconds"},
      {"drag-to Left Right 1e300\n", "script line 1: '1e300' is more than 3600 seconds"},
      {"wait nan\n", "script line 1: 'nan' is not a number"},
      {"wait inf\n", "script line 1: 'inf' is not a number"},
      {"wait -nan\n", "script line 1: '-nan' is not a number"},
      {"drag 1 1 5 5 -0.1\n", "script line 1: '-0.1' must not be negative"},
      {"tap 1e300 5\n", "script line 1: '1e300' is more than 100000 pixels"},
      {"drag 1 1 5 1e6\n", "script line 1: '1e6' is more than 100000 pixels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // A fresh scene and runner for each case, so a script that stops halfway cannot affect the
    // next one.
    ScriptRun run;
    EXPECT_FALSE(run.Go(c.script));
    // rfind with position 0 can match only at the start, so this is a prefix test: the message may
    // go on after the expected text.
    EXPECT_EQ(run.error.rfind(c.expected, 0), 0u) << run.error;
  }
}

// Seconds become whole 1/60 s frames, up to the longest step a script may take.
TEST(ScriptRunner, TimesBecomeFrames) {
  struct Case {
    const char* script;
    long frames;
  };
  // At 60 frames a second, 0.01 s is 0.6 of a frame and still takes one whole frame. 3600 s gives
  // 3600 * 60 = 216000 and is accepted, which makes the limit inclusive, as 3600.5 is refused
  // above.
  const Case cases[] = {
      {"wait 1\n", 60},
      {"wait 0.01\n", 1},
      {"wait 3600\n", 216000},
      {"tap 5 5\n", 2},                     // press, one frame, release, one frame
      {"drag 5 5 400 400 3600\n", 216002},  // a frame per step, and one after the press and the release
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // No scene is loaded: the taps and drags need no target, since only the frames are counted.
    engine::HeadlessGame game{{768, 1024, 160}};
    ScriptRunner runner;
    std::string error;
    ASSERT_TRUE(runner.Parse(c.script, error)) << error;
    long frames = 0;
    // The hook counts without advancing the game, so an hour of script costs little, and the
    // runner must measure waits by frames and not by world time. The other two hooks can be null
    // because these scripts neither dump nor take screenshots.
    ScriptRunner::Hooks hooks{[&] {
                                ++frames;
                                return true;
                              },
                              nullptr, nullptr};
    ASSERT_TRUE(runner.Run(game.world, hooks, error)) << error;
    EXPECT_EQ(frames, c.frames);
  }
}

// A dump or screenshot that cannot be written stops the script, and is told apart from a
// mistake in the script.
TEST(ScriptRunner, WriteFailureStopsTheScript) {
  ScriptRun run;
  // Parsed directly instead of through Go, whose dump hook succeeds every time.
  ASSERT_TRUE(run.runner.Parse("wait 0.5\ndump out.json\ntap-on Left\n", run.error)) << run.error;
  long frames = 0;
  ScriptRunner::Hooks hooks{[&] {
                              ++frames;
                              return true;
                            },
                            [](const std::string& file, std::string& why) {
                              why = "cannot write dump to " + file + ": No space left on device";
                              return false;
                            },
                            nullptr};
  EXPECT_FALSE(run.runner.Run(run.game.world, hooks, run.error));
  EXPECT_EQ(run.error, "script line 2: cannot write dump to out.json: No space left on device");
  EXPECT_TRUE(run.runner.writeFailed());
  EXPECT_EQ(frames, 30);
  EXPECT_EQ(run.Box("Left").clicks, 0);

  ScriptRun mistaken;
  EXPECT_FALSE(mistaken.Go("tap-on Nobody\n"));
  EXPECT_FALSE(mistaken.runner.writeFailed());
}

TEST(StateDump, ListsSceneObjectsSoundsAndLog) {
  ScriptRun run;
  run.game.platform.Log("hello");
  const auto dump = DumpState(run.game.world, {"cardMove"}, run.game.platform.log);
  EXPECT_EQ(dump["scene"], "Scenes/ScriptTest");
  EXPECT_EQ(dump["sounds"], nlohmann::json::array({"cardMove"}));
  // Only the last entry is checked, so earlier log lines do not matter.
  EXPECT_EQ(dump["log"].back(), "hello");
  EXPECT_EQ(dump["objects"]["Canvas/GoButton"]["interactable"], true);
  EXPECT_EQ(dump["objects"]["Right"]["position"], nlohmann::json::array({150.0, 0.0, 0.0}));
  // Objects are keyed by path, and the two Twins share one. The second gets a "#2" suffix so that
  // it does not overwrite the first.
  EXPECT_TRUE(dump["objects"].contains("Twin#2"));
  EXPECT_TRUE(dump["global"].contains("Ratio"));
}

TEST(StateDump, ListsTheLinksTheGameOpened) {
  ScriptRun run;
  EXPECT_TRUE(engine::Application::OpenURL("https://example.com/games/spider"));
  // A file link is refused, and the dump below must list only the link that was opened.
  EXPECT_FALSE(engine::Application::OpenURL("file:///etc/passwd"));
  const auto dump = DumpState(run.game.world, {}, run.game.platform.log, run.game.platform.openedUrls);
  EXPECT_EQ(dump["openedUrls"], nlohmann::json::array({"https://example.com/games/spider"}));
}

// Whatever bytes reach a dumped text, the dump is still written.
TEST(StateDump, TextReplacesInvalidUtf8) {
  ScriptRun run;
  // Neither 0xFF nor 0xFE can occur in UTF-8, and the lone 0xC3 passed as a sound below is a lead
  // byte without its continuation.
  const std::vector<std::string> log = {"picture 'http://ads.example/\xFF\xFE.png' failed"};
  std::string text;
  // By default nlohmann's dump throws on invalid UTF-8, so DumpText has to deal with such bytes
  // itself.
  ASSERT_NO_THROW(text = DumpText(DumpState(run.game.world, {"\xC3"}, log, {"https://ads.example/\xFF"})));
  // Each bad byte becomes its own U+FFFD, the bytes EF BF BD, and the text around it is kept.
  EXPECT_NE(text.find("picture 'http://ads.example/\xEF\xBF\xBD\xEF\xBF\xBD.png' failed"), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(text)["scene"], "Scenes/ScriptTest");
}
