// The Klondike hint's cost per frame: 1000 positions reached by random play from random
// deals (both difficulties), each hint searched frame by frame as the table does it; prints
// the longest frame (target: at most 8 ms), the median and 99th percentile frame, how many
// frames a hint takes, and where the answers came from. Exit 1 past the target.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "klondike/model/KlondikeHint.h"
#include "klondike/model/KlondikeModel.h"

using klondike::model::HintSearch;
using klondike::model::Mode;
using klondike::model::Move;
using klondike::model::State;

namespace {

State Position(unsigned seed) {
  std::mt19937 rng(seed);
  std::array<cards::Card, 52> deck = klondike::model::GeneratedDeck();
  for (int n = 52; n >= 2; --n)
    std::swap(deck[rng() % static_cast<unsigned>(n)], deck[static_cast<std::size_t>(n - 1)]);
  State s = State::Deal(deck, seed % 2 ? Mode::Easy : Mode::Hard);
  std::vector<Move> moves;
  const int steps = static_cast<int>(rng() % 80);
  for (int i = 0; i < steps && !s.CheckClear(); ++i) {
    s.LegalMoves(moves);
    if (moves.empty()) break;
    s.Apply(moves[rng() % moves.size()]);
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const int positions = argc > 1 ? std::atoi(argv[1]) : 1000;
  constexpr double kTargetMs = 8.0;
  std::vector<double> frames;
  std::vector<int> framesPerHint;
  int fromLine = 0, lost = 0, fallback = 0, none = 0;
  double firstWorst = 0;  // the frame the hint is pressed in: the search is set up there
  for (int p = 0; p < positions; ++p) {
    const State s = Position(static_cast<unsigned>(p) + 1);
    HintSearch hint;
    int count = 0;
    bool done = false;
    while (!done) {
      const auto start = std::chrono::steady_clock::now();
      if (count == 0) hint.Begin(s);
      done = hint.Step();
      const auto end = std::chrono::steady_clock::now();
      const double ms = std::chrono::duration<double, std::milli>(end - start).count();
      frames.push_back(ms);
      if (count == 0) firstWorst = std::max(firstWorst, ms);
      ++count;
    }
    framesPerHint.push_back(count);
    const HintSearch::Answer& a = *hint.answer();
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
  std::printf("hint over %d positions: %zu frames of at most %llu nodes\n", positions, frames.size(),
              static_cast<unsigned long long>(HintSearch::kNodesPerFrame));
  std::printf("longest frame %.2f ms (target <= %.0f ms: %s), median %.3f ms, p99 %.2f ms\n", worst,
              kTargetMs, worst <= kTargetMs ? "met" : "MISSED", at(0.5), at(0.99));
  std::printf(
      "longest first frame %.2f ms; frames past the target: %ld of %zu\n", firstWorst,
      static_cast<long>(std::count_if(frames.begin(), frames.end(), [&](double f) { return f > kTargetMs; })),
      frames.size());
  std::printf("frames per hint: median %d, worst %d (%.2f s at 60 Hz)\n",
              framesPerHint[framesPerHint.size() / 2], framesPerHint.back(), framesPerHint.back() / 60.0);
  std::printf("answers: %d from a winning line, %d proved lost, %d by the simple rules, %d none\n", fromLine,
              lost, fallback, none);
  return worst <= kTargetMs ? 0 : 1;
}
