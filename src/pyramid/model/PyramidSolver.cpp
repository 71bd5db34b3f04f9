#include "pyramid/model/PyramidSolver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <optional>
#include <utility>
#include <variant>

// Two ways of looking at the table, one search.
//
// The turn order. The stock, the card beside it and the waste are always the cards of one
// fixed turn order, less those taken away: turning takes the stock's last card, the waste
// grows at its front, and a restack gives back the waste and the card beside the stock in
// the order they were turned. So a position is the deal positions still in the rows (28
// bits), the turn-order indices still in stock, beside and waste (24 bits), t (the indices
// below t have been turned this pass: the waste, and the card at t − 1 when `beside` says it
// lies beside the stock) and the pass. With nothing beside the stock, t is kept just above
// the waste's top, so one position has one key. A position seen in an earlier pass is worth
// at least as much as the same position in a later one, so the table of positions seen keeps
// the earliest pass.
//
// A card chosen on the waste stays chosen while cards are turned onto it, and a later tap on
// a card that makes 13 with it takes both. The search plays that as one step, "hold": choose
// the card beside the stock or the waste's top, turn until its partner lies beside the stock
// (taking away the kings that come up on the way) and tap the partner. Nothing else can
// happen while a card is held: any other pair lets it go, and no pyramid card can come free,
// as only kings go meanwhile and the search takes kings as soon as they show. A state given
// with a chosen card already under the waste's top is searched as it is: that card stays
// held through turns and kings until it is paired or let go.
//
// The pool. Without a round limit, holding makes the turn order stop mattering: a card of the
// stock can be brought beside the stock to meet any free pyramid card, and any two cards of
// the stock can be paired by holding the first until the second comes. Two stock cards
// paired together only use up partners, so what is left is the pyramid and, from the stock,
// how many cards of each rank there are. EASY is searched that way.
namespace pyramid::model {
namespace {

constexpr int kMaxTurnOrder = 24;
constexpr int kTurnOrderBase = 32;  // a location at or above this is a turn-order index + 32
constexpr int kMaxSteps = 48;

constexpr std::uint32_t Bit(int i) { return 1u << i; }
constexpr std::uint32_t Below(int t) { return t >= 32 ? ~0u : Bit(t) - 1; }
int Highest(std::uint32_t m) { return 31 - std::countl_zero(m); }
int Lowest(std::uint32_t m) { return std::countr_zero(m); }
template <typename T>
constexpr std::size_t At(T i) {
  return static_cast<std::size_t>(i);
}

// Deal positions: the cards each one rests on, and its cone: the cards that must go before
// it comes free and those that wait for it. A card can only ever pair with one outside its cone.
struct Geometry {
  std::array<std::uint32_t, kPyramidCards> parents{};
  std::array<std::uint32_t, kPyramidCards> cone{};
  Geometry() {
    for (int k = 0; k < kRows; ++k)
      for (int j = 0; j <= k; ++j) {
        const auto p = At(PositionOf(k, j));
        if (k > 0) {
          if (j > 0) parents[p] |= Bit(PositionOf(k - 1, j - 1));
          if (j < k) parents[p] |= Bit(PositionOf(k - 1, j));
        }
        for (int d = 1; k + d < kRows; ++d)
          for (int c = j; c <= j + d; ++c) cone[p] |= Bit(PositionOf(k + d, c));
        for (int d = 1; d <= k; ++d)
          for (int c = j - d; c <= j; ++c)
            if (c >= 0 && c <= k - d) cone[p] |= Bit(PositionOf(k - d, c));
      }
  }
  // The pyramid cards nothing rests on any more.
  std::uint32_t Free(std::uint32_t pyramid) const {
    std::uint32_t covered = 0;
    for (std::uint32_t m = pyramid & ~1u; m; m &= m - 1) covered |= parents[At(Lowest(m))];
    return pyramid & ~covered;
  }
};

const Geometry& Geo() {
  static const Geometry geometry;
  return geometry;
}

// An open-addressed table from 64-bit keys (0 is never a key) to a byte.
class KeyTable {
 public:
  // The byte of the key, or null.
  std::uint8_t* Find(std::uint64_t key) {
    if (keys_.empty()) return nullptr;
    for (std::size_t i = Slot(key);; i = (i + 1) & mask_) {
      if (keys_[i] == key) return &values_[i];
      if (!keys_[i]) return nullptr;
    }
  }
  // The key must not be in the table yet.
  void Insert(std::uint64_t key, std::uint8_t value) {
    if ((count_ + 1) * 2 > keys_.size()) Grow();
    Place(key, value);
    ++count_;
  }

