// Every screen fits its camera to the screen it is shown on, and again when that screen
// changes: portrait screens as their scenes are laid out, wider ones in their landscape
// arrangement; a screen that reports no width or no height leaves the camera as its scene
// sets it instead of dividing by nothing.
#include <gtest/gtest.h>

#include <string>

#include "cards/LineFan.h"
#include "cards/ScreenFit.h"
#include "klondike/Klondike.h"
#include "platform/Components.h"
#include "platform/headless/HeadlessGame.h"
#include "shell/Global.h"

namespace {

const char* const kScenes[] = {"Scenes/Home", "Scenes/Klondike/Select", "Scenes/Klondike/Game",
                               "Scenes/Pyramid/Game"};

// The camera's size once the scene has started on a screen of that size.
float CameraSize(const std::string& scene, engine::ScreenMetrics screen) {
  Global::Reset();
  engine::HeadlessGame game(screen);
  if (!game.Load(scene)) {
    ADD_FAILURE() << scene << ": " << game.world.lastError();
    return 0;
  }
  game.Frame();
  const engine::Camera* camera = game.world.mainCamera();
  if (!camera) {
    ADD_FAILURE() << scene << " has no camera";
    return 0;
  }
  return camera->orthographicSize;
}

TEST(ScreenFit, PortraitShowsTheDesignWidthAndOnlyAPositiveScreenCounts) {
  for (const char* scene : kScenes) {
    SCOPED_TRACE(scene);
    // The design screen's aspect: the scene's own size.
    const float asSet = CameraSize(scene, {768, 1024, 160});
    ASSERT_GT(asSet, 0);
    // A phone taller than 3:4 shows more height, the width staying.
    EXPECT_FLOAT_EQ(CameraSize(scene, {1080, 1920, 420}), asSet / 0.75f);
    // A square screen would cut the scene's bottom at the design width: it shows the height.
    EXPECT_FLOAT_EQ(CameraSize(scene, {1000, 1000, 160}), asSet);
    // No width gives a ratio of 0, no height one that is not finite: the size stays.
    EXPECT_FLOAT_EQ(CameraSize(scene, {0, 1024, 160}), asSet);
    EXPECT_FLOAT_EQ(CameraSize(scene, {768, 0, 160}), asSet);
    EXPECT_FLOAT_EQ(CameraSize(scene, {0, 0, 160}), asSet);
  }
  Global::Reset();
}

TEST(ScreenFit, LandscapeShowsWhatTheArrangementNeedsWhicheverIsTighter) {
  const cards::Landscape needs{720, 1080, {}};
  struct Case {
    engine::ScreenMetrics screen;
    float size;
  };
  for (const Case& c : {Case{{1280, 800, 160}, 360},     // 16:10 has the width: the height counts
                        Case{{2400, 1080, 400}, 360},    // a turned phone, wider still
                        Case{{1024, 768, 132}, 405}}) {  // 4:3 needs more height to show the width
    SCOPED_TRACE(std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height));
    EXPECT_FLOAT_EQ(cards::ScreenFit::CameraSize(c.screen, 512, needs), c.size);
  }
}

TEST(ScreenFit, ARefitFollowsTheScreenBothWaysAndPutsTheSceneBack) {
  Global::Reset();
  engine::HeadlessGame game({1080, 1920, 420});
  ASSERT_TRUE(game.Load("Scenes/Klondike/Game"));
  game.Run(1.0);
  engine::GameObject* stock = game.world.Find("Deck/PileButton");
  ASSERT_NE(stock, nullptr);
  const engine::Vec2 portraitAt = game.world.WorldToScreen(stock->position());
  const engine::Vec3 portraitWorld = stock->position();

  game.platform.SetScreen({1280, 800, 160});
  game.Run(0.1);
  // At least the arrangement's height; more here, where the room the phone kept for its
  // banner pushes the lines down to the row under the table.
  EXPECT_GE(game.world.mainCamera()->orthographicSize, 360);
  // The stock has moved to the left of the lines, on screen.
  const engine::Vec2 wideAt = game.world.WorldToScreen(stock->position());
  EXPECT_LT(wideAt.x, 1280 / 2);
  EXPECT_GT(wideAt.x, 0);

  game.platform.SetScreen({1080, 1920, 420});
  game.Run(0.1);
  EXPECT_FLOAT_EQ(game.world.mainCamera()->orthographicSize, 512 / 0.75f);
  EXPECT_EQ(stock->position(), portraitWorld);
  EXPECT_EQ(game.world.WorldToScreen(stock->position()), portraitAt);
  Global::Reset();
}

