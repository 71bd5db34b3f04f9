/*
 * Plain value types for positions, colours and rectangles, whose operations return new values and
 * change nothing. Rect stores a corner and a size, so its methods derive the far edges as x + w
 * and y + h and rely on neither size being negative.
 */
#pragma once
#include <algorithm>
#include <cmath>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend bool operator==(Vec3, Vec3) = default;
};

inline Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
// A zero divisor, negative zero included, gives back the dividend unchanged instead of infinity or
// NaN.
inline float SafeDiv(float a, float b) { return b == 0.0f ? a : a / b; }

// Colour with channels in 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  static Color FromBytes(int r, int g, int b, int a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  friend bool operator==(Color, Color) = default;
};

// A rectangle in world units: lower-left corner and size.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  // Edges count as inside here, whereas Overlaps is strict: rects that merely touch share points
  // but do not overlap.
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  bool Overlaps(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
  // The area both rects cover; 0 when they do not overlap.
  float OverlapArea(const Rect& o) const {
    const float across = std::min(x + w, o.x + o.w) - std::max(x, o.x);
    const float up = std::min(y + h, o.y + o.h) - std::max(y, o.y);
    // Both must be positive: rects apart on both axes give two negatives, whose product would pass
    // for a real area, as -2 * -3 = 6.
    return across > 0 && up > 0 ? across * up : 0;
  }
  // The smallest rect that holds both.
  Rect Union(const Rect& o) const {
    const float left = std::min(x, o.x), bottom = std::min(y, o.y);
    return {left, bottom, std::max(x + w, o.x + o.w) - left, std::max(y + h, o.y + o.h) - bottom};
  }
};

}  // namespace engine
