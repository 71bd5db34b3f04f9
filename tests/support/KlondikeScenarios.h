#pragma once
// Klondike deals laid out on purpose, for the tests and the benchmarks alike: the lines
// (deepest card first) and the stock (next card to turn last) by name, the deck whose shuffle
// deals them, and the scenarios both play.
#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/StackedDeck.h"

namespace klondike_scenarios {

using Names = std::vector<std::string>;
using Lines = std::array<Names, 7>;

using stacked_deck::AllNames;
using stacked_deck::DrawsFor;
using stacked_deck::ScriptedRandom;

// The seven lines with these cards on top, deepest first and apart by spaces ("H6 H5 HA"),
// over face-down "?" up to each line's length: Tops({"SA", "", "S8", "", "", "", "DK"}).
inline Lines Tops(const std::array<std::string_view, 7>& tops) {
  Lines lines;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    Names named;
    for (std::string_view rest = tops[l]; !rest.empty();) {
      const std::size_t space = rest.find(' ');
      if (space != 0) named.emplace_back(rest.substr(0, space));
      rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    if (named.size() > l + 1)
      throw std::invalid_argument("line " + std::to_string(l) + " holds " + std::to_string(l + 1) + " cards");
    lines[l] = Names(l + 1 - named.size(), "?");
    lines[l].insert(lines[l].end(), named.begin(), named.end());
  }
  return lines;
}

// Queens, jacks and tens first: cards the tests' taps and drops never look for.
inline const Names& QuietCardsFirst() {
  static const Names names = [] {
    Names n;
    for (const char* r : {"Q", "J", "10", "K", "9", "8", "7", "6", "5", "4", "3", "2", "A"})
      for (const char* m : {"S", "D", "C", "H"}) n.push_back(std::string(m) + r);
    return n;
  }();
  return names;
}

// Fills every "?" of the lines with the first of `fillers` that the lines and the stock do
// not name; a scenario names the cards that matter and leaves the face-down ones to this.
inline Lines Fill(Lines lines, const Names& stock = {}, const Names& fillers = QuietCardsFirst()) {
  Names unused;
  for (const std::string& n : fillers) {
    bool named = std::find(stock.begin(), stock.end(), n) != stock.end();
    for (const auto& l : lines) named = named || std::find(l.begin(), l.end(), n) != l.end();
    if (!named) unused.push_back(n);
  }
  std::size_t next = 0;
  for (auto& l : lines)
    for (auto& n : l)
      if (n == "?") n = unused.at(next++);
  return lines;
}

// The shuffled deck whose deal gives these lines (every card named) and this stock; cards
// named nowhere fill the stock's bottom.
inline Names DeckFor(const Lines& lines, Names stock = {}) {
  Names taken;
  for (std::size_t i = 0; i < 7; ++i)
    for (std::size_t j = i; j < 7; ++j) taken.push_back(lines[j].at(i));
  Names rest;
  for (const auto& n : AllNames())
    if (std::find(taken.begin(), taken.end(), n) == taken.end() &&
        std::find(stock.begin(), stock.end(), n) == stock.end())
      rest.push_back(n);
  stock.insert(stock.begin(), rest.begin(), rest.end());
  Names deck = stock;
  deck.insert(deck.end(), taken.rbegin(), taken.rend());
  return deck;
}

// The next table's shuffle leaves `deck`.
inline void UseDeck(const Names& deck) {
  const std::vector<int> draws = DrawsFor(deck);
  engine::Application::SetRandomFactory([draws] { return std::make_unique<ScriptedRandom>(draws); });
}

// Line tops SA, DK, S8, H7, D9, C3, HQ over face-down cards: an ace to take home, a king for
// the line the ace empties, a red seven for the black eight, and cards that fit nowhere.
// The other cards are any the stock does not name.
inline Lines PlayLines(const Names& stock = {}) {
  return Fill(Tops({"SA", "DK", "S8", "H7", "D9", "C3", "HQ"}), stock);
}

// The stock's last cards for PlayLines, SK turned after H3 and H2: the waste's top after
// three turns in EASY, after one in HARD.
inline const Names kPlayStock{"SK", "H2", "H3"};

// The deal of PlayLines over kPlayStock.
inline Names PlayDeck() { return DeckFor(PlayLines(kPlayStock), kPlayStock); }

// Every rank up to 7 in the lines, so tapping the top cards in turn brings them all home:
// spades on line 6, hearts on line 5, diamonds on line 4, clubs on line 3, the rest above.
inline Lines CascadeLines() {
  return {{{"C7"},
           {"C6", "C5"},
           {"D7", "D6", "H7"},
           {"C4", "C3", "C2", "CA"},
           {"D5", "D4", "D3", "D2", "DA"},
           {"H6", "H5", "H4", "H3", "H2", "HA"},
           {"S7", "S6", "S5", "S4", "S3", "S2", "SA"}}};
}

// The cascade's cards in the order they can go home.
inline const Names& CascadeOrder() {
  static const Names order{"SA", "S2", "S3", "S4", "S5", "S6", "S7", "HA", "H2", "H3",
                           "H4", "H5", "H6", "H7", "DA", "D2", "D3", "D4", "D5", "D6",
                           "D7", "CA", "C2", "C3", "C4", "C5", "C6", "C7"};
  return order;
}

// The stock of eights to kings, turned three at a time so that each turn's cards go home
// top first.
inline Names CascadeStock() {
  Names needed;
  for (const char* r : {"8", "9", "10", "J", "Q", "K"})
    for (const char* m : {"S", "D", "C", "H"}) needed.push_back(std::string(m) + r);
  Names turnOrder;  // the order in which the stock gives its cards
  for (std::size_t i = 0; i < needed.size(); i += 3) {
    turnOrder.push_back(needed[i + 2]);
    turnOrder.push_back(needed[i + 1]);
    turnOrder.push_back(needed[i]);
  }
  return Names(turnOrder.rbegin(), turnOrder.rend());  // the next card to turn is last
}

}  // namespace klondike_scenarios
