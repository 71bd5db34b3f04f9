#pragma once
// Where every card of a Klondike game rests after the deal and the player's moves: the pile
// or card it hangs on and its world position, worked out from the model alone, by the same
// steps the table's moves land their cards with. Undo and resume lay the table out from it,
// so a table reached by undo or resume is the very table that play reaches.
#include <array>
#include <optional>
#include <span>

#include "klondike/model/KlondikeModel.h"
#include "platform/Math.h"

namespace klondike {

struct TableSpots {
  std::array<engine::Vec3, model::kLines> lines;  // the line slots
  std::array<engine::Vec3, model::kSuits> suits;  // the foundation slots, S, D, C, H
  engine::Vec3 deck;                              // the stock, beside which the waste fans
  float cardZ = 0.01f;
  float lineCardOffsetY = 45;
  float deckCardX = 53;
  float deckCardOffsetX = 40;
};

struct CardRest {
  static constexpr int kWaste = model::State::kWaste;
  int pile = -1;    // a line (0..6), a foundation (7..10) or the waste, when it hangs on a slot
  int onCard = -1;  // the code of the card it was put on, or -1
  engine::Vec3 at;
};

using CardRests = std::array<std::optional<CardRest>, cards::kDeckSize>;

// The rests after `moves` played from `dealt`; a card in the stock has none.
CardRests RestsAfter(const model::State& dealt, std::span<const model::Move> moves, const TableSpots& spots);

}  // namespace klondike
