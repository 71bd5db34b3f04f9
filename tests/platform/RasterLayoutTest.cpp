// Where every rasteriser puts a frame's items: the camera's view on the target's pixels,
// and a sliced sprite's nine pieces.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/RasterLayout.h"
#include "platform/TestPrinters.h"

namespace {

using engine::PixelRect;

engine::DrawList Camera(float x, float y, float size) {
  engine::DrawList list;
  list.cameraPosition = {x, y, -10};
  list.orthographicSize = size;
  return list;
}

TEST(RasterLayout, TheCameraViewFillsTheTargetHeightWithYDown) {
  struct Case {
    const char* name;
    engine::DrawList list;
    int width, height;
    engine::Rect world;
    PixelRect pixels;
  };
  const Case cases[] = {
      // 1920 pixels show 2 × 480 units: 2 pixels a unit, the camera at the middle.
      {"a card at the camera", Camera(0, 0, 480), 1080, 1920, {-50, -70, 100, 140}, {440, 820, 200, 280}},
      {"the top left corner", Camera(0, 0, 480), 1080, 1920, {-270, 430, 10, 50}, {0, 0, 20, 100}},
      {"a camera moved right and up",
       Camera(100, 50, 480),
       1080,
       1920,
       {50, -20, 100, 140},
       {440, 820, 200, 280}},
      {"a target of another shape", Camera(0, 0, 512), 768, 1024, {-384, -512, 768, 1024}, {0, 0, 768, 1024}},
      {"no camera size: a pixel a unit", Camera(0, 0, 0), 100, 100, {10, 10, 20, 30}, {60, 10, 20, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine::RasterLayout(c.list, c.width, c.height).Place(c.world), c.pixels);
  }
}

TEST(RasterLayout, TextIsAWholeNumberOfPixelsHigh) {
  engine::DrawItem item;
  item.fontSize = 30.3f;
  EXPECT_EQ(engine::RasterLayout(Camera(0, 0, 480), 1080, 1920).TextPixels(item), 61);  // 60.6
  item.fontSize = 30.2f;
  EXPECT_EQ(engine::RasterLayout(Camera(0, 0, 480), 1080, 1920).TextPixels(item), 60);  // 60.4
}

// A button sprite as the generator draws it: 240 × 96 pixels at x 16 of its sheet, with
// borders left 32, bottom 36, right 32, top 30, two sheet pixels to a world unit.
engine::DrawItem Button(bool sliced) {
  auto sprite = std::make_shared<engine::SpriteData>();
  sprite->x = 16;
  sprite->y = 8;
  sprite->w = 240;
  sprite->h = 96;
  sprite->border[0] = 32;
  sprite->border[1] = 36;
  sprite->border[2] = 32;
  sprite->border[3] = 30;
  engine::DrawItem item;
  item.kind = engine::DrawItem::Kind::Sprite;
  item.sprite = sprite;
  item.sliced = sliced;
  item.slicePixelsPerUnit = 2;
  return item;
}

std::vector<PixelRect> Targets(const engine::SpritePieces& pieces) {
  std::vector<PixelRect> out;
  for (const auto& p : pieces) out.push_back(p.target);
  return out;
}

TEST(RasterLayout, AWholeSpriteIsOnePieceFromItsSheetRectangle) {
  const engine::RasterLayout layout(Camera(0, 0, 480), 1080, 1920);
  const PixelRect target{10.5f, 20.25f, 300, 100};
  const engine::SpritePieces pieces = layout.Pieces(Button(false), target);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].source, (PixelRect{16, 8, 240, 96}));
  EXPECT_EQ(pieces[0].target, target);  // not rounded: only the nine pieces share whole pixel edges
}

