#pragma once
// The guided pass both Klondike searches make: best first, the open state that looks nearest a
// win (GuidedScore) taken next, the earliest of equals first, with at most kMaxOpen open states
// kept. Each search gives it its own ways on, how to make one and how it tells states apart.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "klondike/model/KlondikeDeadEnd.h"
#include "klondike/model/KlondikeSearchTools.h"

namespace klondike::model::search {

template <class Candidate>
class GuidedPass {
 public:
  static constexpr std::size_t kMaxOpen = std::size_t{1} << 17;

  void Begin(const State& start, std::uint64_t startKey) {
    seen_.Reset(std::size_t{1} << 12);
    seen_.Put(startKey, 0);
    slots_.push_back(start);
    trail_.push_back({0, {}});
    open_.push_back({GuidedScore(start), 0, 0, 0});
  }
  void Release() {
    open_ = {};
    slots_.Release();
    freeSlots_ = {};
    trail_.Release();
    pool_ = {};
    seen_.Release();
  }
  // No open state is left.
  bool exhausted() const { return open_.empty(); }
  // No state was left out for want of room: exhausted, the pass has seen every state.
  bool complete() const { return complete_; }

  // Takes the best open state and tries its ways on: `ways(state, out)` lists them, `apply(state,
  // way, undo)` makes one (keeping its moves' undo records when given), `key(state)` tells states
  // apart, `skip(state, way)` leaves a way out. Returns the ways made; when one wins, `line`
  // gets the moves from `start` and `won` is set.
  template <class Ways, class Apply, class Key, class Skip>
  std::uint64_t Expand(const State& start, Ways&& ways, Apply&& apply, Key&& key, Skip&& skip,
                       std::vector<Move>& line, bool& won) {
    std::pop_heap(open_.begin(), open_.end(), Later);
    const Open top = open_.back();
    open_.pop_back();
    const State from = slots_[top.slot];
    freeSlots_.push_back(top.slot);
    pool_.clear();
    ways(from, pool_);
    std::uint64_t spent = 0;
    for (const Candidate& c : pool_) {
      if (skip(from, c)) continue;
      State next = from;
      apply(next, c, nullptr);
      ++spent;
      if (next.CheckClear()) {
        // The line: back along the trail to the start, then played again for its moves.
        std::vector<Candidate> ways{c};
        for (std::uint32_t t = top.trail; t != 0; t = trail_[t].parent) ways.push_back(trail_[t].how);
        State replay = start;
        std::vector<Undo> undo;
        for (auto it = ways.rbegin(); it != ways.rend(); ++it) apply(replay, *it, &undo);
        for (const Undo& u : undo) line.push_back(u.move);
        won = true;
        return spent;
      }
      const std::uint64_t k = key(next);
      if (seen_.Find(k) != nullptr) continue;
      seen_.Put(k, 0);
      if (!MayClear(next) || DeadEnd(next)) continue;
      if (open_.size() >= kMaxOpen) {
        complete_ = false;
        continue;
      }
      std::uint32_t slot;
      if (freeSlots_.empty()) {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back(next);
      } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
        slots_[slot] = next;
      }
      trail_.push_back({top.trail, c});
      open_.push_back({GuidedScore(next), ++order_, slot, static_cast<std::uint32_t>(trail_.size() - 1)});
      std::push_heap(open_.begin(), open_.end(), Later);
    }
    return spent;
  }

 private:
  struct Trail {
    std::uint32_t parent;  // the trail entry of the state this one was reached from
    Candidate how;
  };
  struct Open {
    std::uint32_t score, order, slot, trail;
  };
  static bool Later(const Open& x, const Open& y) {
    return x.score != y.score ? x.score > y.score : x.order > y.order;
  }

  std::vector<Open> open_;  // a heap by score
  BlockList<State> slots_;
  std::vector<std::uint32_t> freeSlots_;
  BlockList<Trail> trail_;
  std::vector<Candidate> pool_;
  KeyTable seen_;
  std::uint32_t order_ = 0;
  bool complete_ = true;
};

}  // namespace klondike::model::search
