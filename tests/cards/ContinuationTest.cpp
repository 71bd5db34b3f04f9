// What the ad controller runs when an interstitial is over happens once, however often the
// network tells of its end: also through copies of it (the controller keeps one and runs a
// copy), and also when the continuation itself is told again while it runs.
#include <gtest/gtest.h>

#include <functional>

#include "cards/Continuation.h"

namespace {

TEST(Once, RunsOnlyTheFirstCallOfAnyCopy) {
  int runs = 0;
  const std::function<void()> once = cards::Once([&runs] { ++runs; });
  const std::function<void()> copyBefore = once;
  once();
  const std::function<void()> copyAfter = once;
  once();
  copyBefore();
  copyAfter();
  EXPECT_EQ(runs, 1);
}

TEST(Once, ACallFromInsideTheActionDoesNothing) {
  int runs = 0;
  std::function<void()> once;
  once = cards::Once([&] {
    ++runs;
    once();
  });
  once();
  EXPECT_EQ(runs, 1);
}

TEST(Once, AnEmptyActionIsHarmless) {
  const std::function<void()> once = cards::Once(nullptr);
  once();
  once();
}

}  // namespace
