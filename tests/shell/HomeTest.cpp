// The home carousel: its set-up by page count, the scroll buttons and their easing, the
// press guard, and play opening the current game's difficulty screen.
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "ads/AdMob.h"
#include "platform/Keys.h"
#include "platform/ui/PageView.h"
#include "platform/ui/ScrollRect.h"
#include "shell/Home.h"

namespace {

using engine::Color;
using engine::GameObject;
using shelltest::Count;

// The pager's dots are compared with these for exact equality: the current page's dot must have
// kFocus and the others kBlur.
const Color kFocus = Color::FromBytes(33, 151, 129);
const Color kBlur = Color::FromBytes(202, 195, 173);

// A carousel of `pages` pages (on the real scene's pattern) with one picture each.
nlohmann::json CarouselOf(int pages) {
  // Position in the objects list matters here, because the two references below reach Home and the
  // carousel's Content by index, not by name. Content starts empty and is filled per page.
  auto scene = nlohmann::json::parse(R"({"objects": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "size": 512}]},
    {"name": "Audio", "components": [{"type": "AudioSource"},
      {"type": "Audio", "button": "button", "cardMove": "cardMove", "cardTurn": "cardTurn",
       "error": "error", "gameClear": "gameClear"}]},
    {"name": "Home", "components": [{"type": "Home", "pageView": "MainCanvas/ScrollView", "indicators": []}]},
    {"name": "MainCanvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "ScrollView", "rect": {"anchorMin": [0, 0.5], "anchorMax": [1, 0.5], "pivot": [0, 0.5], "size": [0, 600]},
       "components": [{"type": "Image", "color": [0, 0, 0, 0]},
                      {"type": "ScrollRect", "content": "MainCanvas/ScrollView/Content"}, {"type": "PageView"}],
       "children": [{"name": "Content", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5], "size": [0, 0]},
                     "components": [{"type": "HorizontalLayoutGroup", "fitWidth": true}], "children": []}]},
      {"name": "ScrollLeftButton", "rect": {"anchor": [0, 0.5], "position": [52, 0], "size": [88, 88]},
       "components": [{"type": "Image"}, {"type": "Button", "onClick": ["Home.OnPressScrollLeftButton"]}]},
      {"name": "ScrollRightButton", "rect": {"anchor": [1, 0.5], "position": [-52, 0], "size": [88, 88]},
       "components": [{"type": "Image"}, {"type": "Button", "onClick": ["Home.OnPressScrollRightButton"]}]},
      {"name": "Pager", "rect": {"position": [0, -345], "size": [0, 28]},
       "components": [{"type": "HorizontalLayoutGroup", "spacing": 22}]}]}]})");
  // Index 3 is MainCanvas, whose first child is ScrollView, whose first child is Content; index 2
  // is Home, whose first component holds the indicators list. Inserting or reordering objects in
  // the JSON above means changing these numbers too.
  auto& content = scene["objects"][3]["children"][0]["children"][0]["children"];
  auto& indicators = scene["objects"][2]["components"][0]["indicators"];
  for (int i = 0; i < pages; ++i) {
    const std::string page = "Page" + std::to_string(i);
    // The extra pair of braces around Picture and around its Image turns a single object into a
    // list of one, which is what "children" and "components" need. The page's width of 768 is the
    // pageWidth the set-up test expects.
    content.push_back(
        {{"name", page},
         {"rect", {{"size", {768, 600}}}},
         {"children",
          {{{"name", "Picture"}, {"rect", {{"size", {400, 300}}}}, {"components", {{{"type", "Image"}}}}}}}});
    // Added in the same order as the pages, so that indicators[i] is the picture of page i.
    indicators.push_back("MainCanvas/ScrollView/Content/" + page + "/Picture");
  }
  return scene;
}

