#include "klondike/model/KlondikeKeySolver.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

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

// The two cards that may lie on a card in a line: one rank lower, of the other colour.
std::array<Card, 2> LowerCards(Card c) {
  const int a = c.IsRed() ? 0 : 1;
  return {Card(a, c.Rank() - 1), Card(a + 2, c.Rank() - 1)};
}
std::uint64_t Lower(Card c) {
  const std::array<Card, 2> l = LowerCards(c);
  return Bit(l[0]) | Bit(l[1]);
}

// Where a face-up line card lies; line -1 when it is no face-up line card.
struct Spot {
  std::int8_t line = -1, index = -1;
};
using Spots = std::array<Spot, cards::kDeckSize>;
void FaceUpSpots(const std::array<Line, kLines>& lines, const std::array<int, kLines>& down, Spots& out) {
  out.fill(Spot{});
  for (int k = 0; k < kLines; ++k) {
    const Line& l = lines[static_cast<std::size_t>(k)];
    for (int j = down[static_cast<std::size_t>(k)]; j < l.size(); ++j)
      out[static_cast<std::size_t>(l[j].Code())] = {static_cast<std::int8_t>(k), static_cast<std::int8_t>(j)};
  }
}

// The line each top card tops, or -1.
std::array<std::int8_t, cards::kDeckSize> LineTops(const std::array<Line, kLines>& lines) {
  std::array<std::int8_t, cards::kDeckSize> tops;
  tops.fill(-1);
  for (int k = 0; k < kLines; ++k) {
    const Line& l = lines[static_cast<std::size_t>(k)];
    if (!l.empty()) tops[static_cast<std::size_t>(l.back().Code())] = static_cast<std::int8_t>(k);
  }
  return tops;
}

int FirstEmptyLine(const std::array<Line, kLines>& lines) {
  for (int k = 0; k < kLines; ++k)
    if (lines[static_cast<std::size_t>(k)].empty()) return k;
  return -1;
}

// The lines as raw bytes, a word at a time: a pile keeps the slots past its size zero, so equal
// lines are equal bytes.
std::uint64_t LinesHash(const std::array<Line, kLines>& lines) {
  static_assert(std::is_trivially_copyable_v<std::array<Line, kLines>>);
  std::array<std::uint64_t, (sizeof(lines) + 7) / 8> words{};
  std::memcpy(words.data(), &lines, sizeof(lines));
  std::uint64_t a = 0, b = 0;
  for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
    a = (a ^ words[i]) * 0x9E3779B97F4A7C15ull;
    b = (b ^ words[i + 1]) * 0xBF58476D1CE4E5B9ull;
  }
  if (words.size() % 2 != 0) a = (a ^ words.back()) * 0x9E3779B97F4A7C15ull;
  return Mix(a, b);
}

// The run from card j of line k moved onto line m, as the move onto m's top card leaves it.
void MoveRun(std::array<Line, kLines>& lines, int k, int j, int m) {
  Line& from = lines[static_cast<std::size_t>(k)];
  Line& to = lines[static_cast<std::size_t>(m)];
  for (int i = j; i < from.size(); ++i) to.PushBack(from[i]);
  from.Truncate(j);
}

