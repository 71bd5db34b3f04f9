#include "platform/sdl/SdlRasterizer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/RasterLayout.h"

namespace engine::sdl {
namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr std::size_t kTextCacheSize = 256;

Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// A write-only stream into a growing string, for encoding a PNG in memory.
struct MemorySink {
  std::string* bytes;
  std::size_t at = 0;
};

MemorySink& SinkOf(SDL_RWops* rw) { return *static_cast<MemorySink*>(rw->hidden.unknown.data1); }

SDL_RWops* OpenSink(MemorySink& sink) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &sink;
  rw->size = [](SDL_RWops* r) { return static_cast<Sint64>(SinkOf(r).bytes->size()); };
  rw->seek = [](SDL_RWops* r, Sint64 offset, int whence) -> Sint64 {
    MemorySink& s = SinkOf(r);
    const Sint64 base = whence == RW_SEEK_SET   ? 0
                        : whence == RW_SEEK_CUR ? static_cast<Sint64>(s.at)
                                                : static_cast<Sint64>(s.bytes->size());
    if (base + offset < 0) return SDL_SetError("seek before the start");
    s.at = static_cast<std::size_t>(base + offset);
    return static_cast<Sint64>(s.at);
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* r, const void* data, size_t size, size_t count) -> size_t {
    MemorySink& s = SinkOf(r);
    const std::size_t n = size * count;
    if (s.bytes->size() < s.at + n) s.bytes->resize(s.at + n);
    std::memcpy(s.bytes->data() + s.at, data, n);
    s.at += n;
    return count;
  };
  rw->close = [](SDL_RWops* r) {
    SDL_FreeRW(r);
    return 0;
  };
  return rw;
}

}  // namespace

SdlRasterizer::SdlRasterizer(SDL_Renderer* renderer) : renderer_(renderer) {
  if (!TTF_WasInit()) TTF_Init();
}

SdlRasterizer::~SdlRasterizer() {
  for (auto& [t, tex] : textures_)
    if (tex) SDL_DestroyTexture(tex);
  for (auto& [k, e] : texts_) SDL_DestroyTexture(e.texture);
  for (auto& [k, f] : fonts_)
    if (f) TTF_CloseFont(f);
}

SDL_Texture* SdlRasterizer::TextureOf(const Texture& texture) {
  if (auto it = textures_.find(&texture); it != textures_.end()) return it->second;
  SDL_Surface* surface = nullptr;
  if (!texture.path.empty()) {
    surface = IMG_Load(texture.path.c_str());
  } else if (!texture.rgba.empty()) {
    surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(texture.rgba.data()), texture.width,
                                           texture.height, 32, texture.width * 4, SDL_PIXELFORMAT_RGBA32);
  }
  SDL_Texture* tex = nullptr;
  if (surface) {
    tex = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
  }
  if (tex) {
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  }
  textures_[&texture] = tex;  // a picture that fails to load is tried once
  return tex;
}

TTF_Font* SdlRasterizer::Font(int pixels, bool bold) {
  pixels = std::clamp(pixels, 4, 400);
  const auto key = std::make_pair(pixels, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(bold ? kBoldFont : kFont, pixels);
  fonts_[key] = font;
  return font;
}

void SdlRasterizer::DrawSprite(const DrawItem& item, const PixelRect& dst, const RasterLayout& layout) {
  const SpriteData& sprite = *item.sprite;
  SDL_Texture* tex = sprite.texture ? TextureOf(*sprite.texture) : nullptr;
  if (!tex) return;
  SDL_SetTextureColorMod(tex, Byte(item.color.r), Byte(item.color.g), Byte(item.color.b));
  SDL_SetTextureAlphaMod(tex, Byte(item.color.a));
  for (const SpritePiece& piece : layout.Pieces(item, dst)) {
    // The renderer reads its source in whole texture pixels.
    const SDL_Rect src{static_cast<int>(piece.source.x), static_cast<int>(piece.source.y),
                       static_cast<int>(piece.source.w), static_cast<int>(piece.source.h)};
    const SDL_FRect to{piece.target.x, piece.target.y, piece.target.w, piece.target.h};
    if (src.w <= 0 || src.h <= 0) continue;
    SDL_RenderCopyF(renderer_, tex, &src, &to);
  }
}

void SdlRasterizer::DrawText(const DrawItem& item, const PixelRect& dst, const RasterLayout& layout) {
  const int pixels = static_cast<int>(layout.TextPixels(item));
  const SDL_Color white{255, 255, 255, 255};
  const Uint32 colorKey = 0;  // text is rendered white and tinted, so colour is not part of the key
  TextKey key{item.text, pixels, item.bold, colorKey};
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    TTF_Font* font = Font(pixels, item.bold);
    if (!font) return;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, item.text.c_str(), white);
    if (!surface) return;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
    const int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    if (!tex) return;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    textAges_.push_front(key);
    it = texts_.emplace(key, TextEntry{tex, w, h, textAges_.begin()}).first;
    while (texts_.size() > kTextCacheSize) {
      auto old = texts_.find(textAges_.back());
      SDL_DestroyTexture(old->second.texture);
      texts_.erase(old);
      textAges_.pop_back();
    }
  } else {
    textAges_.splice(textAges_.begin(), textAges_, it->second.age);
  }
  const TextEntry& e = it->second;
  SDL_SetTextureColorMod(e.texture, Byte(item.color.r), Byte(item.color.g), Byte(item.color.b));
  SDL_SetTextureAlphaMod(e.texture, Byte(item.color.a));
  float x = dst.x + (dst.w - e.w) / 2;
  if (item.align == 0) x = dst.x;
  if (item.align == 2) x = dst.x + dst.w - e.w;
  const SDL_FRect to{x, dst.y + (dst.h - e.h) / 2, static_cast<float>(e.w), static_cast<float>(e.h)};
  SDL_RenderCopyF(renderer_, e.texture, nullptr, &to);
}

void SdlRasterizer::Draw(const DrawList& list, int width, int height) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, Byte(list.background.r), Byte(list.background.g), Byte(list.background.b),
                         255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  const RasterLayout layout(list, width, height);
  for (const DrawItem& item : list.items) {
    const PixelRect dst = layout.Place(item.rect);
    switch (item.kind) {
      case DrawItem::Kind::Sprite:
        if (item.sprite) DrawSprite(item, dst, layout);
        break;
      case DrawItem::Kind::Solid: {
        SDL_SetRenderDrawColor(renderer_, Byte(item.color.r), Byte(item.color.g), Byte(item.color.b),
                               Byte(item.color.a));
        const SDL_FRect rect{dst.x, dst.y, dst.w, dst.h};
        SDL_RenderFillRectF(renderer_, &rect);
        break;
      }
      case DrawItem::Kind::Text:
        DrawText(item, dst, layout);
        break;
    }
  }
}

bool ScreenshotPng(const DrawList& list, int width, int height, std::string& png, std::string& error) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) {
    error = SDL_GetError();
    return false;
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  bool ok = false;
  if (renderer) {
    {
      SdlRasterizer rasterizer(renderer);
      rasterizer.Draw(list, width, height);
      SDL_RenderPresent(renderer);
    }
    png.clear();
    MemorySink sink{&png};
    SDL_RWops* out = OpenSink(sink);
    ok = out && IMG_SavePNG_RW(surface, out, 1) == 0;
    if (!ok) error = IMG_GetError();
    SDL_DestroyRenderer(renderer);
  } else {
    error = SDL_GetError();
  }
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace engine::sdl
