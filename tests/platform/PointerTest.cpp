// The pointer: presses, drags and clicks routed to the front-most handler; raycasts and
// collider overlaps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TestPrinters.h"
#include "platform/headless/HeadlessGame.h"

namespace {

using engine::GameObject;
using engine::PointerEvent;
using engine::Vec2;
using engine::Vec3;

// Notes every pointer event it gets, with its object's name.
class Recorder : public engine::ComponentOf<Recorder>,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler,
                 public engine::IPointerClickHandler,
                 public engine::IBeginDragHandler,
                 public engine::IDragHandler,
                 public engine::IEndDragHandler {
 public:
  static constexpr const char* kTypeName = "TestPointerRecorder";
  // Must be set before the first event arrives, because Note uses it without a null check.
  // Table::Box does so right after adding the component.
  std::vector<std::string>* log = nullptr;
  // Overwritten by each event, so after a gesture they hold the values of its last one.
  Vec2 lastPosition, lastPress;
  void OnPointerDown(const PointerEvent& e) override { Note("down", e); }
  void OnPointerUp(const PointerEvent& e) override { Note("up", e); }
  void OnPointerClick(const PointerEvent& e) override { Note("click", e); }
  void OnBeginDrag(const PointerEvent& e) override { Note("begin", e); }
  void OnDrag(const PointerEvent& e) override { Note("drag", e); }
  void OnEndDrag(const PointerEvent& e) override { Note("end", e); }

 private:
  void Note(const char* what, const PointerEvent& e) {
    lastPosition = e.position;
    lastPress = e.pressPosition;
    log->push_back(gameObject().name() + " " + what);
  }
};

// log is declared after game and therefore destroyed before it. Since an ending game still calls
// its components, a Recorder must not write to the log from OnDestroy.
struct Table {
  engine::HeadlessGame game;
  engine::World& world = game.world;
  std::vector<std::string> log;

  explicit Table(engine::ScreenMetrics screen = {1080, 1920, 420}) : game(screen) {
    auto& camera = world.CreateObject("Main Camera");
    // Depth is measured from here, so a smaller z is nearer the front.
    camera.SetPosition({0, 0, -10});
    camera.AddComponent<engine::Camera>();
  }
  // The box reaches 50 units to each side of its position and 70 up and down; the tests choose
  // their points by these numbers. With handler false the object can still be hit by a ray but has
  // nothing to receive the event.
  GameObject& Box(const std::string& name, Vec3 at, GameObject* parent = nullptr, bool handler = true) {
    auto& o = world.CreateObject(name, parent);
    o.SetPosition(at);
    o.AddComponent<engine::BoxCollider>().size = {100, 140};
    if (handler) o.AddComponent<Recorder>().log = &log;
    return o;
  }
  Vec2 Screen(Vec3 at) const { return world.WorldToScreen(at); }
  // Keeps the order of RaycastAll, front-most first, so a test can compare the stacking as a list
  // of names.
  std::vector<std::string> Names(Vec2 screen) const {
    std::vector<std::string> names;
    for (const auto& hit : world.RaycastAll(screen)) names.push_back(hit.name);
    return names;
  }
};

}  // namespace

TEST(Pointer, TapGoesToTheFrontMostHandlerOnly) {
  Table t;
  t.Box("Back", {0, 0, 0});
  t.Box("Front", {20, 0, -1});
  // Back covers x from -50 to 50 and Front from -30 to 70, so x = 10 lies inside both.
  t.game.Tap(t.Screen({10, 0, 0}));  // where both overlap
  EXPECT_EQ(t.log, (std::vector<std::string>{"Front down", "Front up", "Front click"}));
}

TEST(Pointer, HandlerIsFoundThroughTheParents) {
  Table t;
  auto& card = t.Box("SA", {0, 0, 0});
  auto& image = t.Box("Image", {0, 0, -0.5f}, &card, false);  // a plain picture in front
  ASSERT_EQ(t.world.RaycastAll(t.Screen({0, 0, 0})).front().object, &image);
  // Image is the front-most hit but has no handler, so the search climbs to its parent; the log
  // carries the name of the object that handled the event, not the one that was hit.
  t.game.Tap(t.Screen({0, 0, 0}));
  EXPECT_EQ(t.log, (std::vector<std::string>{"SA down", "SA up", "SA click"}));
}

