#pragma once
// The page's rasteriser: draws a frame's draw list on the page's canvas through
// library_web.js, placed by the engine's `RasterLayout` as the desktop's is (the camera's
// view fills the canvas height, sliced sprites keep their borders).
//
// Implements: sprites (whole or sliced, tinted), plain rectangles, one line of text in the
// page's DejaVu Sans, the background; items with no alpha are skipped.
// Limitations: the canvas has no tinted draw, so a tinted piece is drawn from a tinted copy
// that the page makes once and keeps (the latest 600); text is one line, set on a baseline
// worked out from DejaVu Sans's ascent and descent rather than from the drawn line's box.
// Dependencies: the page's 2D canvas (WebBindings.h).
#include "platform/Draw.h"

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

 private:
  void DrawSprite(const DrawItem& item, const PixelRect& dst, const RasterLayout& layout);
};

// The page's handle of a texture, made on first draw; 0 when it cannot be drawn.
int TextureId(const Texture& texture);

}  // namespace engine::web
