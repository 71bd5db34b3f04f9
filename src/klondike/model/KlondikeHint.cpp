#include "klondike/model/KlondikeHint.h"

#include <algorithm>

namespace klondike::model {

namespace {

// The card under `c` on its line lies face down: moving `c` turns it up.
bool Bares(const State& s, Card c) {
  const int pile = s.PileOf(c);
  if (pile >= kLines) return false;
  const Line& l = s.line(pile);
  const int at = l.Find(c);
  return at > 0 && !s.front(l[at - 1]);
}

bool Home(const State& s, const Move& m) {
  return m.kind == MoveKind::ToSuit || (m.kind == MoveKind::ToCard && s.place(m.target) == Place::Suit);
}

}  // namespace

std::optional<Move> HintSearch::Fallback(const State& s) {
  std::vector<Move> moves;
  s.LegalMoves(moves);
  // Lower is better; moves worth nothing (a card off a foundation, a run shuffled between
  // lines) are not offered.
  int best = 99;
  std::optional<Move> choice;
  for (const Move& m : moves) {
    int rank = 99;
    const bool fromLine = s.PileOf(m.card) < kLines;
    const bool fromWaste = s.PileOf(m.card) == State::kWaste;
    if (m.kind == MoveKind::Turn) rank = 6;
    else if (m.kind == MoveKind::Restack) rank = 7;
    else if (s.place(m.card) == Place::Suit) continue;
    else if (Home(s, m)) rank = Bares(s, m.card) ? 0 : 1;
    else if (fromLine && Bares(s, m.card)) rank = 2;
    else if (m.kind == MoveKind::ToLine && fromWaste) rank = 3;
    else if (fromWaste) rank = 4;
    if (rank < best) {
      best = rank;
      choice = m;
    }
  }
  return choice;
}

std::optional<Move> HintSearch::OnLine(const State& s) const {
  if (line_.empty()) return std::nullopt;
  State walk = lineStart_;
  for (const Move& m : line_) {
    if (walk == s) return m;
    walk.Apply(m);
  }
  return std::nullopt;
}

void HintSearch::Begin(const State& s) {
  Cancel();
  state_ = s;
  if (const std::optional<Move> known = OnLine(s)) {
    answer_ = Answer{known, true, false};
    return;
  }
  solver_.emplace(s, kBudget);
  // Setting the search up takes a frame's share by itself.
  fresh_ = true;
}

bool HintSearch::Step() {
  if (answer_) return true;
  if (!solver_) return false;
  if (fresh_) {
    fresh_ = false;
    return false;
  }
  const Verdict v = solver_->Step(kNodesPerFrame);
  if (v == Verdict::Running) return false;
  Answer a;
  if (v == Verdict::Winnable && !solver_->solution().empty()) {
    lineStart_ = state_;
    line_ = solver_->solution();
    a.move = line_.front();
    a.fromLine = true;
  } else {
    a.move = Fallback(state_);
    a.lost = v == Verdict::NotWinnable;
  }
  answer_ = a;
  solver_.reset();
  return true;
}

void HintSearch::Cancel() {
  solver_.reset();
  answer_.reset();
}

}  // namespace klondike::model
