// Solves the Klondike deals of seeds 1 to 1000 in both difficulties, one at a time on one
// core, and prints the share proved winnable, proved not winnable and left unknown, with the
// median, 99th percentile and worst solve time.
//
//   klondike_solver_bench [first last [budget]]
//   klondike_solver_bench --list FILE [budget]
//
// With --list, the deals named in FILE, one "easy N" or "hard N" a line, each with its answer.
//
// With no budget named, each solve has the command's defaults: the solver's node budget and
// at most one second of search; a budget named is the only limit.
//
// A seed's deal is the one the game deals for `--seed N` on the Klondike table, made as
// `solitaire --solve` makes it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/SolveCommand.h"
#include "klondike/model/KlondikeSolver.h"

using namespace klondike::model;

namespace {

double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const std::size_t i =
      std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

}  // namespace

// Solves the deals a list names and prints each answer, then the counts.
int SolveList(const char* path, std::uint64_t budget, bool timed) {
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return 1;
  }
  char modeName[16];
  unsigned long long seed = 0;
  int counts[4] = {};
  std::uint64_t totalNodes = 0;
  double totalMs = 0;
  while (std::fscanf(file, "%15s %llu", modeName, &seed) == 2) {
    const bool hard = std::string(modeName) == "hard";
    const auto t0 = std::chrono::steady_clock::now();
    Solver solver(KlondikeDeal(seed, hard), budget);
    if (timed) solver.SetTimeLimit(Solver::kDefaultTimeLimit);
    const Verdict v = solver.Run();
    const double t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++counts[static_cast<int>(v)];
    totalNodes += solver.nodes();
    totalMs += t;
    std::printf("%s %llu %s %llu states %.1f ms\n", hard ? "hard" : "easy", seed, VerdictName(v),
                static_cast<unsigned long long>(solver.nodes()), t);
    std::fflush(stdout);
  }
  std::fclose(file);
  std::printf("winnable %d, not winnable %d, unknown %d; %llu states, %.0f ms in all\n", counts[1], counts[2],
              counts[3], static_cast<unsigned long long>(totalNodes), totalMs);
  return 0;
}

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--list")
    return SolveList(argv[2], argc > 3 ? std::strtoull(argv[3], nullptr, 10) : Solver::kDefaultBudget,
                     argc <= 3);
  const std::uint64_t first = argc > 2 ? std::strtoull(argv[1], nullptr, 10) : 1;
  const std::uint64_t last = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1000;
  const std::uint64_t budget =
      argc > 3 ? std::strtoull(argv[3], nullptr, 10) : klondike::model::Solver::kDefaultBudget;
  const bool timed = argc <= 3;
  const bool verbose = std::getenv("VERBOSE") != nullptr;
  std::printf("Klondike solver, seeds %llu-%llu, budget %llu states%s\n",
              static_cast<unsigned long long>(first), static_cast<unsigned long long>(last),
              static_cast<unsigned long long>(budget), timed ? " and 1 s" : "");
  std::printf("%-5s %9s %9s %9s %10s %10s %10s %12s\n", "mode", "winnable", "not", "unknown", "median ms",
              "p99 ms", "worst ms", "median nodes");
  for (const Mode mode : {Mode::Easy, Mode::Hard}) {
    int counts[4] = {};
    std::vector<double> ms;
    std::vector<double> nodes;
    std::uint64_t worstSeed = 0;
    double worst = 0;
    for (std::uint64_t seed = first; seed <= last; ++seed) {
      const State deal = KlondikeDeal(seed, mode == Mode::Hard);
      const auto t0 = std::chrono::steady_clock::now();
      Solver solver(deal, budget);
      if (timed) solver.SetTimeLimit(Solver::kDefaultTimeLimit);
      const Verdict v = solver.Run();
      const double t =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      ++counts[static_cast<int>(v)];
      ms.push_back(t);
      nodes.push_back(static_cast<double>(solver.nodes()));
      if (t > worst) worst = t, worstSeed = seed;
      if (verbose)
        std::printf("%s seed %llu: %s, %llu states, %.2f ms, %zu moves\n",
                    mode == Mode::Easy ? "easy" : "hard", static_cast<unsigned long long>(seed),
                    VerdictName(v), static_cast<unsigned long long>(solver.nodes()), t,
                    solver.solution().size());
    }
    const double n = static_cast<double>(ms.size());
    std::printf("%-5s %8.1f%% %8.1f%% %8.1f%% %10.2f %10.2f %10.2f %12.0f   (worst: seed %llu)\n",
                mode == Mode::Easy ? "easy" : "hard", 100.0 * counts[1] / n, 100.0 * counts[2] / n,
                100.0 * counts[3] / n, Percentile(ms, 0.5), Percentile(ms, 0.99), worst,
                Percentile(nodes, 0.5), static_cast<unsigned long long>(worstSeed));
    std::fflush(stdout);
  }
  return 0;
}