// Loads either the game's own Home scene or a generated carousel, then drives it by taps, keys,
// swipes or direct calls. The load helpers set home, so one of them has to run before control(),
// Position() or any use of home.
class HomeTest : public ::testing::Test {
 protected:
  // Global keeps its values between tests and works out its screen values on first use. Resetting
  // after the game member is built makes that first use read this fixture's screen.
  void SetUp() override { Global::Reset(); }

  // The half second lets the scene start up and settle before a test looks at it. ASSERT macros
  // need a function returning void, so the component found is left in home instead of being
  // returned.
  void LoadHome() {
    ASSERT_TRUE(game.Load("Scenes/Home"));
    game.Run(0.5);
    home = game.world.FindObjectOfType<Home>();
    ASSERT_NE(home, nullptr);
  }
  // Registers the generated scene under a path of its own before loading it, so a test can choose
  // the page count and leave the game's Home scene alone.
  void LoadCarousel(int pages) {
    game.scenes.AddScene("Scenes/Carousel", CarouselOf(pages));
    ASSERT_TRUE(game.Load("Scenes/Carousel"));
    game.Run(0.5);
    home = game.world.FindObjectOfType<Home>();
    ASSERT_NE(home, nullptr);
  }
  engine::PageView& control() { return *home->control(); }
  float Position() { return home->scrollRect->horizontalNormalizedPosition(); }
  // Looks the name up as a path from the canvas and asks for activeInHierarchy, so a button under
  // a hidden parent counts as hidden as well. A name that is not found also gives false.
  bool Active(const char* name) {
    GameObject* o = game.world.FindObjectOfType<engine::Canvas>()->gameObject().FindPath(name);
    return o && o->activeInHierarchy();
  }
  // Goes through the tap input, so the button has to be found and hit, unlike the tests that call
  // Home's handlers directly.
  void Press(const char* name) {
    GameObject* button = game.world.Find(name);
    ASSERT_NE(button, nullptr) << name << " is not shown";
    ASSERT_TRUE(game.TapOn(*button)) << name;
  }
  std::vector<std::string> Log() const { return game.platform.log; }

  engine::HeadlessGame game{{1080, 1920, 420}};
  // Null until a load helper finds the component. Tests that open another scene look only at
  // Global, the world and the platform afterwards, not at this pointer.
  Home* home = nullptr;
};

