#include "freecell/model/FreeCellSolver.h"

#include <algorithm>
#include <array>
#include <functional>
#include <queue>

namespace freecell::model {

namespace {

std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// A position's key: the same whichever line holds which column of cards and whichever cell
// holds which card, since swapping them changes nothing of the game. What is home follows from
// what is left.
std::uint64_t Key(const State& s) {
  std::uint64_t key = 0;
  for (const auto& line : s.lines) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (Card c : line) h = (h ^ static_cast<std::uint64_t>(c.Code() + 1)) * 0x100000001b3ull;
    key += Mix(h);
  }
  for (int i = 0; i < s.cellCount; ++i)
    if (const auto& c = s.cells[static_cast<std::size_t>(i)]) key += Mix(0x5bd1e995ull * (c->Code() + 101));
  return key | 1;  // 0 marks an empty slot of the table below
}

// The keys of the positions seen, in one open-addressed table.
class Seen {
 public:
  Seen() : slots_(1 << 16, 0) {}
  // False when the key was there already.
  bool Insert(std::uint64_t key) {
    if (2 * (size_ + 1) > slots_.size()) Grow();
    if (!Place(slots_, key)) return false;
    ++size_;
    return true;
  }

 private:
  static bool Place(std::vector<std::uint64_t>& slots, std::uint64_t key) {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = key & mask;; i = (i + 1) & mask) {
      if (slots[i] == key) return false;
      if (slots[i] == 0) {
        slots[i] = key;
        return true;
      }
    }
  }
  void Grow() {
    std::vector<std::uint64_t> bigger(slots_.size() * 2, 0);
    for (std::uint64_t key : slots_)
      if (key) Place(bigger, key);
    slots_.swap(bigger);
  }
  std::vector<std::uint64_t> slots_;
  std::size_t size_ = 0;
};

// A position as the search keeps it: the cells' cards, then each line's cards bottom up and an
// end mark. What is home follows from what is left.
using Packed = std::array<std::uint8_t, cards::kDeckSize + kLines + kMaxCells>;
constexpr std::uint8_t kNone = 0xff;

Packed Pack(const State& s) {
  Packed p;
  p.fill(kNone);
  std::size_t at = 0;
  for (std::size_t i = 0; i < kMaxCells; ++i, ++at)
    if (s.cells[i]) p[at] = static_cast<std::uint8_t>(s.cells[i]->Code());
  for (const auto& line : s.lines) {
    for (Card c : line) p[at++] = static_cast<std::uint8_t>(c.Code());
    p[at++] = kNone;
  }
  return p;
}

void Unpack(const Packed& p, State& s) {
  std::array<bool, cards::kDeckSize> left{};
  std::size_t at = 0;
  for (std::size_t i = 0; i < kMaxCells; ++i, ++at) {
    s.cells[i].reset();
    if (p[at] != kNone) {
      s.cells[i] = Card::FromCode(p[at]);
      left[p[at]] = true;
    }
  }
  for (auto& line : s.lines) {
    line.clear();
    for (; p[at] != kNone; ++at) {
      line.push_back(Card::FromCode(p[at]));
      left[p[at]] = true;
    }
    ++at;
  }
  // A suit's cards run home from the ace: the lowest left is one above the foundation's top.
  for (int suit = 0; suit < kSuits; ++suit) {
    int rank = 1;
    while (rank <= 13 && !left[static_cast<std::size_t>(Card(suit, rank).Code())]) ++rank;
    s.foundations[static_cast<std::size_t>(suit)] = static_cast<std::uint8_t>(rank - 1);
  }
}

// How far a position looks from won, lower is nearer: cards not home, cards in a line not in
// order on the card under them, cards over the next card a foundation needs, cells in use,
// less empty lines, and cards over a card of lower rank, which must go home before them. The
// moves made so far count too, so that the search does not follow one long hopeful line
// forever while a shorter one waits.
constexpr int kOut = 4, kBreak = 3, kOver = 1, kUsed = 4, kEmpty = 6, kBlocked = 1, kDepth = 4;

int Distance(const State& s) {
  int out = 0, breaks = 0, over = 0, blocked = 0;
  for (const auto& line : s.lines) {
    out += static_cast<int>(line.size());
    int lowest = 14;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (i > 0) breaks += !State::GoesOn(line[i], line[i - 1]);
      if (s.GoesHome(line[i])) over += static_cast<int>(line.size() - 1 - i);
      if (line[i].Rank() > lowest) ++blocked;
      lowest = std::min(lowest, line[i].Rank());
    }
  }
  int used = 0;
  for (int i = 0; i < s.cellCount; ++i) used += s.cells[static_cast<std::size_t>(i)].has_value();
  out += used;
  return kOut * out + kBreak * breaks + kOver * over + kUsed * used - kEmpty * s.EmptyLines() +
         kBlocked * blocked;
}

}  // namespace

