#include "klondike/model/KlondikeKeySolver.h"

#include <algorithm>
#include <array>

#include "klondike/model/KlondikeDeadEnd.h"
#include "klondike/model/KlondikeSearchTools.h"

namespace klondike::model {

using cards::Verdict;
using namespace search;

namespace {

// Search order of the ways on, lower first.
enum Rank : std::uint8_t {
  kHomeTurning = 0,  // a line's top card home, turning the card under it
  kTurning = 1,      // a run moved off the face-down card it hides
  kFromStock = 2,    // a stock card home or onto a line
  kHome = 3,         // a line's top card home
  kEmptying = 4,     // a line's whole run moved off, for a king to come
  kFromSuit = 5,     // a foundation card back onto a line
};

// Layouts a way on may pass through, by run moves from the state it starts from.
constexpr int kMaxLayouts = 24;

std::uint64_t Bit(Card c) { return std::uint64_t{1} << c.Code(); }

// The two cards a card may lie on in a line: one rank higher, of the other colour.
std::array<Card, 2> Holders(Card c) {
  const int a = c.IsRed() ? 0 : 1;
  return {Card(a, c.Rank() + 1), Card(a + 2, c.Rank() + 1)};
}

// The line each top card tops, or -1.
std::array<std::int8_t, cards::kDeckSize> LineTops(const State& s) {
  std::array<std::int8_t, cards::kDeckSize> tops;
  tops.fill(-1);
  for (int k = 0; k < kLines; ++k)
    if (!s.line(k).empty())
      tops[static_cast<std::size_t>(s.line(k).back().Code())] = static_cast<std::int8_t>(k);
  return tops;
}

int FirstEmptyLine(const State& s) {
  for (int k = 0; k < kLines; ++k)
    if (s.line(k).empty()) return k;
  return -1;
}

// The moves of face-up runs that change no key: a run lying on a face-up card moved onto the
// other card of that card's rank and colour, which tops another line.
template <class Use>
void ForEachShift(const State& s, Use&& use) {
  const std::array<std::int8_t, cards::kDeckSize> tops = LineTops(s);
  for (int k = 0; k < kLines; ++k) {
    const Line& l = s.line(k);
    for (int j = std::max(FaceDown(s, l) + 1, 1); j < l.size(); ++j) {
      const Card under = l[j - 1];
      const Card twin(under.Suit() ^ 2, under.Rank());
      const int m = tops[static_cast<std::size_t>(twin.Code())];
      if (m >= 0 && m != k) use(Move::ToCard(l[j], twin));
    }
  }
}

}  // namespace

KeySolver::KeySolver(const State& start, std::uint64_t nodeBudget)
    : start_(start), state_(start), budget_(nodeBudget) {
  for (int i = start.waste().size() - 1; i >= 0; --i) talon_.push_back(start.waste()[i]);
  for (int i = start.stock().size() - 1; i >= 0; --i) talon_.push_back(start.stock()[i]);
  if (state_.CheckClear()) {
    verdict_ = Verdict::Winnable;
    return;
  }
  if (!MayClear(state_) || DeadEnd(state_)) {
    verdict_ = Verdict::NotWinnable;
    return;
  }
  BeginDepthFirst();
}

void KeySolver::BeginDepthFirst() {
  RevertTo(0);
  frames_.clear();
  pool_.clear();
  seen_.Reset(std::size_t{1} << 12);
  seen_.Put(Key(state_), 0);
  Enter();
}

void KeySolver::BeginGuided() {
  stage_ = Stage::Guided;
  stageEnd_ = nodes_ + kGuidedRun;
  RevertTo(0);
  frames_.clear();
  pool_.clear();
  guided_.Begin(start_, Key(start_));
}

std::uint64_t KeySolver::GuidedExpand() {
  if (guided_.exhausted() || nodes_ >= stageEnd_) {
    if (guided_.exhausted() && guided_.complete()) {
      verdict_ = Verdict::NotWinnable;
      return 0;
    }
    guided_.Release();
    stage_ = Stage::Last;
    BeginDepthFirst();
    return 0;
  }
  bool won = false;
  const std::uint64_t spent = guided_.Expand(
      start_, [this](const State& s, std::vector<Candidate>& out) { Candidates(s, out); }, &Apply,
      [this](const State& s) { return Key(s); },
      [this](const State& from, const Candidate& c) { return Avoided(from, c); }, solution_, won);
  nodes_ += spent;
  if (won) verdict_ = Verdict::Winnable;
  return spent;
}

std::uint64_t KeySolver::Key(const State& s) const {
  std::uint64_t shape = 0, bottoms = 0;
  for (int m = 0; m < kSuits; ++m) shape = shape << 4 | static_cast<std::uint64_t>(s.foundation(m).size());
  for (int k = 0; k < kLines; ++k) {
    const Line& l = s.line(k);
    const int down = FaceDown(s, l);
    shape = shape << 5 | static_cast<std::uint64_t>(down);
    if (down == 0 && !l.empty()) bottoms |= Bit(l[0]);
  }
  std::uint64_t left = 0;
  for (std::size_t i = 0; i < talon_.size(); ++i) {
    const Place p = s.place(talon_[i]);
    if (p == Place::None || p == Place::Deck) left |= std::uint64_t{1} << i;
  }
  // One a turn every position of the stock leads to every other; three a turn, those a
  // restack reaches do, and any other is a state of its own.
  const int len = s.stock().size() + s.waste().size();
  int at = s.waste().size();
  if (s.mode() == Mode::Easy || at % 3 == 0 || at == len) at = 0;
  left = left << 5 | static_cast<std::uint64_t>(at);
  const std::uint64_t h = Mix(Mix(Mix(0x6A09E667F3BCC909ull, shape), bottoms), left);
  return h == 0 ? 1 : h;
}

void KeySolver::Candidates(const State& s, std::vector<Candidate>& out) const {
  const std::size_t first = out.size();
  std::array<TalonCard, kTalonCapacity> talon{};
  const int talonCount = ReachableTalon(s, talon);

  // A card that can go home with no loss goes alone.
  for (int k = 0; k < kLines; ++k)
    if (!s.line(k).empty() && SafeHome(s, s.line(k).back())) {
      Candidate c;
      c.play = HomeMove(s, s.line(k).back());
      out.push_back(c);
      return;
    }
  if (s.mode() == Mode::Easy)
    for (int i = 0; i < talonCount; ++i) {
      const TalonCard& t = talon[static_cast<std::size_t>(i)];
      if (!SafeHome(s, t.card)) continue;
      Candidate c;
      c.turnsBefore = t.turnsBefore;
      c.turnsAfter = t.turnsAfter;
      c.restack = t.restack;
      c.play = HomeMove(s, t.card);
      out.push_back(c);
      return;
    }

  // Cards that could come onto a card laid on a line, and whether a king waits for a line.
  // Three a turn, a stock card out of reach now may come up later.
  std::uint64_t atHand = 0;
  bool kingWaits = false;
  const auto stockCard = [&](Card c) {
    atHand |= Bit(c);
    kingWaits = kingWaits || c.Rank() == kKing;
  };
  for (int i = 0; i < talonCount; ++i) stockCard(talon[static_cast<std::size_t>(i)].card);
  if (s.mode() == Mode::Hard) {
    for (const Card c : s.stock().cards()) stockCard(c);
    for (const Card c : s.waste().cards()) stockCard(c);
  }
  for (int k = 0; k < kLines; ++k) {
    const Line& l = s.line(k);
    const int down = FaceDown(s, l);
    for (int j = down; j < l.size(); ++j) atHand |= Bit(l[j]);
    kingWaits = kingWaits || (down > 0 && down < l.size() && l[down].Rank() == kKing);
  }
  for (int m = 0; m < kSuits; ++m) kingWaits = kingWaits || s.foundation(m).size() == kKing;
  std::uint64_t suitTops = 0;
  for (int m = 0; m < kSuits; ++m)
    if (!s.foundation(m).empty()) suitTops |= Bit(s.foundation(m).back());
  const bool easy = s.mode() == Mode::Easy;
  // One a turn, a stock card is worth laying on a line only when a card could come onto it
  // (one at hand, or a foundation's top), and can wait until then, since every stock card stays
  // within reach; three a turn, taking it also moves where the stock stands.
  const auto mayHold = [&](Card x) {
    if (x.Rank() == 1) return false;
    const int other = x.IsRed() ? 0 : 1;
    const std::uint64_t lower = Bit(Card(other, x.Rank() - 1)) | Bit(Card(other + 2, x.Rank() - 1));
    return ((atHand | suitTops) & lower) != 0;
  };
  // The layouts the run moves reach, breadth first, each with the move and layout it came from.
  struct Layout {
    State state;
    int from;
    Move shift;
    int depth;
  };
  std::vector<Layout> layouts{{s, -1, Move{}, 0}};
  // Only the lines differ between layouts, and most states have no run to move at all.
  const auto linesHash = [](const State& x) {
    std::uint64_t h = 0;
    for (int k = 0; k < kLines; ++k) {
      h = h * 0x100000001B3ull + static_cast<std::uint64_t>(x.line(k).size());
      for (const Card c : x.line(k).cards())
        h = h * 0x100000001B3ull + static_cast<std::uint64_t>(c.Code() + 1);
    }
    return h;
  };
  std::vector<std::uint64_t> layoutHashes;
  for (std::size_t i = 0; i < layouts.size() && layouts.size() < kMaxLayouts; ++i) {
    if (layouts[i].depth >= Candidate::kMaxShifts) continue;
    const State from = layouts[i].state;
    ForEachShift(from, [&](const Move& m) {
      if (layouts.size() >= kMaxLayouts) return;
      if (layoutHashes.empty()) layoutHashes.push_back(linesHash(s));
      State next = from;
      next.Apply(m);
      const std::uint64_t h = linesHash(next);
      if (std::find(layoutHashes.begin(), layoutHashes.end(), h) != layoutHashes.end()) return;
      layoutHashes.push_back(h);
      layouts.push_back({next, static_cast<int>(i), m, layouts[i].depth + 1});
    });
  }

  // Each key-changing move once, from the first layout that allows it.
  std::vector<Move> plays;
  for (std::size_t a = 0; a < layouts.size(); ++a) {
    const State& l = layouts[a].state;
    // Among moves of one rank, those from the lines with the most cards face down first.
    int sourceDown = 0;
    const auto add = [&](const Move& play, Rank rank, const TalonCard* from) {
      if (from == nullptr && std::find(plays.begin(), plays.end(), play) != plays.end()) return;
      if (from == nullptr) plays.push_back(play);
      Candidate c;
      c.play = play;
      c.rank = rank;
      int depth = layouts[a].depth;
      c.shiftCount = static_cast<std::uint8_t>(depth);
      for (int at = static_cast<int>(a); layouts[static_cast<std::size_t>(at)].from >= 0;
           at = layouts[static_cast<std::size_t>(at)].from)
        c.shifts[static_cast<std::size_t>(--depth)] = layouts[static_cast<std::size_t>(at)].shift;
      int turns = 0;
      if (from != nullptr) {
        c.turnsBefore = from->turnsBefore;
        c.turnsAfter = from->turnsAfter;
        c.restack = from->restack;
        turns = from->turnsBefore + from->turnsAfter;
      }
      c.weight =
          static_cast<std::uint8_t>(4 * c.shiftCount + turns + (from == nullptr ? 32 - sourceDown : 0));
      out.push_back(c);
    };
    const std::array<std::int8_t, cards::kDeckSize> tops = LineTops(l);
    const int empty = FirstEmptyLine(l);
    const auto onto = [&](Card x, int fromLine, Rank rank, const TalonCard* t) {
      if (x.Rank() == kKing) {
        if (empty >= 0 && empty != fromLine) add(Move::ToLine(x, empty), rank, t);
        return;
      }
      for (const Card h : Holders(x)) {
        const int m = tops[static_cast<std::size_t>(h.Code())];
        if (m >= 0 && m != fromLine) add(Move::ToCard(x, h), rank, t);
      }
    };
    for (int k = 0; k < kLines; ++k) {
      const Line& line = l.line(k);
      if (line.empty()) continue;
      const int down = FaceDown(l, line);
      sourceDown = down;
      // Every card home is tried: with the layouts forgotten, a home move held back for want of
      // a use now may be the one a later layout needs (a search of every move found such wins).
      if (CanGoHome(l, line.back()))
        add(HomeMove(l, line.back()), down > 0 && down == line.size() - 1 ? kHomeTurning : kHome, nullptr);
      if (down > 0) onto(line[down], k, kTurning, nullptr);
      else if (kingWaits && line[0].Rank() != kKing) onto(line[0], k, kEmptying, nullptr);
    }
    // The stock's cards and the foundations' tops are the same in every layout; only the
    // places they may go differ.
    for (int i = 0; i < talonCount; ++i) {
      const TalonCard& t = talon[static_cast<std::size_t>(i)];
      if (a == 0 && CanGoHome(l, t.card)) add(HomeMove(l, t.card), kFromStock, &t);
      if (easy && t.card.Rank() < kKing && !mayHold(t.card)) continue;
      const std::size_t before = out.size();
      onto(t.card, -1, kFromStock, &t);
      // The same stock card onto the same card from another layout is the same way on.
      for (std::size_t j = before; j < out.size();) {
        bool known = false;
        for (std::size_t q = first; q < before && !known; ++q)
          known = out[q].play == out[j].play && out[q].turnsBefore == out[j].turnsBefore &&
                  out[q].turnsAfter == out[j].turnsAfter && out[q].restack == out[j].restack;
        if (known) out.erase(out.begin() + static_cast<std::ptrdiff_t>(j));
        else ++j;
      }
    }
    sourceDown = 0;
    for (int m = 0; m < kSuits; ++m) {
      const Foundation& f = l.foundation(m);
      if (f.size() < 2) continue;
      onto(f.back(), -1, kFromSuit, nullptr);
    }
  }
  std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                   [](const Candidate& x, const Candidate& y) {
                     return x.rank != y.rank ? x.rank < y.rank : x.weight < y.weight;
                   });
}

