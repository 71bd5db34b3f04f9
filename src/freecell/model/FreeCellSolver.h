#pragma once
// Looks for a way to bring every card home from a state of the table: the moves that win, a
// proof that none exist, or "unknown" when the search used up its budget of positions first.
// It plays by the table's rules with the auto-move rule on: after each move the cards that can
// no longer be needed go home by themselves, and its line lists those moves marked automatic.
//
// The search is best first over positions told apart regardless of which line or cell holds
// what, and can run in slices (Step) so that a caller without threads spreads it over frames.
// It keeps every position it reaches, about 100 bytes each.
#include <cstdint>
#include <memory>
#include <vector>

#include "cards/Verdict.h"
#include "freecell/model/FreeCellModel.h"

namespace freecell::model {

using cards::Verdict;
using cards::VerdictName;

struct SolverOptions {
  // Positions the search may look at before it answers "unknown".
  std::uint64_t nodeBudget = 1'000'000;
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
  // Running until Done(); after it, Unknown only when the budget ran out.
  Verdict verdict() const;
  // When Winnable: the moves from the given state on, the automatic ones among them.
  const std::vector<Move>& moves() const;
  // Positions looked at so far.
  std::uint64_t nodes() const;

 private:
  class Search;
  std::unique_ptr<Search> search_;
};

struct Solution {
  Verdict verdict = Verdict::Unknown;
  std::vector<Move> moves;
  std::uint64_t nodes = 0;
};

Solution Solve(const State& from, SolverOptions options = {});

}  // namespace freecell::model
