/*
 * Compares two frames' item lists and returns the pixel boxes to draw again. A table of longest
 * common subsequences decides which items stayed; the boxes of the others are clipped to the
 * screen, then merged until no two overlap.
 */
#include "platform/FrameDamage.h"

#include <algorithm>
#include <cstdint>

namespace engine {

bool PixelBox::Overlaps(const PixelBox& o) const { return !Intersection(*this, o).empty(); }

PixelBox Union(const PixelBox& a, const PixelBox& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

PixelBox Intersection(const PixelBox& a, const PixelBox& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // Boxes that merely share an edge have no common pixel, so they count as apart.
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<PixelBox> ChangedAreas(std::size_t lastCount, std::size_t count,
                                   const std::function<bool(std::size_t, std::size_t)>& same,
                                   const std::function<PixelBox(std::size_t)>& lastBox,
                                   const std::function<PixelBox(std::size_t)>& box, const PixelBox& screen) {
  const std::size_t n = lastCount, m = count;
  // The longest run of items both frames share in order, from (i, j) on.
  std::vector<std::uint16_t> common((n + 1) * (m + 1), 0);
  // Filled from the ends backwards, since each cell needs its neighbours at i + 1 and j + 1; the
  // extra row and column stay 0.
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      common[i * (m + 1) + j] = same(i, j)
                                    ? common[(i + 1) * (m + 1) + j + 1] + 1
                                    : std::max(common[(i + 1) * (m + 1) + j], common[i * (m + 1) + j + 1]);
  std::vector<PixelBox> dirty;
  auto add = [&](const PixelBox& r) {
    if (const PixelBox clipped = Intersection(r, screen); !clipped.empty()) dirty.push_back(clipped);
  };
  std::size_t i = 0, j = 0;
  // From A B C to B C D, dropping A keeps a run of 2 and skipping B only 1, so A's old box is
  // added, B and C pass, and D's new box follows.
  while (i < n || j < m) {
    if (i < n && j < m && same(i, j)) {
      ++i, ++j;
    } else if (j == m || (i < n && common[(i + 1) * (m + 1) + j] >= common[i * (m + 1) + j + 1])) {
      add(lastBox(i++));
    } else {
      add(box(j++));
    }
  }
  // A union can reach a box that was clear of both parts, so the search restarts after each merge.
  // It ends because every merge removes one box.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t a = 0; a < dirty.size() && !merged; ++a)
      for (std::size_t b = a + 1; b < dirty.size() && !merged; ++b)
        if (dirty[a].Overlaps(dirty[b])) {
          dirty[a] = Union(dirty[a], dirty[b]);
          dirty.erase(dirty.begin() + static_cast<std::ptrdiff_t>(b));
          merged = true;
        }
  }
  return dirty;
}

}  // namespace engine
