#pragma once
// The hint: one good move for the table as it stands. The first action of the solver's line
// when it proves the pyramid can be cleared from here; otherwise a king or a pair, the one
// that takes the most pyramid cards; otherwise the stock's turn or restack. The search is
// spread over frames, a slice of positions at a time, so that no frame waits for it; a search
// that has answered serves every later hint for the same table (the choice of a card aside)
// at once.
#include <cstdint>
#include <memory>
#include <optional>

#include "cards/HintAnswer.h"
#include "pyramid/model/PyramidModel.h"
#include "pyramid/model/PyramidSolver.h"

namespace pyramid::model {

class HintSearch {
 public:
  // Positions the search may look at for one hint, and in one frame: a slice stays within a
  // few milliseconds on a phone.
  static constexpr std::uint64_t kBudget = 400'000;
  static constexpr std::uint64_t kNodesPerFrame = 4'000;

  // The move is a king, a pair (its chosen card in `partner`), a card to choose first (the
  // line holds it across a turn of the stock), a turn or a restack.
  using Answer = cards::HintAnswer<Move>;

  // Starts a hint for `s` (the card chosen, if any, left out); answers at once when the last
  // search was for the same table and has answered.
  void Begin(const State& s);
  // The frame's slice of the search; true once the answer is there.
  bool Step();
  bool busy() const { return solver_ && !answer_; }
  const std::optional<Answer>& answer() const { return answer_; }
  // The state the answer (or the running search) is for.
  const State& state() const { return state_; }
  // Forgets the search: the table has changed.
  void Cancel();

  // The move without the solver: a king or a pair, the more pyramid cards it takes the
  // better, else the stock's turn, else its restack.
  static std::optional<Move> Fallback(const State& s);

 private:
  // The first action of a winning line: a pair (with the choice of its card before it), a
  // king, a card chosen to hold, a turn, a restack.
  static std::optional<Move> FirstAction(const std::vector<Move>& line);
  void Settle();

  State state_;
  std::unique_ptr<Solver> solver_;
  std::uint64_t solverFor_ = 0;
  std::optional<Answer> answer_;
};

}  // namespace pyramid::model