 private:
  std::size_t Slot(std::uint64_t key) const {
    key ^= key >> 31;
    key *= 0x9E3779B97F4A7C15ull;
    key ^= key >> 29;
    return static_cast<std::size_t>(key) & mask_;
  }
  void Place(std::uint64_t key, std::uint8_t value) {
    std::size_t i = Slot(key);
    while (keys_[i]) i = (i + 1) & mask_;
    keys_[i] = key;
    values_[i] = value;
  }
  void Grow() {
    std::vector<std::uint64_t> oldKeys = std::move(keys_);
    std::vector<std::uint8_t> oldValues = std::move(values_);
    const std::size_t size = oldKeys.empty() ? std::size_t{1} << 12 : oldKeys.size() * 2;
    keys_.assign(size, 0);
    values_.assign(size, 0);
    mask_ = size - 1;
    for (std::size_t j = 0; j < oldKeys.size(); ++j)
      if (oldKeys[j]) Place(oldKeys[j], oldValues[j]);
  }

  std::vector<std::uint64_t> keys_;
  std::vector<std::uint8_t> values_;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
};

// The positions already seen, each with the earliest pass it was seen in.
class Seen {
 public:
  // True when the position is new, or is now reached in an earlier pass than before.
  bool Visit(std::uint64_t key, std::uint8_t pass) {
    if (std::uint8_t* earliest = table_.Find(key)) {
      if (*earliest <= pass) return false;
      *earliest = pass;
      return true;
    }
    table_.Insert(key, pass);
    return true;
  }

 private:
  KeyTable table_;
};

// The cards of the given state as the search knows them: by deal position and by turn order.
struct Cards {
  std::array<Card, kPyramidCards> pyramidCard{};
  std::array<std::uint8_t, kPyramidCards> pyramidRank{};
  std::array<std::uint32_t, 14> pyramidOfRank{};
  std::array<Card, kMaxTurnOrder> turnCard{};
  std::array<std::uint8_t, kMaxTurnOrder> turnRank{};
  std::array<std::uint32_t, 14> turnOfRank{};
  std::uint32_t pyramid = 0, turned = 0;
  int turnCount = 0;
  bool laidOut = true;  // the state is one the table can hold

  explicit Cards(const State& s) {
    for (int k = 0; k < kRows; ++k)
      for (const RowCard& rc : s.rows[At(k)]) {
        const int p = PositionOf(k, rc.column);
        pyramidCard[At(p)] = rc.card;
        pyramidRank[At(p)] = static_cast<std::uint8_t>(Value(rc.card));
        pyramidOfRank[At(Value(rc.card))] |= Bit(p);
        pyramid |= Bit(p);
      }
    std::vector<Card> order(s.waste.rbegin(), s.waste.rend());
    order.insert(order.end(), s.beside.begin(), s.beside.end());
    order.insert(order.end(), s.stock.rbegin(), s.stock.rend());
    if (order.size() > At(kMaxTurnOrder) || s.beside.size() > 1) {
      laidOut = false;
      return;
    }
    turnCount = static_cast<int>(order.size());
    for (int i = 0; i < turnCount; ++i) {
      turnCard[At(i)] = order[At(i)];
      turnRank[At(i)] = static_cast<std::uint8_t>(Value(order[At(i)]));
      turnOfRank[At(Value(order[At(i)]))] |= Bit(i);
      turned |= Bit(i);
    }
  }
  int RankAt(int loc) const {
    return loc < kTurnOrderBase ? pyramidRank[At(loc)] : turnRank[At(loc - kTurnOrderBase)];
  }
  Card CardAt(int loc) const {
    return loc < kTurnOrderBase ? pyramidCard[At(loc)] : turnCard[At(loc - kTurnOrderBase)];
  }
  // Every pyramid card of a rank needs its own partner of the other rank, in the rows or in
  // `spare` (the count of each rank that can still be had from the stock), and one it can
  // meet: not among the cards that rest on it or that it rests on.
  template <typename Spare>
  bool Stuck(std::uint32_t rows, const Spare& spare) const {
    for (int r = 1; r <= 6; ++r) {
      const int s = 13 - r;
      const int pr = std::popcount(rows & pyramidOfRank[At(r)]);
      const int ps = std::popcount(rows & pyramidOfRank[At(s)]);
      if (pr > ps + spare(s) || ps > pr + spare(r)) return true;
    }
    for (std::uint32_t m = rows & ~pyramidOfRank[13]; m; m &= m - 1) {
      const int p = Lowest(m);
      const int s = 13 - pyramidRank[At(p)];
      if (!(rows & pyramidOfRank[At(s)] & ~Geo().cone[At(p)]) && !spare(s)) return true;
    }
    return false;
  }
};

// The player's inputs that play a line out on the given state, checked by its rules.
class Player {
 public:
  explicit Player(const State& s) : s_(s) {}
  bool ok() const { return ok_; }
  const State& state() const { return s_; }
  std::vector<Move>& moves() { return moves_; }

