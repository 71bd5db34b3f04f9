#pragma once
// Draws a frame's draw list on the page's canvas, the way the desktop rasteriser does:
// the camera's view fills the canvas height, sprites are tinted by their colour, sliced
// sprites keep their borders, text is DejaVu Sans.
#include "platform/Draw.h"

namespace engine::web {

class WebCanvas {
 public:
  void Draw(const DrawList& list, int width, int height);

 private:
  void DrawSprite(const DrawItem& item, float x, float y, float w, float h, float ppu);
};

// The page's handle of a texture, made on first draw; 0 when it cannot be drawn.
int TextureId(const Texture& texture);

}  // namespace engine::web
