/*
 * Deals a table, decides which moves the rules allow, and plays them or takes them back. A move
 * asked for by card gets its source and count from Find and its verdict from Check, while
 * LegalMoves and AutoMove build moves directly and test the same conditions themselves, so a
 * changed rule has to change in each of them. Apply and Revert mirror each other over Take and Put
 * and check nothing: they rely on the move fitting the present position. A foundation keeps just a
 * rank, from which Take rebuilds the card.
 */
#include "freecell/model/FreeCellModel.h"

#include <algorithm>
#include <charconv>

namespace freecell::model {

namespace {

// The classic deck's suit order is clubs, diamonds, hearts, spades; ours is S, D, C, H.
constexpr std::array<int, 4> kClassicSuit{2, 1, 3, 0};

std::size_t Index(int i) { return static_cast<std::size_t>(i); }

// The whole text has to be the number: "3" passes, while "3x", " 3" and an empty text fail. On
// failure `value` may already have been written, as with "3x", so read it only after true.
bool ParseNumber(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::vector<Card> ClassicDeck(std::uint32_t deal) {
  std::vector<Card> deck;
  deck.reserve(cards::kDeckSize);
  for (int rank = 1; rank <= 13; ++rank)
    for (int suit : kClassicSuit) deck.emplace_back(suit, rank);
  std::uint32_t state = deal;
  std::vector<Card> dealt;
  dealt.reserve(cards::kDeckSize);
  for (std::size_t left = deck.size(); left > 0; --left) {
    // The unsigned product wraps at 2^32, which leaves the low 31 bits right for the mask. Deal 1
    // gives 214013 + 2531011 = 2745024, shifted to 41, and 41 % 52 picks deck[41], the jack of
    // diamonds.
    state = (state * 214013u + 2531011u) & 0x7fffffffu;
    const std::size_t pick = (state >> 16) % left;
    // The last undealt card fills the gap, so the undealt cards stay in the first `left` - 1
    // places. Removing the card by shifting the rest down would give other deals for the same
    // numbers.
    std::swap(deck[pick], deck[left - 1]);
    dealt.push_back(deck[left - 1]);
  }
  return dealt;
}

std::string Move::Text() const {
  std::string text = card.Name();
  if (to == Spot::Foundation) return text.append(" home");
  text.append(to == Spot::Cell ? " to cell " : " on line ");
  return text.append(std::to_string(toIndex + 1));
}

State State::Deal(const std::vector<Card>& deck, Difficulty difficulty) {
  State s;
  s.cellCount = CellCount(difficulty);
  for (std::size_t i = 0; i < deck.size(); ++i) s.lines[i % kLines].push_back(deck[i]);
  return s;
}

State State::Classic(std::uint32_t deal, Difficulty difficulty) {
  return Deal(ClassicDeck(deal), difficulty);
}

std::optional<State> State::Deal(const std::vector<std::string>& deck, Difficulty difficulty) {
  std::vector<Card> cards;
  for (const std::string& name : deck) {
    const std::optional<Card> c = Card::FromName(name);
    if (!c) return std::nullopt;
    cards.push_back(*c);
  }
  return Deal(cards, difficulty);
}

bool State::Won() const {
  return std::all_of(foundations.begin(), foundations.end(), [](std::uint8_t r) { return r == 13; });
}

int State::FreeCells() const {
  int n = 0;
  // Counts up to `cellCount`, not the array's size: the cells beyond it are empty too and would
  // raise MaxRun in HARD.
  for (int i = 0; i < cellCount; ++i) n += !cells[Index(i)];
  return n;
}

int State::EmptyLines() const {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const auto& l) { return l.empty(); }));
}

int State::MaxRun(bool ontoEmptyLine) const {
  // An empty line that receives the run can't also serve as a stopover. With two free cells and
  // one empty line, six cards go onto a card (3 << 1) but three onto the empty line (3 << 0). The
  // clamp below keeps the shift from going negative when no line is empty, as LegalMoves asks for
  // both limits regardless.
  const int empty = EmptyLines() - (ontoEmptyLine ? 1 : 0);
  return (FreeCells() + 1) << std::max(empty, 0);
}

