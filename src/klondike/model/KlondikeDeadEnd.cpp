#include "klondike/model/KlondikeDeadEnd.h"

#include <array>
#include <cstdint>

namespace klondike::model::search {

namespace {

std::uint64_t Bit(Card c) { return std::uint64_t{1} << c.Code(); }
std::uint64_t Bit(int code) { return std::uint64_t{1} << code; }

}  // namespace

bool DeadEnd(const State& s) {
  // Where each line card lies, and the card lying on it (-1: none, or not on a line).
  std::array<std::int8_t, cards::kDeckSize> lineOf, onIt;
  lineOf.fill(-1);
  onIt.fill(-1);
  // Every card from the one over the deepest face-down card up to the first face-up one must
  // leave for the face-down cards to come up.
  std::uint64_t mustLeave = 0;
  for (int k = 0; k < kLines; ++k) {
    const Line& l = s.line(k);
    if (l.empty()) continue;
    // A face-down top card is no table of the rules: leave it to the search.
    if (!s.front(l.back())) return false;
    for (int i = 1; i < l.size() && !s.front(l[i - 1]); ++i) mustLeave |= Bit(l[i]);
    for (int i = 0; i < l.size(); ++i) {
      lineOf[static_cast<std::size_t>(l[i].Code())] = static_cast<std::int8_t>(k);
      if (i + 1 < l.size())
        onIt[static_cast<std::size_t>(l[i].Code())] = static_cast<std::int8_t>(l[i + 1].Code());
    }
  }
  if (mustLeave == 0) return false;

  // The events reckoned possible so far: a line card's first leaving of the card it lies on,
  // and a card's coming home (or being home already).
  std::uint64_t leaves = 0, homes = 0;
  for (int m = 0; m < kSuits; ++m)
    for (const Card c : s.foundation(m).cards()) homes |= Bit(c);

  const auto bare = [&](Card c) {
    const int on = onIt[static_cast<std::size_t>(c.Code())];
    return on < 0 || (leaves & Bit(on)) != 0;
  };
  const auto lowerHome = [&](Card c) {
    return c.Rank() == 1 || (homes & Bit(Card(c.Suit(), c.Rank() - 1))) != 0;
  };
  const auto emptyLineBesides = [&](int k) {
    for (int m = 0; m < kLines; ++m) {
      if (m == k) continue;
      const Line& l = s.line(m);
      if (l.empty() || (leaves & Bit(l[0])) != 0) return true;
    }
    return false;
  };
  // A line card takes a card once the card on it has left. A card of the stock, the waste or
  // a foundation must first be laid on a line itself: onto a card that takes it, or, a king,
  // into an empty line. Those are reckoned at the start of each pass, from the kings down.
  std::uint64_t laidTakes = 0;
  const auto takesCards = [&](Card p) {
    return lineOf[static_cast<std::size_t>(p.Code())] >= 0 ? bare(p) : (laidTakes & Bit(p)) != 0;
  };
  const auto reckonLaid = [&] {
    laidTakes = 0;
    const bool emptyLine = emptyLineBesides(-1);
    for (int r = 13; r >= 1; --r)
      for (int m = 0; m < kSuits; ++m) {
        const Card c(m, r);
        const bool onLine = lineOf[static_cast<std::size_t>(c.Code())] >= 0;
        const int black = c.IsRed() ? 0 : 1;
        if (!onLine &&
            (r == 13 ? emptyLine : takesCards(Card(black, r + 1)) || takesCards(Card(black + 2, r + 1))))
          laidTakes |= Bit(c);
      }
  };
  const auto mayLeave = [&](Card c, int k) {
    const bool isBare = bare(c);
    // Face down it moves only once bare; face up it takes the cards on it along.
    if (!s.front(c) && !isBare) return false;
    if (isBare && lowerHome(c)) return true;
    if (c.Rank() < 13) {
      const int black = c.IsRed() ? 0 : 1;
      return takesCards(Card(black, c.Rank() + 1)) || takesCards(Card(black + 2, c.Rank() + 1));
    }
    return emptyLineBesides(k);
  };

  for (bool changed = true; changed;) {
    changed = false;
    reckonLaid();
    // The lines from the top down and the suits from the ace up, so that most of what one
    // event lets happen is seen in the same pass.
    for (int k = 0; k < kLines; ++k) {
      const Line& l = s.line(k);
      for (int i = l.size() - 1; i >= 0; --i) {
        const Card c = l[i];
        if ((leaves & Bit(c)) != 0 || !mayLeave(c, k)) continue;
        leaves |= Bit(c);
        changed = true;
      }
    }
    for (int m = 0; m < kSuits; ++m)
      for (int r = s.foundation(m).size() + 1; r <= 13; ++r) {
        const Card c(m, r);
        if ((homes & Bit(c)) != 0) continue;
        if (!lowerHome(c)) break;
        if (lineOf[static_cast<std::size_t>(c.Code())] >= 0 && !bare(c)) break;
        homes |= Bit(c);
        changed = true;
      }
    // Most tables are not lost: done once every card that must leave can.
    if ((mustLeave & ~leaves) == 0) return false;
  }

  return (mustLeave & ~leaves) != 0;
}

}  // namespace klondike::model::search
