#pragma once
// Plain FreeCell states for the rules' and the solver's tests, written as the table shows
// them: each line's cards from the deepest up, the cells, and the foundations' top ranks.
#include <string>
#include <vector>

#include "freecell/model/FreeCellModel.h"

namespace freecell_model_test {

using namespace freecell::model;
using Names = std::vector<std::string>;

inline Card C(const std::string& name) { return *Card::FromName(name); }

// `lines` holds up to eight lines; `cells` the cells' cards ("" for a free one), which also
// sets how many there are; `home` the top rank of S, D, C, H.
inline State Table(const std::vector<Names>& lines, const Names& cells = {"", "", "", ""},
                   std::array<std::uint8_t, kSuits> home = {}) {
  State s;
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (const std::string& n : lines[i]) s.lines[i].push_back(C(n));
  s.cellCount = static_cast<int>(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (!cells[i].empty()) s.cells[i] = C(cells[i]);
  s.foundations = home;
  return s;
}

inline Names LineNames(const State& s, int line) {
  Names out;
  for (Card c : s.lines[static_cast<std::size_t>(line)]) out.push_back(c.Name());
  return out;
}

}  // namespace freecell_model_test