int State::OrderedRun(int line) const {
  const auto& l = lines[Index(line)];
  if (l.empty()) return 0;
  // `n` counts the cards in order so far; each turn tests the deepest of them against the card
  // beneath it. S9 H8 C7 with C7 on top gives 3.
  int n = 1;
  while (n < static_cast<int>(l.size()) && GoesOn(l[l.size() - Index(n)], l[l.size() - Index(n) - 1])) ++n;
  return n;
}

bool State::GoesOn(Card c, Card under) { return c.Rank() + 1 == under.Rank() && c.IsRed() != under.IsRed(); }

bool State::SafeHome(Card c) const {
  if (!GoesHome(c)) return false;
  // Just an ace could be laid on a two, and an ace can go home from wherever it is uncovered.
  if (c.Rank() <= 2) return true;
  // H5 is held back until S4 and C4 are both home, since either might still need H5 to lie on.
  // Card(suit, 1) serves merely to ask the suit's colour.
  for (int suit = 0; suit < kSuits; ++suit)
    if (Card(suit, 1).IsRed() != c.IsRed() && foundations[Index(suit)] < c.Rank() - 1) return false;
  return true;
}

std::optional<Card> State::Top(Spot spot, int index) const {
  if (spot == Spot::Line) {
    const auto& l = lines[Index(index)];
    return l.empty() ? std::nullopt : std::optional<Card>(l.back());
  }
  if (spot == Spot::Cell) return index < cellCount ? cells[Index(index)] : std::nullopt;
  return std::nullopt;
}

std::optional<State::Pick> State::Find(Card c) const {
  for (int i = 0; i < kLines; ++i) {
    const auto& l = lines[Index(i)];
    const auto at = std::find(l.begin(), l.end(), c);
    // The count includes the card itself and those on top of it: the fifth card of seven gives 3.
    // A card already home isn't found, so MoveTo refuses it.
    if (at != l.end()) return Pick{Spot::Line, i, static_cast<int>(l.end() - at)};
  }
  for (int i = 0; i < cellCount; ++i)
    if (cells[Index(i)] == c) return Pick{Spot::Cell, i, 1};
  return std::nullopt;
}

std::optional<Move> State::MoveTo(Card c, Spot to, int toIndex) const {
  const std::optional<Pick> from = Find(c);
  if (!from) return std::nullopt;
  // Only an ordered run moves as a unit.
  if (from->spot == Spot::Line && from->count > OrderedRun(from->index)) return std::nullopt;
  return Check(Move{from->spot, static_cast<std::uint8_t>(from->index), to,
                    static_cast<std::uint8_t>(toIndex), static_cast<std::uint8_t>(from->count), c});
}

std::optional<Move> State::Check(const Move& m) const {
  switch (m.to) {
    case Spot::Foundation:
      // Checks that the foundation asked for is the card's own, since GoesHome looks only at the
      // card's suit.
      if (m.count != 1 || m.toIndex != m.card.Suit() || !GoesHome(m.card)) return std::nullopt;
      return m;
    case Spot::Cell:
      if (m.count != 1 || m.toIndex >= cellCount || cells[m.toIndex]) return std::nullopt;
      if (m.from == Spot::Cell) return std::nullopt;  // cell to cell changes nothing
      return m;
    case Spot::Line: {
      if (m.toIndex >= kLines) return std::nullopt;
      if (m.from == Spot::Line && m.fromIndex == m.toIndex) return std::nullopt;
      const auto& target = lines[m.toIndex];
      if (!target.empty() && !GoesOn(m.card, target.back())) return std::nullopt;
      // An empty target is itself among the empty lines, so the smaller limit applies to it.
      if (m.count > MaxRun(target.empty())) return std::nullopt;
      return m;
    }
  }
  return std::nullopt;
}

