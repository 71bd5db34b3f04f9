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
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  // Short turns, so that the two share even a single slice.
  constexpr std::uint64_t kTurn = 300;
  std::uint64_t spent = 0;
  while (verdict_ == Verdict::Running && spent < nodes) {
    const std::uint64_t before = this->nodes();
    Turn(std::min(kTurn, nodes - spent));
    spent += std::max<std::uint64_t>(this->nodes() - before, 1);
    if (sliceLimit_ && Clock::now() - start >= *sliceLimit_) break;
  }
  return verdict_;
}

void BothSolvers::Turn(std::uint64_t nodes) {
  const auto spent = searchTime();
  if (timeLimit_ && spent >= *timeLimit_) {
    verdict_ = Verdict::Unknown;
    return;
  }
  const bool referenceOn = reference_.verdict() == Verdict::Running;
  const bool keyOn = key_.verdict() == Verdict::Running;
  // The reference wins most deals it wins at all within its first few milliseconds, and the key
  // search decides most of the rest: the two share the time evenly until the reference has had
  // those, then the key search takes kKeyShare turns to its one. The one behind takes this turn,
  // within what is left of the limit.
  constexpr std::chrono::milliseconds kEvenFor{10};
  constexpr int kKeyShare = 4;
  const auto referenceTime = reference_.searchTime(), keyTime = key_.searchTime();
  const bool referenceBehind =
      referenceTime < kEvenFor ? referenceTime <= keyTime : referenceTime * kKeyShare <= keyTime;
  const bool referenceNext = referenceOn && (!keyOn || referenceBehind);
  if (timeLimit_) {
    const auto left = *timeLimit_ - spent;
    if (referenceNext) reference_.SetTimeLimit(reference_.searchTime() + left);
    else key_.SetTimeLimit(key_.searchTime() + left);
  }
  if (referenceNext) {
    const Verdict v = reference_.Step(nodes);
    if (v != Verdict::Running) Settle(v, reference_.solution());
  } else if (keyOn) {
    const Verdict v = key_.Step(nodes);
    if (v != Verdict::Running) Settle(v, key_.solution());
  }
  if (verdict_ == Verdict::Running && reference_.verdict() != Verdict::Running &&
      key_.verdict() != Verdict::Running)
    verdict_ = Verdict::Unknown;
}

Verdict BothSolvers::Run() {
  while (Step(std::uint64_t{1} << 12) == Verdict::Running) {}
  return verdict_;
}

}  // namespace klondike::model