// Best first: the position nearest to won among those seen and not yet opened is opened next.
// Every position reached is kept, so the search also ends, with a proof, when none is left.
class Solver::Search {
 public:
  Search(const State& from, SolverOptions options) : start_(from), state_(from), options_(options) {
    PlayAutomatic(nullptr);
    seen_.Insert(Key(state_));
    nodes_.push_back({Pack(state_), 0, 0, {}});
    if (state_.Won()) Won(0);
    else open_.emplace(Distance(state_), 0);
  }

  // Opens positions until `budget` new ones are seen or the verdict is known.
  bool Step(std::uint64_t budget) {
    for (std::uint64_t n = 0; verdict_ == Verdict::Running && n < budget;) {
      if (open_.empty()) {
        verdict_ = Verdict::NotWinnable;
        break;
      }
      const std::uint32_t at = open_.top().second;
      open_.pop();
      Unpack(nodes_[at].position, state_);
      for (const Move& m : state_.LegalMoves()) {
        state_.Apply(m);
        autos_.clear();
        PlayAutomatic(&autos_);
        if (seen_.Insert(Key(state_))) {
          ++n;
          if (nodes_.size() >= options_.nodeBudget) {
            verdict_ = Verdict::Unknown;
            return true;
          }
          const auto index = static_cast<std::uint32_t>(nodes_.size());
          const auto depth = static_cast<std::uint16_t>(nodes_[at].depth + 1);
          nodes_.push_back({Pack(state_), at, depth, m});
          if (state_.Won()) {
            Won(index);
            break;
          }
          open_.emplace(Distance(state_) + kDepth * depth, index);
        }
        for (auto a = autos_.rbegin(); a != autos_.rend(); ++a) state_.Revert(*a);
        state_.Revert(m);
      }
    }
    return verdict_ != Verdict::Running;
  }
  Verdict verdict() const { return verdict_; }
  const std::vector<Move>& line() const { return line_; }
  std::uint64_t nodes() const { return nodes_.size(); }

 private:
  struct Node {
    Packed position;
    std::uint32_t parent = 0;
    std::uint16_t depth = 0;
    Move move;  // the player's move from the parent; the automatic ones follow from it
  };

  void PlayAutomatic(std::vector<Move>* record) {
    while (const std::optional<Move> m = state_.AutoMove()) {
      state_.Apply(*m);
      if (record) record->push_back(*m);
    }
  }

  void Won(std::uint32_t at) {
    verdict_ = Verdict::Winnable;
    std::vector<std::uint32_t> path;
    for (std::uint32_t i = at; i != 0; i = nodes_[i].parent) path.push_back(i);
    state_ = start_;
    PlayAutomatic(&line_);
    for (auto i = path.rbegin(); i != path.rend(); ++i) {
      line_.push_back(nodes_[*i].move);
      state_.Apply(nodes_[*i].move);
      PlayAutomatic(&line_);
    }
  }

  State start_, state_;
  SolverOptions options_;
  std::vector<Node> nodes_;
  std::priority_queue<std::pair<int, std::uint32_t>, std::vector<std::pair<int, std::uint32_t>>,
                      std::greater<>>
      open_;
  Seen seen_;
  Verdict verdict_ = Verdict::Running;
  std::vector<Move> line_, autos_;
};

Solver::Solver(const State& from, SolverOptions options) : search_(std::make_unique<Search>(from, options)) {}

Solver::~Solver() = default;

bool Solver::Step(std::uint64_t nodes) { return search_->Step(nodes); }
void Solver::Run() {
  while (!Step(1'000'000)) {}
}
bool Solver::Done() const { return search_->verdict() != Verdict::Running; }
Verdict Solver::verdict() const { return search_->verdict(); }
const std::vector<Move>& Solver::moves() const { return search_->line(); }
std::uint64_t Solver::nodes() const { return search_->nodes(); }

Solution Solve(const State& from, SolverOptions options) {
  Solver solver(from, options);
  solver.Run();
  return {solver.verdict(), solver.moves(), solver.nodes()};
}

}  // namespace freecell::model
