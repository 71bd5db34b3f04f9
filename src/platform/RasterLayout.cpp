/*
 * Turns a draw list's world rectangles into pixel rectangles and cuts sprites into source and
 * target pieces to draw. The constructor fixes the scale and camera from the list, and the other
 * methods only read them, so a new list or picture size needs a new layout.
 */
#include "platform/RasterLayout.h"

#include <algorithm>
#include <cmath>

namespace engine {

// `orthographicSize` is half the view's height: 5 on a picture 1000 pixels high gives 100 pixels
// per unit.
RasterLayout::RasterLayout(const DrawList& list, int width, int height)
    : ppu_(list.orthographicSize > 0 ? height / (2 * list.orthographicSize) : 1),
      camera_(list.cameraPosition),
      width_(width),
      height_(height) {}

PixelRect RasterLayout::Place(const Rect& world) const {
  // World y grows upwards and pixel y downwards, so the top edge, y + h, is the one converted. At
  // 100 pixels per unit, height 1000 and camera y 0, a rectangle with y 1 and h 2 starts at 500 -
  // 300 = 200.
  return {(world.x - camera_.x) * ppu_ + width_ / 2.0f,
          height_ / 2.0f - (world.y + world.h - camera_.y) * ppu_, world.w * ppu_, world.h * ppu_};
}

float RasterLayout::TextPixels(const DrawItem& item) const { return std::round(item.fontSize * ppu_); }

SpritePieces RasterLayout::Pieces(const DrawItem& item, const PixelRect& target) const {
  SpritePieces out;
  if (!item.sprite || item.sprite->w <= 0 || item.sprite->h <= 0) return out;
  const SpriteData& sprite = *item.sprite;
  const bool sliced =
      item.sliced && (sprite.border[0] + sprite.border[1] + sprite.border[2] + sprite.border[3]) > 0;
  if (!sliced) {
    out.Add({{static_cast<float>(sprite.x), static_cast<float>(sprite.y), static_cast<float>(sprite.w),
              static_cast<float>(sprite.h)},
             target});
    return out;
  }
  // The border array runs left, bottom, right, top.
  const float l = sprite.border[0], b = sprite.border[1], r = sprite.border[2], t = sprite.border[3];
  const float scale = ppu_ / std::max(0.001f, item.slicePixelsPerUnit);
  float dl = l * scale, dr = r * scale, dt = t * scale, db = b * scale;
  // Borders wider than the target shrink in proportion: 30 + 30 in 40 pixels become 20 each,
  // leaving no middle. The same holds for the height below.
  if (dl + dr > target.w) {
    const float k = target.w / (dl + dr);
    dl *= k;
    dr *= k;
  }
  if (dt + db > target.h) {
    const float k = target.h / (dt + db);
    dt *= k;
    db *= k;
  }
  const float sx[4] = {static_cast<float>(sprite.x), sprite.x + l, sprite.x + sprite.w - r,
                       static_cast<float>(sprite.x + sprite.w)};
  const float sy[4] = {static_cast<float>(sprite.y), sprite.y + t, sprite.y + sprite.h - b,
                       static_cast<float>(sprite.y + sprite.h)};
  // Edges are rounded, not sizes, so neighbouring pieces share an edge without gaps or overlaps.
  const float dx[4] = {std::round(target.x), std::round(target.x + dl), std::round(target.x + target.w - dr),
                       std::round(target.x + target.w)};
  const float dy[4] = {std::round(target.y), std::round(target.y + dt), std::round(target.y + target.h - db),
                       std::round(target.y + target.h)};
  for (int iy = 0; iy < 3; ++iy)
    for (int ix = 0; ix < 3; ++ix) {
      const SpritePiece piece{{sx[ix], sy[iy], sx[ix + 1] - sx[ix], sy[iy + 1] - sy[iy]},
                              {dx[ix], dy[iy], dx[ix + 1] - dx[ix], dy[iy + 1] - dy[iy]}};
      // Drops pieces with no area, such as the side columns of a sprite bordered only above and
      // below.
      if (piece.source.w <= 0 || piece.source.h <= 0 || piece.target.w <= 0 || piece.target.h <= 0) continue;
      out.Add(piece);
    }
  return out;
}

}  // namespace engine
