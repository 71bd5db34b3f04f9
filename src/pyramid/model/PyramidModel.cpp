/*
 * Holds the rules of the game as plain values: dealing, finding out what a tap does, and playing
 * moves forwards and back. Click, TurnMove and RestackMove change nothing; they return a Move that
 * carries the places, the uncovered positions and the earlier selection. Apply and Undo trust
 * those records without checking them again, so a move must be applied to the state it was made
 * from and undone in reverse order. The stock is drawn from its back, while the beside and waste
 * lists have their top card at the front. ParseMove rebuilds such moves from saved text by asking
 * the same queries.
 */
#include "pyramid/model/PyramidModel.h"

#include <algorithm>
#include <cassert>
#include <charconv>

namespace pyramid::model {
namespace {

template <typename List>
void EraseAt(List& list, std::size_t index) {
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}

template <typename List, typename Value>
void InsertAt(List& list, std::size_t index, Value value) {
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(value));
}

// Two places in one list, where taking the first away moves the second.
bool SameList(const Place& a, const Place& b) {
  return a.pile == b.pile && (a.pile != Pile::Row || a.row == b.row);
}

// Mixes one 64-bit word at a time. A multiplication carries changes only towards the high bits, so
// the shift folds them back into the low ones.
struct Hasher {
  std::uint64_t h = 0xcbf29ce484222325ull;
  void Add(std::uint64_t v) {
    h ^= v;
    h *= 0x100000001b3ull;
    h ^= h >> 29;
  }
  void Add(const std::vector<Card>& list) {
    // The length goes in first, so that a card moving from the end of one list to the start of the
    // next changes the hash.
    Add(list.size());
    for (Card c : list) Add(static_cast<std::uint64_t>(c.Code()));
  }
};

void AppendNames(std::string& out, const std::vector<Card>& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += ' ';
    out += list[i].Name();
  }
}

}  // namespace

int ValueOf(std::string_view rank) {
  if (rank == "A") return 1;
  if (rank == "J") return 11;
  if (rank == "Q") return 12;
  if (rank == "K") return 13;
  int value = 0;
  const char* end = rank.data() + rank.size();
  const auto [at, error] = std::from_chars(rank.data(), end, value);
  // The whole text must be a number: "10" gives 10, while "7x" and an empty rank give 0.
  if (error != std::errc() || at != end) return 0;
  return value;
}

std::string Move::Text() const {
  switch (kind) {
    case MoveKind::King:
      return "king " + card.Name();
    case MoveKind::Select:
      return "select " + card.Name();
    case MoveKind::Deselect:
      return "deselect " + card.Name();
    case MoveKind::Pair:
      // The chosen card comes before the tapped one, the order in which ParseMove reads them back.
      return "pair " + partner.Name() + " " + card.Name();
    case MoveKind::Turn:
      return "turn";
    case MoveKind::Restack:
      return "restack";
  }
  return "?";
}

// --- the deal ---

State State::Deal(const std::vector<Card>& deck, Difficulty difficulty) {
  assert(deck.size() >= static_cast<std::size_t>(kPyramidCards));
  State s;
  s.roundTimes = RoundLimit(difficulty);
  std::vector<Card> rest = deck;
  // Each pass starts one row lower: the first gives a card to all seven rows, the last only to row
  // 6. Row j so ends with j + 1 cards, 28 in all, and a deck of 52 leaves 24 for the stock. A
  // card's column is the row's size before it is added, and only the last row is dealt face up.
  for (int i = 0; i < kRows; ++i)
    for (int j = i; j < kRows; ++j) {
      auto& row = s.rows[static_cast<std::size_t>(j)];
      row.push_back({rest.back(), static_cast<std::uint8_t>(row.size()), j == kRows - 1});
      rest.pop_back();
    }
  s.stock = std::move(rest);
  return s;
}

std::optional<State> State::Deal(const std::vector<std::string>& deck, Difficulty difficulty) {
  std::vector<Card> cards;
  for (const std::string& name : deck) {
    const std::optional<Card> c = Card::FromName(name);
    if (!c) return std::nullopt;
    cards.push_back(*c);
  }
  if (cards.size() < static_cast<std::size_t>(kPyramidCards)) return std::nullopt;
  return Deal(cards, difficulty);
}

// --- queries ---

bool State::Cleared() const {
  return std::all_of(rows.begin(), rows.end(), [](const auto& row) { return row.empty(); });
}