// Each try goes through MoveTo, so the order of the loops is the order of preference and the
// leftmost fitting line wins. A card in a cell that fits nowhere else ends with none, because
// Check refuses cell to cell.
std::optional<Move> State::TapMove(Card c) const {
  if (auto m = MoveTo(c, Spot::Foundation, c.Suit())) return m;
  for (int i = 0; i < kLines; ++i)
    if (!lines[Index(i)].empty())
      if (auto m = MoveTo(c, Spot::Line, i)) return m;
  const std::optional<Pick> from = Find(c);
  // A card alone in its line gains nothing on another empty line.
  if (from &&
      !(from->spot == Spot::Line && from->count == static_cast<int>(lines[Index(from->index)].size())))
    for (int i = 0; i < kLines; ++i)
      if (lines[Index(i)].empty())
        if (auto m = MoveTo(c, Spot::Line, i)) return m;
  for (int i = 0; i < cellCount; ++i)
    if (auto m = MoveTo(c, Spot::Cell, i)) return m;
  return std::nullopt;
}

// Gives one move at a time. Playing it can uncover or free another card, so the solver applies the
// result and asks again until none comes back.
std::optional<Move> State::AutoMove() const {
  const auto home = [](Spot from, int index, Card c) {
    return Move{
        from, static_cast<std::uint8_t>(index), Spot::Foundation, static_cast<std::uint8_t>(c.Suit()), 1, c,
        true};
  };
  for (int i = 0; i < kLines; ++i)
    if (!lines[Index(i)].empty() && SafeHome(lines[Index(i)].back()))
      return home(Spot::Line, i, lines[Index(i)].back());
  for (int i = 0; i < cellCount; ++i)
    if (const auto c = cells[Index(i)]; c && SafeHome(*c)) return home(Spot::Cell, i, *c);
  return std::nullopt;
}

std::vector<Move> State::LegalMoves() const {
  std::vector<Move> out;
  const auto add = [&](Spot from, int fromIndex, int count, Card c, Spot to, int toIndex) {
    out.push_back(Move{from, static_cast<std::uint8_t>(fromIndex), to, static_cast<std::uint8_t>(toIndex),
                       static_cast<std::uint8_t>(count), c});
  };
  int firstFreeCell = -1;
  for (int i = 0; i < cellCount && firstFreeCell < 0; ++i)
    if (!cells[Index(i)]) firstFreeCell = i;
  // Empty lines are interchangeable, as are free cells, so only the first of each is offered,
  // which keeps the solver from opening equal positions.
  int firstEmptyLine = -1;
  for (int i = 0; i < kLines && firstEmptyLine < 0; ++i)
    if (lines[Index(i)].empty()) firstEmptyLine = i;
  const int ontoCard = MaxRun(false), ontoEmpty = MaxRun(true);

  // The cards a move can pick up: each cell's card, and the cards of each line's ordered run.
  for (int i = 0; i < cellCount; ++i) {
    const std::optional<Card> c = cells[Index(i)];
    if (!c) continue;
    if (GoesHome(*c)) add(Spot::Cell, i, 1, *c, Spot::Foundation, c->Suit());
    for (int to = 0; to < kLines; ++to) {
      const auto& target = lines[Index(to)];
      if (target.empty() ? to == firstEmptyLine : GoesOn(*c, target.back()))
        add(Spot::Cell, i, 1, *c, Spot::Line, to);
    }
  }
  for (int i = 0; i < kLines; ++i) {
    const auto& l = lines[Index(i)];
    if (l.empty()) continue;
    const Card top = l.back();
    const int run = OrderedRun(i);
    if (GoesHome(top)) add(Spot::Line, i, 1, top, Spot::Foundation, top.Suit());
    if (firstFreeCell >= 0) add(Spot::Line, i, 1, top, Spot::Cell, firstFreeCell);
    // Onto a card: only the run's card one rank below it can go, and the cards above it.
    for (int to = 0; to < kLines; ++to) {
      const auto& target = lines[Index(to)];
      if (to == i || target.empty()) continue;
      // Ranks in a run rise by one per card downwards, so the difference is the number of cards to
      // lift. For a nine over a run topped by a six, n = 3 and the third card from the top is the
      // eight. Its colour is still to be tested.
      const int n = target.back().Rank() - top.Rank();
      if (n < 1 || n > run || n > ontoCard) continue;
      const Card c = l[l.size() - Index(n)];
      if (GoesOn(c, target.back())) add(Spot::Line, i, n, c, Spot::Line, to);
    }
    // A whole line onto an empty one changes nothing.
    if (firstEmptyLine >= 0)
      for (int n = 1; n <= std::min(run, ontoEmpty) && n < static_cast<int>(l.size()); ++n)
        add(Spot::Line, i, n, l[l.size() - Index(n)], Spot::Line, firstEmptyLine);
  }
  return out;
}