  void Input(const std::optional<Move>& m) {
    if (!ok_ || !m) {
      ok_ = false;
      return;
    }
    s_.Apply(*m);
    moves_.push_back(*m);
  }
  void Tap(Card c) { Input(s_.Click(c)); }
  void Turn() { Input(s_.TurnMove()); }
  void Restack() { Input(s_.RestackMove()); }
  // Taps that take the pair a + b whatever is chosen: a chosen card that makes 13 with a
  // cannot make 13 with b too, so b is tapped first then.
  void PairUp(Card a, Card b) {
    if (s_.selected == a) return Tap(b);
    if (s_.selected == b) return Tap(a);
    if (s_.selected && MakeThirteen(*s_.selected, a)) std::swap(a, b);
    Tap(a);
    Tap(b);
  }
  // Leaves nothing chosen: a tap on the chosen card, or, under the waste's top, a card chosen
  // instead and let go, or else the stock turned to its end and restacked.
  void LetGo() {
    if (!s_.selected) return;
    const Card held = *s_.selected;
    if (s_.Reachable(held)) return Tap(held);
    for (Card c : s_.ReachableCards())
      if (!IsKing(c) && !MakeThirteen(held, c)) {
        Tap(c);
        return Tap(c);
      }
    while (ok_ && s_.CanTurn()) Turn();
    Restack();
  }

 private:
  State s_;
  std::vector<Move> moves_;
  bool ok_ = true;
};

// --- the search: depth first, positions seen kept, resumable ---

template <class Game>
class Dfs {
 public:
  using Node = typename Game::Node;
  using Action = typename Game::Action;
  struct Frame {
    Node node;
    std::uint8_t count = 0, next = 0;
    std::array<Action, kMaxSteps> steps;
    void Add(const Action& a) {
      assert(count < kMaxSteps);
      steps[count++] = a;
    }
    void Only(const Action& a) {
      count = 0;
      Add(a);
    }
  };

  Dfs(Game game, std::uint64_t budget) : game_(std::move(game)), budget_(budget) {
    const Node root = game_.Root();
    if (game_.Won(root)) {
      Finish(Verdict::Winnable);
    } else if (game_.Dead(root)) {
      Finish(Verdict::NotWinnable);
    } else {
      if (game_.Memo(root)) seen_.Visit(game_.Key(root), game_.Pass(root));
      Push(root);
    }
  }

  bool Step(std::uint64_t allowed) {
    const std::uint64_t stopAt = nodes_ + allowed;
    while (!done_ && nodes_ < stopAt) {
      if (stack_.empty()) {
        Finish(Verdict::NotWinnable);
        break;
      }
      if (nodes_ >= budget_) {
        Finish(Verdict::Unknown);
        break;
      }
      Frame& f = stack_.back();
      if (f.next == f.count) {
        stack_.pop_back();
        continue;
      }
      const Node child = game_.Apply(f.node, f.steps[f.next++]);
      ++nodes_;
      if (game_.Won(child)) {
        for (const Frame& on : stack_) line_.push_back(on.steps[on.next - 1u]);
        Finish(Verdict::Winnable);
        break;
      }
      if (game_.Memo(child) && !seen_.Visit(game_.Key(child), game_.Pass(child))) continue;
      const bool dead = game_.Dead(child);
      nodes_ += game_.TakeWork();
      if (dead) continue;
      Push(child);
    }
    return done_;
  }

