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

// Fallback's choice among the moves `allowed` lets through.
template <class Allowed>
std::optional<Move> BestFallback(const State& s, Allowed&& allowed) {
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
    if (rank < best && allowed(m)) {
      best = rank;
      choice = m;
    }
  }
  return choice;
}

}  // namespace

std::optional<Move> HintSearch::Fallback(const State& s) {
  return BestFallback(s, [](const Move&) { return true; });
}

bool HintSearch::WasReached(const State& s) const { return reached_.contains(s.Hash()); }

std::optional<Move> HintSearch::FreshFallback(const State& s) const {
  return BestFallback(s, [&](const Move& m) {
    State next = s;
    next.Apply(m);
    return !WasReached(next);
  });
}

std::optional<Move> HintSearch::OnLine(const State& s) const {
  if (line_.empty()) return std::nullopt;
  State walk = lineStart_;
  for (std::size_t i = 0; i < line_.size(); ++i) {
    if (walk == s) {
      // The player may have been ahead on the line before (and undone): then following it
      // from here would come back there.
      for (std::size_t j = i; j < line_.size(); ++j) {
        walk.Apply(line_[j]);
        if (WasReached(walk)) return std::nullopt;
      }
      return line_[i];
    }
    walk.Apply(line_[i]);
  }
  return std::nullopt;
}

void HintSearch::Reached(const State& s) { reached_.insert(s.Hash()); }

void HintSearch::NewGame() {
  Cancel();
  reached_.clear();
  line_.clear();
}

void HintSearch::Begin(const State& s) {
  Cancel();
  state_ = s;
  Reached(s);
  if (const std::optional<Move> known = OnLine(s)) {
    answer_ = Answer{known, true, false};
    return;
  }
  solver_.emplace(s);
  solver_->SetTimeLimit(kSearchTime);
  solver_->SetSliceLimit(kFrameTime);
  const std::uint64_t here = s.Hash();
  std::vector<std::uint64_t> avoid;
  for (const std::uint64_t h : reached_)
    if (h != here) avoid.push_back(h);
  solver_->Avoid(avoid);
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
  const cards::Verdict v = solver_->Step(kNodesPerFrame);
  if (v == cards::Verdict::Running) return false;
  Answer a;
  if (v == cards::Verdict::Winnable && !solver_->solution().empty()) {
    lineStart_ = state_;
    line_ = solver_->solution();
    a.move = line_.front();
    a.fromLine = true;
  } else if (v == cards::Verdict::NotWinnable && solver_->metAvoided()) {
    // Not proved lost: every win the search could find goes back where the game has been.
    a.circles = true;
  } else {
    a.move = FreshFallback(state_);
    a.lost = v == cards::Verdict::NotWinnable;
    // Something could be played, but it would only go round again.
    if (!a.move && !a.lost) a.circles = Fallback(state_).has_value();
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
