/*
 * Strips a substring out of card names and shuffles a deck in place, one draw per position.
 */
#include "shell/CardDeck.h"

#include <utility>

std::string WithoutAll(std::string text, const std::string& part) {
  if (part.empty()) return text;
  // Each search restarts at the front, so a match formed by a removal goes too: "aabb" less "ab"
  // becomes "ab", then empty.
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part)) text.erase(at, part.size());
  return text;
}

void ShuffleFromEnd(std::vector<std::string>& deck, engine::RandomSource* random,
                    const std::function<void(const std::string&)>& log) {
  if (!random) {
    log("no random generator; the deck is dealt unshuffled");
    return;
  }
  for (int n = static_cast<int>(deck.size()); n >= 2; --n) {
    int k = random->Range(n);
    if (k < 0 || k >= n) {
      log("the random generator drew " + std::to_string(k) + " below " + std::to_string(n) + "; the card stays");
      // Makes the swap below exchange the card with itself.
      k = n - 1;
    }
    std::swap(deck[static_cast<std::size_t>(k)], deck[static_cast<std::size_t>(n - 1)]);
  }
}