  bool done() const { return done_; }
  Verdict verdict() const { return verdict_; }
  std::uint64_t nodes() const { return nodes_; }
  const Game& game() const { return game_; }
  const std::vector<Action>& line() const { return line_; }

 private:
  void Push(const Node& n) {
    stack_.emplace_back();
    stack_.back().node = n;
    game_.Generate(n, stack_.back());
  }
  void Finish(Verdict v) {
    done_ = true;
    verdict_ = v;
    stack_ = {};
    seen_ = {};
  }

  Game game_;
  std::uint64_t budget_;
  std::vector<Frame> stack_;
  Seen seen_;
  std::uint64_t nodes_ = 0;
  bool done_ = false;
  Verdict verdict_ = Verdict::Unknown;
  std::vector<Action> line_;
};

// --- the pool ---

class PoolGame {
 public:
  struct Node {
    std::uint32_t pyramid = 0;
    std::uint64_t pool = 0;  // 3 bits a rank, ace to queen: the stock's cards of that rank
  };
  enum class Op : std::uint8_t { King, Pair, FromStock };
  // King(a), Pair(a, b) of two pyramid cards, FromStock(a, rank b): pyramid card a with a
  // stock card of rank b.
  struct Action {
    Op op = Op::King;
    std::int8_t a = -1, b = -1;
  };

  PoolGame(const State& from, const Cards& cards, const SolverOptions& options)
      : from_(from), c_(cards), options_(options) {
    root_.pyramid = cards.pyramid;
    for (int r = 1; r <= 12; ++r)
      root_.pool |= std::uint64_t(std::popcount(cards.turned & cards.turnOfRank[At(r)])) << Shift(r);
  }

  // Searched from the positions of another game, which bring their own pyramid and pool.
  PoolGame(const Cards& cards, const SolverOptions& options) : c_(cards), options_(options) {}

  Node Root() const { return root_; }
  static bool Won(const Node& n) { return !n.pyramid; }
  static bool Memo(const Node&) { return true; }
  static std::uint64_t Key(const Node& n) { return n.pyramid | n.pool << 28; }
  std::uint64_t TakeWork() const { return std::exchange(work_, 0); }
  static Node Of(std::uint32_t pyramid, const std::array<int, 14>& counts) {
    Node n{pyramid, 0};
    for (int r = 1; r <= 12; ++r) n.pool |= std::uint64_t(counts[At(r)]) << Shift(r);
    return n;
  }

  // The whole search from n at once, every answer kept for the next question.
  bool Winnable(const Node& n) const {
    if (Won(n)) return true;
    const std::uint64_t key = Key(n);
    if (const std::uint8_t* known = answers_.Find(key)) return *known != 0;
    ++work_;
    bool won = false;
    if (!Dead(n)) {
      struct {
        std::array<Action, kMaxSteps> steps;
        std::uint8_t count = 0;
        void Add(const Action& a) { steps[count++] = a; }
        void Only(const Action& a) { count = 0, Add(a); }
      } f;
      Generate(n, f);
      for (int i = 0; i < f.count && !won; ++i) won = Winnable(Apply(n, f.steps[At(i)]));
    }
    answers_.Insert(key, won);
    return won;
  }
  static std::uint8_t Pass(const Node&) { return 0; }
  static int Count(const Node& n, int rank) { return static_cast<int>(n.pool >> Shift(rank) & 7u); }

  bool Dead(const Node& n) const {
    return options_.deadEnds && c_.Stuck(n.pyramid, [&](int rank) { return Count(n, rank); });
  }

  static Node Apply(Node n, const Action& s) {
    switch (s.op) {
      case Op::King:
        n.pyramid &= ~Bit(s.a);
        break;
      case Op::Pair:
        n.pyramid &= ~(Bit(s.a) | Bit(s.b));
        break;
      case Op::FromStock:
        n.pyramid &= ~Bit(s.a);
        n.pool -= std::uint64_t{1} << Shift(s.b);
        break;
    }
    return n;
  }

