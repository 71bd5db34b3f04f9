#include "cards/model/Shuffle.h"

#include <utility>

namespace cards {

namespace {
__extension__ typedef unsigned __int128 Wide;  // both compilers have it; -Wpedantic wants it named
}  // namespace

int DealRandom::Below(int n) {
  if (n <= 1) return 0;
  // Lemire's method: the high half of draw × n is the value; the low half rejects the few
  // draws that would favour some values.
  const auto range = static_cast<std::uint64_t>(n);
  Wide product = static_cast<Wide>(engine_()) * range;
  auto low = static_cast<std::uint64_t>(product);
  if (low < range) {
    const std::uint64_t threshold = (0 - range) % range;
    while (low < threshold) {
      product = static_cast<Wide>(engine_()) * range;
      low = static_cast<std::uint64_t>(product);
    }
  }
  return static_cast<int>(product >> 64);
}

Deck GeneratedDeck() {
  Deck deck;
  for (int code = 0; code < kDeckSize; ++code) deck[static_cast<std::size_t>(code)] = Card::FromCode(code);
  return deck;
}

Deck Shuffle(const std::function<int(int)>& drawBelow) {
  Deck deck = GeneratedDeck();
  for (int n = kDeckSize; n >= 2; --n) {
    int k = drawBelow(n);
    if (k < 0 || k >= n) k = n - 1;
    std::swap(deck[static_cast<std::size_t>(k)], deck[static_cast<std::size_t>(n - 1)]);
  }
  return deck;
}

Deck Shuffle(std::uint64_t dealNumber) {
  DealRandom random(dealNumber);
  return Shuffle([&random](int n) { return random.Below(n); });
}

}  // namespace cards
