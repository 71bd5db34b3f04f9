// A seed must deal the same game with every standard library (the desktop's and the page's):
// the draws below are what the desktop has always dealt for these seeds, and the page's build
// of this suite must draw them too.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/Platform.h"

namespace {

std::vector<int> DrawsOfAShuffle(std::uint64_t seed) {
  engine::Application::SetSeed(seed);
  auto random = engine::Application::NewRandom();
  engine::Application::ClearSeed();
  std::vector<int> draws;
  for (int n = 52; n >= 2; --n) draws.push_back(random->Range(n));
  return draws;
}

TEST(SeededRandom, ASeedDrawsTheSameShuffleEverywhere) {
  const std::vector<int> seed7 = DrawsOfAShuffle(7);
  std::uint64_t folded = 0;
  for (int d : seed7) folded = folded * 131 + static_cast<std::uint64_t>(d);
  EXPECT_EQ(seed7.front(), 7);
  EXPECT_EQ(folded, 1544550293262674723u);
}

TEST(SeededRandom, DrawsStayBelowTheBoundAndReachEveryValue) {
  engine::Application::SetSeed(3);
  auto random = engine::Application::NewRandom();
  engine::Application::ClearSeed();
  for (int n : {1, 2, 3, 7, 52, 1 << 30}) {
    std::vector<bool> seen(static_cast<std::size_t>(std::min(n, 64)), false);
    for (int i = 0; i < 4000; ++i) {
      const int k = random->Range(n);
      ASSERT_GE(k, 0);
      ASSERT_LT(k, n);
      if (k < 64) seen[static_cast<std::size_t>(k)] = true;
    }
    if (n <= 64) {
      for (int k = 0; k < n; ++k) EXPECT_TRUE(seen[static_cast<std::size_t>(k)]) << k << " below " << n;
    }
  }
}

// The bounded draw is the one libstdc++ has always used for this generator, so the deals
// players and tests know keep their seeds.
TEST(SeededRandom, MatchesTheDesktopsEarlierDraws) {
#if defined(__GLIBCXX__)
  for (std::uint64_t seed : {1u, 2u, 20u, 200001u}) {
    engine::Application::SetSeed(seed);
    auto random = engine::Application::NewRandom();
    engine::Application::ClearSeed();
    std::mt19937_64 reference(seed * 1000003u);
    for (int n = 52; n >= 2; --n)
      ASSERT_EQ(random->Range(n), std::uniform_int_distribution<int>(0, n - 1)(reference)) << seed;
  }
#else
  GTEST_SKIP() << "only the desktop's standard library drew the earlier deals";
#endif
}

}  // namespace
