#pragma once
// The deal of a number, as a pure function: the generated deck (SA, S2, … HK) shuffled from its
// end by that number's own generator. One number gives one deal on both tables, in `--solve`,
// in the tools and the benchmarks, on the desktop and in the page.
#include <array>
#include <cstdint>
#include <functional>
#include <random>

#include "cards/Card.h"

namespace cards {

using Deck = std::array<Card, kDeckSize>;

// The generator of one deal number: the 64-bit Mersenne Twister (fixed to the bit by the
// language) seeded with the number times 1000003, drawn below a bound by our own unbiased
// multiply-and-reject, so that every standard library deals the same game.
class DealRandom {
 public:
  explicit DealRandom(std::uint64_t dealNumber) : engine_(dealNumber * 1000003u) {}
  // k with 0 ≤ k < n, each value as likely; 0 when n ≤ 1.
  int Below(int n);

 private:
  std::mt19937_64 engine_;
};

// The deck as a table generates it: suit by suit, rank by rank.
Deck GeneratedDeck();
// The Fisher–Yates shuffle run from the end: for n from 52 down to 2 the card at a draw k
// below n swaps with the one at n − 1. A draw out of range leaves that card where it is.
Deck Shuffle(const std::function<int(int)>& drawBelow);
Deck Shuffle(std::uint64_t dealNumber);

}  // namespace cards
