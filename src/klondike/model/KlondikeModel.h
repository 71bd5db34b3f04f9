#pragma once
// Klondike as plain values: the seven lines, the stock, the waste and the four foundations as
// the table keeps them, each card's face and top flags and the kind of pile it lies in, and the
// rules the table plays by. No scene: the table asks this model what a drag, a tap or a press
// does, and the solver searches it.
//
// The piles keep the table's ends: a line and a foundation list their deepest card first, the
// stock's next card to turn is its last element, the waste's top card is its element 0.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cards/Card.h"

namespace klondike::model {

using cards::Card;

enum class Mode : std::uint8_t { Easy, Hard };

// The kind of pile a card lies in, as its card object says; None while it is in the stock,
// where cards have no object.
enum class Place : std::uint8_t { None, Line, Suit, Deck };

inline constexpr int kLines = 7;
inline constexpr int kSuits = 4;
// Six face-down cards under a full run from king to ace.
inline constexpr int kLineCapacity = 19;
inline constexpr int kTalonCapacity = 24;

// A pile as a fixed array and a size; the slots past the size are kept zero, so two equal piles
// are equal byte for byte.
template <int N>
class Pile {
 public:
  static constexpr int kCapacity = N;
  int size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Card operator[](int i) const { return cards_[static_cast<std::size_t>(i)]; }
  Card front() const { return cards_[0]; }
  Card back() const { return cards_[static_cast<std::size_t>(size_ - 1)]; }
  std::span<const Card> cards() const { return {cards_.data(), static_cast<std::size_t>(size_)}; }
  // The index of `c`, or -1.
  int Find(Card c) const {
    for (int i = 0; i < size_; ++i)
      if (cards_[static_cast<std::size_t>(i)] == c) return i;
    return -1;
  }

  void PushBack(Card c) { cards_[size_++] = c; }
  void PopBack() { cards_[--size_] = Card{}; }
  void Insert(int at, Card c) {
    for (int i = size_; i > at; --i)
      cards_[static_cast<std::size_t>(i)] = cards_[static_cast<std::size_t>(i - 1)];
    cards_[static_cast<std::size_t>(at)] = c;
    ++size_;
  }
  void Erase(int at) {
    for (int i = at; i + 1 < size_; ++i)
      cards_[static_cast<std::size_t>(i)] = cards_[static_cast<std::size_t>(i + 1)];
    PopBack();
  }
  void Truncate(int n) {
    while (size_ > n) PopBack();
  }
  void Clear() { Truncate(0); }

  friend bool operator==(const Pile&, const Pile&) = default;

 private:
  std::uint8_t size_ = 0;
  std::array<Card, static_cast<std::size_t>(N)> cards_{};
};

using Line = Pile<kLineCapacity>;
using Foundation = Pile<13>;
using Talon = Pile<kTalonCapacity>;

enum class MoveKind : std::uint8_t {
  Turn,     // the pile button: one card (easy) or up to three (hard) from the stock to the waste
  Restack,  // the waste turned back into the empty stock
  ToSuit,   // a card onto the foundation of its suit (an ace onto its slot)
  ToLine,   // a king, with the cards on it, onto an empty line
  ToCard,   // a card, with the cards on it, onto another card of a line or a foundation
  FlyHome,  // the finish of a won game: a card joins its foundation, its name stays where it was
};

struct Move {
  MoveKind kind = MoveKind::Turn;
  Card card{};            // the card taken (not for Turn and Restack)
  Card target{};          // ToCard: the card it is put on
  std::int8_t line = -1;  // ToLine: the line's index

  static Move Turn() { return {MoveKind::Turn}; }
  static Move Restack() { return {MoveKind::Restack}; }
  static Move ToSuit(Card c) { return {MoveKind::ToSuit, c}; }
  static Move ToLine(Card c, int n) { return {MoveKind::ToLine, c, Card{}, static_cast<std::int8_t>(n)}; }
  static Move ToCard(Card c, Card onto) { return {MoveKind::ToCard, c, onto}; }
  static Move FlyHome(Card c) { return {MoveKind::FlyHome, c}; }

