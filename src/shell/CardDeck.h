#pragma once
// What both tables do alike with a deck of card names: read a name apart, and shuffle.
#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.h"

// `text` with every occurrence of `part` taken out ("D10" less "D" is "10").
std::string WithoutAll(std::string text, const std::string& part);

// The Fisher–Yates shuffle run from the end: for n from the size down to 2, swap the card at
// a draw k below n with the one at n − 1. A draw out of range leaves that card where it is;
// a missing generator leaves the deck unshuffled. Both are told to `log`.
void ShuffleFromEnd(std::vector<std::string>& deck, engine::RandomSource* random,
                    const std::function<void(const std::string&)>& log);
