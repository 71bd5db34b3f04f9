// Tweens: each animated property, easing, sequences, completion and kills.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/TestPrinters.h"
#include "platform/headless/HeadlessGame.h"

namespace {

using engine::GameObject;
using engine::Tween;
using engine::Vec3;

// One row of the table below: how to start a tween on a property, how to read that property back,
// and the values expected at both ends.
struct Property {
  const char* what;
  std::function<Tween(engine::Tweens&, GameObject&)> start;  // from 0 (or 1) to 10 over 1 s
  std::function<float(GameObject&)> value;
  float from, to;
};

// Carries everything that the rows of kProperties touch, a rect, an image and a canvas group, so
// one target serves them all.
GameObject& Target(engine::World& world) {
  auto& o = world.CreateObject("target");
  o.MakeRect();
  o.AddComponent<engine::Image>();
  o.AddComponent<engine::CanvasGroup>();
  return o;
}

// A row's `from` must match what a new Target holds: positions start at 0, scale and both alphas
// at 1. The fades run down to 0, so falling values are covered as well.
const Property kProperties[] = {
    {"position",
     [](engine::Tweens& t, GameObject& o) {
       return t.Move(o, {10, 10, 10}, 1);
     },
     [](GameObject& o) { return o.position().z; }, 0, 10},
    {"x", [](engine::Tweens& t, GameObject& o) { return t.MoveX(o, 10, 1); },
     [](GameObject& o) { return o.position().x; }, 0, 10},
    {"y", [](engine::Tweens& t, GameObject& o) { return t.MoveY(o, 10, 1); },
     [](GameObject& o) { return o.position().y; }, 0, 10},
    {"scale",
     [](engine::Tweens& t, GameObject& o) {
       return t.Scale(o, {10, 10, 1}, 1);
     },
     [](GameObject& o) { return o.localScale().x; }, 1, 10},
    {"image alpha", [](engine::Tweens& t, GameObject& o) { return t.FadeImage(o, 0, 1); },
     [](GameObject& o) { return o.GetComponent<engine::Image>()->color.a; }, 1, 0},
    {"group alpha", [](engine::Tweens& t, GameObject& o) { return t.FadeGroup(o, 0, 1); },
     [](GameObject& o) { return o.GetComponent<engine::CanvasGroup>()->alpha; }, 1, 0},
    {"anchored x", [](engine::Tweens& t, GameObject& o) { return t.AnchorX(o, 10, 1); },
     [](GameObject& o) { return o.rect()->anchoredPosition.x; }, 0, 10},
};

}  // namespace

TEST(Tween, EachPropertyEasesOutToItsEndAndIsKilled) {
  for (const Property& p : kProperties) {
    SCOPED_TRACE(p.what);
    // A new game for each row, so the count of active tweens at the end speaks of this row's tween
    // alone.
    engine::HeadlessGame game;
    GameObject& o = Target(game.world);
    Tween tween = p.start(game.world.tweens(), o);
    EXPECT_EQ(p.value(o), p.from);  // nothing moves before the next frame
    // Out-quad at half time gives 1 - (1 - 0.5)² = 0.75: a position reads 7.5, the scale 1 + 9 *
    // 0.75 = 7.75, an alpha 0.25.
    game.Run(0.5);
    // Out-quad: three quarters of the way at half time.
    EXPECT_NEAR(p.value(o), p.from + (p.to - p.from) * 0.75f, 1e-3);
    EXPECT_TRUE(tween.IsActive());
    game.Run(0.5);
    // Compared exactly: the last frame must land on the end value itself, not close to it.
    EXPECT_EQ(p.value(o), p.to);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(game.world.tweens().activeCount(), 0u);
  }
}

TEST(Tween, KillLeavesTheValueAndCallsOnlyTheKillCallback) {
  engine::HeadlessGame game;
  GameObject& o = Target(game.world);
  // Linear makes the quarter-second check plain: a quarter of the way to 10 is 2.5.
  Tween tween = game.world.tweens().MoveX(o, 10, 1).SetEase(engine::Ease::Linear);
  int completed = 0, killed = 0;
  tween.OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
  game.Run(0.25);
  EXPECT_NEAR(o.position().x, 2.5f, 1e-3);
  tween.Kill();
  tween.Kill();  // twice is once
  // Runs past the tween's planned end, so a tween that was still alive would move the object or
  // call OnComplete.
  game.Run(1);
  EXPECT_NEAR(o.position().x, 2.5f, 1e-3);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(killed, 1);
  EXPECT_FALSE(tween.IsActive());
}

TEST(Tween, CompletionCallbackSeesItCompleteThenTheKillFollows) {
  engine::HeadlessGame game;
  GameObject& o = Target(game.world);
  std::vector<std::string> log;
  Tween tween = game.world.tweens().Move(o, {5, 0, 0}, 0.1f);
  // The callbacks hold the handle by reference and ask it while they run: it is complete during
  // OnComplete and no longer active during OnKill.
  tween.OnComplete([&] { log.push_back(tween.IsComplete() ? "complete" : "not complete"); });
  tween.OnKill([&] { log.push_back(tween.IsActive() ? "kill, alive" : "kill"); });
  EXPECT_FALSE(tween.IsComplete());
  game.Run(0.2);
  EXPECT_EQ(log, (std::vector<std::string>{"complete", "kill"}));
  // Once the tween has been killed its handle no longer reports completion, so IsComplete is true
  // only for a short while around the callback.
  EXPECT_FALSE(tween.IsComplete());
}

