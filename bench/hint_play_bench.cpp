// Plays winnable Klondike deals by the hint alone: the first COUNT seeds of each difficulty
// (default 100) that the game's search proves winnable within its second are dealt on the
// table, and the player presses Hint, waits for it, makes the move it lights through the
// pointer, and so on to the clear. Prints per difficulty the deals won, the moves made, the
// hints that did not come from a winning line, and the frames while a hint searched (longest,
// 99th percentile, median; target: at most 8 ms). Exit 1 when a deal is not won.
//
//   hint_play_bench [COUNT]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/SolveCommand.h"
#include "klondike/model/KlondikeBothSolvers.h"
#include "klondike/model/KlondikeHint.h"

namespace {

using klondike::model::Move;
using klondike::model::MoveKind;

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

// The move through the pointer, as a player makes it.
bool Play(bench::KlondikeTable& t, const Move& m) {
  engine::HeadlessGame& g = t.game;
  const auto press = [&](const char* path) {
    engine::GameObject* o = g.world.Find(path);
    return o != nullptr && g.TapOn(*o);
  };
  if (m.kind == MoveKind::Turn) return press("Deck/PileButton");
  if (m.kind == MoveKind::Restack) return press("Deck/RestackButton");
  engine::GameObject* from = t.card(m.card.Name());
  engine::GameObject* to = nullptr;
  const std::string suit(cards::kSuitNames[static_cast<std::size_t>(m.card.Suit())]);
  if (m.kind == MoveKind::ToSuit) {
    const auto& home = t.table()->foundation(suit);
    to = home.empty() ? g.world.Find("Suit/Suit" + suit) : t.card(home.back());
  } else if (m.kind == MoveKind::ToLine) {
    to = g.world.Find("Line/Line" + std::to_string(m.line));
  } else if (m.kind == MoveKind::ToCard) {
    to = t.card(m.target.Name());
  }
  return from != nullptr && to != nullptr && g.DragTo(*from, *to);
}

struct Tally {
  int deals = 0, won = 0, moves = 0, notFromLine = 0;
  std::vector<double> frames, cpuFrames;  // wall clock, and the frame's own processor time
};

// Deals `seed`, follows the hints to the clear; false when it is not reached.
bool FollowHints(Global::eMode mode, std::uint64_t seed, Tally& tally) {
  engine::Application::SetSeed(seed);
  bench::KlondikeTable t(mode);
  t.Open();
  engine::Application::ClearSeed();
  for (int moves = 0; moves < 1000; ++moves) {
    if (t.table()->model().CheckClear()) return true;
    engine::GameObject* button = t.game.world.Find("HintButton");
    if (button == nullptr) bench::Fail("no hint button");
    // The press's own frames, then one frame a slice until the answer is there.
    const auto timed = [&](auto&& step) {
      const auto t0 = std::chrono::steady_clock::now();
      const double cpu0 = bench::ThreadCpuMs();
      step();
      tally.frames.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      tally.cpuFrames.push_back(bench::ThreadCpuMs() - cpu0);
    };
    t.game.world.PointerDown(*t.game.PointOn(*button));
    timed([&] { t.game.Frame(); });
    t.game.world.PointerUp(*t.game.PointOn(*button));
    timed([&] { t.game.Frame(); });
    while (t.table()->hint().busy()) timed([&] { t.game.Frame(); });
    const auto& answer = t.table()->hint().answer();
    if (!answer || !answer->move) return false;
    if (!answer->fromLine) ++tally.notFromLine;
    if (!Play(t, *answer->move)) return false;
    t.Settle();
    ++tally.moves;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 100;
  bool allWon = true;
  for (const Global::eMode mode : {Global::eMode::EASY, Global::eMode::HARD}) {
    const bool hard = mode == Global::eMode::HARD;
    Tally tally;
    for (std::uint64_t seed = 1; tally.deals < count; ++seed) {
      klondike::model::BothSolvers proof(KlondikeDeal(seed, hard));
      proof.SetTimeLimit(klondike::model::KeySolver::kDefaultTimeLimit);
      if (proof.Run() != cards::Verdict::Winnable) continue;
      ++tally.deals;
      if (FollowHints(mode, seed, tally)) ++tally.won;
      else
        std::printf("%s seed %llu: not won by following the hints\n", hard ? "hard" : "easy",
                    static_cast<unsigned long long>(seed));
    }
    allWon = allWon && tally.won == tally.deals;
    std::printf(
        "%s: %d of %d deals won, %d moves, %d hints not from a winning line; hint frames: longest %.2f ms, "
        "p99 %.2f ms, median %.3f ms (%zu frames); their own processor time: longest %.2f ms, p99 %.2f ms\n",
        hard ? "hard" : "easy", tally.won, tally.deals, tally.moves, tally.notFromLine,
        Percentile(tally.frames, 1.0), Percentile(tally.frames, 0.99), Percentile(tally.frames, 0.5),
        tally.frames.size(), Percentile(tally.cpuFrames, 1.0), Percentile(tally.cpuFrames, 0.99));
    std::fflush(stdout);
  }
  return allWon ? 0 : 1;
}
