#pragma once
// The two Klondike searches side by side, as the game and `--solve` use them: `Solver`, which
// wins many deals within a few thousand states and proves small lost tables, and `KeySolver`,
// which gets through the big searches. They take turns of a few hundred states, the key search
// four times the reference's time once the reference has had its first few milliseconds; the
// first answer that decides is the answer. `Solver` stops at its own budget, and from then
// `KeySolver` goes on alone.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "cards/Verdict.h"
#include "klondike/model/KlondikeKeySolver.h"
#include "klondike/model/KlondikeModel.h"
#include "klondike/model/KlondikeSolver.h"

namespace klondike::model {

class BothSolvers {
 public:
  // States each may enter; none: each its own default.
  explicit BothSolvers(const State& start, std::optional<std::uint64_t> nodeBudget = std::nullopt);
  BothSolvers(const BothSolvers&) = delete;
  BothSolvers& operator=(const BothSolvers&) = delete;

  // In all, for both; and for one Step.
  void SetTimeLimit(std::chrono::nanoseconds limit) { timeLimit_ = limit; }
  void SetSliceLimit(std::chrono::nanoseconds limit) { sliceLimit_ = limit; }
  void Avoid(std::span<const std::uint64_t> hashes);
  bool metAvoided() const { return key_.metAvoided() || reference_.metAvoided(); }

  // Goes on for at most `nodes` more states of each, in turns, or as long as the slice limit.
  cards::Verdict Step(std::uint64_t nodes);
  cards::Verdict Run();

  cards::Verdict verdict() const { return verdict_; }
  const std::vector<Move>& solution() const { return *solution_; }
  std::uint64_t nodes() const { return key_.nodes() + reference_.nodes(); }
  std::chrono::nanoseconds searchTime() const { return key_.searchTime() + reference_.searchTime(); }

 private:
  void Settle(cards::Verdict v, const std::vector<Move>& line);
  // One turn of one of the two.
  void Turn(std::uint64_t nodes);

  KeySolver key_;
  Solver reference_;
  std::optional<std::chrono::nanoseconds> timeLimit_, sliceLimit_;
  cards::Verdict verdict_ = cards::Verdict::Running;
  const std::vector<Move>* solution_;
};

}  // namespace klondike::model
