#pragma once
// Tables laid out by hand or dealt from a fixed shuffle, for the Pyramid rules and solver
// tests, and a plain search over every input a player can give.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "pyramid/model/PyramidModel.h"

namespace pyramid_model_test {

using namespace pyramid::model;
using Names = std::vector<std::string>;

inline Card C(const std::string& name) {
  const std::optional<Card> c = Card::FromName(name);
  EXPECT_TRUE(c) << name;
  return c.value_or(Card());
}

inline std::vector<Card> Cards(const Names& names) {
  std::vector<Card> out;
  for (const std::string& n : names) out.push_back(C(n));
  return out;
}

inline Names NamesOf(const std::vector<Card>& cards) {
  Names out;
  for (Card c : cards) out.push_back(c.Name());
  return out;
}

// Rows top first, each with one name per column and "" where the card has gone; rows not
// given are empty. A card lies face up when no card of the next row rests on it, as in play.
inline State Table(const std::vector<Names>& rows, const Names& stock = {}, const Names& beside = {},
                   const Names& waste = {}, Difficulty d = Difficulty::Easy, int roundCount = 1) {
  State s;
  for (std::size_t k = 0; k < rows.size(); ++k)
    for (std::size_t j = 0; j < rows[k].size(); ++j)
      if (!rows[k][j].empty()) s.rows[k].push_back({C(rows[k][j]), static_cast<std::uint8_t>(j), false});
  for (int k = 0; k < kRows; ++k)
    for (RowCard& rc : s.rows[static_cast<std::size_t>(k)]) rc.front = !s.Covered(k, rc.column);
  s.stock = Cards(stock);
  s.beside = Cards(beside);
  s.waste = Cards(waste);
  s.roundTimes = RoundLimit(d);
  s.roundCount = roundCount;
  return s;
}

inline Names RowNames(const State& s, int k) {
  Names out;
  for (const RowCard& rc : s.rows[static_cast<std::size_t>(k)]) out.push_back(rc.card.Name());
  return out;
}

// The generated deck: S, D, C, H, each ace to king.
inline std::vector<Card> GeneratedDeck() {
  std::vector<Card> deck;
  for (int suit = 0; suit < 4; ++suit)
    for (int rank = 1; rank <= 13; ++rank) deck.emplace_back(suit, rank);
  return deck;
}

// The table's shuffle (from the end) driven by a fixed little generator, the same with every
// standard library: deal n of these tests is always the same deal.
inline std::vector<Card> ShuffledDeck(std::uint64_t n) {
  std::uint64_t x = n * 0x9E3779B97F4A7C15ull + 1;
  const auto next = [&x] {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  std::vector<Card> deck = GeneratedDeck();
  for (std::size_t k = deck.size(); k >= 2; --k) std::swap(deck[next() % k], deck[k - 1]);
  return deck;
}

inline std::uint64_t Draw(std::uint64_t& x) {
  x ^= x << 13;
  x ^= x >> 7;
  x ^= x << 17;
  return x;
}

// Every input from every position, until the pyramid is empty or nothing new is left. The
// pass count does not matter without a round limit and is left out of the positions then.
class PlainSearch {
 public:
  explicit PlainSearch(std::size_t limit) : limit_(limit) {}
  // True, false, or none when the positions ran past the limit.
  std::optional<bool> Winnable(State s) {
    seen_.clear();
    over_ = false;
    const bool won = Search(s);
    if (!won && over_) return std::nullopt;
    return won;
  }

 private:
  struct Hash {
    std::size_t operator()(const State& s) const { return static_cast<std::size_t>(s.Hash()); }
  };
  bool Search(State& s) {
    if (s.Cleared()) return true;
    State key = s;
    if (key.roundTimes == 0) key.roundCount = 1;
    if (!seen_.insert(key).second) return false;
    if (seen_.size() > limit_) {
      over_ = true;
      return false;
    }
    for (const Move& m : s.LegalMoves()) {
      s.Apply(m);
      const bool won = Search(s);
      s.Undo(m);
      if (won) return true;
    }
    return false;
  }
  std::size_t limit_;
  std::unordered_set<State, Hash> seen_;
  bool over_ = false;
};

}  // namespace pyramid_model_test