  template <typename Frame>
  void Generate(const Node& n, Frame& f) const {
    const auto act = [](Op op, int a, int b = -1) {
      return Action{op, static_cast<std::int8_t>(a), static_cast<std::int8_t>(b)};
    };
    std::array<int, kPyramidCards> reach{};
    int reachable = 0;
    for (std::uint32_t m = Geo().Free(n.pyramid); m; m &= ~Bit(reach[At(reachable++)]))
      reach[At(reachable)] = Highest(m);
    for (int i = 0; i < reachable; ++i)
      if (c_.pyramidRank[At(reach[At(i)])] == 13) {
        if (options_.safeMoves) return f.Only(act(Op::King, reach[At(i)]));
        f.Add(act(Op::King, reach[At(i)]));
      }
    std::array<Action, kMaxSteps> later{};
    int laterCount = 0;
    for (int i = 0; i < reachable; ++i) {
      const int x = reach[At(i)];
      const int s = 13 - c_.pyramidRank[At(x)];
      if (s == 0) continue;
      const std::uint32_t inRows = n.pyramid & c_.pyramidOfRank[At(s)] & ~Geo().cone[At(x)];
      for (int j = i + 1; j < reachable; ++j) {
        const int y = reach[At(j)];
        if (c_.pyramidRank[At(y)] != s) continue;
        const std::uint32_t yRows = n.pyramid & c_.pyramidOfRank[At(13 - s)] & ~Geo().cone[At(y)];
        // One of the two has no other partner left, in the rows or in the stock.
        if (options_.safeMoves &&
            ((inRows == Bit(y) && !Count(n, s)) || (yRows == Bit(x) && !Count(n, 13 - s))))
          return f.Only(act(Op::Pair, x, y));
        f.Add(act(Op::Pair, x, y));
      }
      if (Count(n, s)) {
        // With no partner left in the rows it takes one from the stock, and any is as good.
        if (options_.safeMoves && !inRows) return f.Only(act(Op::FromStock, x, s));
        later[At(laterCount++)] = act(Op::FromStock, x, s);
      }
    }
    for (int i = 0; i < laterCount; ++i) f.Add(later[At(i)]);
  }

  // A stock card of the rank asked for is turned up (over as many passes as it takes) and
  // paired with the pyramid card; the nearest one in the turn order serves.
  std::optional<std::vector<Move>> Replay(const std::vector<Action>& line) const {
    Player p(from_);
    p.LetGo();
    for (const Action& step : line) {
      if (!p.ok()) break;
      const Card x = c_.pyramidCard[At(step.a)];
      switch (step.op) {
        case Op::King:
          p.Tap(x);
          break;
        case Op::Pair:
          p.PairUp(x, c_.pyramidCard[At(step.b)]);
          break;
        case Op::FromStock: {
          std::optional<Card> partner;
          for (int turns = 0; p.ok() && !partner && turns <= 2 * kMaxTurnOrder + 2; ++turns) {
            for (Card c : p.state().ReachableCards())
              if (Value(c) == step.b && p.state().Find(c).pile != Pile::Row) partner = c;
            if (partner) break;
            if (p.state().CanTurn()) p.Turn();
            else p.Restack();
          }
          if (!partner) return std::nullopt;
          p.PairUp(x, *partner);
          break;
        }
      }
    }
    if (!p.ok() || !p.state().Cleared()) return std::nullopt;
    return std::move(p.moves());
  }

 private:
  static int Shift(int rank) { return 3 * (rank - 1); }

  State from_;
  Cards c_;
  SolverOptions options_;
  Node root_;
  mutable KeyTable answers_;
  mutable std::uint64_t work_ = 0;
};

// --- the turn order ---

class TurnOrderGame {
 public:
  struct Node {
    std::uint32_t pyramid = 0;  // deal positions still in the rows
    std::uint32_t cards = 0;    // turn-order indices still in stock, beside and waste
    std::uint8_t t = 0;
    bool beside = false;
    std::uint8_t round = 1;
    std::int8_t held = -1;  // the chosen card lies under the waste's top: its turn-order index
  };
  enum class Op : std::uint8_t { King, Pair, HeldPair, Turn, Restack, Hold, Release };
  // King(a), Pair(a, b), HeldPair(b) with the held card, Hold(a, b) the hold step, Release
  // lets the held card go. a and b are locations: a deal position, or 32 + a turn-order index.
  struct Action {
    Op op = Op::Turn;
    std::int8_t a = -1, b = -1;
  };

