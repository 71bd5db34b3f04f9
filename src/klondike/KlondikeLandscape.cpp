#include "klondike/KlondikeLandscape.h"

#include <string>

namespace klondike {

namespace {

// The group is 1065 units wide: a margin of 12, the waste and the stock in 283 (the waste
// fans up to 183 to the left of the deck's point, the stock ends 100 to its right), a gap
// of 16, the lines in 742, a margin of 12. Card centres lie 90 units below the top.
constexpr float kTop = -90;
constexpr float kDeckX = -337.5f;
constexpr float kFirstLineX = -171.5f, kLineStep = 107;
constexpr float kSuitLeftX = -434, kSuitRightX = -324, kSuitTopY = -254, kSuitStepY = -150;
// The longest line, six backs under a king and the twelve cards down to the ace, closed up
// as far as it goes, reaches this far below its slot: the row under the table keeps clear.
constexpr float kLongestLineReach = 6 * 10 + 12 * 26;

}  // namespace

cards::Landscape TableLandscape() {
  cards::Landscape l;
  l.height = 720;
  l.width = 1080;
  const engine::Vec2 top{0.5f, 1};
  l.places.push_back({"MainCanvas/Wrapper/Deck", top, {kDeckX, kTop}});
  for (int k = 0; k < 7; ++k)
    l.places.push_back({"MainCanvas/Wrapper/Line/Line" + std::to_string(k),
                        top,
                        {kFirstLineX + kLineStep * static_cast<float>(k), kTop},
                        true,
                        kLongestLineReach});
  const char* suits[] = {"SuitS", "SuitD", "SuitC", "SuitH"};
  for (int k = 0; k < 4; ++k)
    l.places.push_back(
        {std::string("MainCanvas/Wrapper/Suit/") + suits[k],
         top,
         {k % 2 == 0 ? kSuitLeftX : kSuitRightX, kSuitTopY + kSuitStepY * static_cast<float>(k / 2)}});
  return l;
}

}  // namespace klondike
