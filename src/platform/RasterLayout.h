#pragma once
// Where a frame's items land in a backend's pixels. The camera's view fills the target's
// height, centred on the camera, with y turned to run down from the top left; a sliced
// sprite is drawn as nine pieces whose corners keep their size. Every rasteriser (the
// desktop's SDL renderer, the page's canvas) places what it draws with this, so that all
// of them draw a frame alike and only the drawing calls are their own.
#include <array>
#include <cstddef>

#include "platform/Draw.h"

namespace engine {

// Pixels from the top left of the target (or of a texture, for a sprite's source).
struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// One piece of a sprite to draw: this part of its texture into that part of the target.
struct SpritePiece {
  PixelRect source, target;
  friend bool operator==(const SpritePiece&, const SpritePiece&) = default;
};

// The pieces a sprite is drawn in: one, or up to nine for a sliced sprite.
class SpritePieces {
 public:
  const SpritePiece* begin() const { return pieces_.data(); }
  const SpritePiece* end() const { return pieces_.data() + count_; }
  std::size_t size() const { return count_; }
  const SpritePiece& operator[](std::size_t i) const { return pieces_[i]; }
  void Add(const SpritePiece& piece) { pieces_[count_++] = piece; }

 private:
  std::array<SpritePiece, 9> pieces_{};
  std::size_t count_ = 0;
};

class RasterLayout {
 public:
  // A target of `width` × `height` pixels showing `list`'s camera view.
  RasterLayout(const DrawList& list, int width, int height);

  float pixelsPerUnit() const { return ppu_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // A rectangle in world units (y up) as target pixels (y down).
  PixelRect Place(const Rect& world) const;
  // The pixel height of an item's text.
  float TextPixels(const DrawItem& item) const;
  // How `item`'s sprite is drawn into `target` (its placed rectangle). A sprite that is not
  // sliced, or has no borders, is one piece. A sliced one is nine: the corners keep their
  // size (the sprite's border pixels at the item's pixels per unit, shrunk alike on an
  // axis where the two borders would not fit), the edges stretch along, the middle both
  // ways; their edges are whole pixels shared by neighbours, so no seam opens between them.
  // Pieces with no area, and sprites with no pixels, are left out.
  SpritePieces Pieces(const DrawItem& item, const PixelRect& target) const;

 private:
  float ppu_;
  Vec3 camera_;
  int width_, height_;
};

}  // namespace engine