// The index is the card's position in its list now, while the column is the one it was dealt to
// and does not shift when neighbours leave. The first match wins, so each card is expected once; a
// card found nowhere gives a default Place.
Place State::Find(Card c) const {
  for (std::size_t k = 0; k < rows.size(); ++k)
    for (std::size_t i = 0; i < rows[k].size(); ++i)
      if (rows[k][i].card == c)
        return {Pile::Row, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(k), rows[k][i].column};
  const auto in = [c](const std::vector<Card>& list, Pile pile) -> std::optional<Place> {
    const auto at = std::find(list.begin(), list.end(), c);
    if (at == list.end()) return std::nullopt;
    return Place{pile, static_cast<std::uint8_t>(at - list.begin())};
  };
  if (auto p = in(stock, Pile::Stock)) return *p;
  if (auto p = in(beside, Pile::Beside)) return *p;
  if (auto p = in(waste, Pile::Waste)) return *p;
  return {};
}

// The card at column c rests under columns c and c + 1 of the next row: row 2, column 1 is covered
// while row 3 still holds column 1 or 2. The last row is never covered.
bool State::Covered(int row, int column) const {
  if (row + 1 >= kRows) return false;
  for (const RowCard& below : rows[static_cast<std::size_t>(row + 1)])
    if (below.column == column || below.column == column + 1) return true;
  return false;
}

bool State::FaceUp(Card c) const {
  const Place p = Find(c);
  switch (p.pile) {
    case Pile::Row:
      return rows[p.row][p.index].front;
    case Pile::Beside:
    case Pile::Waste:
      return true;
    default:
      return false;
  }
}

// Stricter than FaceUp: a waste card below the top is face up, yet only index 0 of the beside and
// waste lists can be tapped.
bool State::Reachable(Card c) const {
  const Place p = Find(c);
  switch (p.pile) {
    case Pile::Row:
      return rows[p.row][p.index].front;
    case Pile::Beside:
    case Pile::Waste:
      return p.index == 0;
    default:
      return false;
  }
}

std::vector<Card> State::ReachableCards() const {
  std::vector<Card> out;
  for (const auto& row : rows)
    for (const RowCard& rc : row)
      if (rc.front) out.push_back(rc.card);
  if (!beside.empty()) out.push_back(beside.front());
  if (!waste.empty()) out.push_back(waste.front());
  return out;
}

// Works out the result of a removal before it happens: the cards are still in their rows, and the
// given places are treated as empty. Taking columns 2 and 3 of row 6, for example, sets the bit
// for row 5, column 2.
std::uint32_t State::UncoveredBy(Place gone, Place alsoGone) const {
  const auto isGone = [&](int row, int column) {
    for (const Place& p : {gone, alsoGone})
      if (p.pile == Pile::Row && p.row == row && p.column == column) return true;
    return false;
  };
  std::uint32_t turned = 0;
  for (int k = 0; k + 1 < kRows; ++k)
    for (const RowCard& rc : rows[static_cast<std::size_t>(k)]) {
      // Cards already face up are left out, so that undoing the move turns down just the cards it
      // turned up.
      if (rc.front) continue;
      bool covered = false;
      for (const RowCard& below : rows[static_cast<std::size_t>(k + 1)])
        if ((below.column == rc.column || below.column == rc.column + 1) && !isGone(k + 1, below.column))
          covered = true;
      if (!covered) turned |= 1u << PositionOf(k, rc.column);
    }
  return turned;
}

// --- moves ---

std::optional<Move> State::Click(Card c) const {
  if (!Reachable(c)) return std::nullopt;
  Move m;
  m.card = c;
  m.selectedBefore = selected;
  // The order of the tests decides the move: a tap on the chosen card always deselects, a king
  // goes alone whatever is chosen, and only then is a pair tried. Anything else becomes the new
  // choice.
  if (selected == c) {
    m.kind = MoveKind::Deselect;
    return m;
  }
  m.cardAt = Find(c);
  if (IsKing(c)) {
    m.kind = MoveKind::King;
    m.uncovered = UncoveredBy(m.cardAt);
    return m;
  }
  if (selected && MakeThirteen(*selected, c)) {
    m.kind = MoveKind::Pair;
    m.partner = *selected;
    m.partnerAt = Find(*selected);
    m.uncovered = UncoveredBy(m.partnerAt, m.cardAt);
    return m;
  }
  m.kind = MoveKind::Select;
  return m;
}

std::optional<Move> State::TurnMove() const {
  if (!CanTurn()) return std::nullopt;
  Move m;
  m.kind = MoveKind::Turn;
  m.card = stock.back();
  // Records whether the turn pushes a card onto the waste, which Undo could not tell from the
  // lists afterwards. The selection is not recorded because a turn leaves it alone.
  m.besideBefore = beside.empty() ? 0 : 1;
  return m;
}

