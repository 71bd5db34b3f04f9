// The shipped lists of winnable deals: a sample spread over each list is proved again by the
// solver, on the deal as the table deals it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/SolveCommand.h"
#include "platform/headless/HeadlessGame.h"
#include "shell/WinnableDeals.h"

TEST(WinnableDeals, ASampleOfEachListIsProvedAgain) {
  engine::HeadlessGame game;  // the engine's numbered generators deal each seed
  for (const std::string name : {"Klondike", "Pyramid"})
    for (const Global::eMode mode : {Global::eMode::EASY, Global::eMode::HARD}) {
      const auto& deals = shell::WinnableDeals(name, mode);
      SCOPED_TRACE(name + " " + Global::ModeName(mode));
      ASSERT_GE(deals.size(), 100u);
      EXPECT_EQ(std::set(deals.begin(), deals.end()).size(), deals.size()) << "no deal twice";
      for (std::size_t i = 0; i < 10; ++i) {
        const std::uint64_t deal = deals[i * deals.size() / 10];
        EXPECT_EQ(Solve({name, mode == Global::eMode::HARD, deal, std::nullopt}).verdict, "winnable") << deal;
      }
    }
  engine::Application::ClearSeed();
}
