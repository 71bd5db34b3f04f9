#include "klondike/model/KlondikeSolver.h"

#include <algorithm>
#include <array>
#include <new>

#include "klondike/model/KlondikeDeadEnd.h"
#include "klondike/model/KlondikeSearchTools.h"

namespace klondike::model {

namespace search {

// The four kings, as bits by card code.
constexpr std::uint64_t kKings =
    std::uint64_t{1} << 12 | std::uint64_t{1} << 25 | std::uint64_t{1} << 38 | std::uint64_t{1} << 51;
// The seen-table's mark of a state proved lost.
constexpr std::uint32_t kProved = 0xFFFFFFFFu;

// Search order of the ways on.
enum Rank : std::uint8_t {
  kHomeTurning = 0,  // a line's top card home, turning the card under it
  kTurning = 1,      // a run moved off the card it hides
  kFromStock = 2,    // a stock card onto a line or home
  kHome = 3,         // a line's top card home
  kEmptying = 4,     // a line's whole run moved off, for a king to come
  kSplitting = 5,    // part of a run moved, to bare the card under it
  kFromSuit = 6,     // a foundation card back onto a line
};

// The stock and the waste as one sequence in the order the cards come up: the waste from its
// bottom to its top, then the stock from its next card on. The waste's size is how far it has
// been turned.
Card TalonAt(const State& s, int i) {
  const int w = s.waste().size();
  return i < w ? s.waste()[w - 1 - i] : s.stock()[s.stock().size() - 1 - (i - w)];
}

// The cards the stock and the waste can bring to the waste's top, with the turns it takes.
int ReachableTalon(const State& s, std::array<TalonCard, kTalonCapacity>& out) {
  const int len = s.stock().size() + s.waste().size();
  const int p = s.waste().size();
  int n = 0;
  if (len == 0) return 0;
  if (s.mode() == Mode::Easy) {
    for (int i = 0; i < len; ++i) {
      if (i == p - 1) out[static_cast<std::size_t>(n++)] = {TalonAt(s, i), 0, 0, false};
      else if (i >= p)
        out[static_cast<std::size_t>(n++)] = {TalonAt(s, i), static_cast<std::uint8_t>(i - p + 1), 0, false};
      else
        out[static_cast<std::size_t>(n++)] = {TalonAt(s, i), static_cast<std::uint8_t>(len - p),
                                              static_cast<std::uint8_t>(i + 1), true};
    }
    return n;
  }
  // Three a turn: from here to the end of the stock, then from a restack until a position
  // comes round again.
  std::array<bool, kTalonCapacity + 1> visited{};
  int pos = p;
  std::uint8_t turns = 0;
  visited[static_cast<std::size_t>(pos)] = true;
  if (pos > 0) out[static_cast<std::size_t>(n++)] = {TalonAt(s, pos - 1), 0, 0, false};
  while (pos < len) {
    pos = std::min(pos + 3, len);
    ++turns;
    visited[static_cast<std::size_t>(pos)] = true;
    out[static_cast<std::size_t>(n++)] = {TalonAt(s, pos - 1), turns, 0, false};
  }
  pos = 0;
  std::uint8_t after = 0;
  while (pos < len) {
    pos = std::min(pos + 3, len);
    ++after;
    if (visited[static_cast<std::size_t>(pos)]) break;
    visited[static_cast<std::size_t>(pos)] = true;
    out[static_cast<std::size_t>(n++)] = {TalonAt(s, pos - 1), turns, after, true};
  }
  return n;
}

int FaceDown(const State& s, const Line& l) {
  int d = 0;
  while (d < l.size() && !s.front(l[d])) ++d;
  return d;
}

// A card that can go home with no loss: every card that could ever lie on it, or on those,
// is home already (aces always).
bool SafeHome(const State& s, Card c) {
  const int r = c.Rank();
  if (s.foundation(c.Suit()).size() != r - 1) return false;
  if (r == 1) return true;
  const int other = c.Suit() ^ 2;  // the other suit of its colour
  const int oppositeA = c.IsRed() ? 0 : 1, oppositeB = oppositeA + 2;
  return s.foundation(oppositeA).size() >= r - 1 && s.foundation(oppositeB).size() >= r - 1 &&
         s.foundation(other).size() >= r - 2;
}

bool CanGoHome(const State& s, Card c) { return s.foundation(c.Suit()).size() == c.Rank() - 1; }

Move HomeMove(const State& s, Card c) {
  const Foundation& f = s.foundation(c.Suit());
  return f.empty() ? Move::ToSuit(c) : Move::ToCard(c, f.back());
}

// Lower rank first, then lower weight, keeping the order of equals; the lists are short, and
// this allocates nothing.
void SortCandidates(std::vector<Solver::Candidate>& v, std::size_t first) {
  const auto before = [](const Solver::Candidate& x, const Solver::Candidate& y) {
    return x.rank != y.rank ? x.rank < y.rank : x.weight < y.weight;
  };
  for (std::size_t i = first + 1; i < v.size(); ++i) {
    const Solver::Candidate c = v[i];
    std::size_t j = i;
    for (; j > first && before(c, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = c;
  }
}

// The cards of a card's suit below it, as bits by card code.
std::uint64_t Below(Card c) { return ((std::uint64_t{1} << (c.Rank() - 1)) - 1) << (13 * c.Suit()); }

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  return h;
}

// Whether every face-down card might still be bared, by a relaxed reckoning that grants every
// move the rules could ever allow and ignores what moves take from each other: a card may
// leave its place if it can go home once the lower cards of its suit have left theirs, or go
// onto a card of the other colour one higher that is (or could come) free, or, a king, to a
// line that could empty; a face-down card only once all cards on it have left; a face-up card
// also by riding on one under it. False proves the state lost.
bool MayClear(const State& s) {
  const auto bit = [](Card c) { return std::uint64_t{1} << c.Code(); };
  std::uint64_t free = 0;  // cards that can leave (or have left) their place
  std::uint64_t home = 0;
  for (const Card c : s.stock().cards()) free |= bit(c);
  for (const Card c : s.waste().cards()) free |= bit(c);
  for (int m = 0; m < kSuits; ++m)
    for (const Card c : s.foundation(m).cards()) home |= bit(c);
  free |= home;
  std::array<std::uint64_t, 52> above{};  // the cards on a line card
  std::array<std::uint64_t, kLines> lineCards{};
  std::array<int, kLines> down{};
  bool anyDown = false;
  for (int k = 0; k < kLines; ++k) {
    const Line& l = s.line(k);
    down[static_cast<std::size_t>(k)] = FaceDown(s, l);
    anyDown = anyDown || down[static_cast<std::size_t>(k)] > 0;
    std::uint64_t on = 0;
    for (int i = l.size() - 1; i >= 0; --i) {
      above[static_cast<std::size_t>(l[i].Code())] = on;
      on |= bit(l[i]);
    }
    lineCards[static_cast<std::size_t>(k)] = on;
  }
  const bool hard = s.mode() == Mode::Hard;
  if (!anyDown && !hard) return true;
  // Cards that could at some time lie at the top of a line and take a card: a line card once
  // every card on it has left; any card that can leave its place onto a card that could take
  // it (a king: onto a line that could empty). A card in the stock or on a foundation holds
  // nothing until it has been put on a line itself.
  std::uint64_t hold = 0;
  const auto holds = [&](Card h) { return (hold & bit(h)) != 0; };
  const auto reckonHolders = [&] {
    bool anyEmptying = false;
    for (int m = 0; m < kLines; ++m)
      anyEmptying = anyEmptying || (lineCards[static_cast<std::size_t>(m)] & ~free) == 0;
    // Line cards with nothing but cards that can leave on them.
    hold = 0;
    for (int k = 0; k < kLines; ++k) {
      const Line& l = s.line(k);
      for (int i = l.size() - 1; i >= 0; --i) {
        hold |= bit(l[i]);
        if ((free & bit(l[i])) == 0) break;
      }
    }
    if (anyEmptying) hold |= free & kKings;
    // Then, from the queens down, a card that can leave onto a holder one higher.
    constexpr std::uint64_t kBlack = std::uint64_t{1} | std::uint64_t{1} << 26;  // the black aces
    constexpr std::uint64_t kRed = std::uint64_t{1} << 13 | std::uint64_t{1} << 39;
    for (int r = 12; r >= 1; --r) {
      const std::uint64_t higher = hold >> r;  // the cards one rank up, as aces
      const std::uint64_t onRed = (higher & kRed) != 0 ? kBlack : 0;
      const std::uint64_t onBlack = (higher & kBlack) != 0 ? kRed : 0;
      hold |= free & (onRed | onBlack) << (r - 1);
    }
  };
  const auto holderFree = [&](Card h) { return holds(h); };
  std::array<std::uint64_t, kLines> upCards{};
  for (int k = 0; k < kLines; ++k)
    for (int i = down[static_cast<std::size_t>(k)]; i < s.line(k).size(); ++i)
      upCards[static_cast<std::size_t>(k)] |= bit(s.line(k)[i]);
  const auto linesOk = [&] {
    for (int k = 0; k < kLines; ++k)
      if (down[static_cast<std::size_t>(k)] > 0 && (free & bit(s.line(k)[1])) == 0) return false;
    return true;
  };
  std::uint64_t talon = 0;
  for (const Card c : s.stock().cards()) talon |= bit(c);
  for (const Card c : s.waste().cards()) talon |= bit(c);
  // Three a turn, all but one of the stock's cards must leave it: home, onto a card that is
  // or could come free (a stock card that can leave first, too), or a king to a line.
  const auto talonOk = [&] {
    if (!hard) return true;
    bool anyEmptying = false;
    for (int m = 0; m < kLines; ++m)
      anyEmptying = anyEmptying || (lineCards[static_cast<std::size_t>(m)] & ~free) == 0;
    std::uint64_t leaves = 0;
    int stuck = 0;
    for (int r = 13; r >= 1; --r)
      for (int m = 0; m < kSuits; ++m) {
        const Card x(m, r);
        if ((talon & bit(x)) == 0) continue;
        bool can = r == 13 && anyEmptying;
        if (!can && r < 13) {
          const int a = x.IsRed() ? 0 : 1;
          for (const Card h : {Card(a, r + 1), Card(a + 2, r + 1)})
            can = can || ((talon & bit(h)) ? (leaves & bit(h)) != 0 : holderFree(h));
        }
        if (!can) can = (~free & Below(x)) == 0;
        if (can) leaves |= bit(x);
        else if (++stuck >= 2) return false;
      }
    return true;
  };
  for (bool changed = true; changed;) {
    changed = false;
    reckonHolders();
    for (int k = 0; k < kLines; ++k) {
      const Line& l = s.line(k);
      const int f = down[static_cast<std::size_t>(k)];
      // From the top down, so a card bared in this pass helps the one under it at once.
      for (int i = l.size() - 1; i >= 0; --i) {
        const Card x = l[i];
        if ((free & bit(x)) != 0) continue;
        const bool up = i >= f;
        const std::uint64_t on = above[static_cast<std::size_t>(x.Code())];
        const bool bare = (on & ~free) == 0;
        // Riding on a face-up card under it that can leave.
        bool can = up && (free & upCards[static_cast<std::size_t>(k)] & ~on & ~bit(x)) != 0;
        if (!can && (up || bare)) {
          if (x.Rank() < 13) {
            const int a = x.IsRed() ? 0 : 1;
            can = holderFree(Card(a, x.Rank() + 1)) || holderFree(Card(a + 2, x.Rank() + 1));
          } else {
            for (int m = 0; m < kLines && !can; ++m)
              can = m != k && (lineCards[static_cast<std::size_t>(m)] & ~free) == 0;
          }
          if (!can && bare) can = (~free & Below(x)) == 0;
        }
        if (can) {
          free |= bit(x);
          changed = true;
        }
      }
    }
    // More free cards only make the answer likelier, so a yes now is the answer.
    if (linesOk() && talonOk()) return true;
  }
  return false;
}

// How near a win a state looks, lower nearer: above all the face-down cards left, then the
// face-up cards that lie over them, the stock left (counted less one a turn), the cards not
// home yet.
std::uint32_t GuidedScore(const State& s) {
  int down = 0, over = 0;
  for (int k = 0; k < kLines; ++k) {
    const Line& l = s.line(k);
    const int d = FaceDown(s, l);
    down += d;
    if (d > 0) over += l.size() - d;
  }
  int home = 0;
  for (int m = 0; m < kSuits; ++m) home += s.foundation(m).size();
  // Three a turn the stock must all but empty; one a turn a smaller stock still means fewer
  // cards left to place.
  const int stockLeft = s.stock().size() + s.waste().size();
  const int talon = s.mode() == Mode::Hard ? stockLeft : stockLeft / 2;
  return static_cast<std::uint32_t>(64 * down + 4 * over + 2 * talon + (52 - home));
}

// The same table played one a turn.
State OneATurn(const State& s) {
  std::array<std::vector<Card>, kLines> lines;
  std::array<std::vector<Card>, kSuits> suits;
  for (int k = 0; k < kLines; ++k)
    lines[static_cast<std::size_t>(k)].assign(s.line(k).cards().begin(), s.line(k).cards().end());
  for (int m = 0; m < kSuits; ++m)
    suits[static_cast<std::size_t>(m)].assign(s.foundation(m).cards().begin(), s.foundation(m).cards().end());
  const std::vector<Card> stock(s.stock().cards().begin(), s.stock().cards().end());
  const std::vector<Card> waste(s.waste().cards().begin(), s.waste().cards().end());
  State easy = *State::FromPiles(Mode::Easy, lines, suits, stock, waste);
  for (int code = 0; code < cards::kDeckSize; ++code) {
    const Card c = Card::FromCode(code);
    easy.SetFront(c, s.front(c));
    easy.SetLast(c, s.last(c));
    easy.SetPlace(c, s.place(c));
  }
  return easy;
}

void KeyTable::Slots::Allocate(std::size_t n) {
  // calloc: the pages of a big table stay untouched until keys land in them.
  keys.reset(static_cast<std::uint64_t*>(std::calloc(n, sizeof(std::uint64_t))));
  values.reset(static_cast<std::uint32_t*>(std::calloc(n, sizeof(std::uint32_t))));
  if (!keys || !values) throw std::bad_alloc();
  capacity = n;
}

std::uint32_t* KeyTable::Slots::Find(std::uint64_t key) const {
  const std::size_t mask = capacity - 1;
  for (std::size_t i = static_cast<std::size_t>(key) & mask;; i = (i + 1) & mask) {
    if (keys[i] == key) return &values[i];
    if (keys[i] == 0) return nullptr;
  }
}

void KeyTable::Reset(std::size_t capacity) {
  initial_ = capacity;
  old_ = {};
  slots_.Allocate(capacity);
  count_ = 0;
}

void KeyTable::Clear() {
  old_ = {};
  count_ = 0;
  // A big table is given back rather than wiped: it grows again in small steps.
  if (slots_.capacity > 4 * initial_) slots_.Allocate(initial_);
  else std::fill(slots_.keys.get(), slots_.keys.get() + slots_.capacity, 0);
}

void KeyTable::Release() {
  slots_ = {};
  old_ = {};
  count_ = 0;
}

std::uint32_t* KeyTable::Find(std::uint64_t key) {
  // Keys not moved over yet are found in the old table; a key put since is in the new one.
  if (std::uint32_t* v = slots_.Find(key)) return v;
  return old_.capacity != 0 ? old_.Find(key) : nullptr;
}

void KeyTable::Put(std::uint64_t key, std::uint32_t value) {
  if (old_.capacity != 0) MoveOver(kMovesPerPut);
  if (std::uint32_t* v = slots_.Find(key)) {
    *v = value;
    return;
  }
  if ((count_ + 1) * 2 > slots_.capacity) Grow();
  Insert(key, value);
}

void KeyTable::Insert(std::uint64_t key, std::uint32_t value) {
  const std::size_t mask = slots_.capacity - 1;
  std::size_t i = static_cast<std::size_t>(key) & mask;
  while (slots_.keys[i] != 0) i = (i + 1) & mask;
  slots_.keys[i] = key;
  slots_.values[i] = value;
  ++count_;
}

void KeyTable::Grow() {
  // A doubling comes only once the one before is done; should Puts outrun it, it ends here.
  if (old_.capacity != 0) MoveOver(old_.capacity);
  old_ = std::move(slots_);
  slots_.Allocate(std::max<std::size_t>(old_.capacity * 2, 16));
  count_ = 0;
  moved_ = 0;
}

void KeyTable::MoveOver(std::size_t slots) {
  // The old slots keep their keys until the end, so a key not moved yet is still found there.
  const std::size_t end = std::min(old_.capacity, moved_ + slots);
  for (; moved_ < end; ++moved_) {
    const std::uint64_t key = old_.keys[moved_];
    if (key != 0 && slots_.Find(key) == nullptr) Insert(key, old_.values[moved_]);
  }
  if (moved_ == old_.capacity) old_ = {};
}

void Avoidance::Add(std::span<const std::uint64_t> hashes) {
  if (table_.empty()) table_.Reset(std::size_t{1} << 4);
  for (const std::uint64_t h : hashes) table_.Put(h == 0 ? 1 : h, 0);
}

bool Avoidance::Holds(const State& s) {
  const std::uint64_t h = s.Hash();
  return table_.Find(h == 0 ? 1 : h) != nullptr;
}

}  // namespace search

using namespace search;

namespace {

// Random words for each card at each depth of a line and of the stock, so that a pile's key is
// an exclusive-or of independent words rather than one long chain of multiplications.
struct KeyWords {
  std::array<std::array<std::uint64_t, 52>, kLineCapacity> line{};
  std::array<std::array<std::uint64_t, 52>, kTalonCapacity> talon{};
  std::array<std::uint64_t, kLineCapacity + 1> down{};
  constexpr KeyWords() {
    std::uint64_t x = 0x2545F4914F6CDD1Dull;
    const auto next = [&x] {
      x += 0x9E3779B97F4A7C15ull;
      std::uint64_t z = x;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      return z ^ (z >> 31);
    };
    for (auto& row : line)
      for (auto& w : row) w = next();
    for (auto& row : talon)
      for (auto& w : row) w = next();
    for (auto& w : down) w = next();
  }
};
constexpr KeyWords kKeyWords;

}  // namespace

std::uint64_t Solver::CanonicalKey(const State& s) {
  std::array<std::uint64_t, kLines> lineKeys{};
  for (int k = 0; k < kLines; ++k) {
    const Line& l = s.line(k);
    std::uint64_t h = kKeyWords.down[static_cast<std::size_t>(FaceDown(s, l))];
    for (int i = 0; i < l.size(); ++i)
      h ^= kKeyWords.line[static_cast<std::size_t>(i)][static_cast<std::size_t>(l[i].Code())];
    lineKeys[static_cast<std::size_t>(k)] = Mix(h, static_cast<std::uint64_t>(l.size()));
  }
  std::sort(lineKeys.begin(), lineKeys.end());
  std::uint64_t h = static_cast<std::uint64_t>(s.mode()) + 1;
  for (const std::uint64_t k : lineKeys) h = Mix(h, k);
  std::uint64_t heights = 0;
  for (int m = 0; m < kSuits; ++m)
    heights = heights << 4 | static_cast<std::uint64_t>(s.foundation(m).size());
  h = Mix(h, heights);
  const int len = s.stock().size() + s.waste().size();
  std::uint64_t talon = static_cast<std::uint64_t>(len);
  const int w = s.waste().size();
  for (int i = 0; i < w; ++i)
    talon ^=
        kKeyWords.talon[static_cast<std::size_t>(i)][static_cast<std::size_t>(s.waste()[w - 1 - i].Code())];
  const int top = s.stock().size() - 1;
  for (int i = w; i < len; ++i)
    talon ^=
        kKeyWords
            .talon[static_cast<std::size_t>(i)][static_cast<std::size_t>(s.stock()[top - (i - w)].Code())];
  h = Mix(h, talon);
  // One a turn, every position of the stock leads to every other. Three a turn, the positions
  // a restack reaches lead to each other; any other one is a state of its own.
  int p = s.waste().size();
  if (s.mode() == Mode::Easy || p % 3 == 0 || p == len) p = 0;
  h = Mix(h, static_cast<std::uint64_t>(p) + 1);
  return h == 0 ? 1 : h;
}

// Most moves only prepare a later one, and can wait until just before it: a run split off a
// card is worth it only when the bared card can go home next (once the lower cards of its suit
// at hand have) or the other card of the run's colour and rank comes onto it; a card back from
// a foundation, or (one a turn, when every stock card is always at hand) a stock card onto a
// line, only when a card can come onto it; a card home without turning one only when the next
// of its suit can follow or it bares or empties something. The search makes such a move only
// when that use is at hand now.
void Solver::Candidates(const State& s, std::vector<Candidate>& out, bool covered) {
  const std::size_t first = out.size();
  const bool easy = s.mode() == Mode::Easy;
  std::array<int, kLines> down{};
  int firstEmpty = -1;
  bool kingWaits = false;    // a king that an empty line would help
  std::uint64_t atHand = 0;  // cards that can be picked up now or brought up from the stock
  const auto bit = [](Card c) { return std::uint64_t{1} << c.Code(); };
  for (int k = 0; k < kLines; ++k) {
    const Line& l = s.line(k);
    down[static_cast<std::size_t>(k)] = FaceDown(s, l);
    if (l.empty() && firstEmpty < 0) firstEmpty = k;
    std::uint64_t raised = 0;  // the line's cards above its deepest
    for (int d = 1; d < l.size(); ++d) raised |= bit(l[d]);
    for (int d = down[static_cast<std::size_t>(k)]; d < l.size(); ++d) atHand |= bit(l[d]);
    kingWaits = kingWaits || (raised & kKings) != 0;
  }
  // The line each top card tops, so that a card finds the lines it may go onto at once.
  std::array<std::int8_t, cards::kDeckSize> lineTopped;
  lineTopped.fill(-1);
  for (int k = 0; k < kLines; ++k)
    if (!s.line(k).empty())
      lineTopped[static_cast<std::size_t>(s.line(k).back().Code())] = static_cast<std::int8_t>(k);
  // Calls `use(top, line)` for each line whose top card takes `c` (not a king), in the lines' order.
  const auto forEachHolder = [&](Card c, auto&& use) {
    const int a = c.IsRed() ? 0 : 1;
    const Card p(a, c.Rank() + 1), q(a + 2, c.Rank() + 1);
    int bp = lineTopped[static_cast<std::size_t>(p.Code())],
        bq = lineTopped[static_cast<std::size_t>(q.Code())];
    if (bp >= 0 && bq >= 0 && bq < bp) {
      use(q, bq);
      use(p, bp);
      return;
    }
    if (bp >= 0) use(p, bp);
    if (bq >= 0) use(q, bq);
  };
  std::array<TalonCard, kTalonCapacity> talon{};
  const int talonCount = ReachableTalon(s, talon);
  for (int i = 0; i < talonCount; ++i) {
    const Card c = talon[static_cast<std::size_t>(i)].card;
    atHand |= bit(c);
    if (c.Rank() == kKing) kingWaits = true;
  }
  for (int m = 0; m < kSuits; ++m)
    if (s.foundation(m).size() == kKing) kingWaits = true;
  std::uint64_t suitTops = 0, home = 0;
  for (int m = 0; m < kSuits; ++m) {
    const Foundation& f = s.foundation(m);
    if (!f.empty()) suitTops |= bit(f.back());
    for (const Card c : f.cards()) home |= bit(c);
  }
  // A foundation card is worth bringing back when a card can come onto it: one at hand, or
  // another foundation card worth bringing back; or when the card under it is.
  std::array<std::int8_t, 52> worth{};
  const auto worthReturning = [&](auto& self, Card f) -> bool {
    std::int8_t& w = worth[static_cast<std::size_t>(f.Code())];
    if (w != 0) return w > 0;
    w = -1;
    if (f.Rank() > 1) {
      const int a = f.IsRed() ? 0 : 1;
      for (const Card g : {Card(a, f.Rank() - 1), Card(a + 2, f.Rank() - 1)})
        if ((atHand & bit(g)) != 0 || ((home & bit(g)) != 0 && self(self, g))) w = 1;
      if (w < 0 && f.Rank() > 2 && self(self, Card(f.Suit(), f.Rank() - 1))) w = 1;
    }
    return w > 0;
  };

  // Cards that could go home next: the lines' tops and what the stock can bring up.
  std::uint64_t tops = 0, stockCards = 0;
  for (int k = 0; k < kLines; ++k)
    if (!s.line(k).empty()) tops |= bit(s.line(k).back());
  for (int i = 0; i < talonCount; ++i) stockCards |= bit(talon[static_cast<std::size_t>(i)].card);
  tops |= stockCards;
  // A card that can go home once the lower cards of its suit that are at the top of a line or
  // in reach in the stock have gone first. (Waiting for those would make some moves wait for
  // each other for ever.)
  const auto soonHome = [&](Card b) {
    const int h = s.foundation(b.Suit()).size();
    if (h >= b.Rank()) return false;
    for (int r = h + 1; r < b.Rank(); ++r)
      if ((tops & bit(Card(b.Suit(), r))) == 0) return false;
    return true;
  };
  // One a turn, a stock card is worth putting on a line only to hold a card: a face-up one
  // from the lines, one back from a foundation, or another stock card worth putting there.
  // The first two are laid with it, as one way on (see the stock's plays below).
  std::uint64_t stockWorth = 0;
  if (easy)
    for (int r = 2; r <= kKing; ++r)
      for (int m = 0; m < kSuits; ++m) {
        const Card x(m, r);
        if ((stockCards & bit(x)) == 0) continue;
        const int a = x.IsRed() ? 0 : 1;
        for (const Card g : {Card(a, r - 1), Card(a + 2, r - 1)})
          if (((atHand & ~stockCards) | suitTops | stockWorth) & bit(g)) stockWorth |= bit(x);
      }

  // A card that can go home with no loss goes alone.
  for (int k = 0; k < kLines; ++k) {
    const Line& l = s.line(k);
    if (!l.empty() && SafeHome(s, l.back())) {
      out.push_back({HomeMove(s, l.back())});
      return;
    }
  }
  if (easy)
    for (int i = 0; i < talonCount; ++i) {
      const TalonCard& t = talon[static_cast<std::size_t>(i)];
      if (SafeHome(s, t.card)) {
        out.push_back({HomeMove(s, t.card), t.turnsBefore, t.turnsAfter, t.restack});
        return;
      }
    }

  // The line cards the search would move onto another line now, with the rank and weight of
  // that move.
  struct Mover {
    std::uint8_t rank = 0xFF, weight = 0;
    std::int8_t line = -1;
  };
  std::array<Mover, cards::kDeckSize> lineMover{};
  for (int a = 0; a < kLines; ++a) {
    const Line& l = s.line(a);
    if (l.empty()) continue;
    const int f = down[static_cast<std::size_t>(a)];
    if (CanGoHome(s, l.back())) {
      const Card c = l.back();
      const bool turning = f == l.size() - 1 && f > 0;
      // Home without turning a card: worth it for the next of its suit, for the card it bares,
      // or for the line it empties.
      bool worth = turning;
      if (!worth && c.Rank() < kKing) worth = (tops & bit(Card(c.Suit(), c.Rank() + 1))) != 0;
      if (!worth && l.size() > 1)
        worth = soonHome(l[l.size() - 2]) || ((atHand | suitTops) & bit(Card(c.Suit() ^ 2, c.Rank()))) != 0;
      if (!worth && l.size() == 1) worth = kingWaits;
      if (worth)
        out.push_back(
            {HomeMove(s, c), 0, 0, false, turning ? kHomeTurning : kHome, static_cast<std::uint8_t>(32 - f)});
    }
    for (int j = f; j < l.size(); ++j) {
      const Card c = l[j];
      const std::uint8_t rank = j == f && f > 0 ? kTurning : j == 0 ? kEmptying : kSplitting;
      if (rank == kEmptying && !kingWaits) continue;
      if (rank == kSplitting) {
        const Card bared = l[j - 1];
        const Card twin(c.Suit() ^ 2, c.Rank());
        if (!soonHome(bared) && ((atHand | suitTops) & bit(twin)) == 0) continue;
      }
      if (c.Rank() == kKing) {
        if (j > 0 && firstEmpty >= 0)
          out.push_back({Move::ToLine(c, firstEmpty), 0, 0, false, rank, static_cast<std::uint8_t>(32 - f)});
        continue;
      }
      lineMover[static_cast<std::size_t>(c.Code())] = {rank, static_cast<std::uint8_t>(32 - f),
                                                       static_cast<std::int8_t>(a)};
      forEachHolder(c, [&](Card onto, int b) {
        if (b != a)
          out.push_back({Move::ToCard(c, onto), 0, 0, false, rank, static_cast<std::uint8_t>(32 - f)});
      });
    }
  }

  // A stock card one a turn, or a foundation's top card, goes onto a line only together with
  // the card laid on it at once. Such a card is worth more where it is than alone on a line's
  // top (or an empty line): one a turn every stock card can be brought to the waste's top at
  // any time, and a foundation's top stays its top for as long as the card is not home. So
  // from the table with c still where it is, c can still go wherever it could go from the
  // line, it is home already or goes home as it would, the line's top card stays free for the
  // other card that fits, a run carrying it is moved without it, and a card laid on it later
  // can be laid with it then; the table's clear counts no stock card one a turn, and no
  // foundation card. A card of this kind laid on c has nothing on it either, so c is then laid
  // alone and that card comes with its own cover. `base` carries the turns that bring c up
  // and the rank of the lay; `alone` lays c by itself anyway.
  const auto layCovered = [&](Card c, Candidate base, bool alone) {
    const auto lays = [&](const Move& lay, int line) {
      if (!covered) {
        const bool fromStock = base.rank == kFromStock;
        if (fromStock ? (stockWorth & bit(c)) != 0 : worthReturning(worthReturning, c)) {
          Candidate single = base;
          single.play = lay;
          single.weight = static_cast<std::uint8_t>(base.turnsBefore + base.turnsAfter);
          out.push_back(single);
        }
        return;
      }
      const auto pair = [&](const Move& cover, std::uint8_t weight, const TalonCard* from) {
        Candidate both = base;
        both.play = lay;
        both.weight = weight;
        both.covered = true;
        both.cover = cover;
        if (from != nullptr) {
          both.turnsBefore = from->turnsBefore;
          both.turnsAfter = from->turnsAfter;
          both.restack = from->restack;
        }
        out.push_back(both);
      };
      const std::uint8_t turns = static_cast<std::uint8_t>(base.turnsBefore + base.turnsAfter);
      const int a = c.IsRed() ? 0 : 1;
      bool waits = alone;
      for (const Card x : {Card(a, c.Rank() - 1), Card(a + 2, c.Rank() - 1)}) {
        const Mover& mover = lineMover[static_cast<std::size_t>(x.Code())];
        if (mover.rank != 0xFF && mover.line != line) {
          pair(Move::ToCard(x, c), turns, nullptr);
        } else if ((suitTops & bit(x)) != 0 && worthReturning(worthReturning, x)) {
          // A foundation card laid on c: with c when it comes back for the card under it,
          // else after it, with its own cover.
          pair(Move::ToCard(x, c), turns, nullptr);
          waits = true;
        } else if ((stockCards & bit(x)) != 0) {
          if (easy) {
            waits = waits || (stockWorth & bit(x)) != 0;
          } else {
            // Three a turn a stock card is no such card: it is laid with c, its turns first.
            for (int i = 0; i < talonCount; ++i)
              if (talon[static_cast<std::size_t>(i)].card == x) {
                const TalonCard& from = talon[static_cast<std::size_t>(i)];
                pair(Move::ToCard(x, c), static_cast<std::uint8_t>(from.turnsBefore + from.turnsAfter),
                     &from);
              }
          }
        }
      }
      if (waits) {
        Candidate single = base;
        single.play = lay;
        single.weight = turns;
        out.push_back(single);
      }
    };
    if (c.Rank() == kKing) {
      if (firstEmpty >= 0) lays(Move::ToLine(c, firstEmpty), firstEmpty);
    } else {
      forEachHolder(c, [&](Card onto, int b) { lays(Move::ToCard(c, onto), b); });
    }
  };

  for (int i = 0; i < talonCount; ++i) {
    const TalonCard& t = talon[static_cast<std::size_t>(i)];
    const Card c = t.card;
    if (CanGoHome(s, c) && (!easy || (c.Rank() < kKing && (tops & bit(Card(c.Suit(), c.Rank() + 1))) != 0)))
      out.push_back({HomeMove(s, c), t.turnsBefore, t.turnsAfter, t.restack, kFromStock,
                     static_cast<std::uint8_t>(t.turnsBefore + t.turnsAfter)});
    if (easy) {
      if (c.Rank() > 1) layCovered(c, {Move{}, t.turnsBefore, t.turnsAfter, t.restack, kFromStock, 0}, false);
      continue;
    }
    if (c.Rank() == kKing) {
      if (firstEmpty >= 0)
        out.push_back({Move::ToLine(c, firstEmpty), t.turnsBefore, t.turnsAfter, t.restack, kFromStock,
                       static_cast<std::uint8_t>(t.turnsBefore + t.turnsAfter)});
      continue;
    }
    forEachHolder(c, [&](Card onto, int) {
      out.push_back({Move::ToCard(c, onto), t.turnsBefore, t.turnsAfter, t.restack, kFromStock,
                     static_cast<std::uint8_t>(t.turnsBefore + t.turnsAfter)});
    });
  }

  for (int m = 0; m < kSuits; ++m) {
    const Foundation& f = s.foundation(m);
    if (f.size() < 2) continue;  // an ace on a line holds nothing
    const Card c = f.back();
    // Brought back so that the card under it can follow: that needs it off, whatever lies on it.
    const bool forTheOneUnder = f.size() > 2 && worthReturning(worthReturning, f[f.size() - 2]);
    layCovered(c, {Move{}, 0, 0, false, kFromSuit, 0}, forTheOneUnder);
  }
  SortCandidates(out, first);
}

Solver::Solver(const State& start, std::uint64_t nodeBudget)
    : start_(start), state_(start), budget_(nodeBudget) {
  if (state_.CheckClear()) {
    verdict_ = Verdict::Winnable;
    return;
  }
  if (!MayClear(state_) || DeadEnd(state_)) {
    verdict_ = Verdict::NotWinnable;
    return;
  }
  seen_.Reset(std::size_t{1} << 12);
  lost_.Reset(std::size_t{1} << 10);
  BeginAttempt();
}

void Solver::Avoid(std::span<const std::uint64_t> hashes) { avoid_.Add(hashes); }

bool Solver::Avoided(const State& from, const Candidate& c) {
  return avoid_.Blocks(from, [&](State& s, std::vector<Undo>* undo) { ApplyCandidate(s, c, undo); });
}

void Solver::BeginGuided() {
  RevertTo(0);
  frames_.clear();
  pool_.clear();
  guided_ = true;
  guidedPass_.Begin(start_, CanonicalKey(start_));
  guidedLimit_ = std::min(budget_, nodes_ + budget_ / kGuidedShare);
}

void Solver::BeginTwin() {
  if (start_.mode() != Mode::Hard) return;
  twin_ = std::make_unique<Solver>(OneATurn(start_), budget_ / kTwinShare);
  if (twin_->verdict() == Verdict::NotWinnable) {
    verdict_ = Verdict::NotWinnable;
    lostOneATurn_ = true;
  }
  if (twin_->verdict() != Verdict::Running) twin_.reset();
}

std::uint64_t Solver::TwinStep(std::uint64_t nodes) {
  // Short slices, so that the time limit is looked at as often as in a search of its own.
  constexpr std::uint64_t kSlice = 16;
  const std::uint64_t before = twin_->nodes();
  const Verdict v = twin_->Step(std::min(nodes, kSlice));
  const std::uint64_t used = twin_->nodes() - before;
  nodes_ += used;
  if (v == Verdict::NotWinnable) {
    // Lost one a turn, whatever the positions avoided: lost for good.
    verdict_ = Verdict::NotWinnable;
    lostOneATurn_ = true;
  } else if (v != Verdict::Running) {
    twin_.reset();
    BeginAttempt();
  }
  return used;
}

void Solver::ApplyCandidate(State& s, const Candidate& c, std::vector<Undo>* undo) {
  const auto apply = [&](const Move& m) {
    Undo u = s.Apply(m);
    if (undo != nullptr) undo->push_back(u);
  };
  for (int i = 0; i < c.turnsBefore; ++i) apply(Move::Turn());
  if (c.restack) apply(Move::Restack());
  for (int i = 0; i < c.turnsAfter; ++i) apply(Move::Turn());
  apply(c.play);
  if (c.covered) apply(c.cover);
}

std::uint64_t Solver::GuidedExpand() {
  if (guidedPass_.exhausted() || nodes_ >= guidedLimit_) {
    if (guidedPass_.exhausted() && guidedPass_.complete()) {
      // Every state reachable was seen and none was won.
      verdict_ = Verdict::NotWinnable;
      return 0;
    }
    ReleaseGuided();
    BeginTwin();
    if (!twin_ && verdict_ == Verdict::Running) BeginAttempt();
    return 0;
  }
  bool won = false;
  const std::uint64_t spent = guidedPass_.Expand(
      start_, [](const State& s, std::vector<Candidate>& out) { Candidates(s, out, false); }, &ApplyCandidate,
      &CanonicalKey, [this](const State& from, const Candidate& c) { return Avoided(from, c); }, solution_,
      won);
  nodes_ += spent;
  if (won) verdict_ = Verdict::Winnable;
  return spent;
}

void Solver::ReleaseGuided() {
  guided_ = false;
  guidedPass_.Release();
  pool_.clear();
}

void Solver::BeginAttempt() {
  // Short runs first, each longer than the last and each trying the moves of equal rank in
  // another order, so that one bad early choice does not eat the whole budget; the last run
  // keeps the plain order and has all the budget left, at least half of it, to go through a
  // lost table's every state.
  const std::uint64_t left = budget_ - nodes_;
  const std::uint64_t next = attempt_ == 0 ? kFirstRun : attemptLimit_ + attemptLimit_ / 7;
  final_ = nodes_ + next > budget_ / 2;
  attemptLimit_ = final_ ? left : next;
  attemptStart_ = nodes_;
  shuffle_ = attempt_ == 0 || final_ ? 0 : 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(attempt_);
  ++attempt_;
  RevertTo(0);
  frames_.clear();
  pool_.clear();
  seen_.Clear();
  order_ = 0;
  const std::uint64_t key = CanonicalKey(state_);
  if (lost_.Find(key) != nullptr) {
    verdict_ = Verdict::NotWinnable;
    return;
  }
  Enter(key);
}

void Solver::Enter(std::uint64_t key) {
  const auto begin = static_cast<std::uint32_t>(pool_.size());
  Candidates(state_, pool_, final_);
  if (shuffle_ != 0) {
    for (std::size_t i = begin; i < pool_.size(); ++i) {
      shuffle_ ^= shuffle_ << 13;
      shuffle_ ^= shuffle_ >> 7;
      shuffle_ ^= shuffle_ << 17;
      pool_[i].weight = static_cast<std::uint8_t>(shuffle_ >> 56);
    }
    SortCandidates(pool_, begin);
  }
  const std::uint32_t order = ++order_;
  seen_.Put(key, order);
  frames_.push_back({begin, static_cast<std::uint32_t>(pool_.size()), begin,
                     static_cast<std::uint32_t>(undo_.size()), key, order, order});
}

void Solver::Leave() {
  const Frame f = frames_.back();
  frames_.pop_back();
  pool_.resize(f.begin);
  RevertTo(f.undoBegin);
  if (f.low >= f.order) {
    // Everything reachable from here was searched below it, or was proved lost before: no
    // later run needs to look again.
    lost_.Put(f.key, 0);
    seen_.Put(f.key, kProved);
  } else {
    seen_.Put(f.key, f.low);
    if (!frames_.empty()) frames_.back().low = std::min(frames_.back().low, f.low);
  }
}

void Solver::RevertTo(std::size_t undoSize) {
  while (undo_.size() > undoSize) {
    state_.Revert(undo_.back());
    undo_.pop_back();
  }
}

Verdict Solver::Step(std::uint64_t nodes) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point sliceStart = Clock::now();
  // The clock is read once every so many states: a state takes well under a microsecond.
  constexpr std::uint64_t kClockEvery = 1024;
  const auto outOfTime = [&] {
    return timeLimit_ && searchTime_ + (Clock::now() - sliceStart) >= *timeLimit_;
  };
  if (verdict_ == Verdict::Running && outOfTime()) verdict_ = Verdict::Unknown;
  std::uint64_t ticks = 0;
  for (std::uint64_t spent = 0; verdict_ == Verdict::Running && spent < nodes;) {
    if (timeLimit_ && ++ticks % kClockEvery == 0 && outOfTime()) {
      verdict_ = Verdict::Unknown;
      break;
    }
    if (twin_) {
      spent += TwinStep(nodes - spent);
      continue;
    }
    if (guided_) {
      spent += GuidedExpand();
      continue;
    }
    if (frames_.empty()) {
      verdict_ = Verdict::NotWinnable;
      break;
    }
    Frame& f = frames_.back();
    if (f.next == f.end) {
      Leave();
      continue;
    }
    if (nodes_ >= budget_) {
      verdict_ = Verdict::Unknown;
      break;
    }
    if (nodes_ - attemptStart_ >= attemptLimit_) {
      if (!guidedDone_ && nodes_ >= budget_ / kGuidedAfter) {
        guidedDone_ = true;
        BeginGuided();
      } else {
        BeginAttempt();
      }
      continue;
    }
    const Candidate c = pool_[f.next++];
    if (Avoided(state_, c)) continue;
    const std::size_t undoBegin = undo_.size();
    ApplyCandidate(state_, c, &undo_);
    ++nodes_;
    ++spent;
    if (state_.CheckClear()) {
      verdict_ = Verdict::Winnable;
      for (const Undo& u : undo_) solution_.push_back(u.move);
      break;
    }
    const std::uint64_t key = CanonicalKey(state_);
    if (const std::uint32_t* seen = seen_.Find(key)) {
      f.low = std::min(f.low, *seen);
      RevertTo(undoBegin);
      continue;
    }
    if (lost_.Find(key) != nullptr || !MayClear(state_) || DeadEnd(state_)) {
      seen_.Put(key, kProved);
      RevertTo(undoBegin);
      continue;
    }
    Enter(key);
    frames_.back().undoBegin = static_cast<std::uint32_t>(undoBegin);
  }
  searchTime_ += Clock::now() - sliceStart;
  if (verdict_ != Verdict::Running) {
    // The answer is in; the search's memory goes.
    ReleaseGuided();
    twin_.reset();
    frames_ = {};
    pool_ = {};
    undo_ = {};
    seen_.Release();
    lost_.Release();
    state_ = start_;
  }
  return verdict_;
}

Verdict Solver::Run() {
  while (Step(std::uint64_t{1} << 16) == Verdict::Running) {}
  return verdict_;
}

}  // namespace klondike::model
