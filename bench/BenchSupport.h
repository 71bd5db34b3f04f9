#pragma once
// What the benchmark programs share: a timed engine frame (the step and the draw list, no
// rasterising) with per-frame times for the median and the 99th percentile, and tables laid
// out on purpose (a chosen deal, a 13-card run, a won game) played through the pointer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "klondike/Klondike.h"
#include "klondike/KlondikeCard.h"
#include "platform/headless/HeadlessGame.h"
#include "shell/Global.h"
#include "shell/Keeper.h"
#include "support/KlondikeScenarios.h"

namespace bench {

// The deals, laid out by name, that the tests play too.
using namespace klondike_scenarios;

// The calling thread's processor time, in milliseconds: on a machine shared with other work a
// frame's own cost, where the wall clock also counts the time others had the core.
inline double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Stops the program with a message: a benchmark that cannot set up its table measures nothing.
[[noreturn]] inline void Fail(const std::string& why) {
  std::fprintf(stderr, "bench: %s\n", why.c_str());
  std::exit(1);
}

// One engine frame as the window runs it, less the rasteriser: input, starts and updates,
// tweens, due delays, requests, reclaiming, then the draw list.
inline std::size_t EngineFrame(engine::HeadlessGame& game) {
  game.world.Step(engine::HeadlessGame::kFrame);
  const engine::DrawList list = game.world.BuildDrawList();
  benchmark::DoNotOptimize(list.items.data());
  return list.items.size();
}

// Per-frame times of one benchmark run, reported as counters (microseconds).
class FrameTimes {
 public:
  explicit FrameTimes(std::size_t expected = 1 << 16) { ns_.reserve(expected); }

  // Times one frame of `state` (a benchmark that uses manual time).
  template <class F>
  void Time(benchmark::State& state, F&& frame) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    ns_.push_back(seconds * 1e9);
  }

  void Report(benchmark::State& state) {
    if (ns_.empty()) return;
    std::sort(ns_.begin(), ns_.end());
    auto at = [&](double q) {
      return ns_[std::min(ns_.size() - 1, static_cast<std::size_t>(q * ns_.size()))] / 1000;
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = ns_.back() / 1000;
  }

 private:
  std::vector<double> ns_;
};

// The game as a fresh start leaves it: no choice made and nothing kept, so that a table opened
// again in the same process deals anew instead of resuming the game left before.
inline void FreshStart() {
  Global::Reset();
  shell::Keeper::Reset();
}

// A Klondike table on the headless phone screen.
class KlondikeTable {
 public:
  explicit KlondikeTable(Global::eMode mode = Global::eMode::EASY) {
    FreshStart();
    Global::SetMode(mode);
  }
  ~KlondikeTable() { engine::Application::SetRandomFactory(nullptr); }

  void Open() {
    if (!game.Load("Scenes/Klondike/Game")) Fail("cannot load the Klondike table: " + game.world.lastError());
    Settle(120);
    if (!table()) Fail("the Klondike table has no Klondike component");
  }
  Klondike* table() const { return game.world.FindObjectOfType<Klondike>(); }
  engine::GameObject* card(const std::string& name) const { return table()->FindCard(name); }
  // Runs frames until the table is still (up to `limit` frames).
  void Settle(int limit = 60) {
    for (int i = 0; i < limit; ++i) {
      game.Frame();
      if (table() && !table()->isMoving && game.world.tweens().activeCount() == 0) return;
    }
  }
  void Press(const std::string& path) {
    engine::GameObject* o = game.world.Find(path);
    if (!o || !game.TapOn(*o)) Fail("cannot press " + path);
  }
  void Drag(const std::string& name, const std::string& onto) {
    engine::GameObject* from = card(name);
    engine::GameObject* to = card(onto);
    if (!from || !to || !game.DragTo(*from, *to)) Fail("cannot drag " + name + " onto " + onto);
    Settle();
  }

  engine::HeadlessGame game;
};

// A 13-card run from the king of spades down to the ace of spades on line 0, built by
// dragging the turned stock cards onto it one by one.
inline void BuildThirteenRun(KlondikeTable& t) {
  const Names run{"SK", "HQ", "CJ", "D10", "S9", "H8", "C7", "D6", "S5", "H4", "C3", "D2", "SA"};
  const Names stock(run.rbegin(), run.rend() - 1);  // the queen turns first
  // The face-down cards in the deck's own order, as this bench has always dealt them, so
  // that its figures compare with those of earlier runs.
  UseDeck(DeckFor(Fill(Tops({"SK", "", "", "", "", "", ""}), stock, AllNames()), stock));
  t.Open();
  for (std::size_t i = 1; i < run.size(); ++i) {
    t.Press("Deck/PileButton");
    t.Drag(run[i], run[i - 1]);
  }
  if (t.table()->tableau(0).size() != 13) Fail("the 13-card run did not form on line 0");
}

// Plays the cascade (a won EASY game whose last move starts the finish: every rank up to 7
// lies in the lines so that taps bring them home; the eights to kings wait in the stock for
// the finish) by taps up to the move that wins; returns with the finish under way.
inline void PlayToFinish(KlondikeTable& t) {
  UseDeck(DeckFor(CascadeLines()));
  t.Open();
  Klondike& k = *t.table();
  for (const auto& name : CascadeOrder()) {
    engine::GameObject* o = t.card(name);
    if (!o || !t.game.TapOn(*o)) Fail("cannot tap " + name);
    for (int i = 0; i < 60 && k.isMoving && !k.isCleared; ++i) t.game.Frame();
    if (k.isCleared) return;
  }
  Fail("the cascade did not win");
}

}  // namespace bench
