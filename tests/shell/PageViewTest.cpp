// The paging scroll view: which swipes change the page, the glide onto the page, the
// page-changed event, and buttons on the pages.
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "platform/ui/PageView.h"
#include "platform/ui/ScrollRect.h"
#include "shell/Global.h"

namespace {

using shelltest::Steps;
using shelltest::Swipe;

// Three pages of 768 units on a phone whose view is 768 units wide; a button on page 1.
const char* kPagesScene = R"({"objects": [
  {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "size": 682.6667}]},
  {"name": "MainCanvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "ScrollView",
     "rect": {"anchorMin": [0, 0.5], "anchorMax": [1, 0.5], "pivot": [0, 0.5], "size": [0, 600]},
     "components": [{"type": "Image", "color": [0, 0, 0, 0]},
                    {"type": "ScrollRect", "content": "MainCanvas/ScrollView/Content"},
                    {"type": "PageView", "lastPage": 2, "pageWidth": 768, "glideDuration": 0.3}],
     "children": [
       {"name": "Content", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5], "size": [2304, 0]},
        "components": [{"type": "HorizontalLayoutGroup", "fitWidth": true}],
        "children": [
          {"name": "Page0", "rect": {"size": [768, 600]}},
          {"name": "Page1", "rect": {"size": [768, 600]}, "children": [
            {"name": "PageButton", "rect": {"size": [300, 100]},
             "components": [{"type": "Image"}, {"type": "Button"}]}]},
          {"name": "Page2", "rect": {"size": [768, 600]}}]}]}]}]})";

// Each test gets its own game with the three-page scene loaded and `view` showing it. A test sets
// a page through `GoTo` or a gesture, then reads three things: `currentPage` for the decision,
// `events` for what listeners were told, and `ContentX()` for where the pages really stand, which
// lags behind the other two during a glide.
class PageViewTest : public ::testing::Test {
 protected:
  // The scene must be registered before `Load` can find it by name. The listener goes on after the
  // first frame, so `events` holds nothing raised while the scene was starting.
  void SetUp() override {
    Global::Reset();
    game.scenes.AddScene("Scenes/Pages", nlohmann::json::parse(kPagesScene));
    ASSERT_TRUE(game.Load("Scenes/Pages"));
    game.Frame();
    view = game.world.FindObjectOfType<engine::PageView>();
    ASSERT_NE(view, nullptr);
    content = game.world.Find("ScrollView/Content");
    view->AddPageChangedListener([this](int page) { events.push_back(page); });
  }
  // Jumps without a glide. `Refresh` raises the event even for a jump, so `events` is cleared last
  // and a test counts only what its own gesture raised.
  void GoTo(int page) {
    view->currentPage = page;
    view->Refresh(false);
    events.clear();
  }
  // Page n is at rest when this is -768 * n: 0, -768 or -1536. Dragging left makes it smaller.
  float ContentX() const { return content->rect()->anchoredPosition.x; }

  engine::HeadlessGame game{{1080, 1920, 420}};
  engine::PageView* view = nullptr;
  engine::GameObject* content = nullptr;
  std::vector<int> events;
};

// `from` and `to` are page indexes, 0 to 2. The values in `travel` are positions measured from
// where the drag begins, not step lengths, so the last step is the difference of the last two.
struct SwipeCase {
  const char* what;
  int from;
  std::vector<float> travel;  // the content's travel, in world units, one drag event each
  int to;
};

// GoogleTest finds this by argument lookup and prints the description for a failing case instead
// of the raw bytes of the struct.
void PrintTo(const SwipeCase& c, std::ostream* out) { *out << c.what; }

class PageViewSwipes : public PageViewTest, public ::testing::WithParamInterface<SwipeCase> {};