// The moves of face-up runs that change no key: a run lying on a face-up card moved onto the
// other card of that card's rank and colour, which tops another line. `use(k, j, m, move)`:
// the run from card j of line k onto line m.
template <class Use>
void ForEachShift(const std::array<Line, kLines>& lines, const std::array<int, kLines>& down, Use&& use) {
  const std::array<std::int8_t, cards::kDeckSize> tops = LineTops(lines);
  for (int k = 0; k < kLines; ++k) {
    const Line& l = lines[static_cast<std::size_t>(k)];
    for (int j = std::max(down[static_cast<std::size_t>(k)] + 1, 1); j < l.size(); ++j) {
      const Card under = l[j - 1];
      const Card twin(under.Suit() ^ 2, under.Rank());
      const int m = tops[static_cast<std::size_t>(twin.Code())];
      if (m >= 0 && m != k) use(k, j, m, Move::ToCard(l[j], twin));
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
  const auto mayHold = [&](Card x) { return x.Rank() > 1 && ((atHand | suitTops) & Lower(x)) != 0; };
  // One a turn, laying a stock card on a line can also wait until the card that comes onto it
  // moves: when only line cards could, the two moves go together. A stock or foundation card
  // that could come onto it would need a holder of its own first, so then it goes alone.
  std::uint64_t talonCards = 0;
  for (int i = 0; i < talonCount; ++i) talonCards |= Bit(talon[static_cast<std::size_t>(i)].card);
  const auto goesAlone = [&](Card x) { return !easy || ((talonCards | suitTops) & Lower(x)) != 0; };
  // The layouts the run moves reach, breadth first, each with the move and layout it came from.
  // A run move changes only the lines and never what lies face down, so a layout is its lines.
  struct Layout {
    std::array<Line, kLines> lines;
    int from;
    Move shift;
    int depth;
  };
  thread_local std::vector<Layout> layouts;
  thread_local std::vector<std::uint64_t> layoutHashes;
  thread_local std::vector<Move> plays;
  // The stock cards laid with the moves that follow them, each once.
  struct Compound {
    Move play;
    std::array<Move, Candidate::kMaxThen> then;
    int count;
    bool operator==(const Compound&) const = default;
  };
  thread_local std::vector<Compound> compounds;
  compounds.clear();
  // Room for them all at once: a shift reads its layout while the next ones are added.
  layouts.reserve(kMaxLayouts);
  layouts.clear();
  layoutHashes.clear();
  plays.clear();
  layouts.push_back({s.lines(), -1, Move{}, 0});
  std::array<int, kLines> down{};
  for (int k = 0; k < kLines; ++k) down[static_cast<std::size_t>(k)] = FaceDown(s, s.line(k));
  for (std::size_t i = 0; i < layouts.size() && layouts.size() < kMaxLayouts; ++i) {
    if (layouts[i].depth >= Candidate::kMaxShifts) continue;
    ForEachShift(layouts[i].lines, down, [&](int k, int j, int m, const Move& move) {
      if (layouts.size() >= kMaxLayouts) return;
      if (layoutHashes.empty()) layoutHashes.push_back(LinesHash(s.lines()));
      std::array<Line, kLines> next = layouts[i].lines;
      MoveRun(next, k, j, m);
      const std::uint64_t h = LinesHash(next);
      if (std::find(layoutHashes.begin(), layoutHashes.end(), h) != layoutHashes.end()) return;
      layoutHashes.push_back(h);
      layouts.push_back({next, static_cast<int>(i), move, layouts[i].depth + 1});
    });
  }

  // Each key-changing move once, from the first layout that allows it. The stock's cards and
  // the foundations' tops are the same in every layout; only the cards they may go onto differ,
  // so such a move is new only onto a card no earlier layout had at a line's top.
  std::uint64_t earlierTops = 0;
  for (std::size_t a = 0; a < layouts.size(); ++a) {
    const std::array<Line, kLines>& l = layouts[a].lines;
    // Among moves of one rank, those from the lines with the most cards face down first.
    int sourceDown = 0;
    const auto add = [&](const Move& play, Rank rank, const TalonCard* from,
                         std::span<const Move> then = {}) {
      if (from == nullptr && a > 0 && std::find(plays.begin(), plays.end(), play) != plays.end()) return;
      if (from == nullptr) plays.push_back(play);
      Candidate c;
      c.play = play;
      std::copy(then.begin(), then.end(), c.then.begin());
      c.thenCount = static_cast<std::uint8_t>(then.size());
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
    // Where the face-up cards lie, reckoned once the first stock card needs it.
    Spots spotsOf;
    bool spotsKnown = false;
    // `fresh`: only onto a card that topped no line in an earlier layout.
    const auto onto = [&](Card x, int fromLine, Rank rank, const TalonCard* t, bool fresh) {
      if (x.Rank() == kKing) {
        if (empty >= 0 && empty != fromLine && !(fresh && a > 0)) add(Move::ToLine(x, empty), rank, t);
        return;
      }
      for (const Card h : Holders(x)) {
        const int m = tops[static_cast<std::size_t>(h.Code())];
        if (m >= 0 && m != fromLine && !(fresh && (earlierTops & Bit(h)) != 0))
          add(Move::ToCard(x, h), rank, t);
      }
    };
    for (int k = 0; k < kLines; ++k) {
      const Line& line = l[static_cast<std::size_t>(k)];
      if (line.empty()) continue;
      const int lineDown = down[static_cast<std::size_t>(k)];
      sourceDown = lineDown;
      // Every card home is tried: with the layouts forgotten, a home move held back for want of
      // a use now may be the one a later layout needs (a search of every move found such wins).
      if (CanGoHome(s, line.back()))
        add(HomeMove(s, line.back()), lineDown > 0 && lineDown == line.size() - 1 ? kHomeTurning : kHome,
            nullptr);
      if (lineDown > 0) onto(line[lineDown], k, kTurning, nullptr, false);
      else if (kingWaits && line[0].Rank() != kKing) onto(line[0], k, kEmptying, nullptr, false);
    }
    for (int i = 0; i < talonCount; ++i) {
      const TalonCard& t = talon[static_cast<std::size_t>(i)];
      if (a == 0 && CanGoHome(s, t.card)) add(HomeMove(s, t.card), kFromStock, &t);
      if (easy && t.card.Rank() < kKing && !mayHold(t.card)) continue;
      if (goesAlone(t.card)) {
        onto(t.card, -1, kFromStock, &t, true);
        continue;
      }
      // With a line card that comes onto it at once, from any line but the one it is laid on:
      // one that bares a card or empties its line; or one lying on the stock card's twin, when
      // the twin then goes home or takes the other such line card, which bares a card or
      // empties its line.
      const std::array<Card, 2> lower = LowerCards(t.card);
      if (!spotsKnown) FaceUpSpots(l, down, spotsOf);
      spotsKnown = true;
      const std::array<Spot, 2> spots = {spotsOf[static_cast<std::size_t>(lower[0].Code())],
                                         spotsOf[static_cast<std::size_t>(lower[1].Code())]};
      // Where it may go: onto a line's top card one higher, or, a king, to an empty line.
      std::array<std::pair<Move, int>, 2> places{};
      int placeCount = 0;
      if (t.card.Rank() == kKing) {
        if (empty >= 0 && a == 0)
          places[static_cast<std::size_t>(placeCount++)] = {Move::ToLine(t.card, empty), empty};
      } else {
        for (const Card h : Holders(t.card)) {
          const int m = tops[static_cast<std::size_t>(h.Code())];
          if (m >= 0) places[static_cast<std::size_t>(placeCount++)] = {Move::ToCard(t.card, h), m};
        }
      }
      for (int p = 0; p < placeCount; ++p) {
        const Move play = places[static_cast<std::size_t>(p)].first;
        const int m = places[static_cast<std::size_t>(p)].second;
        const auto with = [&](std::initializer_list<Move> then) {
          Compound key{play, {}, 0};
          std::copy(then.begin(), then.end(), key.then.begin());
          key.count = static_cast<int>(then.size());
          if (std::find(compounds.begin(), compounds.end(), key) != compounds.end()) return;
          compounds.push_back(key);
          add(play, kFromStock, &t, std::span<const Move>(then.begin(), then.size()));
        };
        for (int i = 0; i < 2; ++i) {
          const Card y = lower[static_cast<std::size_t>(i)];
          const Spot& at = spots[static_cast<std::size_t>(i)];
          if (at.line < 0 || at.line == m) continue;
          const Line& yLine = l[static_cast<std::size_t>(at.line)];
          if (at.index == down[static_cast<std::size_t>(at.line)]) {
            with({Move::ToCard(y, t.card)});
            continue;
          }
          const Card twin = yLine[at.index - 1];
          if (CanGoHome(s, twin)) with({Move::ToCard(y, t.card), HomeMove(s, twin)});
          const Card other = lower[static_cast<std::size_t>(1 - i)];
          const Spot& otherAt = spots[static_cast<std::size_t>(1 - i)];
          // Face down, or under a foundation's top, the other line card can come onto the twin
          // only later, and these moves can wait until then.
          if (otherAt.line >= 0 && otherAt.line != at.line &&
              otherAt.index == down[static_cast<std::size_t>(otherAt.line)])
            with({Move::ToCard(y, t.card), Move::ToCard(other, twin)});
        }
      }
    }
    sourceDown = 0;
    for (int m = 0; m < kSuits; ++m) {
      const Foundation& f = s.foundation(m);
      if (f.size() < 2) continue;
      onto(f.back(), -1, kFromSuit, nullptr, false);
    }
    for (const Line& line : l)
      if (!line.empty()) earlierTops |= Bit(line.back());
  }
  // Lower rank first, then lower weight, keeping the order of equals; the lists are short.
  for (std::size_t i = first + 1; i < out.size(); ++i) {
    const Candidate c = out[i];
    std::size_t j = i;
    for (; j > first && (c.rank != out[j - 1].rank ? c.rank < out[j - 1].rank : c.weight < out[j - 1].weight);
         --j)
      out[j] = out[j - 1];
    out[j] = c;
  }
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
  for (int i = 0; i < c.thenCount; ++i) apply(c.then[static_cast<std::size_t>(i)]);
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