void State::Take(Spot spot, int index, int count, Card* out) {
  switch (spot) {
    case Spot::Line: {
      auto& l = lines[Index(index)];
      // Copies deepest first, the order in which Put appends, so a run keeps its order. `out`
      // needs room for `count` cards.
      std::copy(l.end() - count, l.end(), out);
      l.resize(l.size() - Index(count));
      return;
    }
    case Spot::Cell:
      out[0] = *cells[Index(index)];
      cells[Index(index)].reset();
      return;
    case Spot::Foundation:
      // The card has to be rebuilt before the rank drops, or it would come out one too low.
      out[0] = Card(index, foundations[Index(index)]);
      --foundations[Index(index)];
      return;
  }
}

void State::Put(Spot spot, int index, const Card* moving, int count) {
  switch (spot) {
    case Spot::Line: {
      auto& l = lines[Index(index)];
      l.insert(l.end(), moving, moving + count);
      return;
    }
    case Spot::Cell:
      cells[Index(index)] = moving[0];
      return;
    case Spot::Foundation:
      foundations[Index(index)] = static_cast<std::uint8_t>(moving[0].Rank());
      return;
  }
}

void State::Apply(const Move& m) {
  // The cards pass through a buffer, so each end is handled without regard to the other. A whole
  // deck's room is enough for any run.
  std::array<Card, cards::kDeckSize> moving;
  Take(m.from, m.fromIndex, m.count, moving.data());
  Put(m.to, m.toIndex, moving.data(), m.count);
}

// Several moves have to be reverted last first, because Take lifts whatever now lies on top of the
// destination. The solver undoes its automatic moves this way before the player's move.
void State::Revert(const Move& m) {
  std::array<Card, cards::kDeckSize> moving;
  Take(m.to, m.toIndex, m.count, moving.data());
  Put(m.from, m.fromIndex, moving.data(), m.count);
}

std::string State::Text() const {
  std::string text;
  for (int i = 0; i < kLines; ++i) {
    // Lines are numbered from 0 here, but from 1 in Move::Text.
    text.append("line").append(std::to_string(i)).append(":");
    for (Card c : lines[Index(i)]) text.append(" ").append(c.Name());
    text.append("\n");
  }
  text += "cells:";
  for (int i = 0; i < cellCount; ++i)
    text.append(" ").append(cells[Index(i)] ? cells[Index(i)]->Name() : "-");
  text.append("\nhome:");
  for (int suit = 0; suit < kSuits; ++suit)
    text.append(" ").append(cards::kSuitNames[Index(suit)]).append(std::to_string(foundations[Index(suit)]));
  return text.append("\n");
}

// The text holds neither source nor count; MoveTo reads both from `s`, so the same text can give
// different moves in different positions. The result isn't marked automatic, so it differs under
// == from an automatic move with the same text.
std::optional<Move> ParseMove(const State& s, std::string_view text) {
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::optional<Card> card = Card::FromName(text.substr(0, space));
  if (!card) return std::nullopt;
  const std::string_view rest = text.substr(space + 1);
  if (rest == "home") return s.MoveTo(*card, Spot::Foundation, card->Suit());
  int number = 0;
  for (const auto& [word, spot] : {std::pair{std::string_view("on line "), Spot::Line},
                                   std::pair{std::string_view("to cell "), Spot::Cell}})
    if (rest.substr(0, word.size()) == word && ParseNumber(rest.substr(word.size()), number))
      return s.MoveTo(*card, spot, number - 1);
  return std::nullopt;
}

}  // namespace freecell::model
