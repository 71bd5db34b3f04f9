/*
 * Makes shuffled decks of card names and takes text out of a name. ShuffledDeck normally takes its
 * order from the deal number; only when the application supplies a test generator does it pass the
 * generated deck through ShuffleFromEnd.
 */
#include "cards/Deck.h"

#include <memory>
#include <utility>

#include "cards/model/Shuffle.h"

namespace cards {

std::string WithoutAll(std::string text, const std::string& part) {
  // An empty part would be found at 0 forever, with nothing erased.
  if (part.empty()) return text;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part)) text.erase(at, part.size());
  return text;
}

void ShuffleFromEnd(CardList& deck, engine::RandomSource* random,
                    const std::function<void(const std::string&)>& log) {
  if (!random) {
    log("no random generator; the deck is dealt unshuffled");
    return;
  }
  // After each pass the card at n − 1 is final. Decks of no card or one draw nothing.
  for (int n = static_cast<int>(deck.size()); n >= 2; --n) {
    int k = random->Range(n);
    if (k < 0 || k >= n) {
      log("the random generator drew " + std::to_string(k) + " below " + std::to_string(n) +
          "; the card stays");
      // Makes the swap below exchange the card with itself and keeps the index inside the deck.
      k = n - 1;
    }
    std::swap(deck[static_cast<std::size_t>(k)], deck[static_cast<std::size_t>(n - 1)]);
  }
}

CardList ShuffledDeck(const std::array<std::string, 4>& mark, const std::array<std::string, 13>& number,
                      std::uint64_t dealNumber, const std::function<void(const std::string&)>& log) {
  const auto nameOf = [&](Card c) {
    return mark[static_cast<std::size_t>(c.Suit())] + number[static_cast<std::size_t>(c.Rank() - 1)];
  };
  CardList deck;
  // The deal number has no effect on this branch.
  if (const std::unique_ptr<engine::RandomSource> stacked = engine::Application::TestRandom()) {
    for (const Card c : GeneratedDeck()) deck.push_back(nameOf(c));
    ShuffleFromEnd(deck, stacked.get(), log);
    return deck;
  }
  for (const Card c : Shuffle(dealNumber)) deck.push_back(nameOf(c));
  return deck;
}

}  // namespace cards
