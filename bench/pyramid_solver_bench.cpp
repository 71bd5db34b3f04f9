// The Pyramid solver over the deals of seeds 1 to 1000 in both difficulties, each deal as the
// game deals it for `--seed N`: the deal of number N (cards::Shuffle). Prints the share proved winnable,
// proved not winnable and left unknown, and the median, 99th percentile and worst solve time, one core, one
// deal after another. Then Google Benchmark times a typical solve and one slice of the search, the piece the
// page runs per frame.
//
//   pyramid_solver_bench [--first N] [--last N] [--budget NODES] [--list] [benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cards/model/Shuffle.h"
#include "pyramid/model/PyramidModel.h"
#include "pyramid/model/PyramidSolver.h"

namespace {

using pyramid::model::Difficulty;
using pyramid::model::SolverOptions;
using pyramid::model::State;
using pyramid::model::Verdict;

// The first deal of a run started with `--seed seed`.
State DealFor(std::uint64_t seed, Difficulty difficulty) {
  const cards::Deck deck = cards::Shuffle(seed);
  return State::Deal(std::vector<cards::Card>(deck.begin(), deck.end()), difficulty);
}

struct Outcome {
  Verdict verdict;
  double ms;
  std::uint64_t nodes;
};

Outcome SolveTimed(const State& s, const SolverOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  pyramid::model::Solver solver(s, options);
  solver.Run();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return {solver.verdict(), ms, solver.nodes()};
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

void Sweep(std::uint64_t first, std::uint64_t last, const SolverOptions& options, bool list) {
  std::printf("Pyramid solver, seeds %llu-%llu, budget %llu positions\n",
              static_cast<unsigned long long>(first), static_cast<unsigned long long>(last),
              static_cast<unsigned long long>(options.nodeBudget));
  std::printf("%-5s %9s %9s %9s %9s %9s %9s %11s %11s\n", "mode", "winnable", "not", "unknown", "median",
              "p99", "worst", "med.nodes", "max.nodes");
  for (const Difficulty d : {Difficulty::Easy, Difficulty::Hard}) {
    int won = 0, lost = 0, unknown = 0;
    std::vector<double> times, nodes;
    for (std::uint64_t seed = first; seed <= last; ++seed) {
      const Outcome o = SolveTimed(DealFor(seed, d), options);
      (o.verdict == Verdict::Winnable ? won : o.verdict == Verdict::NotWinnable ? lost : unknown)++;
      times.push_back(o.ms);
      nodes.push_back(static_cast<double>(o.nodes));
      if (list)
        std::printf("%s seed %llu: %s, %llu positions, %.2f ms\n", d == Difficulty::Easy ? "easy" : "hard",
                    static_cast<unsigned long long>(seed), pyramid::model::VerdictName(o.verdict),
                    static_cast<unsigned long long>(o.nodes), o.ms);
    }
    const double n = static_cast<double>(times.size());
    std::printf("%-5s %8.1f%% %8.1f%% %8.1f%% %7.2fms %7.2fms %7.2fms %11.0f %11.0f\n",
                d == Difficulty::Easy ? "easy" : "hard", 100.0 * won / n, 100.0 * lost / n,
                100.0 * unknown / n, Percentile(times, 0.5), Percentile(times, 0.99),
                *std::max_element(times.begin(), times.end()), Percentile(nodes, 0.5),
                *std::max_element(nodes.begin(), nodes.end()));
  }
}

// A whole solve of one deal.
void BM_Solve(benchmark::State& st) {
  const State s = DealFor(static_cast<std::uint64_t>(st.range(0)), static_cast<Difficulty>(st.range(1)));
  for (auto _ : st) {
    pyramid::model::Solver solver(s);
    solver.Run();
    benchmark::DoNotOptimize(solver.verdict());
  }
}
BENCHMARK(BM_Solve)->ArgsProduct({{1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

// One slice of 20 000 positions of a long search (seed 314, HARD, the longest of seeds 1 to
// 1000): what a frame of the page pays.
void BM_Slice(benchmark::State& st) {
  const State s = DealFor(static_cast<std::uint64_t>(st.range(0)), Difficulty::Hard);
  SolverOptions options;
  options.nodeBudget = ~0ull;
  auto solver = std::make_unique<pyramid::model::Solver>(s, options);
  for (auto _ : st) {
    if (solver->Step(20000)) {
      st.PauseTiming();
      solver = std::make_unique<pyramid::model::Solver>(s, options);
      st.ResumeTiming();
    }
  }
}
BENCHMARK(BM_Slice)->Arg(314)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t first = 1, last = 1000;
  SolverOptions options;
  bool list = false, sweep = true;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--first" && more) first = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--last" && more) last = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--budget" && more) options.nodeBudget = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--list") list = true;
    else if (a == "--no-sweep") sweep = false;
    else if (a == "--no-holds") options.holds = false;
    else if (a == "--no-safe") options.safeMoves = false;
    else if (a == "--no-dead") options.deadEnds = false;
    else rest.push_back(argv[i]);
  }
  if (sweep) Sweep(first, last, options, list);
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
