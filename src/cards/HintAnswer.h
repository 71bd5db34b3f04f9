#pragma once
// What a table's hint search answers, for either game: the move to light and where it came
// from. Both games' searches share this shape (Begin for a state, Step once a frame within
// their budget, answer() once it is there), so both tables drive them and light them alike.
#include <optional>

namespace cards {

template <class Move>
struct HintAnswer {
  std::optional<Move> move;  // none: nothing at all can be played
  bool fromLine = false;     // the solver's winning line gave it
  bool lost = false;         // the solver proved that no win is left
  bool circles = false;      // every way on leads back to a position the game has been in
};

}  // namespace cards