// scrollDistance is the step between neighbouring pages on the 0 to 1 scroll scale: 1 / (pages -
// 1), so 3 pages give 0.5, and a single page has 0.
struct PagesCase {
  int pages;
  float scrollDistance;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of PagesCase; it
// makes a failing case show as "3 pages".
void PrintTo(const PagesCase& c, std::ostream* out) { *out << c.pages << " pages"; }

// HomeTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class HomePages : public HomeTest, public ::testing::WithParamInterface<PagesCase> {};

TEST_P(HomePages, SetsUpOneDotAndOnePictureScalePerPage) {
  const auto [pages, distance] = GetParam();
  LoadCarousel(pages);
  EXPECT_FLOAT_EQ(home->scrollDistance, distance);
  EXPECT_EQ(control().lastPage, pages - 1);
  EXPECT_EQ(control().pageWidth, 768);
  EXPECT_EQ(control().scrollableDistance, 2);

  // The pager is as wide as its dots, PagerItem0 … PagerItem(P − 1), in page order.
  GameObject* pager = game.world.Find("Pager");
  // Dots are 28 wide with gaps of 22 between them: 3 pages give 44 + 84 = 128, and a single page
  // gives just 28.
  EXPECT_FLOAT_EQ(pager->rect()->sizeDelta.x, 22.0f * (pages - 1) + 28.0f * pages);
  ASSERT_EQ(pager->children().size(), static_cast<size_t>(pages));
  for (int i = 0; i < pages; ++i) {
    const GameObject* dot = pager->children()[i];
    EXPECT_EQ(dot->name(), "PagerItem" + std::to_string(i));
    EXPECT_EQ(dot->GetComponent<engine::Image>()->color, i == 0 ? kFocus : kBlur) << dot->name();
    // Child order alone does not show that the layout ran; the x positions must rise as well.
    if (i > 0) { EXPECT_GT(dot->position().x, pager->children()[i - 1]->position().x); }
    const float scale = home->indicators[i]->localScale().x;
    EXPECT_FLOAT_EQ(scale, i == 0 ? 1.0f : 0.8f) << "picture " << i;
  }
  EXPECT_FALSE(Active("ScrollLeftButton"));
  EXPECT_EQ(Active("ScrollRightButton"), pages > 1);
  // The message is evaluated only when the check fails, so front() is not called on an empty log.
  EXPECT_TRUE(Log().empty()) << Log().front();
}

// 0.33333f lies about 0.0000033 below a third, more than EXPECT_FLOAT_EQ tolerates, so the
// four-page case pins the five-decimal value and not 1/3.
INSTANTIATE_TEST_SUITE_P(PageCounts, HomePages,
                         ::testing::Values(PagesCase{1, 0}, PagesCase{2, 1}, PagesCase{3, 0.5f},
                                           PagesCase{4, 0.33333f}));

TEST_F(HomeTest, ScrollButtonsShowByPageAndEaseOntoIt) {
  LoadCarousel(3);
  // Page 0 → 1 → 2 → 1 → 0 through the buttons, by real taps.
  struct Step {
    const char* button;
    int page;
    float position;
    bool left, right;
  };
  const Step steps[] = {{"ScrollRightButton", 1, 0.5f, true, true},
                        {"ScrollRightButton", 2, 1.0f, true, false},
                        {"ScrollLeftButton", 1, 0.5f, true, true},
                        {"ScrollLeftButton", 0, 0.0f, false, true}};
  for (const Step& s : steps) {
    // Counted before the press, so that exactly one new sound can be asked for.
    const auto sounds = game.platform.sounds.size();
    Press(s.button);
    EXPECT_EQ(control().currentPage, s.page) << "the page changes with the press";
    EXPECT_TRUE(home->isScroll);
    EXPECT_EQ(game.platform.sounds.size(), sounds + 1);
    EXPECT_EQ(game.platform.sounds.back(), "button");
    EXPECT_EQ(Active("ScrollLeftButton"), s.left) << s.button << " to " << s.page;
    EXPECT_EQ(Active("ScrollRightButton"), s.right) << s.button << " to " << s.page;
    // A second is 60 frames, while even a scroll over the whole range needs only about 32, so both
    // flags must have been cleared by now.
    game.Run(1.0);
    EXPECT_FALSE(home->isScroll);
    EXPECT_FALSE(home->isPress);
    EXPECT_FLOAT_EQ(Position(), s.position) << "snapped exactly onto the page";
    EXPECT_EQ(game.world.Find("Pager")->children()[s.page]->GetComponent<engine::Image>()->color, kFocus);
    EXPECT_FLOAT_EQ(home->indicators[s.page]->localScale().x, 1.0f);
  }
}

TEST_F(HomeTest, TheArrowKeysPageTheCarouselAsItsButtonsDo) {
  LoadCarousel(3);
  // Past the last page and before the first there is nothing: the arrow does nothing there.
  struct Step {
    const char* key;
    int page;
    float position;
    bool sound;
  };
  // The third and sixth steps push against an end: page and position stay as they were and no
  // sound is played.
  const Step steps[] = {{"Right", 1, 0.5f, true}, {"Right", 2, 1.0f, true}, {"Right", 2, 1.0f, false},
                        {"Left", 1, 0.5f, true},  {"Left", 0, 0.0f, true},  {"Left", 0, 0.0f, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.key) + " to page " + std::to_string(s.page));
    const auto sounds = game.platform.sounds.size();
    game.world.KeyDown(*engine::ParseKey(s.key));
    // Letting the scroll finish releases the press guard; a key sent earlier would meet it and be
    // ignored.
    game.Run(1.0);
    EXPECT_EQ(control().currentPage, s.page);
    EXPECT_FLOAT_EQ(Position(), s.position);
    EXPECT_EQ(game.platform.sounds.size(), sounds + (s.sound ? 1 : 0));
    EXPECT_EQ(Active("ScrollLeftButton"), s.page != 0);
    EXPECT_EQ(Active("ScrollRightButton"), s.page != 2);
  }
}

