#pragma once
// What a frame shows, back to front, in world units; a backend rasterises it.
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Resources.h"

namespace engine {

struct DrawItem {
  enum class Kind { Sprite, Solid, Text };
  Kind kind = Kind::Solid;
  Sprite sprite;
  Rect rect;  // world units
  float z = 0;
  Color color;
  bool sliced = false;
  float slicePixelsPerUnit = 1;  // how many sprite pixels a world unit of border takes
  std::string text;
  float fontSize = 0;
  int align = 1;  // 0 left, 1 centre, 2 right
  bool bold = false;
  bool shrinkToFit = false;  // a text wider than its rect is drawn smaller, to fit it
};

struct DrawList {
  Vec3 cameraPosition;
  float orthographicSize = 512;
  Color background;
  std::vector<DrawItem> items;  // back to front
};

}  // namespace engine
