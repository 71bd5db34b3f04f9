#include "freecell/FreeCellLandscape.h"

#include <string>

#include "cards/Card.h"
#include "freecell/model/FreeCellModel.h"

namespace freecell {

namespace {

// The group is 1000 units wide: the cells' column at 440 left of the middle, the lines 94
// apart from −329 to 329, the foundations' column at 440 right; a margin of 16 at either side.
// The first cards' centres lie 82 below the top; the columns step 131 down. 720 high: the
// longest line (19 cards) fits above the bar with its corners readable.
constexpr float kTop = -82;
constexpr float kFirstLineX = -329, kLineStep = 94;
constexpr float kColumnX = 440, kColumnStep = -131;
// Seven dealt cards and a run of twelve put on them, closed up to the least step.
constexpr float kLongestLineReach = 18 * 23;

}  // namespace

cards::Landscape TableLandscape() {
  cards::Landscape l;
  l.height = 720;
  l.width = 1000;
  const engine::Vec2 top{0.5f, 1};
  for (int k = 0; k < model::kLines; ++k)
    l.places.push_back({"MainCanvas/Wrapper/Line/Line" + std::to_string(k),
                        top,
                        {kFirstLineX + kLineStep * static_cast<float>(k), kTop},
                        true,
                        kLongestLineReach});
  for (int k = 0; k < model::kMaxCells; ++k) {
    const float y = kTop + kColumnStep * static_cast<float>(k);
    l.places.push_back({"MainCanvas/Wrapper/Cells/Cell" + std::to_string(k), top, {-kColumnX, y}});
    const std::string suit(cards::kSuitNames[static_cast<std::size_t>(k)]);
    l.places.push_back({"MainCanvas/Wrapper/Suit/Suit" + suit, top, {kColumnX, y}});
  }
  return l;
}

}  // namespace freecell
