#pragma once
// Looks for a way to clear the pyramid from a state of the table: the taps and presses that
// empty the seven rows, or a proof that none exist, or "unknown" when the search used up its
// budget of positions first. It plays by the table's own rules, the round limit and the
// selection included: a card chosen on the waste stays chosen under the cards turned onto it
// and can still make 13 with a later one.
//
// The search can run in slices (Step) so that a caller without threads spreads it over frames.
#include <cstdint>
#include <memory>
#include <vector>

#include "cards/Verdict.h"
#include "pyramid/model/PyramidModel.h"

namespace pyramid::model {

using cards::Verdict;
using cards::VerdictName;

struct SolverOptions {
  // Positions the search may look at before it answers "unknown".
  std::uint64_t nodeBudget = 2'000'000;
  // Keep a chosen waste card chosen while the stock turns over it, to pair it with a later card.
  bool holds = true;
  // Play a king at once, and a pair at once when one of its cards is a pyramid card that no
  // other card left can take away. Neither can lose a won game.
  bool safeMoves = true;
  // Give up a position where a pyramid card has no partner left that it could ever meet.
  bool deadEnds = true;
};

class Solver {
 public:
  explicit Solver(const State& from, SolverOptions options = {});
  ~Solver();
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  // Searches on for at most `nodes` more positions; true once the verdict is known.
  bool Step(std::uint64_t nodes);
  // Searches to the end (or to the budget).
  void Run();
  bool Done() const;
  // Unknown until Done(); after it, Unknown only when the budget ran out.
  Verdict verdict() const;
  // When Winnable: the inputs, from the given state on, that clear the pyramid.
  const std::vector<Move>& moves() const;
  // Positions looked at so far.
  std::uint64_t nodes() const;

 private:
  struct Search;
  std::unique_ptr<Search> search_;
};

struct Solution {
  Verdict verdict = Verdict::Unknown;
  std::vector<Move> moves;
  std::uint64_t nodes = 0;
};

Solution Solve(const State& from, SolverOptions options = {});

}  // namespace pyramid::model