std::optional<Move> State::RestackMove() const {
  if (!CanRestack()) return std::nullopt;
  Move m;
  m.kind = MoveKind::Restack;
  // Beside and waste are joined by a restack; this count is where Undo splits them again.
  m.besideBefore = static_cast<std::uint8_t>(beside.size());
  m.selectedBefore = selected;
  return m;
}

std::vector<Move> State::LegalMoves() const {
  std::vector<Move> out;
  for (Card c : ReachableCards())
    if (auto m = Click(c)) out.push_back(*m);
  if (auto m = TurnMove()) out.push_back(*m);
  if (auto m = RestackMove()) out.push_back(*m);
  return out;
}

void State::Take(const Place& at) {
  switch (at.pile) {
    case Pile::Row:
      EraseAt(rows[at.row], at.index);
      break;
    case Pile::Beside:
      EraseAt(beside, at.index);
      break;
    case Pile::Waste:
      EraseAt(waste, at.index);
      break;
    default:
      assert(false);
  }
}

void State::Put(const Place& at, Card c) {
  switch (at.pile) {
    case Pile::Row:
      // A card must be face up to be removed, so it comes back that way, in the column it was
      // dealt to.
      InsertAt(rows[at.row], at.index, RowCard{c, at.column, true});
      break;
    case Pile::Beside:
      InsertAt(beside, at.index, c);
      break;
    case Pile::Waste:
      InsertAt(waste, at.index, c);
      break;
    default:
      assert(false);
  }
}

// Positions are built from the row and the dealt column, so the mask stays valid whether the
// removed cards are in their rows or not.
void State::SetFront(std::uint32_t positions, bool front) {
  if (!positions) return;
  for (int k = 0; k < kRows; ++k)
    for (RowCard& rc : rows[static_cast<std::size_t>(k)])
      if (positions & (1u << PositionOf(k, rc.column))) rc.front = front;
}

void State::Apply(const Move& m) {
  switch (m.kind) {
    case MoveKind::King:
      Take(m.cardAt);
      SetFront(m.uncovered, true);
      break;
    case MoveKind::Pair:
      // The chosen card goes first; of two in one list the later one, so the other's index holds.
      if (SameList(m.partnerAt, m.cardAt) && m.cardAt.index > m.partnerAt.index) {
        Take(m.cardAt);
        Take(m.partnerAt);
      } else {
        Take(m.partnerAt);
        Take(m.cardAt);
      }
      SetFront(m.uncovered, true);
      selected.reset();
      break;
    case MoveKind::Select:
      selected = m.card;
      break;
    case MoveKind::Deselect:
      selected.reset();
      break;
    case MoveKind::Turn:
      // The old beside card has to leave first; after the turn-up, the front of the list would be
      // the new card.
      ApplyToWaste(m);
      ApplyTurnUp(m);
      break;
    case MoveKind::Restack: {
      // Beside before waste restores the drawing order. A stock of X Y Z is turned as Z, Y, X,
      // leaving X beside and Y Z on the waste; joined, they make X Y Z again, with Z next to be
      // drawn.
      std::vector<Card> next = beside;
      next.insert(next.end(), waste.begin(), waste.end());
      if (selected) {
        // A chosen card that goes back into the stock is no longer face up, so the choice is
        // dropped; one in the rows stays chosen. The lookup has to come before the lists are
        // cleared.
        const Pile p = Find(*selected).pile;
        if (p == Pile::Beside || p == Pile::Waste) selected.reset();
      }
      waste.clear();
      beside.clear();
      stock = std::move(next);
      ++roundCount;
      break;
    }
  }
}

void State::ApplyToWaste(const Move& turn) {
  assert(turn.kind == MoveKind::Turn);
  // Nothing lies beside the stock before the first turn, after a restack, or once that card has
  // been removed.
  if (!turn.besideBefore) return;
  waste.insert(waste.begin(), beside.front());
  beside.erase(beside.begin());
}

void State::ApplyTurnUp([[maybe_unused]] const Move& turn) {
  assert(turn.kind == MoveKind::Turn && !stock.empty());
  beside.insert(beside.begin(), stock.back());
  stock.pop_back();
}