  // "turn", "restack", "SA suit", "HK line 3", "H7 on S8", "D5 home".
  std::string Name() const;
  // The move a Name() stands for; none for any other text (a save may hold anything).
  static std::optional<Move> Parse(std::string_view name);
  friend bool operator==(const Move&, const Move&) = default;
};

// What Apply changed, so Undo can put it back exactly.
struct Undo {
  static constexpr int kMaxTouched = 24;
  Move move;
  std::uint8_t from = 0;   // the pile the cards left (see State::PileId)
  std::uint8_t at = 0;     // their index there
  std::uint8_t count = 0;  // how many cards moved; 0 when nothing did
  std::uint8_t to = 0;     // the pile they joined
  std::uint8_t touched = 0;
  std::array<std::uint8_t, kMaxTouched> touchedCard{};
  std::array<std::uint8_t, kMaxTouched> flagsBefore{};
};

// One thing under the pointer where a dragged card is dropped, as the raycast reports it.
struct DropHit {
  enum class Kind : std::uint8_t { Suit, Line, Card } kind;
  int index = 0;       // Suit: the slot's suit (0 S, 1 D, 2 C, 3 H); Line: the line's index
  cards::Card card{};  // Card: the card hit
};

// How much of a dragged card covers one pile (a line with its cards, a foundation with its
// slot), in any unit of area; the piles are numbered as State::PileId numbers them.
struct PileCover {
  int pile = 0;
  float area = 0;
};

class State {
 public:
  // Pile ids, for the undo record and the solver.
  static constexpr int kFirstSuit = kLines;           // 7..10, suits S, D, C, H
  static constexpr int kWaste = kFirstSuit + kSuits;  // 11
  static constexpr int kStock = kWaste + 1;           // 12
  static constexpr int kNoPile = 255;

  State() = default;
  explicit State(Mode mode) : mode_(mode) {}

  // The deal from a deck as the shuffle leaves it: the cards are taken from its end, one to
  // each of the lines i..6 on pass i, and the 24 left are the stock, next card last. Each
  // line's top card is face up and the top of its pile.
  static State Deal(std::span<const Card> deck, Mode mode);

  // A table laid out by hand: lines (deepest first) with how many of each line's cards lie
  // face down, the stock (next card last), the waste (top first), the foundations' heights
  // (each holds ace up to that rank). Flags are set as the table sets them in play.
  static State Build(Mode mode, const std::array<std::vector<Card>, kLines>& lines,
                     const std::array<int, kLines>& faceDown, const std::vector<Card>& stock,
                     const std::vector<Card>& waste, const std::array<int, kSuits>& foundations);

  Mode mode() const { return mode_; }
  const Line& line(int k) const { return lines_[static_cast<std::size_t>(k)]; }
  const Foundation& foundation(int suit) const { return suits_[static_cast<std::size_t>(suit)]; }
  const Talon& stock() const { return stock_; }
  const Talon& waste() const { return waste_; }

  bool front(Card c) const { return (flags_[Index(c)] & kFront) != 0; }
  bool last(Card c) const { return (flags_[Index(c)] & kLast) != 0; }
  Place place(Card c) const { return static_cast<Place>(flags_[Index(c)] >> kPlaceShift); }
  // For tests and for a table that must mirror a state the rules do not reach.
  void SetFront(Card c, bool on) { SetFlag(c, kFront, on); }
  void SetLast(Card c, bool on) { SetFlag(c, kLast, on); }
  void SetPlace(Card c, Place p) {
    std::uint8_t& f = flags_[Index(c)];
    f = static_cast<std::uint8_t>((f & (kFront | kLast)) | (static_cast<std::uint8_t>(p) << kPlaceShift));
  }

  // A table exactly as its piles stand, whatever led there (a finished game lists its cards
  // both where they lay and on the foundations), with every card's flags clear: the table
  // reads its own piles back into this and sets the flags its cards show. None when a pile
  // holds more cards than that pile ever can.
  static std::optional<State> FromPiles(Mode mode, const std::array<std::vector<Card>, kLines>& lines,
                                        const std::array<std::vector<Card>, kSuits>& foundations,
                                        const std::vector<Card>& stock, const std::vector<Card>& waste);

