// What a frame draws again: only where items appeared, went, moved, changed or changed order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/FrameDamage.h"

namespace {

using engine::PixelBox;

// One drawn thing, reduced to what the comparison sees: two items are the same only if both look
// and box are equal.
struct Item {
  std::string look;
  PixelBox box;
};

// Both lists are in drawing order, and the lambdas take an index into last first, then one into
// now. The final box is the 100 by 100 screen that areas are cut to.
std::vector<PixelBox> Changed(const std::vector<Item>& last, const std::vector<Item>& now) {
  return engine::ChangedAreas(
      last.size(), now.size(),
      [&](std::size_t i, std::size_t j) { return last[i].look == now[j].look && last[i].box == now[j].box; },
      [&](std::size_t i) { return last[i].box; }, [&](std::size_t j) { return now[j].box; },
      {0, 0, 100, 100});
}

}  // namespace

TEST(FrameDamage, OnlyWhatChangedIsDrawnAgain) {
  const Item felt{"felt", {0, 0, 100, 100}}, card{"card", {10, 10, 20, 30}}, other{"other", {60, 60, 10, 10}};
  struct Case {
    const char* what;
    std::vector<Item> last, now;
    // Compared as a vector, so the order of the areas counts too: a moved card's old place comes
    // before its new one.
    std::vector<PixelBox> areas;
  };
  // Worked numbers: boxes spanning x 10 to 30 and 20 to 40 overlap and join into one 30 wide; a
  // card at 90, 20 wide, is cut to 10.
  const Case cases[] = {
      {"nothing changed", {felt, card, other}, {felt, card, other}, {}},
      {"a card moved: where it was and where it is",
       {felt, card, other},
       {felt, {"card", {40, 10, 20, 30}}, other},
       {{10, 10, 20, 30}, {40, 10, 20, 30}}},
      {"a card moved onto its old place's neighbour: one area",
       {felt, card},
       {felt, {"card", {20, 10, 20, 30}}},
       {{10, 10, 30, 30}}},
      {"a card's face changed in place", {felt, card}, {felt, {"back", card.box}}, {card.box}},
      {"a card appeared, off the screen in part",
       {felt},
       {felt, {"card", {90, 90, 20, 20}}},
       {{90, 90, 10, 10}}},
      {"a card went", {felt, card, other}, {felt, other}, {card.box}},
      {"two cards swapped their order", {felt, card, other}, {felt, other, card}, {card.box}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Changed(c.last, c.now), c.areas);
  }
}
