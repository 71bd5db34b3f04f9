#pragma once
// What both Klondike searches reckon with: the stock cards a table can bring to the waste's top,
// the cards that can go home at no loss, and the relaxed test that proves a table lost when some
// face-down card can never come up.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "klondike/model/KlondikeModel.h"

namespace klondike::model::search {

inline constexpr int kKing = 13;

// A stock or waste card that can come to the waste's top, with the turns (and the restack)
// that bring it there.
struct TalonCard {
  Card card;
  std::uint8_t turnsBefore, turnsAfter;
  bool restack;
};
// The cards the stock and the waste can bring to the waste's top, with the turns it takes.
int ReachableTalon(const State& s, std::array<TalonCard, kTalonCapacity>& out);
// How many of a line's deepest cards lie face down.
int FaceDown(const State& s, const Line& l);
// The card can go home now.
bool CanGoHome(const State& s, Card c);
// The card can go home with no loss: every card that could ever lie on it is home already.
bool SafeHome(const State& s, Card c);
// The move that sends the card home.
Move HomeMove(const State& s, Card c);
// False when, even granting every move the rules could ever allow, some face-down card stays
// buried (or, three a turn, the stock cannot be played out): the table is lost.
bool MayClear(const State& s);
// How near a win a state looks, lower nearer: above all the face-down cards left, then the
// face-up cards on them, the stock left, the cards not home yet.
std::uint32_t GuidedScore(const State& s);
// The same table played one a turn.
State OneATurn(const State& s);
// Mixes a word into a key.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v);

// An open-addressed map from state keys (never 0) to a number. It grows in small steps: a
// doubling moves the old slots over a few at each Put, and its slots come zeroed from the
// allocator, so no one call touches a big table all at once (the hint searches within a frame).
class KeyTable {
 public:
  void Reset(std::size_t capacity);
  void Clear();
  // The number kept for `key`, or null.
  std::uint32_t* Find(std::uint64_t key);
  void Put(std::uint64_t key, std::uint32_t value);
  void Release();
  bool empty() const { return count_ == 0 && old_.capacity == 0; }

 private:
  struct Slots {
    std::unique_ptr<std::uint64_t[], void (*)(void*)> keys{nullptr, std::free};
    std::unique_ptr<std::uint32_t[], void (*)(void*)> values{nullptr, std::free};
    std::size_t capacity = 0;
    void Allocate(std::size_t n);
    std::uint32_t* Find(std::uint64_t key) const;
  };
  // Old slots moved over at each Put while a doubling is under way: enough to finish before
  // the new table is half full.
  static constexpr std::size_t kMovesPerPut = 8;
  void Grow();
  void MoveOver(std::size_t slots);
  // Puts a key known not to be in `slots_`.
  void Insert(std::uint64_t key, std::uint32_t value);
  Slots slots_;
  Slots old_;  // the table before a doubling, until its slots are all moved over
  std::size_t moved_ = 0;
  std::size_t count_ = 0;  // keys in slots_
  std::size_t initial_ = 0;
};

// A list that grows a block at a time and never moves what it holds, so that no one push_back
// copies a long list (the guided pass keeps its open states and their trail in these).
template <class T>
class BlockList {
 public:
  static constexpr std::size_t kBlock = 1024;
  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) { return blocks_[i / kBlock][i % kBlock]; }
  void push_back(const T& v) {
    if (size_ == blocks_.size() * kBlock) blocks_.push_back(std::make_unique<T[]>(kBlock));
    (*this)[size_++] = v;
  }
  void Release() {
    blocks_ = std::vector<std::unique_ptr<T[]>>();
    size_ = 0;
  }

 private:
  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t size_ = 0;
};

// Positions (by State::Hash) that no line a search finds may pass through: where the game has
// been.
class Avoidance {
 public:
  void Add(std::span<const std::uint64_t> hashes);
  // The moves `apply(state, undo)` makes from `from` pass through a position to avoid.
  template <class Apply>
  bool Blocks(const State& from, Apply&& apply) {
    if (table_.empty()) return false;
    State s = from;
    std::vector<Undo> moves;
    apply(s, &moves);
    // Back along the moves, looking at each position they pass through.
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
      if (Holds(s)) {
        met_ = true;
        return true;
      }
      s.Revert(*it);
    }
    return false;
  }
  // Some way on was left out for passing through one.
  bool met() const { return met_; }

 private:
  bool Holds(const State& s);
  KeyTable table_;
  bool met_ = false;
};

}  // namespace klondike::model::search