TEST_F(HomeTest, TheEasingCoversAFifthOfTheWayEachFrame) {
  LoadCarousel(2);
  // Called directly instead of tapped, so the frames counted below are the only ones that follow
  // the press.
  home->OnPressScrollRightButton();
  float remaining = 1;
  for (int frame = 0; frame < 3; ++frame) {
    game.Frame();
    // The way left goes 0.8, 0.64, 0.512, so the position reads 0.2, 0.36 and 0.488.
    remaining *= 0.8f;
    EXPECT_NEAR(Position(), 1 - remaining, 1e-4f) << "frame " << frame;
  }
  // It snaps once a frame starts with 0.001 or less to go: 0.8^n ≤ 0.001 after 31 frames.
  game.Run(27.0 / 60);
  // These are 3 + 27 = 30 frames, with 0.8^30 = 0.00124 still to go. Frame 31 brings that to
  // 0.00099, and frame 32 starts below the limit and snaps, hence the two more frames below.
  EXPECT_TRUE(home->isScroll);
  game.Run(2.0 / 60);
  EXPECT_FALSE(home->isScroll);
  EXPECT_EQ(Position(), 1.0f);
}

TEST_F(HomeTest, PressesDuringAButtonScrollAreIgnored) {
  LoadHome();
  Press("ScrollRightButton");
  game.Run(0.1);
  ASSERT_TRUE(home->isScroll);
  const auto sounds = game.platform.sounds.size();

  // The left button can be tapped already, because the page became 1 with the first press and the
  // buttons follow the page, not the scroll.
  Press("ScrollLeftButton");
  EXPECT_EQ(home->scrollMode, "left") << "the mode is overwritten";
  EXPECT_EQ(control().currentPage, 1) << "but the page is not";
  home->OnPressPlayButton();
  home->OnPressGameButton();
  EXPECT_EQ(game.platform.sounds.size(), sounds) << "no sound for an ignored press";
  // Gives a wrongly accepted play press a frame in which to change the scene before the path is
  // checked.
  game.Frame();
  EXPECT_EQ(game.world.scenePath(), "Scenes/Home");

  game.Run(1.0);
  EXPECT_FALSE(home->isPress);
  // Page 1 of the three games' pages lies halfway.
  EXPECT_FLOAT_EQ(Position(), 0.5f) << "the running scroll went on unchanged";
  EXPECT_EQ(control().currentPage, 1);
}

TEST_F(HomeTest, PlayOnPageOneOpensPyramidOnceAndAsksForABanner) {
  engine::ScriptedAdSdk sdk;
  // The ad SDK and the Android runtime are set before the scene loads, so its ad set-up meets them
  // from the start.
  game.platform.SetAds(&sdk);
  game.platform.SetRuntime(engine::RuntimePlatform::Android);
  LoadHome();
  Press("ScrollRightButton");
  game.Run(1.0);
  ASSERT_EQ(control().currentPage, 1);
  // Drops the scroll button's click, so the count below holds only the sounds of the play button.
  game.platform.sounds.clear();

  GameObject* play = game.world.Find("PyramidPage/PlayButton");
  ASSERT_NE(play, nullptr);
  const auto at = game.PointOn(*play);
  // The point is worked out once, as both taps must land on the same spot with no frame between
  // them.
  ASSERT_TRUE(at);
  // Two taps inside one frame's input: the second finds the guard set.
  game.world.PointerDown(*at);
  game.world.PointerUp(*at);
  game.world.PointerDown(*at);
  game.world.PointerUp(*at);
  game.Frame();

  EXPECT_EQ(Global::Game(), "Pyramid");
  EXPECT_EQ(game.world.scenePath(), "Scenes/Pyramid/Select");
  EXPECT_EQ(Count(game.platform.sounds, "button"), 1);
  ASSERT_EQ(sdk.banners.size(), 1u);
  EXPECT_EQ(sdk.banners[0]->loads, 1);
  EXPECT_EQ(sdk.banners[0]->position, engine::AdPosition::Top);
}

