#include "klondike/model/KlondikeBothSolvers.h"

namespace klondike::model {

using cards::Verdict;

BothSolvers::BothSolvers(const State& start, std::optional<std::uint64_t> nodeBudget)
    : key_(start, nodeBudget.value_or(KeySolver::kDefaultBudget)),
      reference_(start, nodeBudget.value_or(Solver::kDefaultBudget)),
      solution_(&key_.solution()) {
  if (key_.verdict() != Verdict::Running) Settle(key_.verdict(), key_.solution());
  else if (reference_.verdict() != Verdict::Running) Settle(reference_.verdict(), reference_.solution());
}

void BothSolvers::Avoid(std::span<const std::uint64_t> hashes) {
  key_.Avoid(hashes);
  reference_.Avoid(hashes);
}

void BothSolvers::Settle(Verdict v, const std::vector<Move>& line) {
  // An Unknown from one leaves the other to go on.
  if (v == Verdict::Winnable || v == Verdict::NotWinnable) {
    verdict_ = v;
    solution_ = &line;
  }
}

Verdict BothSolvers::Step(std::uint64_t nodes) {
  if (verdict_ != Verdict::Running) return verdict_;
  const auto spent = searchTime();
  if (timeLimit_ && spent >= *timeLimit_) {
    verdict_ = Verdict::Unknown;
    return verdict_;
  }
  const bool referenceOn = reference_.verdict() == Verdict::Running;
  const bool keyOn = key_.verdict() == Verdict::Running;
  if (!referenceOn && !keyOn) {
    verdict_ = Verdict::Unknown;
    return verdict_;
  }
  // The one behind in time takes this slice, within what is left of the limit.
  const bool referenceNext = referenceOn && (!keyOn || reference_.searchTime() <= key_.searchTime());
  if (timeLimit_) {
    const auto left = *timeLimit_ - spent;
    if (referenceNext) reference_.SetTimeLimit(reference_.searchTime() + left);
    else key_.SetTimeLimit(key_.searchTime() + left);
  }
  if (referenceNext) {
    // The reference takes no limit on a slice's time; a state costs it about a microsecond.
    const Verdict v = reference_.Step(std::min<std::uint64_t>(nodes, 1'000));
    if (v != Verdict::Running) Settle(v, reference_.solution());
  } else {
    const Verdict v = key_.Step(nodes);
    if (v != Verdict::Running) Settle(v, key_.solution());
  }
  if (verdict_ == Verdict::Running && reference_.verdict() != Verdict::Running &&
      key_.verdict() != Verdict::Running)
    verdict_ = Verdict::Unknown;
  return verdict_;
}

Verdict BothSolvers::Run() {
  while (Step(std::uint64_t{1} << 12) == Verdict::Running) {}
  return verdict_;
}

}  // namespace klondike::model