TEST(Tween, SequenceWaitsItsDelayThenRunsItsStepsInOrder) {
  engine::HeadlessGame game;
  GameObject& o = Target(game.world);
  auto& tweens = game.world.tweens();
  std::vector<std::string> log;
  // The plan in seconds: wait to 0.5, x to 0.7, the callback, a pause to 1.0, y to 1.2. The checks
  // below fall at 0.5, 0.75, 0.95 and 1.25.
  Tween seq = tweens.Sequence().SetDelay(0.5f);
  seq.Append(tweens.MoveX(o, 100, 0.2f));
  // The cast cuts off the fraction, so "x 100" shows that the x step had fully reached its end
  // before the callback ran.
  seq.AppendCallback([&] { log.push_back("x " + std::to_string(static_cast<int>(o.position().x))); });
  seq.AppendInterval(0.3f);
  seq.Append(tweens.MoveY(o, 50, 0.2f));
  seq.OnComplete([&] { log.push_back("complete"); });
  game.Run(0.5);
  EXPECT_NEAR(o.position().x, 0, 0.01);  // still waiting
  game.Run(0.25);
  EXPECT_EQ(log, std::vector<std::string>{"x 100"});
  game.Run(0.2);
  EXPECT_EQ(o.position().y, 0);  // the interval
  game.Run(0.3);
  EXPECT_EQ(o.position(), (Vec3{100, 50, 0}));
  EXPECT_EQ(log, (std::vector<std::string>{"x 100", "complete"}));
  EXPECT_FALSE(seq.IsActive());
}

TEST(Tween, SequenceWhoseStepLosesItsObjectIsKilled) {
  engine::HeadlessGame game;
  GameObject& a = Target(game.world);
  GameObject& b = game.world.CreateObject("b");
  auto& tweens = game.world.tweens();
  int callbacks = 0, kills = 0;
  Tween seq = tweens.Sequence();
  seq.Append(tweens.MoveX(a, 10, 0.2f)).Append(tweens.MoveX(b, 10, 0.2f)).AppendCallback([&] {
    ++callbacks;
  });
  seq.OnKill([&] { ++kills; });
  game.Run(0.1);
  // At 0.1 s the step of `a` is half done and the step of `b` has not begun.
  game.world.Destroy(&b);
  game.Run(0.5);
  // The sequence is not stopped at the moment `b` goes: the step of `a` still finishes. The kill
  // comes in place of the step of `b`, and the callback after it never runs.
  EXPECT_EQ(a.position().x, 10);
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(kills, 1);
  EXPECT_FALSE(seq.IsActive());
}

TEST(Tween, TweenMadeInACallbackStartsWithTheNextFrame) {
  engine::HeadlessGame game;
  GameObject& o = Target(game.world);
  auto& tweens = game.world.tweens();
  Tween second;
  // OnKill runs inside the frame that ends the first tween, so the second one is added while the
  // tweens are being advanced.
  tweens.MoveX(o, 10, 0.1f).OnKill([&] { second = tweens.MoveX(o, 20, 0.1f).SetEase(engine::Ease::Linear); });
  game.Run(0.1);
  ASSERT_TRUE(second.IsActive());
  EXPECT_EQ(o.position().x, 10);
  // The new tween must not be advanced by the rest of the frame it was made in.
  EXPECT_NEAR(second.elapsed(), 0, 1e-6);
  game.Frame();
  // A frame is 1/60 s, a sixth of the 0.1 s, so the move from 10 to 20 has covered 10 / 6. It
  // starts from 10, where the first tween ended.
  EXPECT_NEAR(o.position().x, 10 + 10 / 6.0f, 1e-3);
  game.Run(0.1);
  EXPECT_EQ(o.position().x, 20);
}

TEST(Tween, EmptyAndStaleHandlesDoNothing) {
  engine::HeadlessGame game;
  GameObject& o = Target(game.world);
  Tween empty;
  EXPECT_FALSE(empty.IsActive());
  empty.Kill();
  // An empty handle still takes chained calls, and the callback given to it is dropped.
  empty.OnKill([] { FAIL(); }).SetDelay(1);
  Tween old = game.world.tweens().MoveX(o, 10, 0.1f);
  game.Run(0.2);
  Tween reused = game.world.tweens().MoveX(o, 0, 1);  // may take the old one's place
  // The old handle must not reach the new tween, even if that one now sits in the same place.
  old.Kill();
  old.OnKill([] { FAIL(); });
  EXPECT_TRUE(reused.IsActive());
  // Long enough for `reused` to end: a callback wrongly attached to it through `old` would fire
  // here and fail the test.
  game.Run(1.1);
  EXPECT_EQ(o.position().x, 0);
}
