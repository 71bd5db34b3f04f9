#include "pyramid/PyramidLandscape.h"

namespace pyramid {

cards::Landscape TableLandscape() {
  cards::Landscape l;
  // The pyramid's 560 units with room above and the bar's 132 under it; 1100 wide: the
  // pyramid's 736 from x −518, then the column (the turned card at 300, the stock at 403).
  l.height = 740;
  l.width = 1100;
  const engine::Vec2 middle{0.5f, 0.5f};
  l.places.push_back({"MainCanvas/Pyramid", middle, {-150, 70}});
  l.places.push_back({"MainCanvas/Trash", middle, {352, 220}});
  l.places.push_back({"MainCanvas/Deck", middle, {353, 40}});
  l.places.push_back({"MainCanvas/PassesLeft", middle, {352, -70}, false});
  l.places.push_back({"MainCanvas/Banner", middle, {300, -165}, false});
  return l;
}

}  // namespace pyramid