TEST_F(HomeTest, TheGameButtonPlaysTheCurrentPage) {
  LoadHome();
  Press("KlondikePage/GameButton");
  EXPECT_EQ(Global::Game(), "Klondike");
  EXPECT_EQ(game.world.scenePath(), "Scenes/Klondike/Select");
}

TEST_F(HomeTest, PlayWithoutAnAdControllerStillOpensTheGame) {
  LoadHome();
  game.world.Destroy(&AdMob::instance->gameObject());
  // The frame lets the destruction take effect; the assertion after it makes sure the press really
  // happens with no ad controller.
  game.Frame();
  ASSERT_FALSE(AdMob::instance);
  Press("KlondikePage/PlayButton");
  EXPECT_EQ(game.world.scenePath(), "Scenes/Klondike/Select");
}

TEST_F(HomeTest, ASwipeMovesThePageAndTheButtonsFollow) {
  LoadHome();
  shelltest::Swipe(game, shelltest::Steps(0, -120, 8), 100);
  // The page is settled when the swipe ends; the half second after it is only for the content to
  // come to rest.
  EXPECT_EQ(control().currentPage, 1);
  game.Run(0.5);
  // The middle of three pages: both ways go on.
  EXPECT_TRUE(Active("ScrollLeftButton"));
  EXPECT_TRUE(Active("ScrollRightButton"));
  EXPECT_FLOAT_EQ(Position(), 0.5f);
  EXPECT_FLOAT_EQ(home->indicators[1]->localScale().x, 1.0f);
  EXPECT_FLOAT_EQ(home->indicators[0]->localScale().x, 0.8f);
  Press("PyramidPage/PlayButton");
  EXPECT_EQ(game.world.scenePath(), "Scenes/Pyramid/Select");
}

// Where the player's touches overlap the easing, the content must still come to rest on the
// page the carousel shows.
TEST_F(HomeTest, AScrollPressDuringASwipesGlideEndsOnThePage) {
  LoadCarousel(3);
  shelltest::Swipe(game, shelltest::Steps(0, -120, 8), 0);
  ASSERT_EQ(control().currentPage, 1);
  game.Frame();
  // Makes sure the press below really lands while the glide is moving the content. Two movements
  // then compete, and the scroll to page 2 must win or the content would rest off the page.
  ASSERT_TRUE(control().isGliding());
  Press("ScrollRightButton");
  game.Run(1.0);
  EXPECT_EQ(control().currentPage, 2);
  EXPECT_FLOAT_EQ(Position(), 1.0f);
}

TEST_F(HomeTest, ADragDuringAButtonScrollTakesOver) {
  LoadCarousel(3);
  Press("ScrollRightButton");
  game.Frame();
  // Caught by the finger and pulled back past half a page: the swipe rule decides.
  shelltest::Swipe(game, shelltest::Steps(0, 420, 3), 0);
  // The drag must clear both flags: with isScroll left on, the easing would go on pulling towards
  // page 1, and with isPress left on, later presses would be ignored.
  EXPECT_FALSE(home->isScroll);
  EXPECT_FALSE(home->isPress);
  game.Run(1.0);
  // The button press had already made page 1 current, so the drag has to turn the page back as
  // well as move the content.
  EXPECT_EQ(control().currentPage, 0);
  EXPECT_FLOAT_EQ(Position(), 0.0f);
  EXPECT_FALSE(Active("ScrollLeftButton"));
}

}  // namespace
