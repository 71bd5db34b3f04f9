#pragma once
// What both tables do alike with a deck of card names: generate and shuffle it, read a name
// apart, and look a name up in a pile list.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace cards {

// A pile's card names, in the order the pile keeps them.
using CardList = std::vector<std::string>;

// `text` with every occurrence of `part` taken out ("D10" less "D" is "10").
std::string WithoutAll(std::string text, const std::string& part);

inline bool Holds(const CardList& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// The Fisher–Yates shuffle run from the end: for n from the size down to 2, swap the card at
// a draw k below n with the one at n − 1. A draw out of range leaves that card where it is;
// a missing generator leaves the deck unshuffled. Both are told to `log`.
void ShuffleFromEnd(CardList& deck, engine::RandomSource* random,
                    const std::function<void(const std::string&)>& log);

// The deal of a number (cards::Shuffle) as the table's names, suit by suit from `mark` and
// rank by rank from `number`. A test that stacks the deck with its own generator has it
// shuffled from the end by that one instead.
CardList ShuffledDeck(const std::array<std::string, 4>& mark, const std::array<std::string, 13>& number,
                      std::uint64_t dealNumber, const std::function<void(const std::string&)>& log);

}  // namespace cards