void KeySolver::Apply(State& s, const Candidate& c, std::vector<Undo>* undo) {
  const auto apply = [&](const Move& m) {
    Undo u = s.Apply(m);
    if (undo != nullptr) undo->push_back(u);
  };
  for (int i = 0; i < c.shiftCount; ++i) apply(c.shifts[static_cast<std::size_t>(i)]);
  for (int i = 0; i < c.turnsBefore; ++i) apply(Move::Turn());
  if (c.restack) apply(Move::Restack());
  for (int i = 0; i < c.turnsAfter; ++i) apply(Move::Turn());
  apply(c.play);
}

void KeySolver::Avoid(std::span<const std::uint64_t> hashes) { avoid_.Add(hashes); }

bool KeySolver::Avoided(const State& from, const Candidate& c) {
  return avoid_.Blocks(from, [&](State& s, std::vector<Undo>* undo) { Apply(s, c, undo); });
}

void KeySolver::Enter() {
  const auto begin = static_cast<std::uint32_t>(pool_.size());
  Candidates(state_, pool_);
  frames_.push_back(
      {begin, static_cast<std::uint32_t>(pool_.size()), begin, static_cast<std::uint32_t>(undo_.size())});
}

void KeySolver::RevertTo(std::size_t undoSize) {
  while (undo_.size() > undoSize) {
    state_.Revert(undo_.back());
    undo_.pop_back();
  }
}