  TurnOrderGame(const State& from, const Cards& cards, const SolverOptions& options)
      : from_(from), c_(cards), options_(options), roundTimes_(from.roundTimes), unlimited_(cards, options) {
    root_.pyramid = cards.pyramid;
    root_.cards = cards.turned;
    root_.t = static_cast<std::uint8_t>(from.waste.size() + from.beside.size());
    root_.beside = !from.beside.empty();
    root_.round = static_cast<std::uint8_t>(roundTimes_ ? std::clamp(from.roundCount, 1, 3) : 0);
    if (from.selected) {
      const Place p = from.Find(*from.selected);
      if (p.pile == Pile::Waste && p.index > 0)
        root_.held = static_cast<std::int8_t>(from.waste.size() - 1 - p.index);
      else deselectFirst_ = true;
    }
  }

  Node Root() const { return root_; }
  static bool Won(const Node& n) { return !n.pyramid; }
  static bool Memo(const Node& n) { return n.held < 0; }
  static std::uint64_t Key(const Node& n) {
    return n.pyramid | std::uint64_t{n.cards} << 28 | std::uint64_t(n.t * 2 + n.beside) << 52;
  }
  static std::uint8_t Pass(const Node& n) { return n.round; }

  // Stuck, or lost even with as many passes as it takes.
  bool Dead(const Node& n) const {
    if (!options_.deadEnds) return false;
    std::array<int, 14> counts{};
    for (int r = 1; r <= 12; ++r) counts[At(r)] = std::popcount(n.cards & c_.turnOfRank[At(r)]);
    return c_.Stuck(n.pyramid, [&](int rank) { return counts[At(rank)]; }) ||
           !unlimited_.Winnable(PoolGame::Of(n.pyramid, counts));
  }
  std::uint64_t TakeWork() const { return unlimited_.TakeWork(); }

  Node Apply(Node n, const Action& s) const {
    switch (s.op) {
      case Op::King:
        Take(n, s.a);
        break;
      case Op::Pair:
        Take(n, s.a);
        Take(n, s.b);
        n.held = -1;
        break;
      case Op::HeldPair:
        TakeTurned(n, n.held);
        n.held = -1;
        Take(n, s.b);
        break;
      case Op::Turn:
        n.t = static_cast<std::uint8_t>(Lowest(n.cards & ~Below(n.t)) + 1);
        n.beside = true;
        break;
      case Op::Restack:
        n.t = 0;
        n.beside = false;
        n.held = -1;
        if (roundTimes_) ++n.round;
        break;
      case Op::Hold: {
        const int h = s.a - kTurnOrderBase, b = s.b - kTurnOrderBase;
        n.cards &= ~(c_.turnOfRank[13] & ~Below(n.t) & Below(b));  // the kings turned on the way
        n.cards &= ~(Bit(h) | Bit(b));
        n.t = static_cast<std::uint8_t>(b + 1);
        n.beside = false;
        Settle(n);
        n.held = -1;
        break;
      }
      case Op::Release:
        n.held = -1;
        break;
    }
    return n;
  }

