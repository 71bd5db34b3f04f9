/*
 * Replays the moves on a copy of the dealt state and keeps, by card code, where each card lies.
 * The deal fills in the lines, then each move shifts the cards it touches, with depth taken from
 * pile sizes. Whether a size is read before or after the model applies the move therefore matters
 * in each branch.
 */
#include "klondike/KlondikeRests.h"

#include <algorithm>

namespace klondike {

using cards::Card;
using model::Move;
using model::MoveKind;

CardRests RestsAfter(const model::State& dealt, std::span<const Move> moves, const TableSpots& spots) {
  CardRests rests;
  const auto rest = [&rests](Card c) -> std::optional<CardRest>& {
    return rests[static_cast<std::size_t>(c.Code())];
  };
  // A card moved takes the cards lying on it along.
  const auto move = [&](Card c, CardRest to) {
    // The shift is measured from the old rest, so that rest may be overwritten only after the
    // loop.
    const engine::Vec3 by = to.at - rest(c)->at;
    for (std::optional<CardRest>& r : rests) {
      // Climbs from each card through those it was put on. With a 5 on a 6 on a 7, moving the 7
      // finds it two steps up from the 5, which shifts by the same amount.
      for (int up = r ? r->onCard : -1; up >= 0; up = rests[static_cast<std::size_t>(up)]->onCard)
        if (up == c.Code()) {
          r->at = r->at + by;
          break;
        }
    }
    rest(c) = to;
  };
  const float z = spots.cardZ;
  model::State s = dealt;
  for (int k = 0; k < model::kLines; ++k) {
    const engine::Vec3 p = spots.lines[static_cast<std::size_t>(k)];
    const auto cardsOf = s.line(k).cards();
    // The card at index 2 lies two offsets below the slot and three depth steps in front of it.
    for (std::size_t d = 0; d < cardsOf.size(); ++d)
      rest(cardsOf[d]) = CardRest{
          k,
          -1,
          {p.x, p.y - spots.lineCardOffsetY * static_cast<float>(d), p.z - z * static_cast<float>(d + 1)}};
  }
  const engine::Vec3 deck = spots.deck;
  for (const Move& m : moves) {
    if (m.kind == MoveKind::Turn) {
      // In the hard game the waste's two front cards step back to its far slot first.
      const int turns = s.TurnCount();
      const auto old = s.waste().cards();
      if (s.mode() == model::Mode::Hard)
        for (std::size_t e = 0; e < std::min<std::size_t>(2, old.size()); ++e)
          rest(old[e])->at.x = deck.x - spots.deckCardX - 2 * spots.deckCardOffsetX;
      // Taken before the turn is applied, to give the depth. With 4 cards in the waste and 3
      // turned, the front card lies 7 steps before the deck and the third 5.
      const int before = s.waste().size();
      s.Apply(m);
      const auto now = s.waste().cards();
      for (int i = 0; i < turns; ++i)
        rest(now[static_cast<std::size_t>(i)]) =
            CardRest{CardRest::kWaste,
                     -1,
                     {deck.x - spots.deckCardX - spots.deckCardOffsetX * static_cast<float>(i), deck.y,
                      deck.z - z * static_cast<float>(before + turns - i)}};
    } else if (m.kind == MoveKind::Restack) {
      // Cleared while the waste still lists its cards; once back in the stock they have no rest.
      for (const Card c : s.waste().cards()) rest(c).reset();
      s.Apply(m);
    } else if (m.kind == MoveKind::ToSuit ||
               (m.kind == MoveKind::ToCard && s.place(m.target) == model::Place::Suit)) {
      // Applied first, so the size already counts the arriving card: an ace lies one step in front
      // of the slot.
      s.Apply(m);
      const int suit = m.card.Suit();
      const engine::Vec3 slot = spots.suits[static_cast<std::size_t>(suit)];
      move(m.card, CardRest{model::kLines + suit,
                            -1,
                            {slot.x, slot.y, slot.z - z * static_cast<float>(s.foundation(suit).size())}});
    } else if (m.kind == MoveKind::ToLine) {
      s.Apply(m);
      const engine::Vec3 slot = spots.lines[static_cast<std::size_t>(m.line)];
      move(m.card, CardRest{m.line, -1, {slot.x, slot.y, slot.z - z}});
    } else if (m.kind == MoveKind::ToCard) {
      // Onto a line's card: a step below it, in front by as many steps as the line held.
      const engine::Vec3 t = rest(m.target)->at;
      // Read before the move, so the arriving card is not counted: a line of 3 puts it four steps
      // in front of its target.
      const int k = s.line(s.PileOf(m.target)).size();
      s.Apply(m);
      move(m.card,
           CardRest{
               -1, m.target.Code(), {t.x, t.y - spots.lineCardOffsetY, t.z - z * static_cast<float>(k + 1)}});
    } else {
      // Other kinds of move change the model and leave the rests alone.
      s.Apply(m);
    }
  }
  return rests;
}

}  // namespace klondike