  // --- the rules ---

  // A card may go onto line n: the line is empty (only kings are offered to it).
  bool CheckLineStackable(int n) const;
  // `select` may go onto `target`: onto a foundation card of its suit one rank lower while it
  // is the top of its pile; onto a line card of the other colour one rank higher unless it is a
  // king; never onto a waste card.
  bool CheckCardStackable(Card select, Card target) const;
  // The move a drop starts, from the hits in the raycast's order: an ace's own foundation slot
  // wins over an empty line for a king, which wins over an accepting top card; among lines and
  // among cards the last one reported wins. None: the card goes back.
  std::optional<Move> Drop(Card select, std::span<const DropHit> hits) const;
  // Where a drop the finger alone would send back lands instead: onto the pile the card covers
  // most that takes it (a line's top card, or the empty line for a king; a foundation's top, or
  // the ace's own slot); its own pile never. Of equal covers the first listed wins. None when
  // it covers no pile that takes it.
  std::optional<Move> DropByCover(Card select, std::span<const PileCover> covers) const;
  // The tap-to-move choice: an ace to its foundation; else, for the top of its pile, the
  // foundation whose top is one rank lower in its suit; else the first line (0 to 6) whose top
  // is one rank higher in the other colour (black card: diamonds first; red card: spades
  // first); else a king to the first empty line. None: the card shakes.
  std::optional<Move> AutoMove(Card select) const;
  // Every tableau card face up, and in the hard game at most one card in stock and waste.
  bool CheckClear() const;
  // How many cards a turn takes from the stock now.
  int TurnCount() const;

  // The card that may be taken from the waste, if any.
  std::optional<Card> WasteTop() const;
  // Cards a player can pick up: the waste's top, the foundations' tops, face-up line cards.
  bool CanTake(Card c) const;
  // Every move a player can make that changes the table (no finish moves).
  void LegalMoves(std::vector<Move>& out) const;
  // The move a kept action names, when the rules allow it here; none for a finish move or one
  // they do not. A tap sends a card home as "suit", which the rules list as the move onto the
  // foundation's top: either is taken.
  std::optional<Move> KeptMove(std::string_view action) const;

  // Carries out a move exactly as the table does and returns what Undo needs.
  Undo Apply(const Move& move);
  void Revert(const Undo& undo);

  // The pile a card's name is in (lines first, then foundations, waste, stock), or kNoPile.
  int PileOf(Card c) const;

  std::uint64_t Hash() const;
  friend bool operator==(const State&, const State&) = default;

  // Raw access for the solver's canonical keys.
  const std::array<Line, kLines>& lines() const { return lines_; }

 private:
  static constexpr std::uint8_t kFront = 1, kLast = 2, kPlaceShift = 2;
  static std::size_t Index(Card c) { return static_cast<std::size_t>(c.Code()); }
  void SetFlag(Card c, std::uint8_t bit, bool on) {
    std::uint8_t& f = flags_[Index(c)];
    f = static_cast<std::uint8_t>(on ? (f | bit) : (f & ~bit));
  }
  void Touch(Undo& u, Card c) const;
  // The bookkeeping of a move: the card (with the cards on it, from a line) leaves its pile
  // for `to`, and the flags follow.
  void Refresh(Undo& u, Card c, int to, Place place);
  void PushTo(int pile, Card c);
  Card TakeBackFrom(int pile);

  Mode mode_ = Mode::Easy;
  std::array<Line, kLines> lines_{};
  std::array<Foundation, kSuits> suits_{};
  Talon stock_{};
  Talon waste_{};
  std::array<std::uint8_t, cards::kDeckSize> flags_{};
};

// The deck in generation order: S, D, C, H, each ace to king.
std::array<Card, cards::kDeckSize> GeneratedDeck();
// Cards from the table's names; none when a name is not a card's.
std::optional<std::vector<Card>> CardsFromNames(std::span<const std::string> names);

}  // namespace klondike::model
