// The window's frame loop on the headless backend: frames only while something moves, sleeps
// to the next due moment otherwise, and game time, delays, tweens and the table's clock
// landing as they do frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/FrameHash.h"
#include "cards/PlayClock.h"
#include "cards/TableStatus.h"
#include "klondike/KlondikeTable.h"
#include "platform/FramePacer.h"
#include "platform/headless/HeadlessGame.h"

namespace {

using engine::FramePacer;

// The window's loop with the headless backend's clock: a number that a wait moves on to the
// due moment, or to the next input when that comes first. Each frame's moment is kept.
class PacedRun {
 public:
  explicit PacedRun(engine::World& world) : world_(world), pacer_(world) {}

  // Frames until the clock reaches `end`; `input` (if any) is an event at a moment, taken
  // by the frame it wakes.
  void RunUntil(double end, std::optional<double> inputAt = {}, std::function<void()> input = {}) {
    while (true) {
      pacer_.Step(clock, [&] {
        if (inputAt && clock >= *inputAt) {
          if (input) input();
          inputTakenAt = world_.time();
          inputAt.reset();
        }
      });
      frames.push_back(clock);
      onEachFrame();
      const auto s = world_.platform().screen();
      const std::uint64_t hash = FrameHash(world_.BuildDrawList(), s.width, s.height);
      const bool changed = hash != lastHash_;
      lastHash_ = hash;
      double due = pacer_.NextFrameAt(changed);
      if (inputAt) due = std::min(due, std::max(*inputAt, pacer_.soonestFrame()));
      if (due >= end) {
        clock = end;
        return;
      }
      clock = due;
    }
  }

  // The frames whose moments lie in [from, to).
  int FramesBetween(double from, double to) const {
    int n = 0;
    for (double f : frames) n += f >= from && f < to;
    return n;
  }

  double clock = 0;
  std::vector<double> frames;
  std::optional<double> inputTakenAt;
  std::function<void()> onEachFrame = [] {};
  FramePacer& pacer() { return pacer_; }

 private:
  engine::World& world_;
  FramePacer pacer_;
  std::uint64_t lastHash_ = 0;
};

class Waiter : public engine::ComponentOf<Waiter> {
 public:
  static constexpr const char* kTypeName = "TestSleepingWaiter";
  std::vector<double> resumedAt;
  engine::Flow Wait(std::vector<int> milliseconds) {
    for (int ms : milliseconds) {
      co_await world().Delay(ms);
      resumedAt.push_back(world().time());
    }
  }
};

}  // namespace

TEST(SleepingWindow, DelaysResumeOnTimeWithOneFrameEach) {
  engine::HeadlessGame game;
  auto& waiter = game.world.CreateObject("waiter").AddComponent<Waiter>();
  waiter.Wait({1500, 250, 4000});
  PacedRun run(game.world);
  run.RunUntil(10);
  ASSERT_EQ(waiter.resumedAt.size(), 3u);
  const double due[] = {1.5, 1.75, 5.75};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(waiter.resumedAt[i], due[i], 1e-9) << i;
  // The first frame, one at each delay's end, and then nothing: no frames at 60 Hz while waiting.
  EXPECT_LE(run.frames.size(), 6u);
  // Game time is the loop's clock, from a first frame of one 60 Hz frame.
  EXPECT_NEAR(game.world.time(), run.frames.back() + FramePacer::kFrame, 1e-9);
}

TEST(SleepingWindow, TweensGetEveryFrameAndEndOnTime) {
  engine::HeadlessGame game;
  engine::GameObject& card = game.world.CreateObject("card");
  bool done = false;
  game.world.tweens().MoveX(card, 100, 0.5f).OnKill([&] { done = true; });
  PacedRun run(game.world);
  run.RunUntil(0.47);  // game time 0.48: the first frame moved it one frame on
  EXPECT_FALSE(done);
  EXPECT_GE(run.FramesBetween(0, 0.47), 28);  // 60 a second
  run.RunUntil(3);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(card.position().x, 100);
  EXPECT_LE(run.FramesBetween(0.6, 3), 2);  // asleep once it stood still
}

