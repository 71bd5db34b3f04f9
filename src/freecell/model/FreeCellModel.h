#pragma once
// The FreeCell table as plain values: eight lines dealt face up, the free cells (four in EASY,
// two in HARD) and the four foundations, and the rules that change them. No scene: the table
// asks this what a drag or a tap does, and the solver searches it.
//
// A move takes one card or a run from a line or a cell to a line, a cell or its foundation.
// It names both ends exactly, so Revert puts every card back where it lay.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cards/Card.h"

namespace freecell::model {

using cards::Card;

inline constexpr int kLines = 8;
inline constexpr int kMaxCells = 4;
inline constexpr int kSuits = 4;

// EASY and HARD in the game's order: the same deals, four free cells or two.
enum class Difficulty : std::uint8_t { Easy = 0, Hard = 1 };
constexpr int CellCount(Difficulty d) { return d == Difficulty::Hard ? 2 : kMaxCells; }

// The deal numbers players know: deal N shuffles with the generator seeded by N, each draw
// state = state × 214013 + 2531011 (mod 2^31), value = state >> 16, from the deck AC AD AH AS
// 2C … KS, and deals the cards out in the order returned, one to each line left to right.
inline constexpr std::uint32_t kFirstDeal = 1;
inline constexpr std::uint32_t kLastDeal = 1'000'000;
std::vector<Card> ClassicDeck(std::uint32_t deal);

enum class Spot : std::uint8_t { Line, Cell, Foundation };

struct Move {
  Spot from = Spot::Line;
  std::uint8_t fromIndex = 0;  // the line or the cell
  Spot to = Spot::Line;
  std::uint8_t toIndex = 0;  // the line, the cell, or for a foundation the card's suit
  std::uint8_t count = 1;    // cards that move: more than one only for a run between lines
  Card card;                 // the card that moves, for a run its first (the deepest)
  bool automatic = false;    // played by the auto-move rule, not by the player

  // "H7 on line 3", "S9 to cell 2", "DA home" (lines and cells counted from 1).
  std::string Text() const;
  friend bool operator==(const Move&, const Move&) = default;
};

struct State {
  // line0 … line7: element 0 was dealt first and lies deepest, back() is the card on top.
  std::array<std::vector<Card>, kLines> lines;
  // The free cells, `cellCount` of them in use.
  std::array<std::optional<Card>, kMaxCells> cells;
  int cellCount = kMaxCells;
  // The highest rank home in each suit (cards::Card's suit order), 0 while the ace is out.
  std::array<std::uint8_t, kSuits> foundations{};

  // The deal of a deck in dealing order: card i goes onto line i mod 8. The deck is 52
  // distinct cards.
  static State Deal(const std::vector<Card>& deck, Difficulty difficulty);
  // Deal N as players know it.
  static State Classic(std::uint32_t deal, Difficulty difficulty);
  // The same from the table's card names; none when a name is no card.
  static std::optional<State> Deal(const std::vector<std::string>& deck, Difficulty difficulty);

  bool Won() const;
  int FreeCells() const;
  int EmptyLines() const;
  // The longest run the free cells and empty lines let move card by card:
  // (free cells + 1) × 2^(empty lines), halved when the run goes onto an empty line.
  int MaxRun(bool ontoEmptyLine) const;
  // The cards from the top of the line down that lie in order (down, alternating colours).
  int OrderedRun(int line) const;

  // `c` may be laid on `under` in a line: one rank lower and the other colour.
  static bool GoesOn(Card c, Card under);
  bool GoesHome(Card c) const { return foundations[static_cast<std::size_t>(c.Suit())] + 1 == c.Rank(); }
  // Nothing left on the lines can need the card: an ace or a two, or a card both of whose
  // other-colour cards one rank lower are home.
  bool SafeHome(Card c) const;

  // The card on top of a line or in a cell; none when it is empty.
  std::optional<Card> Top(Spot spot, int index) const;
  // Where a card that can be picked up lies: its spot, index and the cards from it to the top.
  struct Pick {
    Spot spot = Spot::Line;
    int index = 0;
    int count = 1;
  };
  std::optional<Pick> Find(Card c) const;

  // The move that takes the card (and for a line the cards on it) to the destination, if the
  // rules allow it. A foundation is named by its suit; `toIndex` of a cell is that cell.
  std::optional<Move> MoveTo(Card c, Spot to, int toIndex) const;
  // What a tap on the card does: home if it can go, else onto the best line (a non-empty one
  // first), else into a free cell; none when it can go nowhere.
  std::optional<Move> TapMove(Card c) const;
  // A card the auto-move rule sends home now, the lines' tops left to right, then the cells.
  std::optional<Move> AutoMove() const;
  // Every move the player can make: to the foundations, onto lines, into the first free cell.
  // A run onto an empty line comes in every length that fits; a card into a cell only once.
  std::vector<Move> LegalMoves() const;

  // `m` is a move this state made (or an equal state).
  void Apply(const Move& m);
  // `m` is the move applied last.
  void Revert(const Move& m);

  std::string Text() const;
  friend bool operator==(const State&, const State&) = default;

 private:
  // `m` with its source already read: allowed here, or none.
  std::optional<Move> Check(const Move& m) const;
  void Take(Spot spot, int index, int count, Card* out);
  void Put(Spot spot, int index, const Card* moving, int count);
};

// A move as Move::Text writes it, as this state makes it; none when the text names no move or
// the rules refuse it here.
std::optional<Move> ParseMove(const State& s, std::string_view text);

}  // namespace freecell::model
