// The desktop's software rasteriser: a frame drawn over the one before (only what changed
// drawn again) has the pixels of the same frame drawn whole, and each picture is decoded at
// the least density that still covers the pixels it is drawn at.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "platform/desktop/PngCodec.h"
#include "platform/sdl/SdlRasterizer.h"

namespace {

// Draws item lists through SDL's software renderer into surfaces in memory, then checks the pixels
// and what the rasteriser reports: pixels drawn again, bytes decoded and decoding scale. Where a
// frame could differ by its history, the same list is also drawn by a fresh rasteriser on a second
// target and the bytes are compared. Each test declares its Offscreen before the rasteriser that
// uses its renderer, so the rasteriser is destroyed first. With a target 960 high and a camera
// size of 480, one world unit is one pixel.
constexpr int kW = 540, kH = 960;

struct Offscreen {
  // Declared before the renderer because members are initialised in this order and the renderer
  // needs the surface.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  // The renderer draws into the surface, so it has to go first.
  ~Offscreen() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  // Copies whole rows by pitch, so two targets made alike can be compared byte for byte.
  std::vector<unsigned char> Pixels() const {
    const auto* p = static_cast<const unsigned char*>(surface->pixels);
    return {p, p + static_cast<std::size_t>(surface->pitch) * kH};
  }
};

// x and y are the card's lower left corner in world units, with y pointing up.
engine::DrawItem Card(const char* name, float x, float y) {
  engine::DrawItem item;
  item.kind = engine::DrawItem::Kind::Sprite;
  item.sprite = engine::Resources::Get().FindSprite(std::string("cardfront/") + name);
  item.rect = {x, y, 100, 140};
  return item;
}

// A table of a few overlapping cards on the felt, a panel and a line of text.
engine::DrawList Table() {
  // The test cases change items by index, so the order matters: 0 felt, 1 SA, 2 HK, 3 D7, 4 the
  // panel, 5 the text. Later items lie on top.
  engine::DrawList list;
  list.orthographicSize = 480;  // 1 pixel a unit
  list.background = {0.1f, 0.4f, 0.2f, 1};
  engine::DrawItem felt;
  felt.kind = engine::DrawItem::Kind::Sprite;
  felt.sprite = engine::Resources::Get().FindSprite("ui/felt");
  felt.rect = {-270, -480, 540, 960};
  list.items.push_back(felt);
  list.items.push_back(Card("SA", -200, 100));
  list.items.push_back(Card("HK", -170, 70));
  // The half unit puts the card's top and bottom edges between pixels, so a redrawn area has to be
  // rounded correctly to match the whole frame.
  list.items.push_back(Card("D7", 20, -50.5f));
  engine::DrawItem solid;
  solid.rect = {-250, -400, 200, 60};
  // Half transparent, so drawing it again over its old pixels would darken them; a partial redraw
  // has to rebuild what lies beneath first.
  solid.color = {0, 0, 0, 0.5f};
  list.items.push_back(solid);
  engine::DrawItem text;
  text.kind = engine::DrawItem::Kind::Text;
  text.text = "Restart";
  text.fontSize = 30;
  text.rect = {-250, -400, 200, 60};
  list.items.push_back(text);
  return list;
}

TEST(SdlRasterizer, AFrameDrawnOverTheLastIsTheSameFrameDrawnWhole) {
  struct Case {
    const char* name;
    std::function<void(engine::DrawList&)> change;
    bool partial;  // less than the whole target is drawn again
  };
  const Case cases[] = {
      {"nothing changes", [](engine::DrawList&) {}, true},
      {"a card slides by a fraction of a pixel", [](engine::DrawList& l) { l.items[2].rect.x += 0.4f; },
       true},
      {"a card moves across others", [](engine::DrawList& l) { l.items[3].rect.x -= 180; }, true},
      {"a card fades", [](engine::DrawList& l) { l.items[1].color.a = 0.5f; }, true},
      {"two cards trade places in the order", [](engine::DrawList& l) { std::swap(l.items[1], l.items[2]); },
       true},
      {"a card leaves", [](engine::DrawList& l) { l.items.erase(l.items.begin() + 3); }, true},
      {"the text changes", [](engine::DrawList& l) { l.items[5].text = "Restack"; }, true},
      {"a card of the sheet not drawn before turns up",
       [](engine::DrawList& l) { l.items.insert(l.items.begin() + 4, Card("C5", 120, -300)); }, true},
      {"the background changes",
       [](engine::DrawList& l) {
         // The felt covers the whole target, yet a new background still counts as a change of
         // every pixel.
         l.background = {0.3f, 0.1f, 0.1f, 1};
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::DrawList before = Table(), after = Table();
    c.change(after);
    Offscreen over, whole;
    // One rasteriser sees both frames and the other only the second, so any difference in pixels
    // comes from what was left over from the first frame.
    engine::sdl::SdlRasterizer drawnOver(over.renderer), drawnWhole(whole.renderer);
    drawnOver.Draw(before, kW, kH);
    drawnOver.Draw(after, kW, kH);
    drawnWhole.Draw(after, kW, kH);
    // A rasteriser's first frame has nothing to build on and draws every pixel.
    EXPECT_EQ(drawnWhole.redrawnPixels(), kW * kH);
    EXPECT_EQ(c.partial, drawnOver.redrawnPixels() < kW * kH) << drawnOver.redrawnPixels();
    EXPECT_TRUE(over.Pixels() == whole.Pixels());
  }
}

TEST(SdlRasterizer, AFrameLikeTheLastDrawsNothingAndOneMovedCardOnlyItsPlaces) {
  Offscreen target;
  engine::sdl::SdlRasterizer rasterizer(target.renderer);
  engine::DrawList list = Table();
  rasterizer.Draw(list, kW, kH);
  rasterizer.Draw(list, kW, kH);
  EXPECT_EQ(rasterizer.redrawnPixels(), 0);
  // The card moves from x 20..120 to 170..270, which ends exactly at the target's right edge. The
  // two places do not meet, so the count is 2 × 100 × 140 = 28000 pixels.
  list.items[3].rect.x += 150;  // clear of every other card: where it was and where it is
  rasterizer.Draw(list, kW, kH);
  EXPECT_EQ(rasterizer.redrawnPixels(), 2 * 100 * 140);
}

TEST(SdlRasterizer, ASheetIsDecodedForTheSpritesOnScreenThenWholeWhenMoreIsDrawn) {
  Offscreen target;
  engine::sdl::SdlRasterizer rasterizer(target.renderer);
  engine::DrawList list;
  list.orthographicSize = kH / 2.0f;
  list.items.push_back(Card("SA", 0, 0));
  // The view ends at x 270, so a card starting at 400 is wholly outside it.
  list.items.push_back(Card("HK", 400, 0));  // off screen
  const engine::Texture& sheet = *list.items[0].sprite->texture;
  rasterizer.Draw(list, kW, kH);
  // Cards 200 pixels wide are drawn at 100, so the sheet is needed at half its width and height,
  // with 4 bytes a pixel.
  const std::size_t whole =
      static_cast<std::size_t>(sheet.width / 2) * (sheet.height / 2) * 4;  // the half set
  // At least the one visible card must be decoded, 100 × 140 × 4 = 56000 bytes, but less than a
  // twentieth of the sheet.
  EXPECT_GT(rasterizer.DecodedBytes(sheet), 100u * 140 * 4);
  EXPECT_LT(rasterizer.DecodedBytes(sheet), whole / 20);
  rasterizer.Draw(list, kW, kH);  // nothing new: nothing decoded again
  EXPECT_LT(rasterizer.DecodedBytes(sheet), whole / 20);
  // The card now covers x 120..220, inside the view. Its pixels were not decoded before, and this
  // second need brings in the whole sheet.
  list.items[1].rect.x = 120;  // slides in
  rasterizer.Draw(list, kW, kH);
  EXPECT_EQ(rasterizer.DecodedBytes(sheet), whole);
  Offscreen fresh;
  engine::sdl::SdlRasterizer drawnWhole(fresh.renderer);
  drawnWhole.Draw(list, kW, kH);
  EXPECT_TRUE(target.Pixels() == fresh.Pixels());
}

TEST(SdlRasterizer, EachPictureIsDecodedAtTheLeastDensityThatCoversItsPixels) {
  struct Case {
    const char* name;
    float cardWidth;  // units, at 1 pixel a unit; the card picture is 200 pixels wide
    float scale;
  };
  // The share of the picture's 200 pixels decides: 70 is 0.35 and takes 0.5, 140 is 0.7 and takes
  // 0.75, 190 is 0.95 and takes 1. At 260 the share is 1.3, but the scale stays at 1.
  const Case cases[] = {
      {"a desktop window's card, 70 px", 70, 0.5f}, {"exactly half", 100, 0.5f},
      {"a phone's card, 140 px", 140, 0.75f},       {"a tablet's card, 190 px", 190, 1},
      {"larger than the picture", 260, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Offscreen target;
    engine::sdl::SdlRasterizer rasterizer(target.renderer);
    engine::DrawList list;
    list.orthographicSize = kH / 2.0f;
    engine::DrawItem card = Card("SA", 0, 0);
    card.rect.w = c.cardWidth;
    card.rect.h = c.cardWidth * 1.4f;
    list.items.push_back(card);
    rasterizer.Draw(list, kW, kH);
    EXPECT_FLOAT_EQ(rasterizer.DecodedScale(*card.sprite->texture), c.scale);
  }
}

// Art is read by libpng when it is a PNG and by SDL2_image (opened for it) when it is not; a
// damaged file is left out of the frame, which is drawn without it.
TEST(SdlRasterizer, ArtInAnyFormatIsDrawnAndADamagedFileIsLeftOut) {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "raster_art";
  std::filesystem::create_directories(folder);
  constexpr int kSide = 16;
  const unsigned char color[3] = {10, 120, 230};
  std::vector<unsigned char> rgba;
  for (int i = 0; i < kSide * kSide; ++i) rgba.insert(rgba.end(), {color[0], color[1], color[2], 255});
  std::string png, error;
  ASSERT_TRUE(engine::desktop::EncodePng(rgba.data(), kSide, kSide, kSide * 4,
                                         engine::desktop::PngReader::Order::Rgba, png, error))
      << error;
  auto write = [&](const char* name, const std::string& bytes) {
    // Binary mode keeps the bytes as they are, and the temporary stream closes at the end of this
    // statement, so the file is complete when its path is returned.
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return (folder / name).string();
  };
  // The surface borrows rgba's memory and does not copy it, so the vector must stay unchanged
  // until the surface is freed.
  SDL_Surface* bmp =
      SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), kSide, kSide, 32, kSide * 4, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(bmp);
  const std::string bmpPath = (folder / "art.bmp").string();
  ASSERT_EQ(SDL_SaveBMP(bmp, bmpPath.c_str()), 0) << SDL_GetError();
  SDL_FreeSurface(bmp);
  struct Case {
    const char* name;
    std::string path;
    bool drawn;
  };
  // Cutting 20 bytes removes the 12 byte end chunk and 8 bytes of the chunk before it. The damaged
  // header keeps its first 16 bytes and has the width and height after them overwritten.
  const Case cases[] = {
      {"a PNG", write("art.png", png), true},
      {"a BMP", bmpPath, true},
      {"a PNG cut short in its pixels", write("short.png", png.substr(0, png.size() - 20)), false},
      {"a PNG with a damaged header",
       write("header.png", png.substr(0, 16) + std::string(8, '\xff') + png.substr(24)), false},
      {"a file that is no picture", write("text.png", "not a picture at all"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto texture = std::make_shared<engine::Texture>();
    texture->path = c.path;
    texture->width = texture->height = kSide;
    auto sprite = std::make_shared<engine::SpriteData>();
    sprite->texture = texture;
    sprite->w = sprite->h = kSide;
    engine::DrawList list;
    list.orthographicSize = kH / 2.0f;  // 1 pixel a unit
    // Black shows through where the picture is left out, so a failed file reads as three zeros.
    list.background = {0, 0, 0, 1};
    engine::DrawItem item;
    item.kind = engine::DrawItem::Kind::Sprite;
    item.sprite = sprite;
    item.rect = {-50, -50, 100, 100};
    list.items.push_back(item);
    Offscreen target;
    engine::sdl::SdlRasterizer rasterizer(target.renderer);
    rasterizer.Draw(list, kW, kH);
    rasterizer.Draw(list, kW, kH);  // a file that failed is not tried again
    const std::vector<unsigned char> pixels = target.Pixels();
    // Row 480, column 270 at 4 bytes a pixel: the centre of the 100 pixel square, well away from
    // its scaled edges.
    const unsigned char* middle =
        pixels.data() + static_cast<std::size_t>(target.surface->pitch) * (kH / 2) + (kW / 2) * 4;
    const std::vector<unsigned char> seen(middle, middle + 3);  // blue, green, red
    // The surface holds blue first in memory, so the expected colour is the source's three values
    // in reverse.
    if (c.drawn) EXPECT_EQ(seen, (std::vector<unsigned char>{color[2], color[1], color[0]}));
    else EXPECT_EQ(seen, (std::vector<unsigned char>{0, 0, 0}));
  }
}

}  // namespace
