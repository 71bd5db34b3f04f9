// winnable_deals: proves deals winnable with the games' solvers and writes the lists the game
// ships for "winnable deals only" (src/shell/WinnableDeals.inc).
//
//   winnable_deals [--count N] [--threads T] [--budget NODES] [--only GAME] OUT
//
// Candidates are nine-digit deal numbers (FreeCell: its classic numbers, 1 to 1 000 000) drawn
// from a fixed generator, so a run makes the
// same lists again unless the solvers change; a deal goes in only when the solver returns a
// won game for it. Each deal is dealt as the table deals it (cards::Shuffle, through
// SolveCommand's KlondikeDeal and PyramidDeal); the searches then run on T threads.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/Files.h"
#include "app/SolveCommand.h"
#include "freecell/model/FreeCellSolver.h"
#include "klondike/model/KlondikeSolver.h"
#include "pyramid/model/PyramidSolver.h"

namespace {

struct Job {
  const char* game;
  bool hard;
};

constexpr Job kJobs[] = {{"Klondike", false}, {"Klondike", true},  {"Pyramid", false},
                         {"Pyramid", true},   {"FreeCell", false}, {"FreeCell", true}};
constexpr std::size_t kBatch = 256;

template <class State, class Search>
std::vector<bool> SolveAll(const std::vector<State>& states, int threads, Search search) {
  std::vector<char> won(states.size(), 0);
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (std::size_t i = next++; i < states.size(); i = next++) won[i] = search(states[i]) ? 1 : 0;
    });
  for (auto& thread : pool) thread.join();
  return {won.begin(), won.end()};
}

// Deals candidates in batches and keeps those proved winnable, up to `count`.
std::vector<std::uint64_t> ProveList(const Job& job, std::size_t count, int threads, std::uint64_t budget) {
  std::mt19937_64 candidates(std::string_view(job.game).size() * 2 + (job.hard ? 1 : 0));
  std::vector<std::uint64_t> proved;
  std::size_t tried = 0;
  while (proved.size() < count) {
    std::vector<std::uint64_t> deals(kBatch);
    const bool freecell = std::string_view(job.game) == "FreeCell";
    for (auto& deal : deals)
      deal = freecell ? 1 + candidates() % 1000000 : 100000000 + candidates() % 900000000;
    std::vector<bool> won;
    if (freecell) {
      std::vector<freecell::model::State> states;
      for (auto deal : deals) states.push_back(FreeCellDeal(deal, job.hard));
      won = SolveAll(states, threads, [&](const freecell::model::State& s) {
        freecell::model::SolverOptions options;
        if (budget) options.nodeBudget = budget;
        return freecell::model::Solve(s, options).verdict == freecell::model::Verdict::Winnable;
      });
    } else if (std::string_view(job.game) == "Pyramid") {
      std::vector<pyramid::model::State> states;
      for (auto deal : deals) states.push_back(PyramidDeal(deal, job.hard));
      won = SolveAll(states, threads, [&](const pyramid::model::State& s) {
        pyramid::model::SolverOptions options;
        if (budget) options.nodeBudget = budget;
        return pyramid::model::Solve(s, options).verdict == pyramid::model::Verdict::Winnable;
      });
    } else {
      std::vector<klondike::model::State> states;
      for (auto deal : deals) states.push_back(KlondikeDeal(deal, job.hard));
      won = SolveAll(states, threads, [&](const klondike::model::State& s) {
        klondike::model::Solver solver(s, budget ? budget : klondike::model::Solver::kDefaultBudget);
        return solver.Run() == klondike::model::Verdict::Winnable;
      });
    }
    for (std::size_t i = 0; i < deals.size() && proved.size() < count; ++i, ++tried)
      if (won[i]) proved.push_back(deals[i]);
  }
  std::fprintf(stderr, "%s %s: %zu proved of %zu tried\n", job.game, job.hard ? "hard" : "easy",
               proved.size(), tried);
  return proved;
}

bool Number(const char* text, std::uint64_t& out) {
  const std::string_view v(text);
  auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), out);
  return error == std::errc() && end == v.data() + v.size();
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t count = 500, threads = std::max(1u, std::thread::hardware_concurrency() / 2), budget = 0;
  std::string out, only;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // One game's lists alone, to add a game without proving the others' again.
    if (arg == "--only" && i + 1 < argc) {
      only = argv[++i];
      continue;
    }
    std::uint64_t* value = arg == "--count"     ? &count
                           : arg == "--threads" ? &threads
                           : arg == "--budget"  ? &budget
                                                : nullptr;
    if (value) {
      if (i + 1 >= argc || !Number(argv[++i], *value) || *value == 0) {
        std::fprintf(stderr, "winnable_deals: %s needs a whole number above 0\n", argv[i - 1]);
        return 2;
      }
    } else if (out.empty() && !arg.starts_with("-")) {
      out = arg;
    } else {
      std::fprintf(stderr,
                   "usage: winnable_deals [--count N] [--threads T] [--budget NODES] [--only GAME] OUT\n");
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr,
                 "usage: winnable_deals [--count N] [--threads T] [--budget NODES] [--only GAME] OUT\n");
    return 2;
  }
  std::string text =
      "// The deal numbers the solvers proved winnable, per game and difficulty: made by\n"
      "// tools/winnable_deals.cpp (build it, then `winnable_deals src/shell/WinnableDeals.inc`); do\n"
      "// not edit by hand.\n";
  if (!only.empty()) text.clear();
  for (const Job& job : kJobs) {
    if (!only.empty() && only != job.game) continue;
    const auto proved = ProveList(job, count, static_cast<int>(threads), budget);
    text += std::string("{\"") + job.game + "\", Global::eMode::" + (job.hard ? "HARD" : "EASY") + ", {";
    for (std::size_t i = 0; i < proved.size(); ++i) {
      text += (i % 8 == 0 ? "\n  " : " ") + std::to_string(proved[i]) + (i + 1 < proved.size() ? "," : "");
    }
    text += "}},\n";
  }
  std::string why;
  if (!WriteWholeFile(out, text, why)) {
    std::fprintf(stderr, "winnable_deals: cannot write %s: %s\n", out.c_str(), why.c_str());
    return 1;
  }
  return 0;
}