void State::Undo(const Move& m) {
  switch (m.kind) {
    case MoveKind::King:
      // A king never touched the selection, so there is nothing of it to restore here.
      SetFront(m.uncovered, false);
      Put(m.cardAt, m.card);
      break;
    case MoveKind::Pair:
      SetFront(m.uncovered, false);
      // Puts the cards back in the reverse of the order Apply took them. With the partner at index
      // 2 and the tapped card at 4, index 2 is filled first, so that 4 again means the place it
      // was recorded for.
      if (SameList(m.partnerAt, m.cardAt) && m.cardAt.index > m.partnerAt.index) {
        Put(m.partnerAt, m.partner);
        Put(m.cardAt, m.card);
      } else {
        Put(m.cardAt, m.card);
        Put(m.partnerAt, m.partner);
      }
      selected = m.selectedBefore;
      break;
    case MoveKind::Select:
    case MoveKind::Deselect:
      selected = m.selectedBefore;
      break;
    case MoveKind::Turn:
      stock.push_back(beside.front());
      beside.erase(beside.begin());
      if (m.besideBefore) {
        beside.insert(beside.begin(), waste.front());
        waste.erase(waste.begin());
      }
      break;
    case MoveKind::Restack: {
      // With one card beside before the restack, a stock of X Y Z splits into X beside and Y Z on
      // the waste. This holds only once every later turn has been undone.
      const auto split = stock.begin() + m.besideBefore;
      beside.assign(stock.begin(), split);
      waste.assign(split, stock.end());
      stock.clear();
      --roundCount;
      selected = m.selectedBefore;
      break;
    }
  }
}

// --- identity ---

std::uint64_t State::Hash() const {
  Hasher h;
  for (const auto& row : rows) {
    h.Add(row.size());
    // The card's code, its column and its side sit in separate bits: a face-up card in column 3
    // adds 768 and 65536 to its code.
    for (const RowCard& rc : row)
      h.Add(static_cast<std::uint64_t>(rc.card.Code()) | std::uint64_t{rc.column} << 8 |
            std::uint64_t{rc.front} << 16);
  }
  h.Add(stock);
  h.Add(beside);
  h.Add(waste);
  h.Add(static_cast<std::uint64_t>(roundTimes) << 32 | static_cast<std::uint32_t>(roundCount));
  // The selection is part of the hash, so a caller that wants to compare tables regardless of it
  // must clear it first, as HintSearch::Begin does.
  h.Add(selected ? static_cast<std::uint64_t>(selected->Code()) : 0xffu);
  return h.h;
}

std::string State::Text() const {
  std::string out;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    out += "row ";
    out += std::to_string(k);
    out += ':';
    for (const RowCard& rc : rows[k]) {
      out += ' ';
      out += std::to_string(rc.column);
      // "3=S7" is a face-up card in column 3, and "3#S7" the same card face down.
      out += rc.front ? '=' : '#';
      out += rc.card.Name();
    }
    out += '\n';
  }
  out += "stock: ";
  AppendNames(out, stock);
  out += "\nbeside: ";
  AppendNames(out, beside);
  out += "\nwaste: ";
  AppendNames(out, waste);
  out += "\nround ";
  out += std::to_string(roundCount);
  out += " of ";
  out += std::to_string(roundTimes);
  out += ", selected ";
  out += selected ? selected->Name() : std::string("none");
  out += '\n';
  return out;
}

// --- saved actions ---

std::optional<Move> ParseMove(const State& s, std::string_view text) {
  const auto word = [&text]() {
    const auto space = text.find(' ');
    const std::string_view w = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    return w;
  };
  const std::string_view kind = word();
  if (kind == "turn" && text.empty()) return s.TurnMove();
  if (kind == "restack" && text.empty()) return s.RestackMove();
  if (kind == "king") {
    const std::optional<Card> c = Card::FromName(word());
    if (!c || !text.empty()) return std::nullopt;
    std::optional<Move> m = s.Click(*c);
    if (!m || m->kind != MoveKind::King) return std::nullopt;
    return m;
  }
  if (kind == "pair") {
    const std::optional<Card> chosen = Card::FromName(word());
    const std::optional<Card> tapped = Card::FromName(word());
    // The chosen card need only be face up, not reachable: it may have been chosen beside the
    // stock and then buried in the waste by later turns.
    if (!chosen || !tapped || !text.empty() || chosen == tapped || !s.FaceUp(*chosen)) return std::nullopt;
    State with = s;
    // The choice is made on a copy, so s stays as it is, and the move's selectedBefore is the
    // chosen card whatever s had selected.
    with.selected = *chosen;
    std::optional<Move> m = with.Click(*tapped);
    if (!m || m->kind != MoveKind::Pair) return std::nullopt;
    return m;
  }
  return std::nullopt;
}

}  // namespace pyramid::model
