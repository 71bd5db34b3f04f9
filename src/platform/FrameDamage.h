#pragma once
// What changed between two frames on a target that keeps its pixels: where items appeared,
// went, moved or changed, or where their order changed. The items both frames share in the
// same order are left alone, and overlapping parts become one, so no pixel is drawn twice.
// The desktop's software renderer and the page's canvas draw only these parts again.
#include <cstddef>
#include <functional>
#include <vector>

namespace engine {

// Whole target pixels.
struct PixelBox {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  bool Overlaps(const PixelBox& o) const;
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

PixelBox Union(const PixelBox& a, const PixelBox& b);
PixelBox Intersection(const PixelBox& a, const PixelBox& b);

// `same(i, j)`: the last frame's item i draws exactly what this frame's item j does;
// `lastBox(i)` and `box(j)`: the pixels each covers. The parts lie within `screen`.
std::vector<PixelBox> ChangedAreas(std::size_t lastCount, std::size_t count,
                                   const std::function<bool(std::size_t, std::size_t)>& same,
                                   const std::function<PixelBox(std::size_t)>& lastBox,
                                   const std::function<PixelBox(std::size_t)>& box, const PixelBox& screen);

}  // namespace engine
