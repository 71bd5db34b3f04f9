#pragma once
// Small late Klondike tables at random, and a search of every move that answers them by brute
// force: what the solvers' and the dead-end test's answers are held against.
#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <unordered_set>
#include <vector>

#include "klondike/model/KlondikeModel.h"

namespace klondike_model_test {

using namespace klondike::model;

// The difficulty as the tests' messages name it.
inline const char* ModeName(Mode m) { return m == Mode::Easy ? "easy" : "hard"; }

// Every move the player has, every state told apart: the answer by brute force.
inline bool ExhaustiveWinnable(const State& start, std::size_t limit, bool& complete) {
  std::unordered_set<std::uint64_t> seen;
  std::vector<State> stack{start};
  std::vector<Move> moves;
  seen.insert(start.Hash());
  complete = true;
  while (!stack.empty()) {
    State s = stack.back();
    stack.pop_back();
    if (s.CheckClear()) return true;
    s.LegalMoves(moves);
    for (const Move& m : moves) {
      State next = s;
      next.Apply(m);
      if (seen.insert(next.Hash()).second) stack.push_back(next);
    }
    if (seen.size() > limit) {
      complete = false;
      return false;
    }
  }
  return false;
}

// A late table: the foundations built to random heights, the cards left dealt at random to
// the lines (only each line's top face up), the stock and the waste (`stockShare` in ten of
// them to the stock; each foundation at least `lowest` high), then a few random moves.
inline State SmallTable(std::mt19937& rng, Mode mode, unsigned stockShare = 3, int lowest = 8) {
  std::array<int, kSuits> suits{};
  std::vector<Card> left;
  for (int m = 0; m < kSuits; ++m) {
    suits[static_cast<std::size_t>(m)] =
        lowest + static_cast<int>(rng() % static_cast<unsigned>(14 - lowest));
    for (int r = suits[static_cast<std::size_t>(m)] + 1; r <= 13; ++r) left.emplace_back(m, r);
  }
  std::shuffle(left.begin(), left.end(), rng);
  std::array<std::vector<Card>, kLines> lines{};
  std::vector<Card> stock, waste;
  for (const Card c : left) {
    const unsigned where = rng() % 10;
    if (where < stockShare) stock.push_back(c);
    else if (where < stockShare + 1) waste.push_back(c);
    else lines[rng() % 5].push_back(c);
  }
  std::array<int, kLines> down{};
  for (int k = 0; k < kLines; ++k)
    down[static_cast<std::size_t>(k)] =
        std::max(0, static_cast<int>(lines[static_cast<std::size_t>(k)].size()) - 1);
  State s = State::Build(mode, lines, down, stock, waste, suits);
  // A few random moves, for runs on the lines and a stock part way through.
  std::vector<Move> moves;
  for (int n = static_cast<int>(rng() % 12); n > 0; --n) {
    s.LegalMoves(moves);
    if (moves.empty() || s.CheckClear()) break;
    s.Apply(moves[rng() % moves.size()]);
  }
  return s;
}

}  // namespace klondike_model_test
