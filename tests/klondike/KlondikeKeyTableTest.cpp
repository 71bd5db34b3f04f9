// The searches' seen-table: every key put is found with its latest number while the table
// doubles in small steps, and a cleared or released table holds nothing.
#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

#include "klondike/model/KlondikeSearchTools.h"

using klondike::model::search::KeyTable;

TEST(KlondikeKeyTable, FindsEveryKeyWithItsLatestNumberThroughTheDoublings) {
  KeyTable table;
  table.Reset(16);
  std::unordered_map<std::uint64_t, std::uint32_t> kept;
  std::vector<std::uint64_t> keys;
  std::mt19937_64 rng(7);
  // Many doublings, each while keys are being moved over: new keys, keys put again with
  // another number (some not moved over yet), and keys never put.
  for (std::uint32_t i = 0; i < 200'000; ++i) {
    std::uint64_t key = rng() | 1;
    if (i % 5 == 0 && !keys.empty()) key = keys[rng() % keys.size()];
    else keys.push_back(key);
    table.Put(key, i);
    kept[key] = i;
    if (i % 997 == 0) {
      for (const auto& [k, v] : kept) {
        const std::uint32_t* found = table.Find(k);
        ASSERT_NE(found, nullptr) << "after " << i << " puts";
        ASSERT_EQ(*found, v) << "after " << i << " puts";
      }
      ASSERT_EQ(table.Find(rng() & ~std::uint64_t{1}), nullptr);
    }
  }
  EXPECT_FALSE(table.empty());
  table.Clear();
  EXPECT_TRUE(table.empty());
  for (const auto& [k, v] : kept) ASSERT_EQ(table.Find(k), nullptr);
  table.Put(5, 1);
  ASSERT_NE(table.Find(5), nullptr);
  EXPECT_EQ(*table.Find(5), 1u);
  table.Release();
  EXPECT_TRUE(table.empty());
}
