#pragma once
// What the benchmark programs share: a timed engine frame (the step and the draw list, no
// rasterising) with per-frame times for the median and the 99th percentile, and tables laid
// out on purpose (a chosen deal, a 13-card run, a won game) played through the pointer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "klondike/Klondike.h"
#include "klondike/KlondikeCard.h"
#include "platform/headless/HeadlessGame.h"
#include "shell/Global.h"
#include "shell/Keeper.h"
#include "support/StackedDeck.h"

namespace bench {

using Names = std::vector<std::string>;
using Lines = std::array<Names, 7>;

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

using stacked_deck::AllNames;
using stacked_deck::DrawsFor;
using stacked_deck::ScriptedRandom;

// The shuffled deck that deals these lines (deepest card first) and this stock (first card
// turned first); the cards named nowhere fill the lines' gaps ("?") and the stock's bottom.
inline Names DeckFor(Lines lines, const Names& turnOrder) {
  Names named(turnOrder);
  for (const auto& l : lines)
    for (const auto& n : l)
      if (n != "?") named.push_back(n);
  Names unused;
  for (const auto& n : AllNames())
    if (std::find(named.begin(), named.end(), n) == named.end()) unused.push_back(n);
  std::size_t next = 0;
  for (auto& l : lines)
    for (auto& n : l)
      if (n == "?") n = unused.at(next++);
  Names taken;
  for (std::size_t i = 0; i < 7; ++i)
    for (std::size_t j = i; j < 7; ++j) taken.push_back(lines[j].at(i));
  Names stock(unused.begin() + static_cast<long>(next), unused.end());
  stock.insert(stock.end(), turnOrder.rbegin(), turnOrder.rend());  // the next card to turn is last
  Names deck = stock;
  deck.insert(deck.end(), taken.rbegin(), taken.rend());
  return deck;
}

inline void UseDeck(const Names& deck) {
  const std::vector<int> draws = DrawsFor(deck);
  engine::Application::SetRandomFactory([draws] { return std::make_unique<ScriptedRandom>(draws); });
}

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
  Lines lines{{{"SK"},
               {"?", "?"},
               {"?", "?", "?"},
               {"?", "?", "?", "?"},
               {"?", "?", "?", "?", "?"},
               {"?", "?", "?", "?", "?", "?"},
               {"?", "?", "?", "?", "?", "?", "?"}}};
  UseDeck(DeckFor(lines, Names(run.begin() + 1, run.end())));
  t.Open();
  for (std::size_t i = 1; i < run.size(); ++i) {
    t.Press("Deck/PileButton");
    t.Drag(run[i], run[i - 1]);
  }
  if (t.table()->tableau(0).size() != 13) Fail("the 13-card run did not form on line 0");
}

// A won EASY game whose last move starts the finish: every rank up to 7 lies in the lines
// so that taps bring them home; the eights to kings wait in the stock for the finish.
inline Lines CascadeLines() {
  return {{{"C7"},
           {"C6", "C5"},
           {"D7", "D6", "H7"},
           {"C4", "C3", "C2", "CA"},
           {"D5", "D4", "D3", "D2", "DA"},
           {"H6", "H5", "H4", "H3", "H2", "HA"},
           {"S7", "S6", "S5", "S4", "S3", "S2", "SA"}}};
}

// Plays the cascade by taps up to the move that wins; returns with the finish under way.
inline void PlayToFinish(KlondikeTable& t) {
  UseDeck(DeckFor(CascadeLines(), {}));
  t.Open();
  static const Names order{"SA", "S2", "S3", "S4", "S5", "S6", "S7", "HA", "H2", "H3",
                           "H4", "H5", "H6", "H7", "DA", "D2", "D3", "D4", "D5", "D6",
                           "D7", "CA", "C2", "C3", "C4", "C5", "C6", "C7"};
  Klondike& k = *t.table();
  for (const auto& name : order) {
    engine::GameObject* o = t.card(name);
    if (!o || !t.game.TapOn(*o)) Fail("cannot tap " + name);
    for (int i = 0; i < 60 && k.isMoving && !k.isCleared; ++i) t.game.Frame();
    if (k.isCleared) return;
  }
  Fail("the cascade did not win");
}

}  // namespace bench