TEST(LineFan, KeepsTheStepWhereTheLineFitsAndClosesUpFaceUpCardsFirst) {
  const cards::LineFan fan;  // 45 a step, cards 140 tall
  struct Case {
    int down, up;
    float length;
    cards::LineSteps steps;
  };
  for (const Case& c : {
           Case{6, 13, 2000, {45, 45}},                    // room to spare
           Case{0, 1, 100, {45, 45}},                      // one card: no step to close
           Case{6, 13, 140 + 6 * 45 + 12 * 30, {45, 30}},  // the face-up step alone closes
           Case{6, 13, 140 + 6 * 20 + 12 * 26, {20, 26}},  // then the face-down one
           Case{6, 13, 100, {10, 26}},                     // no room at all: both at their least
           Case{3, 0, 140 + 2 * 30, {30, 45}},             // backs only: the last back has no step
       }) {
    SCOPED_TRACE(std::to_string(c.down) + " down, " + std::to_string(c.up) + " up in " +
                 std::to_string(c.length));
    const cards::LineSteps got = fan.Fit(c.down, c.up, c.length);
    EXPECT_FLOAT_EQ(got.faceDown, c.steps.faceDown);
    EXPECT_FLOAT_EQ(got.faceUp, c.steps.faceUp);
  }
}

}  // namespace

namespace {

// The file a card's face is drawn from.
std::string FaceFile(engine::HeadlessGame& game, const std::string& card) {
  for (auto* renderer : game.world.FindObjectsOfType<engine::SpriteRenderer>())
    if (renderer->gameObject().name() == card && renderer->sprite && renderer->sprite->texture)
      return renderer->sprite->texture->path;
  return "";
}

TEST(ScreenFit, CardsDrawnSmallShowTheLargeCornerIndexAndChangeWithTheScreen) {
  Global::Reset();
  engine::HeadlessGame game({540, 960, 240});  // cards 70 pixels wide
  ASSERT_TRUE(game.Load("Scenes/Klondike/Game"));
  game.Run(1.0);
  // Line 0's only card lies face up.
  const std::string top = game.world.FindObjectOfType<Klondike>()->tableau(0).back();
  EXPECT_NE(FaceFile(game, top).find("cardfront_large"), std::string::npos) << FaceFile(game, top);
  game.platform.SetScreen({1536, 2048, 264});  // 200 pixels wide
  game.Run(0.1);
  EXPECT_NE(FaceFile(game, top).find("cardfront.png"), std::string::npos) << FaceFile(game, top);
  Global::Reset();
}

}  // namespace

namespace {

// The colour the frame draws a button's own picture in.
engine::Color DrawnColor(engine::HeadlessGame& game, const engine::GameObject& button) {
  const auto area = game.world.DrawnArea(button);
  for (const engine::DrawItem& item : game.world.BuildDrawList().items)
    if (area && item.kind == engine::DrawItem::Kind::Sprite && item.rect.x == area->x &&
        item.rect.y == area->y && item.rect.w == area->w && item.rect.h == area->h)
      return item.color;
  ADD_FAILURE() << button.name() << " is not drawn";
  return {};
}

TEST(PressedLook, AButtonDarkensWhileTheFingerIsOnItAndNotOnceItSlidesOff) {
  Global::Reset();
  engine::HeadlessGame game({1080, 1920, 420});
  ASSERT_TRUE(game.Load("Scenes/Klondike/Select"));
  game.Run(0.5);
  engine::GameObject* easy = game.world.Find("EasyButton");
  ASSERT_NE(easy, nullptr);
  const engine::Color released = DrawnColor(game, *easy);
  const auto at = game.PointOn(*easy);
  ASSERT_TRUE(at);
  game.world.PointerDown(*at);
  game.Frame();
  const engine::Color held = DrawnColor(game, *easy);
  EXPECT_LT(held.r, released.r);
  EXPECT_EQ(held.a, released.a);
  // Sliding off (less than a drag's distance is enough for a button: it has no drag).
  game.world.PointerMove({5, 5});
  game.Frame();
  EXPECT_EQ(DrawnColor(game, *easy).r, released.r);
  // Back on it, then lifted there: the press counts and the look goes.
  game.world.PointerMove(*at);
  game.Frame();
  EXPECT_LT(DrawnColor(game, *easy).r, released.r);
  game.world.PointerUp(*at);
  game.Frame();
  EXPECT_EQ(game.world.scenePath(), "Scenes/Klondike/Game");
  Global::Reset();
}

}  // namespace
