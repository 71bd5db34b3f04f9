// Both tables' hints, frame by frame: for each game, N positions (default 1000) reached by
// random play from random deals, both difficulties alternating, each hint searched as its
// table does it (the search set up in the press's frame, then one slice a frame). Prints per
// game the longest frame (target: at most 8 ms), the median and 99th percentile frame, how
// many frames a hint takes, and where the answers came from. Exit 1 when either game misses
// the target. `hint_bench [N] [klondike|pyramid]` measures one game only.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "klondike/model/KlondikeHint.h"
#include "klondike/model/KlondikeModel.h"
#include "pyramid/model/PyramidHint.h"
#include "pyramid/model/PyramidModel.h"

namespace {

constexpr double kTargetMs = 8.0;

std::array<cards::Card, 52> Shuffled(std::mt19937& rng) {
  std::array<cards::Card, 52> deck;
  for (int code = 0; code < 52; ++code) deck[static_cast<std::size_t>(code)] = cards::Card::FromCode(code);
  for (int n = 52; n >= 2; --n)
    std::swap(deck[rng() % static_cast<unsigned>(n)], deck[static_cast<std::size_t>(n - 1)]);
  return deck;
}

klondike::model::State KlondikePosition(unsigned seed) {
  using namespace klondike::model;
  std::mt19937 rng(seed);
  State s = State::Deal(Shuffled(rng), seed % 2 ? Mode::Easy : Mode::Hard);
  std::vector<Move> moves;
  const int steps = static_cast<int>(rng() % 80);
  for (int i = 0; i < steps && !s.CheckClear(); ++i) {
    s.LegalMoves(moves);
    if (moves.empty()) break;
    s.Apply(moves[rng() % moves.size()]);
  }
  return s;
}

pyramid::model::State PyramidPosition(unsigned seed) {
  using namespace pyramid::model;
  std::mt19937 rng(seed);
  const std::array<cards::Card, 52> deck = Shuffled(rng);
  State s = State::Deal(std::vector<cards::Card>(deck.begin(), deck.end()),
                        seed % 2 ? Difficulty::Easy : Difficulty::Hard);
  const int steps = static_cast<int>(rng() % 80);
  for (int i = 0; i < steps && !s.Cleared(); ++i) {
    const std::vector<Move> moves = s.LegalMoves();
    if (moves.empty()) break;
    s.Apply(moves[rng() % moves.size()]);
  }
  return s;
}

template <class Search, class Position>
bool Measure(const char* game, int positions, Position position) {
  std::vector<double> frames, cpuFrames;
  std::vector<int> framesPerHint;
  int fromLine = 0, lost = 0, fallback = 0, none = 0;
  double firstWorst = 0;  // the frame the hint is pressed in: the search is set up there
  // Where the longest frame of processor time was, to find it again: the position, the frame.
  double cpuWorst = 0;
  int cpuWorstPosition = 0, cpuWorstFrame = 0;
  for (int p = 0; p < positions; ++p) {
    const auto s = position(static_cast<unsigned>(p) + 1);
    Search hint;
    int count = 0;
    bool done = false;
    while (!done) {
      const auto start = std::chrono::steady_clock::now();
      const double cpuStart = bench::ThreadCpuMs();
      if (count == 0) hint.Begin(s);
      done = hint.Step();
      const auto end = std::chrono::steady_clock::now();
      const double ms = std::chrono::duration<double, std::milli>(end - start).count();
      frames.push_back(ms);
      cpuFrames.push_back(bench::ThreadCpuMs() - cpuStart);
      if (cpuFrames.back() > cpuWorst) {
        cpuWorst = cpuFrames.back();
        cpuWorstPosition = p + 1;
        cpuWorstFrame = count;
      }
      if (count == 0) firstWorst = std::max(firstWorst, ms);
      ++count;
    }
    framesPerHint.push_back(count);
    const auto& a = *hint.answer();
    if (!a.move) ++none;
    else if (a.fromLine) ++fromLine;
    else if (a.lost) ++lost;
    else ++fallback;
  }
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  std::sort(framesPerHint.begin(), framesPerHint.end());
  const auto at = [&](double q) {
    return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))];
  };
  const double worst = sorted.back();
  std::printf("%s hint over %d positions: %zu frames of at most %llu nodes\n", game, positions, frames.size(),
              static_cast<unsigned long long>(Search::kNodesPerFrame));
  std::printf("  longest frame %.2f ms (target <= %.0f ms: %s), median %.3f ms, p99 %.2f ms\n", worst,
              kTargetMs, worst <= kTargetMs ? "met" : "MISSED", at(0.5), at(0.99));
  std::sort(cpuFrames.begin(), cpuFrames.end());
  std::printf("  the frames' own processor time: longest %.2f ms (position %d, frame %d), p99 %.2f ms\n",
              cpuFrames.back(), cpuWorstPosition, cpuWorstFrame,
              cpuFrames[static_cast<std::size_t>(0.99 * static_cast<double>(cpuFrames.size() - 1))]);
  std::printf(
      "  longest first frame %.2f ms; frames past the target: %ld of %zu\n", firstWorst,
      static_cast<long>(std::count_if(frames.begin(), frames.end(), [&](double f) { return f > kTargetMs; })),
      frames.size());
  std::printf("  frames per hint: median %d, worst %d (%.2f s at 60 Hz)\n",
              framesPerHint[framesPerHint.size() / 2], framesPerHint.back(), framesPerHint.back() / 60.0);
  std::printf("  answers: %d from a winning line, %d proved lost, %d by the simple rules, %d none\n",
              fromLine, lost, fallback, none);
  return worst <= kTargetMs;
}

}  // namespace

int main(int argc, char** argv) {
  const int positions = argc > 1 ? std::atoi(argv[1]) : 1000;
  const std::string only = argc > 2 ? argv[2] : "";
  if (positions < 1 || (!only.empty() && only != "klondike" && only != "pyramid")) {
    std::fprintf(stderr, "usage: hint_bench [POSITIONS >= 1] [klondike|pyramid]\n");
    return 2;
  }
  bool met = true;
  if (only != "pyramid") met &= Measure<klondike::model::HintSearch>("Klondike", positions, KlondikePosition);
  if (only != "klondike") met &= Measure<pyramid::model::HintSearch>("Pyramid", positions, PyramidPosition);
  return met ? 0 : 1;
}