TEST(SleepingWindow, AStallMovesTheGameOnlyAsFarAsBefore) {
  struct Case {
    const char* what;
    int delayMs;      // a delay pending (0: none, frames at 60 Hz because of a tween)
    double wokeAt;    // when the loop ran again
    double gameTime;  // how far the game moved
  };
  const Case cases[] = {
      {"a frame due at once, five seconds late", 0, 5, FramePacer::kFrame + FramePacer::kLongestStep},
      {"a two-second sleep, woken on time", 2000, 2.0 - FramePacer::kFrame, 2.0},
      {"a two-second sleep, woken five seconds late", 2000, 7.0, 2.0 + FramePacer::kLongestStep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::HeadlessGame game;
    engine::GameObject& card = game.world.CreateObject("card");
    if (c.delayMs) game.world.CreateObject("waiter").AddComponent<Waiter>().Wait({c.delayMs});
    else game.world.tweens().MoveX(card, 100, 30);
    FramePacer pacer(game.world);
    pacer.Step(0, [] {});  // the first frame moves the game one frame on
    pacer.NextFrameAt(false);
    pacer.Step(c.wokeAt, [] {});
    EXPECT_NEAR(game.world.time(), c.gameTime, 1e-9);
  }
}

TEST(SleepingWindow, InputWakesTheLoopAndComesAfterTheTimeSlept) {
  engine::HeadlessGame game;
  auto& waiter = game.world.CreateObject("waiter").AddComponent<Waiter>();
  waiter.Wait({5000});
  PacedRun run(game.world);
  run.RunUntil(10, 2.5);
  ASSERT_TRUE(run.inputTakenAt);
  // The input's frame is at its moment, not at the delay's end, and its own step is a short
  // one after the time slept through.
  EXPECT_EQ(run.FramesBetween(2.5, 2.5 + 1e-9), 1);
  EXPECT_GE(*run.inputTakenAt, 2.5 - FramePacer::kLongestStep);
  ASSERT_EQ(waiter.resumedAt.size(), 1u);
  EXPECT_NEAR(waiter.resumedAt[0], 5.0, 1e-9);
}

TEST(SleepingWindow, TheTableClockShowsEverySecondOnTimeWhileTheWindowSleeps) {
  klondike_test::Table t(Global::eMode::EASY);
  t.Open();
  Klondike& table = *t.table();
  cards::TableStatus& status = *t.game.world.FindObjectOfType<cards::TableStatus>();
  PacedRun run(t.game.world);
  run.clock = 1;  // the loop's clock and game time need not agree
  struct Shown {
    double at, played;
    std::string text;
  };
  std::vector<Shown> shown;
  run.onEachFrame = [&] { shown.push_back({run.clock, table.secondsPlayed(), status.timeText()}); };
  const double playedBefore = table.secondsPlayed();
  const double timeBefore = t.game.world.time();
  run.RunUntil(11.5);

  // Every second of play is counted: none lost to the sleep.
  EXPECT_NEAR(table.secondsPlayed() - playedBefore, t.game.world.time() - timeBefore, 1e-6);
  EXPECT_NEAR(t.game.world.time() - timeBefore, run.frames.back() - 1 + FramePacer::kFrame, 1e-9);
  ASSERT_GE(shown.size(), 10u);
  // Each frame shows its own time, and the next whole second is never more than a moment
  // past by the next frame: the clock on screen is never a second behind.
  for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
    EXPECT_EQ(shown[i].text, cards::PlayClock::Format(shown[i].played));
    EXPECT_LE(shown[i + 1].played, std::floor(shown[i].played) + 1 + 2 * cards::PlayClock::kShownLate)
        << "frames at " << shown[i].at << " and " << shown[i + 1].at;
  }
  // And between the seconds the window sleeps: a frame for the tick, one to see it still.
  EXPECT_LE(run.FramesBetween(2, 11), 3 * 9);
}

TEST(SleepingWindow, AMotionJustAfterAFrameDrawnForSomethingElseIsDrawnAtOnce) {
  engine::HeadlessGame game;
  FramePacer pacer(game.world);
  // The table's clock ticks: a frame is drawn at 2 s; the finger moves half a millisecond on.
  pacer.Step(2, [] {});
  pacer.NextFrameAt(true);
  EXPECT_LE(pacer.soonestFrame(), 2.0005);
}

TEST(SleepingWindow, AMouseReportingAThousandTimesASecondGetsFramesAtABoundedRate) {
  engine::HeadlessGame game;
  FramePacer pacer(game.world);
  int frames = 0;
  double clock = 0;
  for (double event = 0; event < 1; event += 0.001) {
    if (event < clock) continue;  // taken by the frame already waiting for its moment
    clock = std::max(event, pacer.soonestFrame());
    pacer.Step(clock, [] {});
    pacer.NextFrameAt(true);  // each motion moves the card
    ++frames;
  }
  EXPECT_LE(frames, 1 / FramePacer::kShortestFrame + FramePacer::kBurst);
  EXPECT_GE(frames, 1 / FramePacer::kShortestFrame - 2);
}