  template <typename Frame>
  void Generate(const Node& n, Frame& f) const {
    const auto act = [](Op op, int a = -1, int b = -1) {
      return Action{op, static_cast<std::int8_t>(a), static_cast<std::int8_t>(b)};
    };
    const int besideAt = n.beside ? n.t - 1 : -1;
    const std::uint32_t waste = n.cards & Below(n.beside ? n.t - 1 : n.t);
    const int top = waste ? Highest(waste) : -1;
    const bool stockLeft = (n.cards & ~Below(n.t)) != 0;
    const bool canRestack = !stockLeft && (roundTimes_ == 0 || n.round < roundTimes_);

    // The cards a tap reaches (the held card aside): pyramid cards, bottom row first, then
    // the card beside the stock, then the waste's top.
    std::array<int, kPyramidCards + 2> reach{};
    int reachable = 0;
    for (std::uint32_t m = Geo().Free(n.pyramid); m; m &= ~Bit(reach[At(reachable++)]))
      reach[At(reachable)] = Highest(m);
    const int pyramidReach = reachable;
    if (besideAt >= 0) reach[At(reachable++)] = kTurnOrderBase + besideAt;
    if (top >= 0 && top != n.held) reach[At(reachable++)] = kTurnOrderBase + top;

    for (int i = 0; i < reachable; ++i)
      if (c_.RankAt(reach[At(i)]) == 13) {
        // A king never hurts: it goes alone and frees what it covers.
        if (options_.safeMoves) return f.Only(act(Op::King, reach[At(i)]));
        f.Add(act(Op::King, reach[At(i)]));
      }

    if (n.held >= 0) {
      const int heldRank = c_.turnRank[At(n.held)];
      bool release = top == n.held;
      for (int i = 0; i < reachable; ++i) {
        const int loc = reach[At(i)];
        const int r = c_.RankAt(loc);
        if (r == 13) continue;
        if (r + heldRank == 13) f.Add(act(Op::HeldPair, -1, loc));
        else release = true;  // tapping it chooses it instead, and a second tap lets it go
      }
      if (stockLeft) f.Add(act(Op::Turn));
      if (canRestack) f.Add(act(Op::Restack));
      if (release) f.Add(act(Op::Release));
      return;
    }

    // Pairs with a pyramid card first, then the turn, then two turned cards together, then holds.
    std::array<Action, kMaxSteps> later{};
    int laterCount = 0;
    for (int i = 0; i < reachable; ++i)
      for (int j = i + 1; j < reachable; ++j) {
        const int x = reach[At(i)], y = reach[At(j)];
        if (c_.RankAt(x) + c_.RankAt(y) != 13) continue;
        if (options_.safeMoves && (OnlyPartner(n, x, y) || OnlyPartner(n, y, x)))
          return f.Only(act(Op::Pair, x, y));
        if (i < pyramidReach) f.Add(act(Op::Pair, x, y));
        else later[At(laterCount++)] = act(Op::Pair, x, y);
      }
    if (stockLeft) f.Add(act(Op::Turn));
    for (int i = 0; i < laterCount; ++i) f.Add(later[At(i)]);

    if (options_.holds && stockLeft) {
      const std::uint32_t ahead = n.cards & ~Below(n.t);
      for (const int h : {besideAt, top}) {
        if (h < 0) continue;
        const int s = 13 - c_.turnRank[At(h)];
        for (std::uint32_t m = ahead & c_.turnOfRank[At(s)]; m; m &= m - 1) {
          const int b = Lowest(m);
          // Only worth a step when a card comes to lie on the held one before its partner shows.
          const bool between = (ahead & Below(b) & ~c_.turnOfRank[13]) != 0;
          if (between || (h == top && besideAt >= 0))
            f.Add(act(Op::Hold, kTurnOrderBase + h, kTurnOrderBase + b));
        }
      }
    }
    if (canRestack) f.Add(act(Op::Restack));
  }

  std::optional<std::vector<Move>> Replay(const std::vector<Action>& line) const {
    Player p(from_);
    if (deselectFirst_) p.LetGo();
    for (const Action& step : line) {
      if (!p.ok()) break;
      switch (step.op) {
        case Op::King:
          p.Tap(c_.CardAt(step.a));
          break;
        case Op::Pair:
          p.PairUp(c_.CardAt(step.a), c_.CardAt(step.b));
          break;
        case Op::HeldPair:
          p.Tap(c_.CardAt(step.b));
          break;
        case Op::Turn:
          p.Turn();
          break;
        case Op::Restack:
          p.Restack();
          break;
        case Op::Hold: {
          const Card held = c_.CardAt(step.a), partner = c_.CardAt(step.b);
          if (p.state().selected != held) p.Tap(held);
          do {
            p.Turn();
            if (p.ok() && IsKing(p.state().beside.front()) && p.state().beside.front() != partner)
              p.Tap(p.state().beside.front());
          } while (p.ok() && (p.state().beside.empty() || p.state().beside.front() != partner));
          p.Tap(partner);
          break;
        }
        case Op::Release:
          p.LetGo();
          break;
      }
    }
    if (!p.ok() || !p.state().Cleared()) return std::nullopt;
    return std::move(p.moves());
  }

