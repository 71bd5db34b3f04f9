// Each deal's answer from one Klondike solver, a line a deal, for comparing the two solvers
// and for timing the newer one over long limits:
//
//   klondike_verdicts key|reference|both easy|hard FIRST LAST [SECONDS]
//
// `key` is KeySolver alone, `reference` Solver alone, `both` the two side by side as the game
// runs them.
// prints "easy 17 winnable 1234 states 5.21 ms" for each seed in turn, one core, each deal
// solved by a fresh solver with at most SECONDS of search (default 1; the reference also with
// its default budget for each second). A win's line is
// played through the model's rules before it is printed; a line that breaks them is reported
// as "bad line". Separate seed ranges may run as separate processes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/SolveCommand.h"
#include "klondike/model/KlondikeBothSolvers.h"
#include "klondike/model/KlondikeKeySolver.h"
#include "klondike/model/KlondikeSolver.h"

using namespace klondike::model;

namespace {

// The line is made of moves the rules allow, one after another, and ends cleared.
bool PlaysOut(State s, const std::vector<Move>& line) {
  std::vector<Move> legal;
  for (const Move& m : line) {
    s.LegalMoves(legal);
    bool allowed = false;
    for (const Move& l : legal) allowed = allowed || l == m;
    if (!allowed) return false;
    s.Apply(m);
  }
  return s.CheckClear();
}

template <class S>
void Solve(S& solver, const State& deal, const char* mode, unsigned long long seed, double seconds) {
  solver.SetTimeLimit(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
  const auto t0 = std::chrono::steady_clock::now();
  const Verdict v = solver.Run();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  const bool bad = v == Verdict::Winnable && !PlaysOut(deal, solver.solution());
  std::printf("%s %llu %s %llu states %.2f ms\n", mode, seed, bad ? "bad line" : VerdictName(v),
              static_cast<unsigned long long>(solver.nodes()), ms);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: klondike_verdicts key|reference|both easy|hard FIRST LAST [SECONDS]\n");
    return 2;
  }
  const std::string which = argv[1];
  const bool hard = std::string(argv[2]) == "hard";
  const unsigned long long first = std::strtoull(argv[3], nullptr, 10);
  const unsigned long long last = std::strtoull(argv[4], nullptr, 10);
  const double seconds = argc > 5 ? std::strtod(argv[5], nullptr) : 1.0;
  // BUDGET=N: that many states (for either search alone) instead of the time, for comparing on a
  // loaded machine.
  const char* budget = std::getenv("BUDGET");
  for (unsigned long long seed = first; seed <= last; ++seed) {
    const State deal = KlondikeDeal(seed, hard);
    if (which == "both") {
      BothSolvers solver(deal);
      Solve(solver, deal, argv[2], seed, seconds);
    } else if (which == "key") {
      KeySolver solver(deal,
                       budget != nullptr ? std::strtoull(budget, nullptr, 10) : KeySolver::kDefaultBudget);
      Solve(solver, deal, argv[2], seed, seconds);
    } else {
      // Its stages are shares of its budget: the default's share of a second, for each second.
      Solver solver(deal, budget != nullptr ? std::strtoull(budget, nullptr, 10)
                                            : static_cast<std::uint64_t>(
                                                  static_cast<double>(Solver::kDefaultBudget) * seconds));
      Solve(solver, deal, argv[2], seed, seconds);
    }
  }
  return 0;
}
