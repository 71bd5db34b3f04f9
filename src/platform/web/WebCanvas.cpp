/*
 * Puts a frame's draw list on the page's canvas, redrawing just the areas that changed. Draw
 * reduces each item to a mark, compares the marks with those kept from the last frame, and in each
 * resulting area draws the items that reach into it, in list order. A texture gets its page handle
 * on first use, from Ready or from drawing, and keeps it for its lifetime. Marks do not notice a
 * picture arriving, so the owner must call Invalidate then.
 */
#include "platform/web/WebCanvas.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/RasterLayout.h"
#include "platform/web/WebBindings.h"

namespace engine::web {
namespace {

// Packs a colour with red in the highest byte. Channels are clamped, then rounded: (1, 0.5, 0, 1)
// gives 0xff8000ff. Changes too small to alter a byte leave two marks equal.
std::uint32_t Rgba(const Color& c) {
  auto byte = [](float v) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  return byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a);
}

// Lives in Texture::native: the page's texture goes when the engine's does.
struct NativeTexture {
  // 0 stands for a texture the page could not make; it is never freed.
  int id = 0;
  ~NativeTexture() {
    if (id > 0) solweb_texture_free(id);
  }
};

}  // namespace

int TextureId(const Texture& texture) {
  if (texture.native) return static_cast<NativeTexture*>(texture.native.get())->id;
  auto native = std::make_shared<NativeTexture>();
  if (!texture.path.empty()) {
    native->id = solweb_texture_from_file(texture.path.c_str());
  } else if (texture.width > 0 && texture.height > 0 &&
             texture.rgba.size() == static_cast<std::size_t>(texture.width) * texture.height * 4) {
    // The call passes no buffer length, so the size check above is what ties the pixels to the
    // dimensions: 2 x 3 needs exactly 24 bytes.
    native->id = solweb_texture_from_rgba(texture.rgba.data(), texture.width, texture.height);
  }
  texture.native = native;  // a picture that cannot be made is tried once
  return native->id;
}

void WebCanvas::DrawSprite(const DrawItem& item, const PixelRect& dst, const RasterLayout& layout) {
  const SpriteData& sprite = *item.sprite;
  const int tex = sprite.texture ? TextureId(*sprite.texture) : 0;
  if (tex <= 0) return;
  const Color c = item.color;
  for (const SpritePiece& piece : layout.Pieces(item, dst))
    solweb_draw_image(tex, piece.source.x, piece.source.y, piece.source.w, piece.source.h, piece.target.x,
                      piece.target.y, piece.target.w, piece.target.h, c.r, c.g, c.b, c.a);
}

bool WebCanvas::Ready(const DrawList& list) const {
  bool ready = solweb_fonts_pending() == 0;
  for (const DrawItem& item : list.items) {
    if (item.kind != DrawItem::Kind::Sprite || !item.sprite || !item.sprite->texture) continue;
    const int tex = TextureId(*item.sprite->texture);  // also starts its decoding
    // The loop goes on after a picture that is not ready, so one call starts the decoding of all
    // of them. A failed handle of 0 does not hold the frame back.
    if (tex > 0 && !solweb_texture_ready(tex)) ready = false;
  }
  return ready;
}

// Sprites compare by address, not by content. The bounds are left out of the comparison.
bool WebCanvas::Mark::operator==(const Mark& o) const {
  return kind == o.kind && sprite == o.sprite && text == o.text && x == o.x && y == o.y && w == o.w &&
         h == o.h && textPixels == o.textPixels && color == o.color && align == o.align && bold == o.bold &&
         fit == o.fit;
}