TEST(RasterLayout, ASlicedSpriteKeepsItsCornersAndStretchesTheRest) {
  // 2 target pixels a unit and 2 sheet pixels a unit: the borders keep their pixel size.
  const engine::RasterLayout layout(Camera(0, 0, 480), 1080, 1920);
  const engine::SpritePieces pieces = layout.Pieces(Button(true), {100, 200, 400, 160});
  ASSERT_EQ(pieces.size(), 9u);
  const std::vector<PixelRect> expected = {
      {100, 200, 32, 30}, {132, 200, 336, 30}, {468, 200, 32, 30},   // top row
      {100, 230, 32, 94}, {132, 230, 336, 94}, {468, 230, 32, 94},   // middle row
      {100, 324, 32, 36}, {132, 324, 336, 36}, {468, 324, 32, 36}};  // bottom row
  EXPECT_EQ(Targets(pieces), expected);
  // Every piece reads its own part of the sheet: corners 32 × 30, the middle 176 × 30.
  EXPECT_EQ(pieces[0].source, (PixelRect{16, 8, 32, 30}));
  EXPECT_EQ(pieces[4].source, (PixelRect{48, 38, 176, 30}));
  EXPECT_EQ(pieces[8].source, (PixelRect{224, 68, 32, 36}));
}

TEST(RasterLayout, SlicedPiecesShareWholePixelEdgesSoNoSeamOpens) {
  // A fractional place and 1.37 target pixels a unit: every edge lands on a whole pixel, and
  // each piece starts where the one before it ends, over exactly the item's rounded span.
  const engine::RasterLayout layout(Camera(0, 0, 700.7f), 1080, 1920);
  const PixelRect target{100.4f, 200.6f, 233.3f, 91.7f};
  const engine::SpritePieces pieces = layout.Pieces(Button(true), target);
  ASSERT_EQ(pieces.size(), 9u);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const PixelRect& left = pieces[row * 3].target;
    const PixelRect& middle = pieces[row * 3 + 1].target;
    const PixelRect& right = pieces[row * 3 + 2].target;
    EXPECT_EQ(left.x, 100);
    EXPECT_EQ(left.x + left.w, middle.x);
    EXPECT_EQ(middle.x + middle.w, right.x);
    EXPECT_EQ(right.x + right.w, 334);  // 100.4 + 233.3 rounded
  }
  EXPECT_EQ(pieces[0].target.y, 201);
  EXPECT_EQ(pieces[0].target.y + pieces[0].target.h, pieces[3].target.y);
  EXPECT_EQ(pieces[3].target.y + pieces[3].target.h, pieces[6].target.y);
  EXPECT_EQ(pieces[6].target.y + pieces[6].target.h, 292);  // 200.6 + 91.7 rounded
  for (const auto& p : pieces) {
    EXPECT_EQ(p.target.x, static_cast<float>(static_cast<int>(p.target.x)));
    EXPECT_EQ(p.target.w, static_cast<float>(static_cast<int>(p.target.w)));
  }
}

TEST(RasterLayout, BordersLargerThanTheItemShrinkAlikeAndTheMiddleGoes) {
  // 40 × 30 target pixels for borders of 64 × 66: each axis's two borders shrink in
  // proportion to fill it, and the stretched pieces between them have no room left.
  const engine::RasterLayout layout(Camera(0, 0, 480), 1080, 1920);
  const engine::SpritePieces pieces = layout.Pieces(Button(true), {0, 0, 40, 33});
  const std::vector<PixelRect> expected = {
      {0, 0, 20, 15}, {20, 0, 20, 15}, {0, 15, 20, 18}, {20, 15, 20, 18}};
  EXPECT_EQ(Targets(pieces), expected);
}

TEST(RasterLayout, SpritesWithoutPixelsOrBordersAreDrawnWhole) {
  const engine::RasterLayout layout(Camera(0, 0, 480), 1080, 1920);
  engine::DrawItem noBorders = Button(true);
  auto plain = std::make_shared<engine::SpriteData>(*noBorders.sprite);
  for (float& b : plain->border) b = 0;
  noBorders.sprite = plain;
  EXPECT_EQ(layout.Pieces(noBorders, {0, 0, 50, 50}).size(), 1u) << "sliced without borders: one piece";

  engine::DrawItem empty = Button(false);
  auto none = std::make_shared<engine::SpriteData>(*empty.sprite);
  none->w = 0;
  empty.sprite = none;
  EXPECT_EQ(layout.Pieces(empty, {0, 0, 50, 50}).size(), 0u);
  empty.sprite = nullptr;
  EXPECT_EQ(layout.Pieces(empty, {0, 0, 50, 50}).size(), 0u);
}

}  // namespace
