/*
 * Checks that a coroutine on a component resumes after a delay and after a tween, and that
 * destroying its object empties the handles to it.
 */
#include <gtest/gtest.h>

#include "async/TweenAwaiter.h"
#include "platform/headless/HeadlessGame.h"

namespace {
class Mover : public engine::ComponentOf<Mover> {
 public:
  static constexpr const char* kTypeName = "Mover";
  // Counts the waits passed: 1 after the delay, 2 after the tween.
  int resumed = 0;
  engine::Flow Go() {
    co_await world().Delay(10);
    ++resumed;
    co_await world().tweens().Move(gameObject(), {10, 0, 0}, 0.1f);
    ++resumed;
  }
};
}  // namespace

TEST(Smoke, FlowAwaitsDelayAndTween) {
  engine::HeadlessGame game;
  auto& o = game.world.CreateObject("o");
  auto& m = o.AddComponent<Mover>();
  m.Go();
  game.Run(0.5);
  EXPECT_EQ(m.resumed, 2);
  EXPECT_FLOAT_EQ(o.position().x, 10);
}

TEST(Smoke, DestroyedOwnerNeverResumes) {
  engine::HeadlessGame game;
  auto& o = game.world.CreateObject("o");
  auto& m = o.AddComponent<Mover>();
  m.Go();
  // Two frames get the flow under way before its owner goes.
  game.Frame();
  game.Frame();
  const engine::ObjectRef handle = o.ref();
  game.world.Destroy(&o);
  EXPECT_FALSE(handle);
  game.Run(0.5);
  EXPECT_FALSE(handle);
}