// Appends positions as they are, without adding them to the end of `a`: after `Steps(0, -60,
// 1.5f)`, a -62.5 makes a last step of 2.5 units.
std::vector<float> Then(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_P(PageViewSwipes, EndsOnTheRightPage) {
  const SwipeCase& c = GetParam();
  GoTo(c.from);
  Swipe(game, c.travel);
  EXPECT_EQ(view->currentPage, c.to) << c.what;
  // Fatal, because `back()` on an empty vector is undefined.
  ASSERT_EQ(events.size(), 1u) << "the release refreshes once, changed or not";
  EXPECT_EQ(events.back(), c.to);
  // Longer than the scene's 0.3 s glide, so the content has come to rest.
  game.Run(0.4);
  EXPECT_FLOAT_EQ(ContentX(), -768.0f * static_cast<float>(c.to)) << "the glide ends on the page";
  EXPECT_FALSE(view->isGliding());
}

// Half a page is 384 units, so 370 and 400 fall on either side of it. A travel of -420 then -410
// ends with a step of 10 to the right, yet is still past 384 and moves on; -150 then -140 is short
// of it, so that same step decides and moves back.
INSTANTIATE_TEST_SUITE_P(
    Swipes, PageViewSwipes,
    ::testing::Values(
        // Slow drags (each step under the 2-unit flick): only half a page counts.
        SwipeCase{"a slow drag short of half a page stays", 0, Steps(0, -370, 1.5f), 0},
        SwipeCase{"a slow drag past half a page moves on", 0, Steps(0, -400, 1.5f), 1},
        SwipeCase{"a slow drag past half a page moves back", 2, Steps(0, 400, 1.5f), 1},
        // Flicks: a short travel whose last step reaches the flick distance.
        SwipeCase{"a short flick to the left moves on", 0, Steps(0, -90, 6), 1},
        SwipeCase{"a short flick to the right moves back", 1, Steps(0, 90, 6), 0},
        SwipeCase{"a last step of 2.5 units flicks", 1, Then(Steps(0, -60, 1.5f), {-62.5f}), 2},
        SwipeCase{"a last step of 1.5 units does not", 1, Then(Steps(0, -60, 1.0f), {-61.5f}), 1},
        SwipeCase{"a fast drag that stops before release does not flick", 0,
                  Then(Steps(0, -200, 20), {-200.5f}), 0},
        // The last step decides the direction of a flick.
        SwipeCase{"a drag left flicked back right moves back", 1, Then(Steps(0, -150, 2), {-140}), 0},
        // Half a page beats the last step.
        SwipeCase{"past half a page, a flick the other way still moves on", 1,
                  Then(Steps(0, -420, 2), {-410}), 2},
        // The ends.
        SwipeCase{"a flick right on the first page stays", 0, Steps(0, 90, 6), 0},
        SwipeCase{"a long drag right on the first page stays", 0, Steps(0, 500, 5), 0},
        SwipeCase{"a flick left on the last page stays", 2, Steps(0, -90, 6), 2},
        SwipeCase{"a long drag left on the last page stays", 2, Steps(0, -500, 5), 2}));

TEST_F(PageViewTest, ContentFollowsTheFingerAndGivesWayPastTheEnds) {
  GoTo(1);
  game.world.PointerDown(shelltest::ScreenAt(game, 250, 0));
  game.Frame();
  // The first move only starts the drag and its 25 units don't count; from 225 to 125 the content
  // travels 100.
  for (float x : {225.0f, 125.0f}) {
    game.world.PointerMove(shelltest::ScreenAt(game, x, 0));
    game.Frame();
  }
  EXPECT_NEAR(ContentX(), -768 - 100, 0.01f) << "inside the ends the content keeps to the finger";
  game.world.PointerUp(shelltest::ScreenAt(game, 125, 0));
  game.Frame();

  GoTo(0);
  game.world.PointerDown(shelltest::ScreenAt(game, -250, 0));
  game.Frame();
  // Here the counted travel is 400, from -225 to 175.
  for (float x : {-225.0f, 175.0f}) {
    game.world.PointerMove(shelltest::ScreenAt(game, x, 0));
    game.Frame();
  }
  EXPECT_GT(ContentX(), 0);
  EXPECT_LT(ContentX(), 400 * 0.5f) << "past the first page an over-drag shows less than it travelled";
  game.world.PointerUp(shelltest::ScreenAt(game, 175, 0));
  game.Run(0.5);
  EXPECT_FLOAT_EQ(ContentX(), 0);
}

TEST_F(PageViewTest, ADragStopsARunningGlide) {
  GoTo(0);
  Swipe(game, Steps(0, -90, 6));
  ASSERT_EQ(view->currentPage, 1);
  game.Run(0.1);
  ASSERT_TRUE(view->isGliding());

  game.world.PointerDown(shelltest::ScreenAt(game, 0, 0));
  game.Frame();
  game.world.PointerMove(shelltest::ScreenAt(game, 30, 0));
  game.Frame();
  EXPECT_FALSE(view->isGliding());
  const float held = ContentX();
  // As long as a whole glide, so one still running would show as movement.
  game.Run(0.3);
  EXPECT_FLOAT_EQ(ContentX(), held) << "the content stays under the still finger";
  game.world.PointerUp(shelltest::ScreenAt(game, 30, 0));
  game.Run(0.5);
  // Which page wins depends on where the glide was caught, so the check follows `currentPage`.
  EXPECT_FLOAT_EQ(ContentX(), -768.0f * static_cast<float>(view->currentPage));
}

TEST_F(PageViewTest, RefreshRaisesTheEventAtOnceAndGlidesOrJumps) {
  view->currentPage = 2;
  view->Refresh(true);
  EXPECT_EQ(events, std::vector<int>{2}) << "before the glide has moved";
  EXPECT_FLOAT_EQ(ContentX(), 0);
  // Half the glide's time. A glide at constant speed would be at -768 just now, so being beyond it
  // shows that the movement starts fast and slows down.
  game.Run(0.15);
  EXPECT_LT(ContentX(), -768);
  EXPECT_GT(ContentX(), -1536);
  game.Run(0.2);
  EXPECT_FLOAT_EQ(ContentX(), -1536);

  view->currentPage = 0;
  view->Refresh(false);
  EXPECT_FLOAT_EQ(ContentX(), 0);
  EXPECT_EQ(events, (std::vector<int>{2, 0}));
}

// `Swipe` presses 250 units from the middle, outside this 300-unit button, so the drag is made
// with `Gesture` from 0: 25 units to start it, then 90 more in steps of 6, a flick to page 2.
TEST_F(PageViewTest, ButtonsOnAPageClickButADragFromThemSwipes) {
  GoTo(1);
  game.Frame();
  int clicks = 0;
  auto* button = game.world.Find("PageButton")->GetComponent<engine::Button>();
  button->AddListener([&] { ++clicks; });

  ASSERT_TRUE(game.TapOn(*game.world.Find("PageButton")));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(view->currentPage, 1);

  // Pressed on the button, then flicked: the scroll view takes the drag, and no click follows.
  shelltest::Gesture(game, 0, Then({-25}, Steps(-25, -115, 6)));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(view->currentPage, 2);
}

}  // namespace
