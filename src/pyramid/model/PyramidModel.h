#pragma once
// The Pyramid table as plain values: the seven rows, the stock, the card beside it, the
// waste, the round count and the selection, and the rules that change them. No scene: the
// table asks this what a tap or a press does, and the solver searches it.
//
// Every move is one input of the player: a tap on a card (a king goes, a card is chosen or
// let go, a second card that makes 13 with the chosen one takes both away) or a press of the
// turn or the restack button. A move is made by the state it applies to and carries what
// that state looked like where it changes it, so Undo puts back every list, flag, counter and
// the selection exactly.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cards/Card.h"

namespace pyramid::model {

using cards::Card;

inline constexpr int kRows = 7;
inline constexpr int kPyramidCards = 28;  // rows 0..6 hold 1..7 cards

// EASY and HARD in the game's order.
enum class Difficulty : std::uint8_t { Easy = 0, Hard = 1 };
// The round limit of the stock: 0 is none (EASY), 3 passes in HARD.
constexpr int RoundLimit(Difficulty d) { return d == Difficulty::Hard ? 3 : 0; }

// A card's value for the sum: A 1, 2 to 10 their number, J 11, Q 12, K 13.
constexpr int Value(Card c) { return c.Rank(); }
// The value of a rank text as the table reads it: "A" 1, "J" 11, "Q" 12, "K" 13, any other
// text as a decimal number; 0 for a text that is no number.
int ValueOf(std::string_view rank);
constexpr bool IsKing(Card c) { return Value(c) == 13; }
// The two go together: A+Q, 2+J, 3+10, 4+9, 5+8, 6+7.
constexpr bool MakeThirteen(Card a, Card b) { return Value(a) + Value(b) == 13; }

// The deal's place of a pyramid card: row 0 (top) to 6, column 0 to row, left to right. The
// card at (row, column) rests on (row − 1, column − 1) and (row − 1, column).
constexpr int PositionOf(int row, int column) { return row * (row + 1) / 2 + column; }

// A card still in a row: its column as dealt and whether it lies face up.
struct RowCard {
  Card card;
  std::uint8_t column = 0;
  bool front = false;
  friend bool operator==(const RowCard&, const RowCard&) = default;
};

enum class Pile : std::uint8_t { None, Row, Stock, Beside, Waste };

// Where a card lies: the pile, its index in that list, and for a pyramid card its row and
// its column as dealt.
struct Place {
  Pile pile = Pile::None;
  std::uint8_t index = 0;
  std::uint8_t row = 0;
  std::uint8_t column = 0;
  friend bool operator==(const Place&, const Place&) = default;
};

enum class MoveKind : std::uint8_t {
  King,      // a tap on a face-up king: it goes alone, the selection stays
  Select,    // a tap on a card that makes no 13 with the chosen one: it is the chosen one now
  Deselect,  // a tap on the chosen card: nothing is chosen
  Pair,      // a tap on a card that makes 13 with the chosen one: both go
  Turn,      // the turn button
  Restack,   // the restack button
};

struct Move {
  MoveKind kind = MoveKind::Turn;
  Card card;     // the card tapped
  Card partner;  // Pair: the card that was chosen
  // What the move found, for Undo.
  Place cardAt, partnerAt;
  std::uint32_t uncovered = 0;  // deal positions the move turns face up
  std::optional<Card> selectedBefore;
  std::uint8_t besideBefore = 0;  // Turn, Restack: cards that lay beside the stock

  // "king HK", "select S5", "deselect S5", "pair S5 H8" (chosen, tapped), "turn", "restack".
  std::string Text() const;
  // A player action that a game keeps and an undo takes back: a removal, a turn, a restack.
  // Choosing and letting go of a card change no pile.
  bool IsAction() const { return kind != MoveKind::Select && kind != MoveKind::Deselect; }
  friend bool operator==(const Move&, const Move&) = default;
};

struct State {
  // pyramidCard0 … pyramidCard6: the cards still in each row, left to right as dealt.
  std::array<std::vector<RowCard>, kRows> rows;
  std::vector<Card> stock;       // deckCardBack, face down; its last card turns next
  std::vector<Card> beside;      // deckCardFront: element 0 is the card shown beside the stock
  std::vector<Card> waste;       // trashCard: element 0 is the top, the card put there last
  int roundTimes = 0;            // 0: no limit
  int roundCount = 1;            // the pass through the stock, 1 after a deal
  std::optional<Card> selected;  // firstSelectCard while it is on the table

  // The deal from a shuffled deck (its last card is dealt first): pass i gives one card to
  // each of rows i … 6, the bottom row lies face up, the rest is the stock in deck order.
  // The deck is 52 distinct cards.
  static State Deal(const std::vector<Card>& deck, Difficulty difficulty);
  // The same from the table's card names; none when a name is no card.
  static std::optional<State> Deal(const std::vector<std::string>& deck, Difficulty difficulty);

  // The pyramid is empty; the stock, beside and waste do not count.
  bool Cleared() const;
  // The turn button shows while the stock holds a card.
  bool TurnShown() const { return !stock.empty(); }
  // The restack button shows until the passes reach the round limit.
  bool RestackShown() const { return roundTimes == 0 || roundCount < roundTimes; }
  bool CanTurn() const { return TurnShown(); }
  // Only a used-up stock is restacked: the waste would take the place of the cards it holds.
  bool CanRestack() const { return RestackShown() && stock.empty(); }

  Place Find(Card c) const;
  // A card of the next row still rests on (row, column).
  bool Covered(int row, int column) const;
  // Face up: a pyramid card whose `front` is set, the card beside the stock, a waste card.
  bool FaceUp(Card c) const;
  // A tap reaches it: a face-up pyramid card, the card beside the stock, the waste's top.
  bool Reachable(Card c) const;
  // The cards a tap reaches, pyramid first (top row first), then beside, then the waste's top.
  std::vector<Card> ReachableCards() const;

  // What a tap on the card does; none when it does nothing (face down, under the waste's
  // top, in the stock, not on the table).
  std::optional<Move> Click(Card c) const;
  std::optional<Move> TurnMove() const;
  std::optional<Move> RestackMove() const;
  // Every input that does something: a tap on each reachable card, then turn, then restack.
  std::vector<Move> LegalMoves() const;

  // `m` is a move this state made (or an equal state).
  void Apply(const Move& m);
  // A turn as the table shows it, in two steps: the card beside the stock goes onto the
  // waste, and once it has flown there the next card turns up beside the stock. `turn` is a
  // Turn this state made; Apply(turn) is the two steps at once, and Undo takes back both.
  void ApplyToWaste(const Move& turn);
  void ApplyTurnUp(const Move& turn);
  // `m` is the move applied last.
  void Undo(const Move& m);

  std::uint64_t Hash() const;
  std::string Text() const;
  friend bool operator==(const State&, const State&) = default;

 private:
  // The deal positions that turn face up once the cards at `gone` leave.
  std::uint32_t UncoveredBy(Place gone, Place alsoGone = {}) const;
  void Take(const Place& at);
  void Put(const Place& at, Card c);
  void SetFront(std::uint32_t positions, bool front);
};

// The action a saved game names ("king HK", "pair S5 H8", "turn", "restack", as Move::Text
// writes them) as this state makes it; none when the text names no action or the rules refuse
// it here. A pair's chosen card may be any face-up card: a waste card chosen before the stock
// was turned over it still pairs.
std::optional<Move> ParseMove(const State& s, std::string_view text);

}  // namespace pyramid::model