TEST(Pointer, FrontMostHitWithoutHandlerBlocksThoseBehind) {
  Table t;
  t.Box("Card", {0, 0, 0});
  // Has no parent, so the climb for a handler ends here, and the next hit is not tried instead.
  // Its z puts it behind the camera at -10, yet it still counts as the front-most hit.
  t.Box("Dialog", {0, 0, -100}, nullptr, false);
  t.game.Tap(t.Screen({0, 0, 0}));
  EXPECT_TRUE(t.log.empty());
}

TEST(Pointer, DragBeginsPastAThresholdScaledByDensity) {
  struct Case {
    float dpi, threshold;
  };
  // The threshold is 10 pixels at 160 dpi and grows in proportion: 420 / 160 * 10 = 26.25. A dpi
  // of 0 gives the plain 10 rather than a threshold of zero.
  for (const Case c : {Case{0, 10}, Case{160, 10}, Case{320, 20}, Case{420, 26.25f}}) {
    SCOPED_TRACE(c.dpi);
    for (const bool past : {false, true}) {
      Table t({1080, 1920, c.dpi});
      EXPECT_FLOAT_EQ(t.world.dragThreshold(), c.threshold);
      t.Box("SA", {0, 0, 0});
      const Vec2 from = t.Screen({0, 0, 0});
      // Half a pixel to either side of the limit, which leaves the case of exact equality
      // untested.
      const Vec2 to = from + Vec2{past ? c.threshold + 0.5f : c.threshold - 0.5f, 0};
      t.world.PointerDown(from);
      t.world.PointerMove(to);
      t.world.PointerUp(to);
      t.game.Frame();
      // One move past the limit yields both begin and the first drag. On release, up comes before
      // end, and a gesture that became a drag gives no click.
      const std::vector<std::string> expected =
          past ? std::vector<std::string>{"SA down", "SA begin", "SA drag", "SA up", "SA end"}
               : std::vector<std::string>{"SA down", "SA up", "SA click"};
      EXPECT_EQ(t.log, expected) << (past ? "past" : "short of") << " the threshold";
    }
  }
}

TEST(Pointer, DragFollowsThePointerAndEndsWithoutAClick) {
  Table t;
  auto& card = t.Box("SA", {0, 0, 0});
  t.Box("Target", {300, 0, 0});
  const Vec2 from = t.Screen({0, 0, 0}), to = t.Screen({300, 0, 0});
  t.game.Drag(from, to, 0.1);
  ASSERT_FALSE(t.log.empty());
  EXPECT_EQ(t.log.front(), "SA down");
  EXPECT_EQ(t.log[1], "SA begin");
  EXPECT_EQ(t.log.back(), "SA end");  // ends on the card it began on, over the target
  // The count depends on the duration passed to Drag above, so changing one means changing the
  // other.
  EXPECT_EQ(std::count(t.log.begin(), t.log.end(), "SA drag"), 6);
  EXPECT_EQ(std::count(t.log.begin(), t.log.end(), "SA click"), 0);
  // The object that was pressed keeps the gesture: the release is reported to SA although the
  // pointer is over Target.
  EXPECT_EQ(std::count(t.log.begin(), t.log.end(), "Target up"), 0);
  auto* recorder = card.GetComponent<Recorder>();
  // The last event was the end of the drag: its position is the release point, while its press
  // position is still where the finger went down.
  EXPECT_EQ(recorder->lastPosition, to);
  EXPECT_EQ(recorder->lastPress, from);
  EXPECT_FALSE(t.world.dragging());
  EXPECT_EQ(t.world.pointerPosition(), to);
}