WebCanvas::Mark WebCanvas::MarkOf(const DrawItem& item, const RasterLayout& layout, int width) const {
  const PixelRect dst = layout.Place(item.rect);
  Mark m{item.kind, item.sprite.get(), {}, dst.x, dst.y, dst.w, dst.h, 0, Rgba(item.color), item.align,
         item.bold, item.shrinkToFit,  {}};
  // Whole pixels around what it covers, and one more for the smoothing at its edges.
  auto around = [](const PixelRect& r) {
    // For x 10.4 and w 5.2 the left edge becomes 9 and the right 17, so the box is 8 wide.
    const int x0 = static_cast<int>(std::floor(r.x)) - 1, y0 = static_cast<int>(std::floor(r.y)) - 1;
    return PixelBox{x0, y0, static_cast<int>(std::ceil(r.x + r.w)) + 1 - x0,
                    static_cast<int>(std::ceil(r.y + r.h)) + 1 - y0};
  };
  if (item.kind == DrawItem::Kind::Sprite && item.sprite) {
    for (const SpritePiece& piece : layout.Pieces(item, dst))
      m.bounds = Union(m.bounds, around(piece.target));
  } else if (item.kind == DrawItem::Kind::Text) {
    m.text = item.text;
    m.textPixels = layout.TextPixels(item);
    // A line that does not shrink to fit may run past its box: the whole width of its rows.
    const PixelBox rows = around({dst.x, dst.y - dst.h / 2, dst.w, dst.h * 2});
    m.bounds = item.shrinkToFit ? rows : PixelBox{0, rows.y, width, rows.h};
  } else {
    m.bounds = around(dst);
  }
  if (item.color.a <= 0) m.bounds = {};  // not drawn
  return m;
}

void WebCanvas::DrawOne(const DrawItem& item, const RasterLayout& layout) {
  if (item.color.a <= 0) return;
  const PixelRect dst = layout.Place(item.rect);
  switch (item.kind) {
    case DrawItem::Kind::Sprite:
      if (item.sprite) DrawSprite(item, dst, layout);
      break;
    case DrawItem::Kind::Solid:
      solweb_fill_rect(dst.x, dst.y, dst.w, dst.h, item.color.r, item.color.g, item.color.b, item.color.a);
      break;
    case DrawItem::Kind::Text:
      solweb_draw_text(item.text.c_str(), layout.TextPixels(item), item.bold ? 1 : 0,
                       item.shrinkToFit ? 1 : 0, item.align, dst.x, dst.y, dst.w, dst.h, item.color.r,
                       item.color.g, item.color.b, item.color.a);
      break;
  }
}

void WebCanvas::Draw(const DrawList& list, int width, int height) {
  const RasterLayout layout(list, width, height);
  std::vector<Mark> marks;
  marks.reserve(list.items.size());
  for (const DrawItem& item : list.items) marks.push_back(MarkOf(item, layout, width));
  // Alpha is forced to full because areas are filled from red, green and blue alone; a change in
  // it must not force a whole redraw.
  const std::uint32_t background = Rgba(list.background) | 0xff;
  const PixelBox screen{0, 0, width, height};
  std::vector<PixelBox> areas;
  // The kept marks are empty on the first frame, after Invalidate and after a frame without items.
  const bool whole =
      last_.empty() || width != lastWidth_ || height != lastHeight_ || background != lastBackground_;
  if (whole) areas.push_back(screen);
  else
    areas = ChangedAreas(
        last_.size(), marks.size(), [&](std::size_t i, std::size_t j) { return last_[i] == marks[j]; },
        [&](std::size_t i) { return last_[i].bounds; }, [&](std::size_t j) { return marks[j].bounds; },
        screen);
  for (const PixelBox& area : areas) {
    solweb_area_begin(area.x, area.y, area.w, area.h, list.background.r, list.background.g,
                      list.background.b);
    // Unchanged items are drawn too where they overlap, since the area was just refilled with the
    // background.
    for (std::size_t k = 0; k < list.items.size(); ++k)
      if (whole || marks[k].bounds.Overlaps(area)) DrawOne(list.items[k], layout);
    solweb_area_end();
  }
  // Replaced only after drawing, because the comparison above reads the old marks.
  last_ = std::move(marks);
  lastWidth_ = width;
  lastHeight_ = height;
  lastBackground_ = background;
}

}  // namespace engine::web