Verdict KeySolver::Step(std::uint64_t nodes) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point sliceStart = Clock::now();
  constexpr std::uint64_t kClockEvery = 256;
  const auto outOfTime = [&] {
    return timeLimit_ && searchTime_ + (Clock::now() - sliceStart) >= *timeLimit_;
  };
  if (verdict_ == Verdict::Running && outOfTime()) verdict_ = Verdict::Unknown;
  // Steps of the loop (a guided step counts each state it enters) until the clock is read.
  std::uint64_t ticks = 0;
  for (std::uint64_t spent = 0; verdict_ == Verdict::Running && spent < nodes;) {
    if ((timeLimit_ || sliceLimit_) && ++ticks >= kClockEvery) {
      ticks = 0;
      if (outOfTime()) {
        verdict_ = Verdict::Unknown;
        break;
      }
      if (sliceLimit_ && Clock::now() - sliceStart >= *sliceLimit_) break;
    }
    if (stage_ == Stage::Guided) {
      const std::uint64_t used = GuidedExpand();
      spent += used;
      ticks += used;
      continue;
    }
    if (frames_.empty()) {
      verdict_ = Verdict::NotWinnable;
      break;
    }
    if (stage_ == Stage::First && nodes_ >= stageEnd_) {
      BeginGuided();
      continue;
    }
    Frame& f = frames_.back();
    if (f.next == f.end) {
      const Frame done = f;
      frames_.pop_back();
      pool_.resize(done.begin);
      RevertTo(done.undoBegin);
      continue;
    }
    if (nodes_ >= budget_) {
      verdict_ = Verdict::Unknown;
      break;
    }
    const Candidate c = pool_[f.next++];
    if (Avoided(state_, c)) continue;
    const std::size_t undoBegin = undo_.size();
    Apply(state_, c, &undo_);
    ++nodes_;
    ++spent;
    if (state_.CheckClear()) {
      verdict_ = Verdict::Winnable;
      for (const Undo& u : undo_) solution_.push_back(u.move);
      break;
    }
    const std::uint64_t key = Key(state_);
    if (seen_.Find(key) != nullptr || !MayClear(state_) || DeadEnd(state_)) {
      seen_.Put(key, 0);
      RevertTo(undoBegin);
      continue;
    }
    seen_.Put(key, 0);
    Enter();
    frames_.back().undoBegin = static_cast<std::uint32_t>(undoBegin);
  }
  searchTime_ += Clock::now() - sliceStart;
  if (verdict_ != Verdict::Running) {
    guided_.Release();
    frames_ = {};
    pool_ = {};
    undo_ = {};
    seen_.Release();
    state_ = start_;
  }
  return verdict_;
}

Verdict KeySolver::Run() {
  while (Step(std::uint64_t{1} << 16) == Verdict::Running) {}
  return verdict_;
}

}  // namespace klondike::model