TEST(Pointer, ReleaseOverAnotherHandlerIsNoClick) {
  // A density of 0 gives the fixed threshold, so the short step below stays under it.
  Table t({1080, 1920, 0});  // a 10 px threshold
  t.Box("A", {0, 0, 0});     // x from -50 to 50
  t.Box("B", {102, 0, 0});   // x from 52 to 152
  t.world.PointerDown(t.Screen({49, 0, 0}));
  // 1920 pixels show 1024 units, or 1.875 pixels a unit, so going from 49 to 53 moves 4 * 1.875 =
  // 7.5 pixels. B receives neither the release nor a click.
  t.world.PointerUp(t.Screen({53, 0, 0}));  // 7.5 px on: no drag, but off A
  t.game.Frame();
  EXPECT_EQ(t.log, (std::vector<std::string>{"A down", "A up"}));
}

TEST(Pointer, DestroyedTargetMidDragGetsNothingMore) {
  Table t;
  auto& card = t.Box("SA", {0, 0, 0});
  const Vec2 from = t.Screen({0, 0, 0});
  t.world.PointerDown(from);
  // 40 pixels is beyond the 26.25 of the default screen, so the drag is under way when the card is
  // destroyed.
  t.world.PointerMove(from + Vec2{40, 0});
  t.game.Frame();
  t.world.Destroy(&card);
  t.world.PointerMove(from + Vec2{80, 0});
  t.world.PointerUp(from + Vec2{80, 0});
  t.game.Frame();
  // Neither up nor end follows, so a handler cannot count on an end for each begin.
  EXPECT_EQ(t.log, (std::vector<std::string>{"SA down", "SA begin", "SA drag"}));
}

TEST(Pointer, RaycastListsEveryHitFrontMostFirst) {
  Table t;
  auto& pile = t.Box("Pile", {0, 0, 0}, nullptr, false);
  pile.SetTag("Line");
  t.Box("S2", {0, 0, -0.01f}, &pile, false);
  t.Box("S3", {0, 0, -0.02f}, &pile, false).SetTag("Card");
  t.Box("TieEarlier", {0, 0, 0.5f}, nullptr, false);
  t.Box("TieLater", {0, 0, 0.5f}, nullptr, false);  // same depth: later in the tree is in front
  t.Box("Hidden", {0, 0, -5}, nullptr, false).SetActive(false);
  t.Box("Elsewhere", {400, 0, -5}, nullptr, false);
  auto& ui = t.world.CreateObject("Canvas");
  ui.AddComponent<engine::Canvas>();
  auto& label = t.world.CreateObject("Label", &ui);
  label.MakeRect();
  label.AddComponent<engine::Image>().raycastTarget = false;  // a picture that lets taps through
  auto& badge = t.world.CreateObject("Badge", &ui);
  badge.MakeRect();
  // Behind both ties at 0.5. Canvas images and colliders are sorted into one list by depth, so
  // being on a canvas does not bring the badge forward.
  badge.SetPosition({0, 0, 1});
  badge.AddComponent<engine::Image>();

  const auto hits = t.world.RaycastAll(t.Screen({0, 0, 0}));
  EXPECT_EQ(t.Names(t.Screen({0, 0, 0})),
            (std::vector<std::string>{"S3", "S2", "Pile", "TieLater", "TieEarlier", "Badge"}));
  ASSERT_EQ(hits.size(), 6u);
  EXPECT_EQ(hits[0].tag, "Card");
  EXPECT_EQ(hits[2].tag, "Line");
  EXPECT_EQ(hits[1].tag, "Untagged");
  // Between the boxes around 0, which end at x = 50, and Elsewhere, which starts at 350.
  EXPECT_TRUE(t.Names(t.Screen({200, 0, 0})).empty());
}

