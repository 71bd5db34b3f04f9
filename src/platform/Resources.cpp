/*
 * Looks up sprites and sounds by name under one asset folder and keeps what it finds in two maps.
 * A sprite set is built from its JSON description: one texture record shared by all its sprites,
 * holding paths and sizes but no pixels. Single-sprite lookups go through the set loader, so the
 * first one brings in the whole set. Misses are not kept, so they go to the disk again.
 */
#include "platform/Resources.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/FileBytes.h"

namespace engine {

Resources& Resources::Get() {
  static Resources resources;
  return resources;
}

// Both maps are emptied because their entries hold paths under the old folder. References returned
// by LoadAll end here, while a Sprite or AudioClip someone holds stays alive through its shared
// pointer.
void Resources::SetAssetDir(std::string dir) {
  assetDir_ = std::move(dir);
  sets_.clear();
  clips_.clear();
}

const std::vector<Sprite>& Resources::LoadAll(std::string_view set) {
  if (auto it = sets_.find(set); it != sets_.end()) return it->second;
  std::vector<Sprite> sprites;
  const std::string base = assetDir_ + "/sprites/" + std::string(set);
  if (const std::optional<std::string> text = ReadFileBytes(base + ".json")) {
    // With exceptions off, a syntax error gives a discarded value that is not an object, so a
    // malformed file ends up as an empty set.
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_object() && doc.contains("sprites")) {
      auto texture = std::make_shared<Texture>();
      texture->path = base + ".png";
      texture->width = doc.value("width", 0);
      texture->height = doc.value("height", 0);
      if (doc.contains("densities") && doc["densities"].is_array())
        for (const auto& d : doc["densities"]) {
          if (!d.is_object()) continue;
          const float scale = d.value("scale", 0.0f);
          const std::string file = d.value("file", "");
          // A density that is not smaller, or names no file in the folder, is left out.
          if (!(scale > 0 && scale < 1) || file.empty() || file.find('/') != std::string::npos) continue;
          texture->smaller.push_back(
              {assetDir_ + "/sprites/" + file, scale, d.value("width", 0), d.value("height", 0)});
        }
      std::sort(texture->smaller.begin(), texture->smaller.end(),
                [](const TextureDensity& a, const TextureDensity& b) { return a.scale > b.scale; });
      const float ppu = doc.value("ppu", 1.0f);
      for (const auto& s : doc["sprites"]) {
        auto data = std::make_shared<SpriteData>();
        data->name = s.value("name", "");
        data->texture = texture;
        data->x = s.value("x", 0);
        data->y = s.value("y", 0);
        data->w = s.value("w", 0);
        data->h = s.value("h", 0);
        if (s.contains("border") && s["border"].is_array() && s["border"].size() == 4)
          for (int i = 0; i < 4; ++i) data->border[i] = s["border"][i].get<float>();
        // worldSize divides by this, so zero or a negative value falls back to 1. At 100, a sprite
        // 200 pixels wide is 2 units wide.
        data->pixelsPerUnit = ppu > 0 ? ppu : 1.0f;
        sprites.push_back(std::move(data));
      }
    }
  }
  // A set that is not there is asked for again next time: its files may still be on their
  // way (a page's later files).
  static const std::vector<Sprite> kNone;
  if (sprites.empty()) return kNone;
  // Map nodes do not move, so the returned reference stays valid while other sets are added.
  return sets_.emplace(std::string(set), std::move(sprites)).first->second;
}

// Splits at the first slash: "a/b/c" looks in set "a" for a sprite named "b/c". When names repeat
// within a set, the first one wins.
Sprite Resources::FindSprite(std::string_view qualified) {
  const auto slash = qualified.find('/');
  if (slash == std::string_view::npos) return nullptr;
  const auto name = qualified.substr(slash + 1);
  for (const auto& s : LoadAll(qualified.substr(0, slash)))
    if (s->name == name) return s;
  return nullptr;
}

AudioClip Resources::Clip(std::string_view name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  const std::string path = assetDir_ + "/sounds/" + std::string(name) + ".wav";
  if (!std::filesystem::exists(path)) return nullptr;  // asked for again next time, as a set is
  auto clip = std::make_shared<ClipData>(ClipData{std::string(name), path});
  clips_.emplace(std::string(name), clip);
  return clip;
}

Sprite Resources::FromTexture(std::shared_ptr<Texture> texture, std::string name) {
  auto data = std::make_shared<SpriteData>();
  data->name = std::move(name);
  data->w = texture->width;
  data->h = texture->height;
  // Moved last, since the width and height above are read through the same pointer, which must not
  // be null.
  data->texture = std::move(texture);
  return data;
}

}  // namespace engine