 private:
  static void Settle(Node& n) {
    if (n.beside) return;
    const std::uint32_t waste = n.cards & Below(n.t);
    n.t = static_cast<std::uint8_t>(waste ? Highest(waste) + 1 : 0);
  }
  static void TakeTurned(Node& n, int i) {
    n.cards &= ~Bit(i);
    if (n.beside && i == n.t - 1) n.beside = false;
    Settle(n);
  }
  static void Take(Node& n, int loc) {
    if (loc < kTurnOrderBase) n.pyramid &= ~Bit(loc);
    else TakeTurned(n, loc - kTurnOrderBase);
  }
  // x is a pyramid card and y the one card left that it can still pair with.
  bool OnlyPartner(const Node& n, int x, int y) const {
    if (x >= kTurnOrderBase) return false;
    const int s = 13 - c_.RankAt(x);
    const std::uint32_t inRows = n.pyramid & c_.pyramidOfRank[At(s)] & ~Geo().cone[At(x)];
    const std::uint32_t inTurn = n.cards & c_.turnOfRank[At(s)];
    return y < kTurnOrderBase ? inRows == Bit(y) && !inTurn : !inRows && inTurn == Bit(y - kTurnOrderBase);
  }

  State from_;
  Cards c_;
  SolverOptions options_;
  int roundTimes_;
  PoolGame unlimited_;
  Node root_;
  bool deselectFirst_ = false;
};

}  // namespace

struct Solver::Search {
  // HARD is searched in the pool first, as if it had no round limit: a deal lost there is
  // lost with three passes too, and that answer comes in a few hundred positions.
  std::variant<std::monostate, Dfs<PoolGame>, Dfs<TurnOrderGame>> dfs;
  std::optional<TurnOrderGame> afterPool;
  std::uint64_t budget = 0;
  bool done = false;
  Verdict verdict = Verdict::Unknown;
  std::vector<Move> moves;
  std::uint64_t nodes = 0, earlierNodes = 0;

  Search(const State& from, const SolverOptions& options) : budget(options.nodeBudget) {
    const Cards cards(from);
    if (!cards.laidOut) {  // no table lays out cards like this
      done = true;
      return;
    }
    if (options.holds) {
      dfs.emplace<Dfs<PoolGame>>(PoolGame(from, cards, options), budget);
      if (from.roundTimes != 0) afterPool.emplace(from, cards, options);
    } else {
      dfs.emplace<Dfs<TurnOrderGame>>(TurnOrderGame(from, cards, options), budget);
    }
    Step(0);
  }

  bool Step(std::uint64_t allowed) {
    while (!done) {
      bool finished = false;
      Verdict found = Verdict::Unknown;
      std::visit(
          [&](auto& d) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(d)>, std::monostate>) {
              const std::uint64_t before = d.nodes();
              d.Step(allowed);
              allowed -= std::min(allowed, d.nodes() - before);
              nodes = earlierNodes + d.nodes();
              if (!d.done()) return;
              finished = true;
              found = d.verdict();
              if (found != Verdict::Winnable) return;
              if constexpr (std::is_same_v<std::decay_t<decltype(d)>, Dfs<PoolGame>>)
                if (afterPool) return;  // won without a round limit: the turn order decides
              // The line must clear the given state when played through its rules; if it
              // ever did not, the answer would be wrong, so it is none at all.
              if (auto line = d.game().Replay(d.line())) moves = std::move(*line);
              else found = Verdict::Unknown;
            }
          },
          dfs);
      if (!finished) return false;
      if (afterPool && found != Verdict::NotWinnable) {
        earlierNodes = nodes;
        dfs.emplace<Dfs<TurnOrderGame>>(std::move(*afterPool), budget - std::min(budget, earlierNodes));
        afterPool.reset();
        continue;
      }
      done = true;
      verdict = found;
      dfs = std::monostate{};
    }
    return true;
  }
};

Solver::Solver(const State& from, SolverOptions options) : search_(std::make_unique<Search>(from, options)) {}
Solver::~Solver() = default;
bool Solver::Step(std::uint64_t nodes) { return search_->Step(nodes); }
void Solver::Run() {
  while (!search_->Step(std::uint64_t{1} << 20)) {}
}
bool Solver::Done() const { return search_->done; }
Verdict Solver::verdict() const { return search_->done ? search_->verdict : Verdict::Unknown; }
const std::vector<Move>& Solver::moves() const { return search_->moves; }
std::uint64_t Solver::nodes() const { return search_->nodes; }

Solution Solve(const State& from, SolverOptions options) {
  Solver solver(from, options);
  solver.Run();
  return {solver.verdict(), solver.moves(), solver.nodes()};
}

}  // namespace pyramid::model
