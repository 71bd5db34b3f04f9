#pragma once
// The page's rasteriser: draws a frame's draw list on the page's canvas through
// library_web.js, placed by the engine's `RasterLayout` as the desktop's is (the camera's
// view fills the canvas height, sliced sprites keep their borders). The canvas keeps its
// pixels between frames, so only what changed since the last frame is drawn again
// (`ChangedAreas`): a card dragged across the table costs its own few pixels, not the screen's.
//
// Implements: sprites (whole or sliced, tinted), plain rectangles, one line of text in the
// page's DejaVu Sans, the background; items with no alpha are skipped.
// Limitations: the canvas has no tinted draw, so a tinted piece is drawn from a tinted copy
// that the page makes once and keeps (the latest 600); text is one line, set on a baseline
// worked out from DejaVu Sans's ascent and descent rather than from the drawn line's box.
// Dependencies: the page's 2D canvas (WebBindings.h).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Draw.h"
#include "platform/FrameDamage.h"

namespace engine {
struct PixelRect;
class RasterLayout;
}  // namespace engine

namespace engine::web {

class WebCanvas {
 public:
  void Draw(const DrawList& list, int width, int height);
  // Whether every picture the list draws is decoded (or has failed), and the fonts are in;
  // asks the page to decode those it has not started yet.
  bool Ready(const DrawList& list) const;
  // The next frame is drawn whole (a picture or a font came in since the last one).
  void Invalidate() { last_.clear(); }

 private:
  // What an item looked like when drawn, and where: two equal marks draw the same pixels.
  struct Mark {
    DrawItem::Kind kind;
    const void* sprite;
    std::string text;
    float x, y, w, h, textPixels;
    std::uint32_t color;
    int align;
    bool bold, fit;
    PixelBox bounds;
    bool operator==(const Mark& o) const;
  };
  Mark MarkOf(const DrawItem& item, const RasterLayout& layout, int width) const;
  void DrawOne(const DrawItem& item, const RasterLayout& layout);
  void DrawSprite(const DrawItem& item, const PixelRect& dst, const RasterLayout& layout);

  std::vector<Mark> last_;
  int lastWidth_ = 0, lastHeight_ = 0;
  std::uint32_t lastBackground_ = 0;
};

// The page's handle of a texture, made on first draw; 0 when it cannot be drawn.
int TextureId(const Texture& texture);

}  // namespace engine::web
