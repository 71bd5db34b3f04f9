// Where a dropped card lands when the finger is not over the place it covers: beside a card,
// below it on the felt, over a line's lower cards, between two places that would take it.
// The ring lit while the card is held names the same place the release lands on.
#include "KlondikeTable.h"

using namespace klondike_test;

namespace {

// S7 is dragged from line 5; H8 (line 2) and D8 (line 3) would take it, C4 (line 4) would
// not. SA lies on line 0, under its empty foundation slot.
Lines DropLines() {
  return Fill({{{"SA"},
                {"?", "DK"},
                {"?", "?", "H8"},
                {"?", "?", "?", "D8"},
                {"?", "?", "?", "?", "C4"},
                {"?", "?", "?", "?", "?", "S7"},
                {"?", "?", "?", "?", "?", "?", "HQ"}}});
}

struct DropCase {
  const char* what;
  std::string dragged;
  std::string anchor;  // the card or slot the drop is placed by
  engine::Vec2 at;     // where the dragged card's centre is let go, from the anchor's centre
  engine::Vec2 grip;   // where the finger holds the card, from its centre
  std::string lands;   // the card or slot it lands on; empty: it goes back
};

// Cards are 100 × 140 and lines 110 apart, so a card 10 × k to the side of D8 covers
// (100 − 10 × k) % of it; D8's right edge is 50 from its centre and line 4 starts at 60.
const std::vector<DropCase>& DropCases() {
  static const std::vector<DropCase> cases{
      {"90 % over, finger inside", "S7", "D8", {10, 0}, {0, 0}, "D8"},
      {"90 % over, finger in the gap beyond", "S7", "D8", {10, 0}, {45, 0}, "D8"},
      {"70 % over, finger inside", "S7", "D8", {30, 0}, {0, 0}, "D8"},
      {"70 % over, finger 5 outside", "S7", "D8", {30, 0}, {25, 0}, "D8"},
      {"50 % over, finger inside", "S7", "D8", {50, 0}, {-10, 0}, "D8"},
      {"50 % over, finger over the next line's card", "S7", "D8", {50, 0}, {20, 0}, "D8"},
      {"30 % over, finger inside", "S7", "D8", {70, 0}, {-30, 0}, "D8"},
      {"30 % over, finger over the next line's card", "S7", "D8", {70, 0}, {0, 0}, "D8"},
      {"10 % over, finger inside", "S7", "D8", {90, 0}, {-45, 0}, "D8"},
      {"10 % over, finger over the next line's card", "S7", "D8", {90, 0}, {0, 0}, "D8"},
      {"finger 10 below the line's top, on its felt", "S7", "D8", {0, -80}, {0, 0}, "D8"},
      {"a third over the line's top, finger lower on the felt", "S7", "D8", {0, -95}, {0, -40}, "D8"},
      {"over the line's face-down cards", "S7", "D8", {0, 110}, {0, 0}, "D8"},
      {"between two lines, more over D8, finger in the gap", "S7", "D8", {-40, 0}, {-15, 0}, "D8"},
      {"between two lines, more over H8, finger in the gap", "S7", "D8", {-70, 0}, {15, 0}, "H8"},
      {"between two lines, more over D8, finger over H8", "S7", "D8", {-40, 0}, {-30, 0}, "H8"},
      {"over the line that does not take it", "S7", "C4", {0, 0}, {0, 0}, ""},
      {"over bare felt", "S7", "D8", {0, -400}, {0, 0}, ""},
      {"an ace half over its slot, finger in the gap below",
       "SA",
       "Suit/SuitS",
       {0, -70},
       {0, -10},
       "Suit/SuitS"},
  };
  return cases;
}

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.what; }

class KlondikeDropCover : public ::testing::TestWithParam<DropCase> {};

}  // namespace

TEST_P(KlondikeDropCover, LandsWhereTheRingSaid) {
  const DropCase& c = GetParam();
  Table t(Global::eMode::HARD);
  UseDeck(DeckFor(DropLines()));
  t.Open();
  Klondike& k = *t.table();
  engine::World& world = t.game.world;
  engine::GameObject& held = *t.card(c.dragged);
  const engine::GameObject* anchor = t.card(c.anchor) ? t.card(c.anchor) : t.obj(c.anchor);
  ASSERT_NE(anchor, nullptr);
  const engine::Vec3 home = held.position(), to = anchor->position();
  const auto screen = [&](float x, float y) { return world.WorldToScreen({x, y, 0}); };
  const engine::Vec2 from = screen(home.x + c.grip.x, home.y + c.grip.y);
  const engine::Vec2 end = screen(to.x + c.at.x + c.grip.x, to.y + c.at.y + c.grip.y);
  world.PointerDown(from);
  t.Frame();
  for (int i = 1; i <= 12; ++i) {
    world.PointerMove(from + (end - from) * (static_cast<float>(i) / 12));
    t.Frame();
  }
  const engine::GameObject* ring = nullptr;
  for (engine::GameObject* root : world.roots())
    if (root->name() == "DropTarget") ring = root;
  ASSERT_NE(ring, nullptr);
  const engine::GameObject* lit = nullptr;
  if (ring->activeSelf())
    world.ForEachActive([&](engine::GameObject& o) {
      if ((o.GetComponent<KlondikeCard>() || o.tag() == "Suit" || o.tag() == "Line") && &o != &held &&
          o.position().x == ring->position().x && o.position().y == ring->position().y)
        lit = &o;
    });
  world.PointerUp(end);
  t.Frame();
  t.Settle();

  const engine::GameObject* landed = held.parent();
  if (c.lands.empty()) {
    EXPECT_EQ(held.position(), home) << "it goes back";
    EXPECT_FALSE(lit) << "the ring lit " << lit->name();
  } else {
    const engine::GameObject* target = t.card(c.lands) ? t.card(c.lands) : t.obj(c.lands);
    EXPECT_EQ(landed, target) << "it lies on " << (landed ? landed->name() : "nothing");
    EXPECT_EQ(lit, target) << "the ring lit " << (lit ? lit->name() : "nothing");
  }
  EXPECT_FALSE(k.isMoving);
}

INSTANTIATE_TEST_SUITE_P(Drops, KlondikeDropCover, ::testing::ValuesIn(DropCases()), [](const auto& info) {
  std::string name;
  for (const char ch : std::string(info.param.what))
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
});
