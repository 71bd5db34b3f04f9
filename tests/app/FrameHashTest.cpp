// A frame that looks different hashes differently, so the window and the page draw it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/FrameHash.h"

namespace {

// A small frame of one card and one text label is hashed, then hashed again after one change at a
// time, and each result must differ from the first. The frame is rebuilt for every case, so
// changes do not add up. The sprite is shared by all of these frames, because the same frame must
// hash the same twice. The case that swaps the face uses another default-made sprite, so two
// sprites with equal contents must still hash apart.
const engine::Sprite kFace = std::make_shared<engine::SpriteData>();

// The cases reach the items by index: 0 is the card and 1 is the label. A new item belongs at the
// end, or the cases would change the wrong one.
engine::DrawList Frame() {
  engine::DrawList list;
  engine::DrawItem card;
  card.kind = engine::DrawItem::Kind::Sprite;
  card.sprite = kFace;
  card.rect = {10, 20, 80, 120};
  card.z = 1;
  card.color = {0.5f, 0.5f, 0.5f, 1};
  engine::DrawItem label;
  label.kind = engine::DrawItem::Kind::Text;
  label.rect = {0, 0, 200, 40};
  label.text = "Play";
  label.fontSize = 24;
  list.items = {card, label};
  return list;
}

}  // namespace

TEST(FrameHash, EveryVisibleChangeChangesIt) {
  struct Case {
    const char* change;
    std::function<void(engine::DrawList&, int& width, int& height)> apply;
  };
  using L = engine::DrawList;
  // Each value must differ from what Frame() sets or, for fields it leaves alone such as bold,
  // align and sliced, from the default. Otherwise the case changes nothing and fails.
  const Case cases[] = {
      {"a card's red", [](L& l, int&, int&) { l.items[0].color.r = 0.6f; }},
      {"a card's green", [](L& l, int&, int&) { l.items[0].color.g = 0.6f; }},
      {"a card's blue", [](L& l, int&, int&) { l.items[0].color.b = 0.6f; }},
      {"a card's alpha", [](L& l, int&, int&) { l.items[0].color.a = 0.5f; }},
      {"a card's place", [](L& l, int&, int&) { l.items[0].rect.x = 11; }},
      {"a card's depth", [](L& l, int&, int&) { l.items[0].z = 2; }},
      {"a card's face", [](L& l, int&, int&) { l.items[0].sprite = std::make_shared<engine::SpriteData>(); }},
      {"slicing", [](L& l, int&, int&) { l.items[0].sliced = true; }},
      {"the slice scale", [](L& l, int&, int&) { l.items[0].slicePixelsPerUnit = 2; }},
      {"a solid instead of a sprite",
       [](L& l, int&, int&) { l.items[0].kind = engine::DrawItem::Kind::Solid; }},
      {"a label's text", [](L& l, int&, int&) { l.items[1].text = "Pley"; }},
      {"a label's size", [](L& l, int&, int&) { l.items[1].fontSize = 25; }},
      {"a label's alignment", [](L& l, int&, int&) { l.items[1].align = 0; }},
      {"a bold label", [](L& l, int&, int&) { l.items[1].bold = true; }},
      {"the items' order", [](L& l, int&, int&) { std::swap(l.items[0], l.items[1]); }},
      {"one item fewer", [](L& l, int&, int&) { l.items.pop_back(); }},
      {"the camera's size", [](L& l, int&, int&) { l.orthographicSize = 600; }},
      {"the camera's place", [](L& l, int&, int&) { l.cameraPosition.x = 5; }},
      {"the background", [](L& l, int&, int&) { l.background.b = 0.2f; }},
      {"the screen's width", [](L&, int& w, int&) { w = 1081; }},
      {"the screen's height", [](L&, int&, int& h) { h = 1921; }},
  };
  const auto hash = FrameHash(Frame(), 1080, 1920);
  EXPECT_EQ(FrameHash(Frame(), 1080, 1920), hash) << "the same frame hashes the same";
  for (const auto& c : cases) {
    engine::DrawList changed = Frame();
    int width = 1080, height = 1920;
    c.apply(changed, width, height);
    EXPECT_NE(FrameHash(changed, width, height), hash) << c.change;
  }
}
