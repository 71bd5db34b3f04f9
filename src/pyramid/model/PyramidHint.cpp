/*
 * Finds one move to suggest, by running a solver in slices and falling back on a simple choice
 * when it gives no winning line. Begin sets up or reuses the solver, Step is then called until it
 * returns true, and Settle turns the verdict into the stored answer. Cancel drops both solver and
 * answer.
 */
#include "pyramid/model/PyramidHint.h"

namespace pyramid::model {

std::optional<Move> HintSearch::Fallback(const State& s) {
  const std::vector<Card> reach = s.ReachableCards();
  const auto inRows = [&s](Card c) { return s.Find(c).pile == Pile::Row ? 1 : 0; };
  std::optional<Move> best;
  // Starting below zero lets a removal that takes no row card still count. A row king scores 2,
  // like a pair of two row cards, and on a tie the first one found stays.
  int bestScore = -1;
  // A removal that takes pyramid cards uncovers the rows; the more of them, the better.
  for (std::size_t i = 0; i < reach.size(); ++i) {
    if (IsKing(reach[i]) && 2 * inRows(reach[i]) > bestScore) {
      bestScore = 2 * inRows(reach[i]);
      best = Move{.kind = MoveKind::King, .card = reach[i]};
    }
    for (std::size_t j = i + 1; j < reach.size(); ++j)
      if (MakeThirteen(reach[i], reach[j]) && inRows(reach[i]) + inRows(reach[j]) > bestScore) {
        bestScore = inRows(reach[i]) + inRows(reach[j]);
        // Only the kind and the cards are filled in, not their places or the uncovered positions,
        // so this move can name cards but is not ready for State::Apply.
        best = Move{.kind = MoveKind::Pair, .card = reach[j], .partner = reach[i]};
      }
  }
  if (best) return best;
  if (s.CanTurn()) return Move{.kind = MoveKind::Turn};
  if (s.CanRestack()) return Move{.kind = MoveKind::Restack};
  return std::nullopt;
}

// A choice matters only if something comes between it and its pair. "select, pair" gives the pair,
// while "select, turn, pair" gives the select, because the card must be chosen before the turn.
std::optional<Move> HintSearch::FirstAction(const std::vector<Move>& line) {
  std::optional<Move> chosen;
  for (const Move& m : line) {
    if (m.kind == MoveKind::Deselect) continue;
    if (m.kind == MoveKind::Select) {
      chosen = m;
      continue;
    }
    if (m.kind == MoveKind::Pair || m.kind == MoveKind::King || !chosen) return m;
    break;
  }
  return chosen;
}

void HintSearch::Begin(const State& s) {
  answer_.reset();
  state_ = s;
  state_.selected.reset();
  // The selection was cleared before hashing, so choosing another card keeps the finished or
  // half-done search.
  if (!solver_ || solverFor_ != state_.Hash()) {
    SolverOptions options;
    options.nodeBudget = kBudget;
    solver_ = std::make_unique<Solver>(state_, options);
    solverFor_ = state_.Hash();
  }
  if (solver_->Done()) Settle();
}

bool HintSearch::Step() {
  if (answer_) return true;
  if (!solver_ || !solver_->Step(kNodesPerFrame)) return false;
  Settle();
  return true;
}

void HintSearch::Settle() {
  Answer a;
  const Verdict v = solver_->verdict();
  if (v == Verdict::Winnable) a.move = FirstAction(solver_->moves());
  a.fromLine = a.move.has_value();
  if (!a.move) a.move = Fallback(state_);
  // Only a proof counts as lost; a search that ends without one still offers the fallback move.
  a.lost = v == Verdict::NotWinnable;
  answer_ = a;
}

void HintSearch::Cancel() {
  solver_.reset();
  answer_.reset();
}

}  // namespace pyramid::model
