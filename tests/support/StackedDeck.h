#pragma once
// Stacking the deck for tests and benchmarks: the generator draws that make a table's
// shuffle (Fisher–Yates from the end, over the deck in generation order) leave a chosen order.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/Platform.h"

namespace stacked_deck {

using Names = std::vector<std::string>;

// The 52 names as the tables generate them: S, D, C, H, each ace to king.
inline const Names& AllNames() {
  static const Names names = [] {
    Names n;
    for (const char* m : {"S", "D", "C", "H"})
      for (const char* r : {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"})
        n.push_back(std::string(m) + r);
    return n;
  }();
  return names;
}

// Replays the given draws, then n − 1 for ever (which leaves every card where it is).
class ScriptedRandom : public engine::RandomSource {
 public:
  explicit ScriptedRandom(std::vector<int> draws) : draws_(std::move(draws)) {}
  int Range(int n) override { return next_ < draws_.size() ? draws_[next_++] : n - 1; }

 private:
  std::vector<int> draws_;
  std::size_t next_ = 0;
};

// The draws that make the shuffle leave `deck`.
inline std::vector<int> DrawsFor(const Names& deck) {
  Names work = AllNames();
  std::vector<int> draws;
  for (int n = static_cast<int>(work.size()); n >= 2; --n) {
    const auto at = std::find(work.begin(), work.begin() + n, deck[static_cast<std::size_t>(n - 1)]);
    const int k = static_cast<int>(at - work.begin());
    draws.push_back(k);
    std::swap(work[static_cast<std::size_t>(k)], work[static_cast<std::size_t>(n - 1)]);
  }
  return draws;
}

}  // namespace stacked_deck
