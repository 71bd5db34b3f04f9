/*
 * Folds a draw list into 64 bits, one word at a time, so both the values and the order of items
 * count. Sprites enter by address and text through std::hash, so compare results only within one
 * run of the program.
 */
#include "app/FrameHash.h"

#include <cstring>
#include <functional>
#include <string>

std::uint64_t FrameHash(const engine::DrawList& list, int width, int height) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the words below
  auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  // Hashes the exact bits, so 0.0 and -0.0 count as different.
  auto f = [&](float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    mix(bits);
  };
  // Width fills the upper 32 bits and height the lower, so 800x600 and 600x800 differ.
  mix(static_cast<std::uint64_t>(width) << 32 | static_cast<std::uint32_t>(height));
  f(list.orthographicSize), f(list.cameraPosition.x), f(list.cameraPosition.y);
  f(list.background.r), f(list.background.g), f(list.background.b);
  mix(list.items.size());
  for (const auto& i : list.items) {
    mix(static_cast<std::uint64_t>(i.kind));
    f(i.rect.x), f(i.rect.y), f(i.rect.w), f(i.rect.h), f(i.z);
    f(i.color.r), f(i.color.g), f(i.color.b), f(i.color.a);
    mix(reinterpret_cast<std::uintptr_t>(i.sprite.get()));
    mix(i.sliced), f(i.slicePixelsPerUnit);
    if (i.kind == engine::DrawItem::Kind::Text) {
      mix(std::hash<std::string>{}(i.text));
      f(i.fontSize), mix(static_cast<std::uint64_t>(i.align)), mix(i.bold);
    }
  }
  return h;
}
