/*
 * Keeps a Klondike table as piles plus a set of flags per card, decides which moves the rules
 * allow and carries them out. Drop, DropByCover, AutoMove, KeptMove and LegalMoves look at the
 * state and hand back Move values without changing it. Apply then plays a Move without testing
 * colours or ranks, and returns a record from which Revert restores the piles and flags. Piles and
 * flags have to stay in step, because the checks read a card's place, face and last flags while
 * the moves search the piles themselves.
 */
#include "klondike/model/KlondikeModel.h"

#include <algorithm>
#include <cassert>

#include "cards/model/Shuffle.h"

namespace klondike::model {

namespace {

// Ranks run from 1 to 13. AutoMove relies on both ends: aces have returned before it builds a card
// of rank - 1, and kings take another branch than the one that builds rank + 1.
constexpr int kKing = 13;
constexpr int kAce = 1;

bool SameColour(Card a, Card b) { return a.IsRed() == b.IsRed(); }

}  // namespace

std::string Move::Name() const {
  switch (kind) {
    case MoveKind::Turn:
      return "turn";
    case MoveKind::Restack:
      return "restack";
    case MoveKind::ToSuit:
      return card.Name() + " suit";
    case MoveKind::ToLine:
      return card.Name() + " line " + std::to_string(line);
    case MoveKind::ToCard:
      return card.Name() + " on " + target.Name();
    case MoveKind::FlyHome:
      return card.Name() + " home";
  }
  // Reached for a kind outside the enum. Parse finds no space in this text and returns none for
  // it.
  return "?";
}

// Checks the shape of the text, not whether the move is legal; KeptMove adds that. For "H7 on S8"
// the first space splits off H7, and the target name starts after the three characters of "on ".
std::optional<Move> Move::Parse(std::string_view name) {
  if (name == "turn") return Turn();
  if (name == "restack") return Restack();
  const std::size_t space = name.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::optional<Card> card = Card::FromName(name.substr(0, space));
  if (!card) return std::nullopt;
  const std::string_view rest = name.substr(space + 1);
  if (rest == "suit") return ToSuit(*card);
  if (rest == "home") return FlyHome(*card);
  // The size of 6 is the five characters of "line " plus one digit, and testing it first keeps
  // rest[5] in range. With seven lines '0' to '6' pass and '7' does not.
  if (rest.size() == 6 && rest.starts_with("line ") && rest[5] >= '0' && rest[5] < '0' + kLines)
    return ToLine(*card, rest[5] - '0');
  if (rest.starts_with("on ")) {
    const std::optional<Card> onto = Card::FromName(rest.substr(3));
    if (onto) return ToCard(*card, *onto);
  }
  return std::nullopt;
}

std::array<Card, cards::kDeckSize> GeneratedDeck() { return cards::GeneratedDeck(); }

// One unknown name rejects the whole list, so a result has as many cards as there were names. An
// empty list gives an empty vector, not none.
std::optional<std::vector<Card>> CardsFromNames(std::span<const std::string> names) {
  std::vector<Card> out;
  out.reserve(names.size());
  for (const std::string& name : names) {
    const std::optional<Card> c = Card::FromName(name);
    if (!c) return std::nullopt;
    out.push_back(*c);
  }
  return out;
}

// --- set-up ---

State State::Deal(std::span<const Card> deck, Mode mode) {
  State s(mode);
  std::vector<Card> rest(deck.begin(), deck.end());
  // Pass i skips the lines before i, so line k ends up with k + 1 cards: 7 + 6 + ... + 1 = 28,
  // which leaves 24 of a 52-card deck. A short deck ends the deal early instead of taking from an
  // empty vector.
  for (int i = 0; i < kLines; ++i)
    for (int j = i; j < kLines && !rest.empty(); ++j) {
      s.lines_[static_cast<std::size_t>(j)].PushBack(rest.back());
      rest.pop_back();
    }
  // The order is kept, so the card the deal would have taken next is the first one Turn takes.
  // Stock cards keep zero flags, which read as Place::None, face down and not last.
  for (const Card c : rest) s.stock_.PushBack(c);
  for (const Line& l : s.lines_)
    for (int d = 0; d < l.size(); ++d) {
      s.SetPlace(l[d], Place::Line);
      // The cards under the top keep both flags clear until Refresh uncovers them.
      if (d + 1 == l.size()) {
        s.SetFront(l[d], true);
        s.SetLast(l[d], true);
      }
    }
  return s;
}

// The caller must list each card once and stay within the pile capacities. Flags are stored per
// card, so a second copy of a card would overwrite the flags of the first.
State State::Build(Mode mode, const std::array<std::vector<Card>, kLines>& lines,
                   const std::array<int, kLines>& faceDown, const std::vector<Card>& stock,
                   const std::vector<Card>& waste, const std::array<int, kSuits>& foundations) {
  State s(mode);
  for (int k = 0; k < kLines; ++k) {
    const auto& cardsOf = lines[static_cast<std::size_t>(k)];
    for (std::size_t d = 0; d < cardsOf.size(); ++d) {
      const Card c = cardsOf[d];
      s.lines_[static_cast<std::size_t>(k)].PushBack(c);
      s.SetPlace(c, Place::Line);
      // With faceDown 2 in a line of five, indexes 0 and 1 lie face down and 2 to 4 face up.
      s.SetFront(c, static_cast<int>(d) >= faceDown[static_cast<std::size_t>(k)]);
      s.SetLast(c, d + 1 == cardsOf.size());
    }
  }
  for (const Card c : stock) s.stock_.PushBack(c);
  for (std::size_t i = 0; i < waste.size(); ++i) {
    s.waste_.PushBack(waste[i]);
    s.SetPlace(waste[i], Place::Deck);
    s.SetFront(waste[i], true);
    // The waste has its top at index 0, so the flag goes to the first element here and not to the
    // final one as in a line.
    s.SetLast(waste[i], i == 0);
  }
  for (int m = 0; m < kSuits; ++m)
    for (int r = 1; r <= foundations[static_cast<std::size_t>(m)]; ++r) {
      const Card c(m, r);
      s.suits_[static_cast<std::size_t>(m)].PushBack(c);
      s.SetPlace(c, Place::Suit);
      s.SetFront(c, true);
      s.SetLast(c, r == foundations[static_cast<std::size_t>(m)]);
    }
  return s;
}

std::optional<State> State::FromPiles(Mode mode, const std::array<std::vector<Card>, kLines>& lines,
                                      const std::array<std::vector<Card>, kSuits>& foundations,
                                      const std::vector<Card>& stock, const std::vector<Card>& waste) {
  State s(mode);
  const auto fill = [](auto& pile, const std::vector<Card>& cardsOf) {
    // PushBack has no bounds check, so the size is tested before the first card goes in: 19 for a
    // line, 13 for a foundation, 24 for stock or waste.
    if (cardsOf.size() > static_cast<std::size_t>(pile.kCapacity)) return false;
    for (const Card c : cardsOf) pile.PushBack(c);
    return true;
  };
  for (int k = 0; k < kLines; ++k)
    if (!fill(s.lines_[static_cast<std::size_t>(k)], lines[static_cast<std::size_t>(k)])) return std::nullopt;
  for (int m = 0; m < kSuits; ++m)
    if (!fill(s.suits_[static_cast<std::size_t>(m)], foundations[static_cast<std::size_t>(m)]))
      return std::nullopt;
  if (!fill(s.stock_, stock) || !fill(s.waste_, waste)) return std::nullopt;
  return s;
}

// --- rules ---

bool State::CheckLineStackable(int n) const {
  // The range test comes first so that an index taken from a drop hit cannot read past the array.
  return n >= 0 && n < kLines && lines_[static_cast<std::size_t>(n)].empty();
}

// The target's place flag picks the rule, so a card in the stock or the waste accepts nothing.
// Whether the target is uncovered is not tested here; Drop, DropByCover and LegalMoves ask
// last(target) themselves.
bool State::CheckCardStackable(Card select, Card target) const {
  switch (place(target)) {
    case Place::Suit:
      // A foundation takes one card at a time, so last(select) keeps out a card with others on it.
      // H5 goes onto H4, as 5 - 1 = 4.
      return select.Suit() == target.Suit() && last(select) && select.Rank() - 1 == target.Rank();
    case Place::Line:
      // A red 9 goes onto a black 10, as 9 + 1 = 10. last(select) is not asked, because a card
      // moves between lines together with the cards on it.
      return !SameColour(select, target) && select.Rank() != kKing && select.Rank() + 1 == target.Rank();
    default:
      return false;
  }
}

std::optional<Move> State::Drop(Card select, std::span<const DropHit> hits) const {
  bool suitFound = false, lineFound = false, cardFound = false;
  int lineIndex = 0;
  Card target{};
  for (const DropHit& hit : hits) {
    switch (hit.kind) {
      case DropHit::Kind::Suit:
        // The bare slot serves aces; a higher card reaches a foundation through a Card hit on its
        // top.
        if (select.Rank() == kAce && select.Suit() == hit.index) suitFound = true;
        break;
      case DropHit::Kind::Line:
        if (select.Rank() == kKing && CheckLineStackable(hit.index)) {
          lineFound = true;
          lineIndex = hit.index;
        }
        break;
      case DropHit::Kind::Card:
        if (hit.card != select && last(hit.card) && CheckCardStackable(select, hit.card)) {
          cardFound = true;
          target = hit.card;
        }
        break;
    }
  }
  if (suitFound) return Move::ToSuit(select);
  if (lineFound) return Move::ToLine(select, lineIndex);
  if (cardFound) return Move::ToCard(select, target);
  return std::nullopt;
}

std::optional<Move> State::DropByCover(Card select, std::span<const PileCover> covers) const {
  const int own = PileOf(select);
  std::optional<Move> best;
  float bestArea = 0;
  for (const PileCover& cover : covers) {
    // bestArea rises only when a pile accepts the card, so a larger cover that refuses does not
    // shut out a smaller one. Covers of 30 (refuses), 20 and 20 (both accept) give the first 20.
    // Starting from 0 also drops covers with no area.
    if (cover.pile == own || cover.area <= bestArea) continue;
    std::optional<Move> move;
    if (cover.pile < kLines) {
      const Line& l = line(cover.pile);
      if (l.empty()) {
        if (select.Rank() == kKing) move = Move::ToLine(select, cover.pile);
      } else if (last(l.back()) && CheckCardStackable(select, l.back())) {
        move = Move::ToCard(select, l.back());
      }
    } else if (cover.pile < kWaste) {
      // Ids 7 to 10 less kFirstSuit give suits 0 to 3, so pile 8 is the diamonds slot. Waste and
      // stock ids enter neither branch and yield no move.
      const Foundation& f = foundation(cover.pile - kFirstSuit);
      if (f.empty()) {
        if (select.Rank() == kAce && select.Suit() == cover.pile - kFirstSuit) move = Move::ToSuit(select);
      } else if (last(f.back()) && CheckCardStackable(select, f.back())) {
        move = Move::ToCard(select, f.back());
      }
    }
    if (!move) continue;
    best = move;
    bestArea = cover.area;
  }
  return best;
}

std::optional<Move> State::AutoMove(Card select) const {
  if (select.Rank() == kAce) return Move::ToSuit(select);
  const Card below(select.Suit(), select.Rank() - 1);
  // A card with others on it skips the foundations but can still go to a line with its run.
  if (last(select))
    for (const Foundation& f : suits_)
      if (!f.empty() && f.back() == below) return Move::ToCard(select, f.back());
  if (select.Rank() < kKing) {
    // Black cards look for diamonds then hearts, red cards for spades then clubs.
    const int first = select.IsRed() ? 0 : 1, second = select.IsRed() ? 2 : 3;
    // For C6 these are D7 and H7. The lines form the outer loop below, so the lowest matching line
    // wins whichever of the two cards tops it.
    const Card candidates[2] = {Card(first, select.Rank() + 1), Card(second, select.Rank() + 1)};
    for (const Line& l : lines_) {
      if (l.empty()) continue;
      for (const Card c : candidates)
        if (l.back() == c) return Move::ToCard(select, c);
    }
  } else {
    for (int k = 0; k < kLines; ++k)
      if (lines_[static_cast<std::size_t>(k)].empty()) return Move::ToLine(select, k);
  }
  return std::nullopt;
}

bool State::CheckClear() const {
  for (const Line& l : lines_)
    for (const Card c : l.cards())
      if (!front(c)) return false;
  // In the hard game one card in the stock and none in the waste passes, one in each does not. The
  // easy game ignores both piles.
  return mode_ != Mode::Hard || stock_.size() + waste_.size() < 2;
}

int State::TurnCount() const {
  if (stock_.empty()) return 0;
  // A hard-mode stock with two cards left turns two.
  return mode_ == Mode::Easy ? 1 : std::min(3, stock_.size());
}

std::optional<Card> State::WasteTop() const {
  // The last flag is needed as well as the position, so after FromPiles the waste offers nothing
  // until the caller sets that flag.
  if (waste_.empty() || !last(waste_.front())) return std::nullopt;
  return waste_.front();
}

bool State::CanTake(Card c) const {
  switch (place(c)) {
    case Place::Deck:
      // An empty optional equals no card, so an empty waste answers false.
      return WasteTop() == c;
    case Place::Suit: {
      const Foundation& f = suits_[static_cast<std::size_t>(c.Suit())];
      return !f.empty() && f.back() == c;
    }
    case Place::Line:
      return front(c) && PileOf(c) < kLines;
    case Place::None:
      return false;
  }
  return false;
}

std::optional<Move> State::KeptMove(std::string_view action) const {
  const std::optional<Move> move = Move::Parse(action);
  if (!move || move->kind == MoveKind::FlyHome) return std::nullopt;
  std::vector<Move> legal;
  LegalMoves(legal);
  if (std::find(legal.begin(), legal.end(), *move) != legal.end()) return move;
  const Foundation& f = foundation(move->card.Suit());
  // LegalMoves lists a card above an ace as ToCard onto the foundation's top, so its ToSuit form
  // is not found above. "H5 suit" passes here when H4 tops the hearts and H5 on H4 is listed, and
  // it is returned in its ToSuit form.
  if (move->kind != MoveKind::ToSuit || move->card.Rank() == 1 || f.empty() ||
      std::find(legal.begin(), legal.end(), Move::ToCard(move->card, f.back())) == legal.end())
    return std::nullopt;
  return move;
}

void State::LegalMoves(std::vector<Move>& out) const {
  out.clear();
  if (!stock_.empty()) out.push_back(Move::Turn());
  if (stock_.empty() && !waste_.empty()) out.push_back(Move::Restack());
  std::array<Card, 52> takeable{};
  int n = 0;
  if (const std::optional<Card> top = WasteTop()) takeable[static_cast<std::size_t>(n++)] = *top;
  // Foundation tops are candidates too, so a card can come back down onto a line.
  for (const Foundation& f : suits_)
    if (!f.empty()) takeable[static_cast<std::size_t>(n++)] = f.back();
  for (const Line& l : lines_)
    for (const Card c : l.cards())
      if (front(c)) takeable[static_cast<std::size_t>(n++)] = c;
  for (int i = 0; i < n; ++i) {
    const Card c = takeable[static_cast<std::size_t>(i)];
    // An ace that tops its foundation is among the candidates, but sending it to its slot again
    // would change nothing.
    if (c.Rank() == kAce && place(c) != Place::Suit) out.push_back(Move::ToSuit(c));
    if (c.Rank() == kKing) {
      // A king that already lies alone at the bottom of a line has nowhere new to go.
      const int from = PileOf(c);
      // A king in the waste gives 11 and one on a foundation 7 to 10, so from is tested before it
      // indexes a line.
      const bool bottom = from < kLines && lines_[static_cast<std::size_t>(from)][0] == c;
      if (!bottom)
        for (int k = 0; k < kLines; ++k)
          if (CheckLineStackable(k)) out.push_back(Move::ToLine(c, k));
    }
    for (const Foundation& f : suits_)
      if (!f.empty() && f.back() != c && last(f.back()) && CheckCardStackable(c, f.back()))
        out.push_back(Move::ToCard(c, f.back()));
    for (const Line& l : lines_)
      if (!l.empty() && l.back() != c && last(l.back()) && CheckCardStackable(c, l.back()))
        out.push_back(Move::ToCard(c, l.back()));
  }
}

// FlyHome leaves a card in two piles. The search order then decides: a card flown from a line
// still reports that line, one flown from the waste reports its foundation.
int State::PileOf(Card c) const {
  for (int k = 0; k < kLines; ++k)
    if (lines_[static_cast<std::size_t>(k)].Find(c) >= 0) return k;
  for (int m = 0; m < kSuits; ++m)
    if (suits_[static_cast<std::size_t>(m)].Find(c) >= 0) return kFirstSuit + m;
  if (waste_.Find(c) >= 0) return kWaste;
  if (stock_.Find(c) >= 0) return kStock;
  return kNoPile;
}

// --- moves ---

void State::Touch(Undo& u, Card c) const {
  // Call this before changing a card's flags, as it saves the current value. A restack of a full
  // waste touches 24 cards and fills the record exactly.
  assert(u.touched < Undo::kMaxTouched);
  u.touchedCard[u.touched] = static_cast<std::uint8_t>(c.Code());
  u.flagsBefore[u.touched] = flags_[Index(c)];
  ++u.touched;
}

// Takes ids 0 to 10, lines and then foundations; id 8 becomes suit 1.
void State::PushTo(int pile, Card c) {
  if (pile < kLines) lines_[static_cast<std::size_t>(pile)].PushBack(c);
  else suits_[static_cast<std::size_t>(pile - kFirstSuit)].PushBack(c);
}

// Undoes one PushTo. The pile must hold a card, since back() reads the slot at size - 1.
Card State::TakeBackFrom(int pile) {
  Card c;
  if (pile < kLines) {
    Line& l = lines_[static_cast<std::size_t>(pile)];
    c = l.back();
    l.PopBack();
  } else {
    Foundation& f = suits_[static_cast<std::size_t>(pile - kFirstSuit)];
    c = f.back();
    f.PopBack();
  }
  return c;
}

// The place flag tells which kind of pile to search, so it has to be right before the call. If the
// card is not found, count stays 0 and the piles are unchanged.
void State::Refresh(Undo& u, Card c, int to, Place destPlace) {
  u.to = static_cast<std::uint8_t>(to);
  switch (place(c)) {
    case Place::Deck: {
      const int at = waste_.Find(c);
      if (at < 0) return;
      waste_.Erase(at);
      PushTo(to, c);
      Touch(u, c);
      SetPlace(c, destPlace);
      // The next waste card becomes the top; without the flag WasteTop would return none.
      if (!waste_.empty()) {
        Touch(u, waste_.front());
        SetLast(waste_.front(), true);
      }
      u.from = kWaste;
      u.at = static_cast<std::uint8_t>(at);
      u.count = 1;
      return;
    }
    case Place::Suit:
      for (int m = 0; m < kSuits; ++m) {
        Foundation& from = suits_[static_cast<std::size_t>(m)];
        const int at = from.Find(c);
        if (at < 0) continue;
        from.Erase(at);
        PushTo(to, c);
        Touch(u, c);
        SetPlace(c, destPlace);
        // The uncovered foundation card must be marked last again, or the rule checks would refuse
        // the next card of its suit.
        if (!from.empty()) {
          Touch(u, from.back());
          SetLast(from.back(), true);
        }
        u.from = static_cast<std::uint8_t>(kFirstSuit + m);
        u.at = static_cast<std::uint8_t>(at);
        u.count = 1;
        return;
      }
      return;
    case Place::Line:
      for (int k = 0; k < kLines; ++k) {
        Line& from = lines_[static_cast<std::size_t>(k)];
        const int j = from.Find(c);
        if (j < 0) continue;
        // The card left uncovered is turned up and becomes takeable. Its old flags are saved
        // first, so Revert can turn it face down again. At j == 0 the line is left empty.
        if (j > 0) {
          const Card below = from[j - 1];
          Touch(u, below);
          SetFront(below, true);
          SetLast(below, true);
        }
        // The run is copied out first because Truncate blanks the slots it drops. In a line of six
        // with c at index 4, count is 2, and of the two cards moved the one from index 5 is marked
        // last.
        std::array<Card, kLineCapacity> moved{};
        const int count = from.size() - j;
        const Card top = from.back();
        for (int i = 0; i < count; ++i) {
          const Card m = from[j + i];
          moved[static_cast<std::size_t>(i)] = m;
          Touch(u, m);
          SetPlace(m, destPlace);
          SetLast(m, m == top);
        }
        from.Truncate(j);
        for (int i = 0; i < count; ++i) PushTo(to, moved[static_cast<std::size_t>(i)]);
        u.from = static_cast<std::uint8_t>(k);
        u.at = static_cast<std::uint8_t>(j);
        u.count = static_cast<std::uint8_t>(count);
        return;
      }
      return;
    case Place::None:
      return;
  }
}

// When no card can move, the record comes back with count 0, and Revert then leaves the piles
// alone.
Undo State::Apply(const Move& move) {
  Undo u;
  u.move = move;
  switch (move.kind) {
    case MoveKind::Turn: {
      const int turns = TurnCount();
      if (turns == 0) return u;
      if (!waste_.empty()) {
        Touch(u, waste_.front());
        SetLast(waste_.front(), false);
      }
      // Each card goes in at the front, so the one drawn last ends on top and gets the last flag
      // at n == 0. A stock ending a, b, c turned by three gives a waste that begins a, b, c.
      for (int n = turns - 1; n >= 0; --n) {
        const Card c = stock_.back();
        waste_.Insert(0, c);
        stock_.PopBack();
        Touch(u, c);
        SetPlace(c, Place::Deck);
        SetFront(c, true);
        SetLast(c, n == 0);
      }
      u.from = kStock;
      u.to = kWaste;
      u.count = static_cast<std::uint8_t>(turns);
      return u;
    }
    case MoveKind::Restack: {
      // The waste goes back only onto an empty stock; the table ignores the press otherwise.
      if (!stock_.empty() || waste_.empty()) return u;
      // Going from the top down makes the waste's top the deepest stock card, so the next pass
      // turns the cards in the same order as before.
      for (const Card c : waste_.cards()) {
        stock_.PushBack(c);
        Touch(u, c);
        flags_[Index(c)] = 0;
      }
      u.count = static_cast<std::uint8_t>(waste_.size());
      waste_.Clear();
      u.from = kWaste;
      u.to = kStock;
      return u;
    }
    case MoveKind::ToSuit:
      Refresh(u, move.card, kFirstSuit + move.card.Suit(), Place::Suit);
      return u;
    case MoveKind::ToLine:
      // This also stops a Move that still has its default line of -1.
      if (move.line < 0 || move.line >= kLines) return u;
      Refresh(u, move.card, move.line, Place::Line);
      return u;
    case MoveKind::ToCard: {
      const Card t = move.target;
      if (place(t) == Place::Suit) {
        Refresh(u, move.card, kFirstSuit + move.card.Suit(), Place::Suit);
        Touch(u, t);
        SetLast(t, false);
      } else if (place(t) == Place::Line) {
        for (int k = 0; k < kLines; ++k) {
          Line& lc = lines_[static_cast<std::size_t>(k)];
          if (lc.Find(t) < 0) continue;
          Refresh(u, move.card, k, Place::Line);
          // The card that now tops the line is the one that may be taken.
          if (!lc.empty()) {
            // A card from the waste or a foundation needs this, since Refresh sets the last flag
            // of moved cards only when they come from a line.
            Touch(u, lc.back());
            SetLast(lc.back(), true);
          }
          // The target is covered now, so it must stop accepting cards.
          Touch(u, t);
          SetLast(t, false);
          break;
        }
      }
      return u;
    }
    case MoveKind::FlyHome: {
      const Card c = move.card;
      // A card already on its foundation or still in the stock stays where it is.
      if (place(c) == Place::Suit || place(c) == Place::None) return u;
      Touch(u, c);
      // The card is not erased from its old pile, so Revert has just the foundation to pop.
      suits_[static_cast<std::size_t>(c.Suit())].PushBack(c);
      SetLast(c, false);
      SetPlace(c, Place::Suit);
      u.to = static_cast<std::uint8_t>(kFirstSuit + c.Suit());
      u.count = 1;
      return u;
    }
  }
  return u;
}

// Records must be reverted newest first, because the cards are taken back from the tops where that
// move left them.
void State::Revert(const Undo& u) {
  switch (u.move.kind) {
    case MoveKind::Turn:
      // The front goes back first, the reverse of drawing: a, then b, then c, so c is again the
      // next card to turn.
      for (int i = 0; i < u.count; ++i) {
        stock_.PushBack(waste_.front());
        waste_.Erase(0);
      }
      break;
    case MoveKind::Restack:
      for (int i = 0; i < u.count; ++i) waste_.PushBack(stock_[i]);
      // A count of 0 means the restack was refused, perhaps because the stock held cards, and
      // those must stay.
      if (u.count) stock_.Clear();
      break;
    case MoveKind::FlyHome:
      if (u.count) suits_[static_cast<std::size_t>(u.to - kFirstSuit)].PopBack();
      break;
    default:
      if (u.count == 0) break;
      // The waste is id 11 and would also pass the test for kFirstSuit or above, so it is tested
      // first.
      if (u.from == kWaste) {
        waste_.Insert(u.at, TakeBackFrom(u.to));
      } else if (u.from >= kFirstSuit) {
        suits_[static_cast<std::size_t>(u.from - kFirstSuit)].Insert(u.at, TakeBackFrom(u.to));
      } else {
        std::array<Card, kLineCapacity> moved{};
        // Cards come off top first, so the array is filled from its end to put the run back in its
        // old order.
        for (int i = u.count - 1; i >= 0; --i) moved[static_cast<std::size_t>(i)] = TakeBackFrom(u.to);
        Line& from = lines_[u.from];
        for (int i = 0; i < u.count; ++i) from.PushBack(moved[static_cast<std::size_t>(i)]);
      }
      break;
  }
  // A card can be saved twice in one move, as the top of a moved run is in ToCard. Going backwards
  // writes the older value last, which is the one from before the move.
  for (int i = u.touched - 1; i >= 0; --i)
    flags_[u.touchedCard[static_cast<std::size_t>(i)]] = u.flagsBefore[static_cast<std::size_t>(i)];
}

std::uint64_t State::Hash() const {
  // FNV-1a over the whole value: every pile with its size and the flags.
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](std::uint8_t b) {
    h ^= b;
    h *= 1099511628211ull;
  };
  mix(static_cast<std::uint8_t>(mode_));
  const auto pile = [&](std::span<const Card> cs) {
    // The size goes in ahead of the cards so that the split between neighbouring piles counts: A
    // and B in two piles feed 1, A, 1, B, but both in the first feed 2, A, B, 0.
    mix(static_cast<std::uint8_t>(cs.size()));
    for (const Card c : cs) mix(static_cast<std::uint8_t>(c.Code()));
  };
  for (const Line& l : lines_) pile(l.cards());
  for (const Foundation& f : suits_) pile(f.cards());
  pile(stock_.cards());
  pile(waste_.cards());
  // Equal piles can still differ in which cards lie face up. Flags are stored by card code, so the
  // position in this run tells whose flags they are.
  for (const std::uint8_t f : flags_) mix(f);
  return h;
}

}  // namespace klondike::model