TEST(Pointer, OverlapColliderFindsTheActiveOverlappingBoxes) {
  Table t;
  auto& card = t.Box("Card", {0, 0, 0}, nullptr, false);
  // Covers x from 40 and y from 60, while Card ends at x = 50 and y = 70, so they share a corner
  // of 10 by 10.
  t.Box("Overlapping", {90, 130, 0}, nullptr, false);
  t.Box("Touching", {100, 0, 0}, nullptr, false);  // shares an edge only
  t.Box("Far", {500, 0, 0}, nullptr, false);
  t.Box("Hidden", {10, 0, 0}, nullptr, false).SetActive(false);
  auto& scaled = t.Box("Scaled", {-140, 0, 0}, nullptr, false);
  // At its normal width it would end at x = -90 and miss Card, whose left edge is at -50; it is
  // found only if the scale is applied to the collider.
  scaled.SetLocalScale({2, 1, 1});  // 200 wide, reaches x = -40
  std::vector<std::string> names;
  for (auto* c : t.world.OverlapCollider(*card.GetComponent<engine::BoxCollider>()))
    names.push_back(c->gameObject().name());
  // Card itself is not in the result. The order is compared too, and matches the order of
  // creation.
  EXPECT_EQ(names, (std::vector<std::string>{"Overlapping", "Scaled"}));
}

TEST(Pointer, FingerGesturesReachOnlyWhatCanBeSeen) {
  Table t;
  auto& card = t.Box("SA", {0, 0, 0});
  auto& cover = t.Box("Cover", {0, 0, -1}, nullptr, false);
  auto& target = t.Box("Target", {300, 0, 0});
  // Cover has the same size and position and is nearer, so no point of the card is free; the tap
  // reports failure and sends no event at all.
  EXPECT_FALSE(t.game.TapOn(card));  // wholly covered
  EXPECT_TRUE(t.log.empty());

  // Cover now spans y from -10 to 130, which leaves the card free from -70 to -10. The card's
  // centre is still hidden, so PointOn has to find a point away from it.
  cover.SetPosition({0, 60, -1});  // now only its top is covered
  auto at = t.game.PointOn(card);
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(t.world.RaycastAll(*at).front().object, &card);
  EXPECT_TRUE(t.game.DragTo(card, target, 0.1));
  EXPECT_EQ(t.log.back(), "SA end");
  // Checks what lies under the pointer rather than its coordinates, since DragTo is free to choose
  // the point on the target.
  EXPECT_EQ(t.world.RaycastAll(t.world.pointerPosition())[0].object, &target);
  card.SetActive(false);
  EXPECT_FALSE(t.game.PointOn(card).has_value());
}

// The scenes divide the camera size by Global's ratio, so 768 units always fill the width.
TEST(Camera, ScreenAndWorldPointsRoundTrip) {
  struct Case {
    int width, height;
    float size;
  };
  // The visible width is 2 * size * width / height. For 1080 by 1920 that is 2 * 682.67 * 0.5625 =
  // 768, and for 2048 by 1536 it is 2 * 288 * 1.3333 = 768.
  for (const Case c :
       {Case{1080, 1920, 512 / 0.75f}, Case{1536, 2048, 512}, Case{2048, 1536, 512 / (16.0f / 9)}}) {
    SCOPED_TRACE(c.width);
    Table t({c.width, c.height, 320});
    auto* camera = t.world.mainCamera();
    ASSERT_NE(camera, nullptr);
    camera->orthographicSize = c.size;
    EXPECT_NEAR(camera->ViewSize().x, 768, 1e-2);
    EXPECT_EQ(t.world.WorldToScreen({0, 0, 0}), (Vec2{c.width / 2.0f, c.height / 2.0f}));
    // World y grows upward but screen y counts down from the top, so the highest visible point
    // lands on row 0.
    const Vec2 corner = t.world.WorldToScreen({-384, c.size, 0});  // top left of the view
    EXPECT_NEAR(corner.x, 0, 1e-2);
    EXPECT_NEAR(corner.y, 0, 1e-2);
    // The z passed in is a distance from the camera, not a world depth: -10 + 10 gives world z 0,
    // and the way back returns the distance 10 again.
    const Vec3 world = camera->ScreenToWorldPoint({100, 200, 10});
    const Vec3 back = camera->WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, 100, 1e-3);
    EXPECT_NEAR(back.y, 200, 1e-3);
    EXPECT_NEAR(back.z, 10, 1e-5);
    EXPECT_NEAR(world.z, 0, 1e-5);  // depth 10 in front of the camera at z -10
  }
}
