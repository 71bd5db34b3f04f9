#pragma once
// The hint: one good move for the table as it stands. From the solver's winning line when it
// proves the game winnable from here; otherwise a move that uncovers or frees a card,
// foundation moves first; otherwise the stock. The search is spread over frames, a slice of
// nodes at a time, so that no frame waits for it; a line found once serves every later state
// that lies on it (the player followed it, or undid back along it) at once.
//
// A hint never leads back to a position the game has been in, not even by a turn of the stock:
// the table tells the search every position it reaches, and the search goes round them. Where
// every way on leads only back to them, the answer says so instead of lighting a move that
// would go round in a circle.
#include <chrono>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "cards/HintAnswer.h"
#include "klondike/model/KlondikeBothSolvers.h"
#include "klondike/model/KlondikeModel.h"

namespace klondike::model {

class HintSearch {
 public:
  HintSearch() = default;
  // A copy (a table copied from its template) starts idle: a search under way stays with the
  // table it runs for.
  HintSearch(const HintSearch&) {}
  HintSearch& operator=(const HintSearch&) {
    Cancel();
    return *this;
  }
  // How long the search may run for one hint, and for at most how long in one frame (the
  // frame's other work and a slower machine fit in the rest of its 8 ms).
  static constexpr std::chrono::milliseconds kSearchTime{1000};
  static constexpr std::chrono::microseconds kFrameTime{3000};
  static constexpr std::uint64_t kNodesPerFrame = 20'000;

  using Answer = cards::HintAnswer<Move>;

  // The game has been in `s`: no later hint leads back to it.
  void Reached(const State& s);
  // A new game: the positions reached and the line found are forgotten.
  void NewGame();

  // Starts a hint for `s` (which counts as reached); answers at once when `s` lies on a line
  // found before.
  void Begin(const State& s);
  // The frame's slice of the search; true once the answer is there.
  bool Step();
  bool busy() const { return solver_.has_value(); }
  const std::optional<Answer>& answer() const { return answer_; }
  // The state the answer (or the running search) is for.
  const State& state() const { return state_; }
  void Cancel();

  // The move without the solver: a card home that bares a face-down card, any card home, a
  // move that bares a face-down card or empties a line for a king, the waste's top onto a
  // line, then the stock's turn or restack.
  static std::optional<Move> Fallback(const State& s);

 private:
  // The move of the known line at `s`, when `s` lies on it and the rest of it reaches no
  // position the game has been in.
  std::optional<Move> OnLine(const State& s) const;
  bool WasReached(const State& s) const;
  // Fallback's move among those that lead to a position not reached yet.
  std::optional<Move> FreshFallback(const State& s) const;

  State state_;
  std::optional<BothSolvers> solver_;
  std::optional<Answer> answer_;
  bool fresh_ = false;
  State lineStart_;
  std::vector<Move> line_;
  // The positions reached in this game (State::Hash).
  std::unordered_set<std::uint64_t> reached_;
};

}  // namespace klondike::model
