#pragma once
// Sprites, sprite sets and sound clips. Sets are read from the generated asset folder once
// and kept by this layer, so a lookup that "loads the whole set" costs a map find.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace engine {

// The same picture stored smaller, for screens that show it at a fraction of its pixels:
// every pixel position of the full picture times `scale` (sprites keep their rectangles and
// borders in the full picture's pixels).
struct TextureDensity {
  std::string path;
  float scale = 1;
  int width = 0, height = 0;
};

// Pixels of a picture: a file decoded on first draw, or bytes already decoded (a download).
struct Texture {
  std::string path;  // empty for decoded pictures
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;       // decoded pixels, when there is no path
  std::vector<TextureDensity> smaller;   // largest first; a backend decodes the one it needs
  mutable std::shared_ptr<void> native;  // the backend's copy, made on first draw
};

struct SpriteData {
  std::string name;
  std::shared_ptr<Texture> texture;
  int x = 0, y = 0, w = 0, h = 0;  // pixels, y from the top of the texture
  float border[4] = {0, 0, 0, 0};  // slicing borders in pixels: left, bottom, right, top
  float pixelsPerUnit = 1;
  Vec2 worldSize() const { return {w / pixelsPerUnit, h / pixelsPerUnit}; }
};
using Sprite = std::shared_ptr<const SpriteData>;

struct ClipData {
  std::string name;  // the clip's file name without extension ("cardMove")
  std::string path;
};
using AudioClip = std::shared_ptr<const ClipData>;

class Resources {
 public:
  static Resources& Get();

  void SetAssetDir(std::string dir);
  const std::string& assetDir() const { return assetDir_; }

  // Every sprite of a set, in the set's order; empty when the set does not exist.
  const std::vector<Sprite>& LoadAll(std::string_view set);
  // "set/name" as scene files write it; null when either part is unknown.
  Sprite FindSprite(std::string_view qualified);
  // A clip by name; null when its file does not exist.
  AudioClip Clip(std::string_view name);
  // A sprite over a whole decoded picture, pivot at its lower-left corner.
  static Sprite FromTexture(std::shared_ptr<Texture> texture, std::string name);

 private:
  std::string assetDir_ = SOLITAIRE_ASSET_DIR;
  std::map<std::string, std::vector<Sprite>, std::less<>> sets_;
  std::map<std::string, AudioClip, std::less<>> clips_;
};

}  // namespace engine
