// Awaiting a tween or a sequence: a flow resumes once, when the tween is killed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "async/TweenAwaiter.h"
#include "platform/TestPrinters.h"
#include "platform/headless/HeadlessGame.h"

namespace {

using engine::Vec3;

// Awaits a tween handed to it and notes when and where it came back.
class TweenWaiter : public engine::ComponentOf<TweenWaiter> {
 public:
  static constexpr const char* kTypeName = "TestTweenWaiter";
  int resumes = 0;
  std::uint64_t resumedFrame = 0;
  Vec3 resumedAt;
  // Starts as true so that a false afterwards can only come from the resumed flow having seen a
  // dead tween.
  bool tweenAliveOnResume = true;
  std::vector<std::string>* log = nullptr;

  // Both parameters are taken by value, so they live in the coroutine's own frame across the
  // suspension. The target is tested after the await because it may have been destroyed meanwhile;
  // resumedAt then keeps its initial value.
  engine::Flow Await(engine::Tween tween, engine::ObjectRef target) {
    co_await tween;
    ++resumes;
    resumedFrame = world().frameCount();
    if (target) resumedAt = target->position();
    tweenAliveOnResume = tween.IsActive();
    if (log) log->push_back("resumed");
  }
};

struct Fixture {
  // Must stay the first member: card and waiter are references to objects created in this game's
  // world, and members are initialised in the order of declaration.
  engine::HeadlessGame game;
  engine::GameObject& card = game.world.CreateObject("card");
  TweenWaiter& waiter = game.world.CreateObject("waiter").AddComponent<TweenWaiter>();
};

}  // namespace

TEST(TweenAwaiter, ResumesOnceInTheFrameTheTweenEndsAtItsEndValue) {
  Fixture f;
  const Vec3 end{100, 50, -1};
  engine::Tween tween = f.game.world.tweens().Move(f.card, end, 0.1f);
  f.waiter.Await(tween, f.card.ref());
  EXPECT_EQ(f.waiter.resumes, 0);  // a fresh tween always suspends

  std::uint64_t endFrame = 0;
  bool movedPartway = false;
  for (int i = 0; i < 30; ++i) {
    f.game.Frame();
    const Vec3 p = f.card.position();
    // Only the first frame at the exact end value is noted, with 0 standing for not there yet. The
    // comparison is exact, so the tween has to land on its end value and not merely near it.
    if (!endFrame && p == end) endFrame = f.game.world.frameCount();
    // The arrival frame is left out of this check, since the flow is expected to resume in that
    // very frame. The frames after it still run, so a second resume would be caught by the count
    // below.
    if (!endFrame) {
      EXPECT_EQ(f.waiter.resumes, 0) << "resumed before the end, at frame " << f.game.world.frameCount();
      movedPartway = movedPartway || (p.x > 0 && p.x < 100);
    }
  }
  EXPECT_TRUE(movedPartway);
  ASSERT_NE(endFrame, 0u);
  EXPECT_EQ(f.waiter.resumes, 1);
  EXPECT_EQ(f.waiter.resumedFrame, endFrame);
  EXPECT_EQ(f.waiter.resumedAt, end);
  EXPECT_FALSE(f.waiter.tweenAliveOnResume);  // killed before the flow went on
}

TEST(TweenAwaiter, KilledTweenResumesOnceWhereItStopped) {
  struct Case {
    bool complete;
    const char* what;
  };
  for (const Case c : {Case{false, "kill"}, Case{true, "kill completing"}}) {
    SCOPED_TRACE(c.what);
    Fixture f;
    engine::Tween tween = f.game.world.tweens().MoveX(f.card, 100, 1.0f);
    f.waiter.Await(tween, f.card.ref());
    // A quarter of the one-second move leaves the card strictly between 0 and 100, so the two
    // kinds of kill give different positions.
    f.game.Run(0.25);
    const Vec3 before = f.card.position();
    ASSERT_GT(before.x, 0);
    ASSERT_LT(before.x, 100);

    tween.Kill(c.complete);
    EXPECT_EQ(f.waiter.resumes, 1);  // at once, from inside the kill
    // A plain kill leaves the card where it was, while a completing one first puts it at the end,
    // x = 100. The flow must already see that position when it resumes inside the kill.
    const Vec3 expected = c.complete ? Vec3{100, 0, 0} : before;
    EXPECT_EQ(f.waiter.resumedAt, expected);
    // Longer than the whole tween, so one that was still running would move the card or resume the
    // flow again.
    f.game.Run(1.5);
    EXPECT_EQ(f.waiter.resumes, 1);
    EXPECT_EQ(f.card.position(), expected);
  }
}

TEST(TweenAwaiter, SequenceCallbackRunsBeforeTheFlowResumes) {
  Fixture f;
  std::vector<std::string> log;
  float xAtCallback = 0;
  auto& tweens = f.game.world.tweens();
  engine::Tween seq = tweens.Sequence();
  // Four moves of 0.05 s make 0.2 s. The first run of 0.1 s ends halfway, and the next 0.5 s
  // covers the rest with room to spare.
  for (float x : {100.0f, 200.0f, 300.0f, 400.0f}) seq.Append(tweens.MoveX(f.card, x, 0.05f));
  seq.AppendCallback([&] {
    xAtCallback = f.card.position().x;
    log.push_back("callback");
  });
  // The callback and the flow write to the same vector, so its contents give their order.
  f.waiter.log = &log;
  f.waiter.Await(seq, f.card.ref());
  f.game.Run(0.1);
  EXPECT_TRUE(log.empty());  // halfway through the moves
  f.game.Run(0.5);
  EXPECT_EQ(log, (std::vector<std::string>{"callback", "resumed"}));
  EXPECT_EQ(xAtCallback, 400);
  EXPECT_EQ(f.waiter.resumedAt.x, 400);
}

TEST(TweenAwaiter, TweenWhoseTargetIsDestroyedResumesItsFlow) {
  Fixture f;
  engine::Tween tween = f.game.world.tweens().Move(f.card, {100, 0, 0}, 1.0f);
  f.waiter.Await(tween, f.card.ref());
  f.game.Run(0.1);
  f.game.world.Destroy(&f.card);
  // The checks come a frame after Destroy, by which time the tween has ended with its target and
  // has released the flow instead of leaving it suspended.
  f.game.Frame();
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(f.waiter.resumes, 1);
  f.game.Run(1.5);
  EXPECT_EQ(f.waiter.resumes, 1);
}

TEST(TweenAwaiter, TakesTheTweensOneKillCallback) {
  Fixture f;
  engine::Tween tween = f.game.world.tweens().MoveY(f.card, 10, 1.0f);
  int earlier = 0, continuation = 0;
  // A tween holds a single kill callback. The awaiter installs its continuation in the same slot
  // below, so a callback set before awaiting is lost.
  tween.OnKill([&] { ++earlier; });
  TweenAwaiter awaiter = TweenExtention::GetAwaiter(tween);
  EXPECT_FALSE(awaiter.IsCompleted());
  awaiter.UnsafeOnCompleted([&] { ++continuation; });
  tween.Kill();
  EXPECT_EQ(earlier, 0);  // replaced
  EXPECT_EQ(continuation, 1);
  EXPECT_FALSE(awaiter.IsCompleted());  // a killed tween does not count as completed
  // Taking the result of a killed tween must be possible without an exception, which would fail
  // the test here.
  awaiter.GetResult();

  // Installing on a tween that is no longer alive is ignored.
  awaiter.OnCompleted([&] { ++continuation; });
  f.game.Run(0.5);
  EXPECT_EQ(continuation, 1);
}
