#pragma once
// Cards by name and shuffled decks for the Klondike rule and solver tests.
#include <array>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

#include "klondike/model/KlondikeModel.h"

namespace klondike_model_test {

using klondike::model::Card;

inline Card C(const char* name) { return *Card::FromName(name); }

inline std::vector<Card> Cs(std::initializer_list<const char*> names) {
  std::vector<Card> out;
  for (const char* n : names) out.push_back(C(n));
  return out;
}

// The generated deck shuffled by a plain generator: a different game for every seed, the
// same on every standard library.
inline std::array<Card, 52> ShuffledDeck(unsigned seed) {
  std::array<Card, 52> deck = klondike::model::GeneratedDeck();
  std::mt19937 rng(seed);
  for (int n = 52; n >= 2; --n)
    std::swap(deck[rng() % static_cast<unsigned>(n)], deck[static_cast<std::size_t>(n - 1)]);
  return deck;
}

}  // namespace klondike_model_test
