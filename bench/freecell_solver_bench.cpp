// The FreeCell solver over the classic deal numbers, EASY (four free cells) and HARD (two), one
// core, one deal after another. Prints the share proved winnable, proved not winnable and left
// unknown, the median, 99th percentile and worst solve time, and the deals not won. Then
// Google Benchmark times a typical solve and one slice of the search, the piece the page runs
// per frame.
//
//   freecell_solver_bench [--first N] [--last N] [--hard-last N] [--budget NODES] [--list]
//                         [--no-sweep] [benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "freecell/model/FreeCellModel.h"
#include "freecell/model/FreeCellSolver.h"

namespace {

using freecell::model::Difficulty;
using freecell::model::SolverOptions;
using freecell::model::State;
using freecell::model::Verdict;

struct Outcome {
  Verdict verdict;
  double ms;
  std::uint64_t nodes;
};

// The clock starts before the solver is constructed, so its set-up counts towards the time, and
// `ms` is fixed before the verdict is read and the solver destroyed, so the teardown does not.
Outcome SolveTimed(const State& s, const SolverOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  freecell::model::Solver solver(s, options);
  solver.Run();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return {solver.verdict(), ms, solver.nodes()};
}

// Sorts its own copy, so the caller's order is kept, and picks the nearest rank without
// interpolating: for 1000 values and p = 0.99, 989.01 + 0.5 truncates to index 989; for four
// values the median is index 2, the upper middle one. `v` must hold at least one value.
double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// `deals` must not be empty, since the row reads its front, back and percentiles; main calls this
// only with at least one deal.
void Sweep(Difficulty d, const std::vector<std::uint32_t>& deals, const SolverOptions& options, bool list) {
  const char* mode = d == Difficulty::Easy ? "easy" : "hard";
  int won = 0, lost = 0, unknown = 0;
  std::vector<double> times, nodes;
  std::string notWon;
  for (const std::uint32_t deal : deals) {
    // Each deal raises exactly one counter: the conditional yields the variable itself, and
    // whatever is neither winnable nor proved lost falls to `unknown`.
    const Outcome o = SolveTimed(State::Classic(deal, d), options);
    (o.verdict == Verdict::Winnable ? won : o.verdict == Verdict::NotWinnable ? lost : unknown)++;
    times.push_back(o.ms);
    nodes.push_back(static_cast<double>(o.nodes));
    // The length is tested before appending, so the text can pass 2000 characters by one entry;
    // later deals are left out of the list but still counted.
    if (o.verdict != Verdict::Winnable && notWon.size() < 2000)
      notWon.append(" ").append(std::to_string(deal)).append(o.verdict == Verdict::Unknown ? "?" : "");
    if (list)
      std::printf("%s deal %u: %s, %llu positions, %.2f ms\n", mode, deal,
                  freecell::model::VerdictName(o.verdict), static_cast<unsigned long long>(o.nodes), o.ms);
  }
  const double n = static_cast<double>(times.size());
  // The widths match the header main prints: `%6u-%-6u` fills its 13 columns, `%8.2f%%` and
  // `%7.2fms` nine each, `%8.2fms` ten.
  std::printf("%-5s %6u-%-6u %8.2f%% %8.2f%% %8.2f%% %7.2fms %7.2fms %8.2fms %10.0f %10.0f\n", mode,
              deals.front(), deals.back(), 100.0 * won / n, 100.0 * lost / n, 100.0 * unknown / n,
              Percentile(times, 0.5), Percentile(times, 0.99), *std::max_element(times.begin(), times.end()),
              Percentile(nodes, 0.5), *std::max_element(nodes.begin(), nodes.end()));
  std::printf("      not won (? unknown):%s\n", notWon.empty() ? " none" : notWon.c_str());
  // Shows this row before the next, possibly long, sweep starts, even when the output goes to a
  // pipe.
  std::fflush(stdout);
}

// A whole solve of one deal.
void BM_Solve(benchmark::State& st) {
  const State s =
      State::Classic(static_cast<std::uint32_t>(st.range(0)), static_cast<Difficulty>(st.range(1)));
  for (auto _ : st) {
    // Built afresh in every iteration with the default options, so `--budget` does not reach this
    // figure.
    freecell::model::Solver solver(s);
    solver.Run();
    benchmark::DoNotOptimize(solver.verdict());
  }
}
// Three deals by two difficulties make six separate benchmarks.
BENCHMARK(BM_Solve)->ArgsProduct({{1, 617, 11982}, {0, 1}})->Unit(benchmark::kMillisecond);

// One slice of 20 000 positions of the long search that proves deal 11982 lost: what a frame
// of the page pays.
void BM_Slice(benchmark::State& st) {
  const State s = State::Classic(11982, Difficulty::Easy);
  SolverOptions options;
  // The largest 64-bit value, so the budget is not what cuts the search short.
  options.nodeBudget = ~0ull;
  auto solver = std::make_unique<freecell::model::Solver>(s, options);
  for (auto _ : st) {
    // A true result is taken as the end of the search; the replacement is built off the clock,
    // while the finishing slice itself stays timed.
    if (solver->Step(20000)) {
      st.PauseTiming();
      solver = std::make_unique<freecell::model::Solver>(s, options);
      st.ResumeTiming();
    }
  }
}
BENCHMARK(BM_Slice)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  std::uint32_t first = 1, last = 32000, hardLast = 1000;
  SolverOptions options;
  bool list = false, sweep = true;
  std::vector<std::uint32_t> deals;
  // Google Benchmark expects the program name first, followed by the arguments the loop below does
  // not take.
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that needs a value but comes last matches no branch and is passed on to `rest`.
    const bool more = i + 1 < argc;
    if (a == "--first" && more) first = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    else if (a == "--last" && more) last = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    else if (a == "--hard-last" && more)
      hardLast = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    else if (a == "--budget" && more) options.nodeBudget = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--list") list = true;
    else if (a == "--deals" && more) {
      // One argument holds the whole list, separated by spaces: "617 11982" gives two deals, and
      // reading stops at the first thing that is not a number.
      std::istringstream in(argv[++i]);
      for (std::uint32_t d; in >> d;) deals.push_back(d);
    } else if (a == "--no-sweep") sweep = false;
    else rest.push_back(argv[i]);
  }
  if (sweep) {
    std::printf("FreeCell solver, budget %llu positions\n",
                static_cast<unsigned long long>(options.nodeBudget));
    std::printf("%-5s %-13s %9s %9s %9s %9s %9s %10s %10s %10s\n", "mode", "deals", "winnable", "not",
                "unknown", "median", "p99", "worst", "med.nodes", "max.nodes");
    // A list given by hand replaces both ranges and is solved on EASY only.
    if (!deals.empty()) {
      Sweep(Difficulty::Easy, deals, options, list);
    } else if (last >= first) {
      std::vector<std::uint32_t> range;
      for (std::uint32_t d = first; d <= last; ++d) range.push_back(d);
      Sweep(Difficulty::Easy, range, options, list);
    }
    // HARD shares `first` but not `last`: `--last 100` alone still sweeps HARD up to 1000, and
    // `--first 2000` alone skips it.
    if (hardLast >= first && deals.empty()) {
      std::vector<std::uint32_t> range;
      for (std::uint32_t d = first; d <= hardLast; ++d) range.push_back(d);
      Sweep(Difficulty::Hard, range, options, list);
    }
  }
  // Initialize removes the flags it recognises and lowers the count through the pointer, so it
  // needs a variable of its own.
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
