#include "platform/sdl/SdlRasterizer.h"

#include <SDL.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/FrameDamage.h"
#include "platform/RasterLayout.h"
#include "platform/desktop/PngCodec.h"
#include "platform/desktop/SdlImage.h"

namespace engine::sdl {
namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr std::size_t kTextCacheSize = 256;

Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Target pixels from a placed rectangle: each edge rounded alone, so neighbours share edges.
SDL_Rect Snap(const PixelRect& r) {
  const int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
  return {x0, y0, static_cast<int>(std::lround(r.x + r.w)) - x0,
          static_cast<int>(std::lround(r.y + r.h)) - y0};
}

bool Empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  SDL_Rect u;
  SDL_UnionRect(&a, &b, &u);
  return u;
}

std::uint32_t Rgba(const Color& c) {
  return static_cast<std::uint32_t>(Byte(c.r)) << 24 | static_cast<std::uint32_t>(Byte(c.g)) << 16 |
         static_cast<std::uint32_t>(Byte(c.b)) << 8 | Byte(c.a);
}

// A piece scaled to more than this many times the target's pixels is drawn scaled each time
// instead of kept.
constexpr std::int64_t kLargestKeptPiece = 2;

// A sprite drawn at more than this many target pixels per picture pixel counts as stretched.
constexpr float kStretched = 4;

// A piece drawn over at least this many times its own pixels, and over this many target
// pixels or more (the felt under the whole table), is stretched straight into the target
// whenever it is drawn instead of kept scaled: a screenful of pixels kept for a picture of a
// few thousand. It is drawn in strips of this many rows.
constexpr std::int64_t kStretchedArea = 16;
constexpr std::int64_t kLeastStretchedPiece = 1 << 16;
constexpr int kStripRows = 4;

// Decodes a PNG file straight into the software target's pixel layout (blue, green, red,
// alpha in memory), row by row, keeping only `areas` of it, each as its own surface: a sheet
// of many sprites costs only the pixels of the sprites a frame draws. Empty when the file is
// not a PNG libpng can read row by row; the caller then decodes it whole.
// Each area is cut to the picture first (one outside it stays empty: a null surface);
// `size` is the picture's.
std::vector<SDL_Surface*> DecodePngAreas(const std::string& path, std::vector<SDL_Rect>& areas,
                                         SDL_Rect& size) {
  desktop::PngReader reader = desktop::PngReader::FromFile(path);
  // The chunks' own checksums still hold; the stream's second one inside them costs a
  // millisecond of a start for nothing.
  if (!reader.Begin(desktop::PngReader::Order::Bgra, false) || reader.interlaced() ||
      reader.width() > 16384 || reader.height() > 16384)
    return {};
  size = {0, 0, reader.width(), reader.height()};
  std::vector<SDL_Surface*> parts;
  parts.reserve(areas.size());
  auto fail = [&parts] {
    for (SDL_Surface* part : parts) SDL_FreeSurface(part);
    return std::vector<SDL_Surface*>();
  };
  for (SDL_Rect& a : areas) {
    SDL_Rect cut{0, 0, 0, 0};
    SDL_IntersectRect(&a, &size, &cut);
    a = cut;
    SDL_Surface* part = nullptr;
    if (!Empty(a) && !(part = SDL_CreateRGBSurfaceWithFormat(0, a.w, a.h, 32, SDL_PIXELFORMAT_ARGB8888)))
      return fail();
    parts.push_back(part);
  }
  std::vector<unsigned char> row(static_cast<std::size_t>(size.w) * 4);
  for (int y = 0; y < size.h; ++y) {
    if (!reader.ReadRow(row.data())) return fail();
    for (std::size_t k = 0; k < areas.size(); ++k) {
      const SDL_Rect& a = areas[k];
      if (!parts[k] || y < a.y || y >= a.y + a.h) continue;
      std::memcpy(
          static_cast<Uint8*>(parts[k]->pixels) + static_cast<std::ptrdiff_t>(y - a.y) * parts[k]->pitch,
          row.data() + static_cast<std::size_t>(a.x) * 4, static_cast<std::size_t>(a.w) * 4);
    }
  }
  return parts;
}

// A whole picture file in the target's layout: a PNG (interlaced too) through libpng, any
// other format through SDL2_image, opened for it; null, said once, when it cannot be read.
SDL_Surface* DecodeWhole(const std::string& path) {
  desktop::PngReader reader = desktop::PngReader::FromFile(path);
  std::string error;
  if (reader.Begin(desktop::PngReader::Order::Bgra)) {
    SDL_Surface* pixels =
        SDL_CreateRGBSurfaceWithFormat(0, reader.width(), reader.height(), 32, SDL_PIXELFORMAT_ARGB8888);
    if (pixels && pixels->pitch == reader.width() * 4 &&
        reader.ReadImage(static_cast<unsigned char*>(pixels->pixels)))
      return pixels;
    SDL_FreeSurface(pixels);
    error = "The picture '" + path + "' cannot be decoded: " + (pixels ? reader.error() : SDL_GetError());
  } else if (!reader.notPng()) {
    error = "The picture '" + path + "' cannot be decoded: " + reader.error();
  } else if (SDL_Surface* decoded = desktop::LoadPictureFile(path, error)) {
    SDL_Surface* pixels = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    return pixels;
  }
  SDL_Log("%s", error.c_str());
  return nullptr;
}

// `out` = `upper` and `lower` mixed byte by byte, `lower` weighing `g` of 256. In 16 bits (at
// most 255 × 256 + 128), which the compiler does many at a time, with AVX2 where there is.
__attribute__((target_clones("avx2", "default"))) void BlendRows(const Uint8* upper, const Uint8* lower,
                                                                 std::uint16_t g, Uint8* out, std::size_t n) {
  const auto above = static_cast<std::uint16_t>(256 - g);
  for (std::size_t k = 0; k < n; ++k)
    out[k] = static_cast<Uint8>(static_cast<std::uint16_t>(upper[k] * above + lower[k] * g + 128) >> 8);
}

// The code points of UTF-8 text; a byte that starts no valid sequence stands for U+FFFD.
std::vector<char32_t> CodePoints(const std::string& text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int more = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    char32_t c = more == 0 ? b : more == 1 ? b & 0x1f : more == 2 ? b & 0x0f : b & 0x07;
    bool ok = more >= 0 && i + static_cast<std::size_t>(more) < text.size() + (more == 0 ? 1 : 0);
    for (int k = 1; ok && k <= more; ++k) {
      const auto n = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      ok = (n >> 6) == 2;
      c = c << 6 | (n & 0x3f);
    }
    out.push_back(ok ? c : 0xfffd);
    i += ok ? static_cast<std::size_t>(more) + 1 : 1;
  }
  return out;
}

int FloorPixels(FT_Pos v) { return static_cast<int>(v >> 6); }  // of FreeType's 1/64 pixels
int CeilPixels(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }

// One line of text in white, its coverage as alpha: the pen moves by each glyph's hinted
// advance and the font's kerning; the box holds the font's ascent and descent and any ink
// beyond them or before the pen's start. Null for a line with nothing to show.
SDL_Surface* RenderLine(FT_Face face, int pixels, const std::string& text) {
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixels) * 64, 0, 0) != 0) return nullptr;
  const FT_Fixed scale = face->size->metrics.y_scale;
  const int ascent = CeilPixels(FT_MulFix(face->ascender, scale));
  struct Ink {
    int x, y, w, h;  // from the pen's start on the baseline's top line
    std::vector<unsigned char> coverage;
  };
  std::vector<Ink> inks;
  int minX = 0, maxX = 0, minY = 0, maxY = CeilPixels(FT_MulFix(face->ascender - face->descender, scale));
  FT_Pos pen = 0;
  FT_UInt previous = 0;
  for (const char32_t c : CodePoints(text)) {
    const FT_UInt glyph = FT_Get_Char_Index(face, c);
    FT_Vector kern{0, 0};
    if (previous && glyph && FT_HAS_KERNING(face) &&
        FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kern) == 0)
      pen += kern.x;
    previous = glyph;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.pitch > 0 && bitmap.width > 0 && bitmap.rows > 0) {
      Ink ink{FloorPixels(pen) + slot->bitmap_left,
              ascent - slot->bitmap_top,
              static_cast<int>(bitmap.width),
              static_cast<int>(bitmap.rows),
              {}};
      ink.coverage.resize(static_cast<std::size_t>(ink.w) * ink.h);
      for (int y = 0; y < ink.h; ++y)
        std::memcpy(ink.coverage.data() + static_cast<std::size_t>(y) * ink.w,
                    bitmap.buffer + y * bitmap.pitch, static_cast<std::size_t>(ink.w));
      minX = std::min(minX, ink.x), maxX = std::max(maxX, ink.x + ink.w);
      minY = std::min(minY, ink.y), maxY = std::max(maxY, ink.y + ink.h);
      inks.push_back(std::move(ink));
    }
    pen += slot->advance.x;
    maxX = std::max(maxX, CeilPixels(pen));
  }
  if (maxX <= minX) return nullptr;
  SDL_Surface* line =
      SDL_CreateRGBSurfaceWithFormat(0, maxX - minX, maxY - minY, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!line) return nullptr;
  for (int y = 0; y < line->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(line->pixels) + y * line->pitch);
    std::fill(row, row + line->w, 0x00ffffffu);
  }
  for (const Ink& ink : inks)
    for (int y = 0; y < ink.h; ++y) {
      auto* row =
          reinterpret_cast<Uint32*>(static_cast<Uint8*>(line->pixels) + (ink.y - minY + y) * line->pitch);
      for (int x = 0; x < ink.w; ++x) {
        Uint32& pixel = row[ink.x - minX + x];
        const Uint32 alpha = ink.coverage[static_cast<std::size_t>(y) * ink.w + x];
        pixel = std::max(pixel >> 24, alpha) << 24 | 0xffffff;  // touching glyphs: the more covered wins
      }
    }
  return line;
}

}  // namespace

// A picture as decoded at one density: on a software renderer the pixels themselves (the
// source of every scaled copy), on any other a texture (and the pixels freed). A sheet's
// pixels come in parts: the rectangles of the sprites drawn so far, or the whole picture.
struct SdlRasterizer::Atlas {
  struct Part {
    SDL_Rect area;  // in this density's pixels
    SDL_Surface* pixels;
  };
  std::weak_ptr<Texture> owner;  // the address alone could be reused by a later picture
  float scale = 0;               // of the full picture; 0 when it failed to load
  std::string path;              // the file decoded, for the parts asked for later
  std::vector<Part> parts;
  int decodes = 0;
  bool whole = false, failed = false;
  SDL_Rect size{0, 0, 0, 0};  // the picture's, once read
  SDL_Texture* texture = nullptr;
  const Part* PartHolding(const SDL_Rect& r) const {
    for (const Part& p : parts)
      if (r.x >= p.area.x && r.y >= p.area.y && r.x + r.w <= p.area.x + p.area.w &&
          r.y + r.h <= p.area.y + p.area.h)
        return &p;
    return nullptr;
  }
  ~Atlas() {
    for (Part& p : parts) SDL_FreeSurface(p.pixels);
    if (texture) SDL_DestroyTexture(texture);
  }
};

struct SdlRasterizer::Scaled {
  SDL_Texture* texture;
  std::size_t bytes;
  bool opaque;
  std::list<ScaledKey>::iterator age;
};

// What an item looked like when drawn, and where: two equal marks draw the same pixels.
struct SdlRasterizer::Mark {
  DrawItem::Kind kind;
  const void* what;  // the sprite, or the text's cache entry
  PixelRect placed;
  std::uint32_t color;
  float slice;  // pixels per unit of a sliced sprite's borders; 0 when not sliced
  float scale;  // the density its picture was drawn from
  SDL_Rect bounds;
  bool operator==(const Mark& o) const {
    return kind == o.kind && what == o.what && placed == o.placed && color == o.color && slice == o.slice &&
           scale == o.scale;
  }
};

SdlRasterizer::SdlRasterizer(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info;
  software_ =
      SDL_GetRendererInfo(renderer, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0;
}

SdlRasterizer::~SdlRasterizer() {
  for (auto& [k, e] : scaled_) SDL_DestroyTexture(e.texture);
  if (strip_) SDL_DestroyTexture(strip_);
  atlases_.clear();
  for (auto& [k, e] : texts_) SDL_DestroyTexture(e.texture);
  for (FT_Face face : faces_)
    if (face) FT_Done_Face(face);
  if (fonts_) FT_Done_FreeType(fonts_);
}

void SdlRasterizer::Invalidate() { last_.clear(); }

float SdlRasterizer::DecodedScale(const Texture& texture) const {
  const auto it = atlases_.find(&texture);
  return it == atlases_.end() ? 0 : it->second->scale;
}

std::size_t SdlRasterizer::DecodedBytes(const Texture& texture) const {
  const auto it = atlases_.find(&texture);
  std::size_t bytes = 0;
  if (it != atlases_.end())
    for (const Atlas::Part& p : it->second->parts) bytes += static_cast<std::size_t>(p.area.w) * p.area.h * 4;
  return bytes;
}

// The least density of `texture` with at least `need` of its full pixels per target pixel;
// once a denser one is decoded it stays, so a picture is not decoded again and again. On a
// software renderer a PNG sheet is decoded for the sprites `wanted` (rectangles in the full
// picture's pixels) that it holds no part for; the second time it is asked for more, it is
// decoded whole, so a table turning its cards one by one decodes it at most twice.
SdlRasterizer::Atlas* SdlRasterizer::AtlasFor(const std::shared_ptr<Texture>& texture, float need,
                                              const std::vector<SDL_Rect>& wanted) {
  auto found = atlases_.find(texture.get());
  if (found != atlases_.end() &&
      found->second->owner.lock() != texture) {  // a new picture where a freed one was
    DropScaledCopies(texture.get());
    atlases_.erase(found);
    found = atlases_.end();
  }
  std::string path = texture->path;
  float scale = 1;
  for (const TextureDensity& d : texture->smaller)
    if (d.scale + 0.01f >= need) {
      path = d.path;
      scale = d.scale;
    }
  Atlas* atlas = found != atlases_.end() ? found->second.get() : nullptr;
  if (atlas && atlas->scale == 0) return nullptr;  // tried once
  if (atlas && atlas->scale < scale) {  // a denser one is needed now: the copies of the coarser one go
    DropScaledCopies(texture.get());
    last_.clear();
    atlases_.erase(found);
    atlas = nullptr;
  }
  if (atlas && !atlas->path.empty()) {
    DecodeParts(*atlas, wanted);
    return atlas;
  }
  if (atlas) return atlas;
  if (software_ && !path.empty() && path.ends_with(".png")) {
    if (wanted.empty()) return nullptr;  // nothing of it on screen yet
    auto fresh = std::make_unique<Atlas>();
    fresh->owner = texture;
    fresh->scale = scale;
    fresh->path = path;
    if (DecodeParts(*fresh, wanted)) return (atlases_[texture.get()] = std::move(fresh)).get();
  }
  auto& slot = atlases_[texture.get()];
  slot = std::make_unique<Atlas>();
  slot->owner = texture;
  SDL_Surface* decoded = nullptr;
  if (!path.empty()) {
    decoded = DecodeWhole(path);  // already in the target's layout
  } else if (!texture->rgba.empty()) {
    decoded = SDL_CreateRGBSurfaceWithFormatFrom(texture->rgba.data(), texture->width, texture->height, 32,
                                                 texture->width * 4, SDL_PIXELFORMAT_RGBA32);
  }
  if (!decoded) return nullptr;  // tried once
  if (software_) {
    // The scaled copies are made in the target's layout, so drawing them is a plain copy.
    SDL_Surface* pixels = decoded->format->format == SDL_PIXELFORMAT_ARGB8888
                              ? std::exchange(decoded, nullptr)
                              : SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    if (pixels) {
      SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
      slot->parts.push_back({{0, 0, pixels->w, pixels->h}, pixels});
      slot->whole = true;
    }
  } else {
    slot->texture = SDL_CreateTextureFromSurface(renderer_, decoded);
    if (slot->texture) {
      SDL_SetTextureBlendMode(slot->texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(slot->texture, SDL_ScaleModeLinear);
    }
  }
  SDL_FreeSurface(decoded);  // the picture lives on once: as the pixels kept or as the texture
  if (slot->parts.empty() && !slot->texture) return nullptr;
  slot->scale = scale;
  return slot.get();
}

// Decodes the parts of `atlas`'s sheet that `wanted` needs and it does not hold yet; false
// when the file cannot be read.
bool SdlRasterizer::DecodeParts(Atlas& atlas, const std::vector<SDL_Rect>& wanted) {
  if (atlas.whole || atlas.failed) return !atlas.parts.empty();
  std::vector<SDL_Rect> missing;
  const SDL_Rect unknown{0, 0, 1 << 14, 1 << 14};
  const SDL_Rect& picture = Empty(atlas.size) ? unknown : atlas.size;
  for (const SDL_Rect& w : wanted) {
    // The sprite's rectangle at this density, with a margin for the scaling's neighbours.
    const int x0 = static_cast<int>(std::floor(w.x * atlas.scale)) - 2,
              y0 = static_cast<int>(std::floor(w.y * atlas.scale)) - 2,
              x1 = static_cast<int>(std::ceil((w.x + w.w) * atlas.scale)) + 2,
              y1 = static_cast<int>(std::ceil((w.y + w.h) * atlas.scale)) + 2;
    const SDL_Rect around{x0, y0, x1 - x0, y1 - y0};
    SDL_Rect area{0, 0, 0, 0};
    SDL_IntersectRect(&around, &picture, &area);
    if (!atlas.PartHolding(area) && std::none_of(missing.begin(), missing.end(), [&](const SDL_Rect& m) {
          return SDL_RectEquals(&m, &area);
        }))
      missing.push_back(area);
  }
  if (missing.empty()) return true;
  atlas.whole = ++atlas.decodes > 1;
  if (atlas.whole) missing = {picture};
  std::vector<SDL_Surface*> parts = DecodePngAreas(atlas.path, missing, atlas.size);
  if (parts.empty()) {
    atlas.failed = true;
    return !atlas.parts.empty();
  }
  if (atlas.whole) {
    for (Atlas::Part& p : atlas.parts) SDL_FreeSurface(p.pixels);
    atlas.parts.clear();
  }
  for (std::size_t k = 0; k < parts.size(); ++k) {
    SDL_SetSurfaceBlendMode(parts[k], SDL_BLENDMODE_NONE);
    atlas.parts.push_back({missing[k], parts[k]});
  }
  return true;
}

void SdlRasterizer::DropScaledCopies(const Texture* texture) {
  std::erase_if(scaled_, [&](const auto& e) {
    if (std::get<0>(e.first) != texture) return false;
    SDL_DestroyTexture(e.second.texture);
    scaledBytes_ -= e.second.bytes;
    scaledAges_.erase(e.second.age);
    return true;
  });
}

void SdlRasterizer::FitScaledBudget(std::size_t keep) {
  while (scaledBytes_ + keep > scaledBudget_ && !scaledAges_.empty()) {
    auto old = scaled_.find(scaledAges_.back());
    SDL_DestroyTexture(old->second.texture);
    scaledBytes_ -= old->second.bytes;
    scaled_.erase(old);
    scaledAges_.pop_back();
  }
}

// `src` (x, y, w, h in the atlas's pixels) scaled to w × h once, then kept for the frames after.
const SdlRasterizer::Scaled* SdlRasterizer::ScaledCopy(const Texture* texture, const Atlas& atlas,
                                                       const int src[4], int w, int h) {
  const ScaledKey key{texture, src[0], src[1], src[2], src[3], w, h};
  if (auto it = scaled_.find(key); it != scaled_.end()) {
    scaledAges_.splice(scaledAges_.begin(), scaledAges_, it->second.age);
    return &it->second;
  }
  const SDL_Rect wanted{src[0], src[1], src[2], src[3]};
  const Atlas::Part* part = atlas.PartHolding(wanted);
  if (!part || !part->pixels) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  FitScaledBudget(bytes);
  SDL_Texture* copy =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (!copy) return nullptr;
  void* pixels = nullptr;
  int pitch = 0;
  bool ok = SDL_LockTexture(copy, nullptr, &pixels, &pitch) == 0, opaque = true;
  if (ok) {
    SDL_Surface* into = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect from{src[0] - part->area.x, src[1] - part->area.y, src[2], src[3]};
    ok =
        into && (from.w == w && from.h == h ? SDL_BlitSurface(part->pixels, &from, into, nullptr)
                                            : SDL_SoftStretchLinear(part->pixels, &from, into, nullptr)) == 0;
    if (into) SDL_FreeSurface(into);
    // An opaque copy (the felt, a panel's middle) is drawn by plain copying, not blending.
    for (int y = 0; ok && opaque && y < h; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels) + y * pitch);
      for (int x = 0; x < w && opaque; ++x) opaque = (row[x] >> 24) == 0xff;
    }
    SDL_UnlockTexture(copy);
  }
  if (!ok) {
    SDL_DestroyTexture(copy);
    return nullptr;
  }
  SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
  scaledAges_.push_front(key);
  scaledBytes_ += bytes;
  return &scaled_.emplace(key, Scaled{copy, bytes, opaque, scaledAges_.begin()}).first->second;
}

// The face reads its file as it needs it, rather than mapping it whole (FreeType's own way):
// the few tables it keeps cost less than the pages of the file it would touch.
FT_Face SdlRasterizer::Font(bool bold) {
  if (triedFont_[bold]) return faces_[bold];
  triedFont_[bold] = true;
  if (!fonts_ && FT_Init_FreeType(&fonts_) != 0) fonts_ = nullptr;
  FILE* file = fonts_ ? std::fopen(bold ? kBoldFont : kFont, "rb") : nullptr;
  if (!file) return nullptr;
  auto* stream = new FT_StreamRec{};
  std::fseek(file, 0, SEEK_END);
  stream->size = static_cast<unsigned long>(std::max(0L, std::ftell(file)));
  stream->descriptor.pointer = file;
  stream->read = [](FT_Stream s, unsigned long offset, unsigned char* buffer,
                    unsigned long count) -> unsigned long {
    FILE* f = static_cast<FILE*>(s->descriptor.pointer);
    if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0)
      return count == 0 ? 1 : 0;  // a seek: 0 is success
    return count == 0 ? 0 : std::fread(buffer, 1, count, f);
  };
  stream->close = [](FT_Stream s) {
    std::fclose(static_cast<FILE*>(s->descriptor.pointer));
    delete s;
  };
  FT_Open_Args open{};
  open.flags = FT_OPEN_STREAM;
  open.stream = stream;
  // FreeType closes the stream itself, also when the face fails to open.
  if (FT_Open_Face(fonts_, &open, 0, &faces_[bold]) != 0) faces_[bold] = nullptr;
  return faces_[bold];
}

const SdlRasterizer::TextEntry* SdlRasterizer::TextOf(const DrawItem& item, const RasterLayout& layout) {
  const int pixels = static_cast<int>(layout.TextPixels(item));
  const int fit = item.shrinkToFit ? static_cast<int>(layout.Place(item.rect).w) : 0;
  TextKey key{item.text, pixels, item.bold, fit};  // rendered white and tinted: the colour is no part of it
  if (auto it = texts_.find(key); it != texts_.end()) {
    textAges_.splice(textAges_.begin(), textAges_, it->second.age);
    return &it->second;
  }
  FT_Face font = Font(item.bold);
  if (!font) return nullptr;
  SDL_Surface* surface = RenderLine(font, std::clamp(pixels, 4, 400), item.text);
  // Too wide for its rect: once more at the size that fits, a pixel smaller while hinting
  // still leaves it over.
  for (int smaller = pixels; surface && fit > 0 && surface->w > fit && smaller > 4;) {
    smaller = std::min(smaller - 1, pixels * fit / std::max(1, surface->w));
    SDL_FreeSurface(surface);
    surface = RenderLine(font, std::clamp(smaller, 4, 400), item.text);
  }
  if (!surface) return nullptr;
  SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
  const int w = surface->w, h = surface->h;
  SDL_FreeSurface(surface);
  if (!tex) return nullptr;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  while (texts_.size() >= kTextCacheSize) {
    auto old = texts_.find(textAges_.back());
    SDL_DestroyTexture(old->second.texture);
    texts_.erase(old);
    textAges_.pop_back();
    last_.clear();  // a mark may point at the entry that went
  }
  textAges_.push_front(key);
  return &texts_.emplace(key, TextEntry{tex, w, h, textAges_.begin()}).first->second;
}

// How many of the picture's full pixels a target pixel takes: a sliced sprite's corners are
// drawn at the border scale, anything else at its placed size.
float SdlRasterizer::Need(const DrawItem& item, const RasterLayout& layout) {
  if (item.kind != DrawItem::Kind::Sprite || !item.sprite || !item.sprite->texture) return 0;
  const SpritePieces pieces = layout.Pieces(item, layout.Place(item.rect));
  if (pieces.size() == 0) return 0;
  const float need = item.sliced ? layout.pixelsPerUnit() / std::max(0.001f, item.slicePixelsPerUnit)
                                 : std::max(pieces[0].target.w / pieces[0].source.w,
                                            pieces[0].target.h / pieces[0].source.h);
  // A small picture stretched over much more (the felt over the whole screen) is soft at any
  // density: it does not hold the set's other pictures at a density they do not need.
  return need > kStretched ? 0 : need;
}

SdlRasterizer::Mark SdlRasterizer::MarkOf(const DrawItem& item, const RasterLayout& layout,
                                          std::map<const Texture*, float>& need,
                                          std::map<const Texture*, Areas>& wanted) {
  Mark m{item.kind, nullptr, layout.Place(item.rect), Rgba(item.color), 0, 0, {0, 0, 0, 0}};
  switch (item.kind) {
    case DrawItem::Kind::Sprite: {
      m.what = item.sprite.get();
      m.slice = item.sliced ? item.slicePixelsPerUnit : 0;
      const SpritePieces pieces = layout.Pieces(item, m.placed);
      if (pieces.size() == 0 || !item.sprite->texture) break;
      for (const SpritePiece& piece : pieces) m.bounds = Union(m.bounds, Snap(piece.target));
      const Atlas* atlas = AtlasFor(item.sprite->texture, need[item.sprite->texture.get()],
                                    wanted[item.sprite->texture.get()]);
      m.scale = atlas ? atlas->scale : 0;
      break;
    }
    case DrawItem::Kind::Solid:
      m.bounds = Snap(m.placed);
      break;
    case DrawItem::Kind::Text:
      if (const TextEntry* e = TextOf(item, layout)) {
        m.what = e;
        float x = m.placed.x + (m.placed.w - e->w) / 2;
        if (item.align == 0) x = m.placed.x;
        if (item.align == 2) x = m.placed.x + m.placed.w - e->w;
        m.bounds = {static_cast<int>(std::lround(x)),
                    static_cast<int>(std::lround(m.placed.y + (m.placed.h - e->h) / 2)), e->w, e->h};
      }
      break;
  }
  return m;
}

// `from` (in `part`'s pixels) stretched over `to`, bilinear, only where it meets `clip`. Each
// target pixel comes from its own place in the piece alone, so a part of the piece drawn
// again has the pixels of the whole piece drawn once.
void SdlRasterizer::DrawStretched(SDL_Surface* part, const SDL_Rect& from, const SDL_Rect& to,
                                  const SDL_Rect& clip, const SDL_Color& color) {
  SDL_Rect region;
  if (!SDL_IntersectRect(&to, &clip, &region)) return;
  if (!strip_ || stripWidth_ < region.w) {
    if (strip_) SDL_DestroyTexture(strip_);
    stripWidth_ = std::max(region.w, clip.w);
    strip_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, stripWidth_,
                               kStripRows);
    if (!strip_) return;
  }
  // Where a target pixel's centre falls in the source, in 1/256 of its pixels, kept inside it.
  auto place = [](int at, int target, int source) {
    const std::int64_t p = ((2 * static_cast<std::int64_t>(at) + 1) * source * 128) / target - 128;
    return static_cast<int>(std::clamp<std::int64_t>(p, 0, (source - 1) * std::int64_t{256}));
  };
  const auto* pixels = static_cast<const Uint8*>(part->pixels);
  bool opaque = true;
  for (int y = 0; y < from.h && opaque; ++y)
    for (int x = 0; x < from.w && opaque; ++x)
      opaque = pixels[(from.y + y) * part->pitch + (from.x + x) * 4 + 3] == 0xff;
  // A source row stretched across the region.
  const std::size_t rowSize = static_cast<std::size_t>(region.w) * 4;
  std::vector<int> columns(static_cast<std::size_t>(region.w));
  for (int x = 0; x < region.w; ++x)
    columns[static_cast<std::size_t>(x)] = place(region.x - to.x + x, to.w, from.w);
  std::vector<Uint8> rows[2] = {std::vector<Uint8>(rowSize), std::vector<Uint8>(rowSize)};
  int rowOf[2] = {-1, -1};
  auto stretchedRow = [&](int sy) -> const Uint8* {
    for (int k = 0; k < 2; ++k)
      if (rowOf[k] == sy) return rows[k].data();
    const int k = rowOf[0] < rowOf[1] ? 0 : 1;  // the rows go down: the one above is done with
    rowOf[k] = sy;
    const Uint8* line = pixels + (from.y + sy) * part->pitch + from.x * 4;
    for (int x = 0; x < region.w; ++x) {
      const int c = columns[static_cast<std::size_t>(x)], i = c >> 8, f = c & 255,
                j = std::min(i + 1, from.w - 1);
      for (int ch = 0; ch < 4; ++ch)
        rows[k][static_cast<std::size_t>(x) * 4 + ch] =
            static_cast<Uint8>((line[i * 4 + ch] * (256 - f) + line[j * 4 + ch] * f + 128) >> 8);
    }
    return rows[k].data();
  };
  SDL_SetTextureBlendMode(strip_, opaque && color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(strip_, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(strip_, color.a);
  for (int top = region.y; top < region.y + region.h; top += kStripRows) {
    const int count = std::min(kStripRows, region.y + region.h - top);
    const SDL_Rect strip{0, 0, region.w, count};
    void* into = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(strip_, &strip, &into, &pitch) != 0) return;
    for (int y = 0; y < count; ++y) {
      const int v = place(top + y - to.y, to.h, from.h), i = v >> 8, g = v & 255;
      const Uint8* upper = stretchedRow(i);
      const Uint8* lower = stretchedRow(std::min(i + 1, from.h - 1));
      Uint8* out = static_cast<Uint8*>(into) + y * pitch;
      BlendRows(upper, lower, static_cast<std::uint16_t>(g), out, rowSize);
    }
    SDL_UnlockTexture(strip_);
    const SDL_Rect at{region.x, top, region.w, count};
    SDL_RenderCopy(renderer_, strip_, &strip, &at);
  }
}

void SdlRasterizer::DrawItemClipped(const DrawItem& item, const Mark& mark, const RasterLayout& layout,
                                    const SDL_Rect& clip) {
  const Uint8 r = Byte(item.color.r), g = Byte(item.color.g), b = Byte(item.color.b), a = Byte(item.color.a);
  switch (item.kind) {
    case DrawItem::Kind::Solid:
      SDL_SetRenderDrawColor(renderer_, r, g, b, a);
      SDL_RenderFillRect(renderer_, &mark.bounds);
      break;
    case DrawItem::Kind::Text:
      if (const TextEntry* e = mark.what ? TextOf(item, layout) : nullptr) {
        SDL_Texture* tex = e->texture;
        SDL_SetTextureColorMod(tex, r, g, b);
        SDL_SetTextureAlphaMod(tex, a);
        SDL_RenderCopy(renderer_, tex, nullptr, &mark.bounds);
      }
      break;
    case DrawItem::Kind::Sprite: {
      if (mark.scale <= 0) break;
      const std::shared_ptr<Texture>& texture = item.sprite->texture;
      const Atlas* atlas = atlases_[texture.get()].get();
      const SpritePieces pieces = layout.Pieces(item, mark.placed);
      const std::int64_t screen = static_cast<std::int64_t>(layout.width()) * layout.height();
      for (const SpritePiece& piece : pieces) {
        const int src[4] = {static_cast<int>(std::lround(piece.source.x * atlas->scale)),
                            static_cast<int>(std::lround(piece.source.y * atlas->scale)),
                            static_cast<int>(std::lround((piece.source.x + piece.source.w) * atlas->scale)) -
                                static_cast<int>(std::lround(piece.source.x * atlas->scale)),
                            static_cast<int>(std::lround((piece.source.y + piece.source.h) * atlas->scale)) -
                                static_cast<int>(std::lround(piece.source.y * atlas->scale))};
        const SDL_Rect to = Snap(piece.target);
        if (src[2] <= 0 || src[3] <= 0 || Empty(to)) continue;
        SDL_Texture* tex = atlas->texture;
        const SDL_Rect* from = nullptr;
        const SDL_Rect whole{src[0], src[1], src[2], src[3]};
        const Scaled* copy = nullptr;
        const std::int64_t area = static_cast<std::int64_t>(to.w) * to.h;
        if (!atlas->texture && (area > kLargestKeptPiece * screen ||
                                (area >= kLeastStretchedPiece && area >= kStretchedArea * src[2] * src[3]))) {
          if (const Atlas::Part* part = atlas->PartHolding(whole); part && part->pixels)
            DrawStretched(part->pixels, {whole.x - part->area.x, whole.y - part->area.y, whole.w, whole.h},
                          to, clip, {r, g, b, a});
          continue;
        }
        if (!atlas->texture && area <= kLargestKeptPiece * screen)
          copy = ScaledCopy(texture.get(), *atlas, src, to.w, to.h);
        if (copy) {
          tex = copy->texture;
          SDL_SetTextureBlendMode(tex, copy->opaque && a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        } else if (!atlas->texture) {
          continue;
        } else {
          from = &whole;
        }
        SDL_SetTextureColorMod(tex, r, g, b);
        SDL_SetTextureAlphaMod(tex, a);
        SDL_RenderCopy(renderer_, tex, from, &to);
      }
      break;
    }
  }
}

void SdlRasterizer::Draw(const DrawList& list, int width, int height) {
  const RasterLayout layout(list, width, height);
  scaledBudget_ = std::max<std::size_t>(8u << 20, static_cast<std::size_t>(width) * height * 4 * 3);
  std::vector<Mark> marks;
  marks.reserve(list.items.size());
  // Each picture at the density its most demanding sprite of the frame needs.
  // Each picture at the density its most demanding sprite of the frame needs, and the
  // sprites of it on screen.
  std::map<const Texture*, float> need;
  std::map<const Texture*, Areas> wanted;
  const SDL_Rect screen{0, 0, width, height};
  for (const DrawItem& item : list.items) {
    if (const float n = Need(item, layout); n > 0) {
      float& most = need[item.sprite->texture.get()];
      most = std::max(most, n);
    }
    if (item.kind != DrawItem::Kind::Sprite || !item.sprite || !item.sprite->texture) continue;
    SDL_Rect bounds{0, 0, 0, 0};
    for (const SpritePiece& piece : layout.Pieces(item, layout.Place(item.rect)))
      bounds = Union(bounds, Snap(piece.target));
    if (SDL_HasIntersection(&bounds, &screen))
      wanted[item.sprite->texture.get()].push_back(
          {item.sprite->x, item.sprite->y, item.sprite->w, item.sprite->h});
  }
  for (const DrawItem& item : list.items) marks.push_back(MarkOf(item, layout, need, wanted));

  // The parts of the target to draw again: where items appeared, went, moved or changed, or
  // their order did (the items both frames share in the same order are left alone).
  const std::uint32_t background = Rgba(list.background) | 0xff;
  std::vector<SDL_Rect> dirty;
  const bool whole = !software_ || last_.empty() || width != lastWidth_ || height != lastHeight_ ||
                     background != lastBackground_;
  if (whole) {
    dirty.push_back(screen);
  } else {
    auto box = [](const SDL_Rect& r) { return PixelBox{r.x, r.y, r.w, r.h}; };
    for (const PixelBox& part : ChangedAreas(
             last_.size(), marks.size(), [&](std::size_t i, std::size_t j) { return last_[i] == marks[j]; },
             [&](std::size_t i) { return box(last_[i].bounds); },
             [&](std::size_t j) { return box(marks[j].bounds); }, box(screen)))
      dirty.push_back({part.x, part.y, part.w, part.h});
  }

  redrawn_ = 0;
  for (const SDL_Rect& part : dirty) {
    redrawn_ += static_cast<std::int64_t>(part.w) * part.h;
    SDL_RenderSetClipRect(renderer_, whole ? nullptr : &part);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Byte(list.background.r), Byte(list.background.g),
                           Byte(list.background.b), 255);
    if (whole) SDL_RenderClear(renderer_);
    else SDL_RenderFillRect(renderer_, &part);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    for (std::size_t k = 0; k < list.items.size(); ++k)
      if (whole || SDL_HasIntersection(&marks[k].bounds, &part))
        DrawItemClipped(list.items[k], marks[k], layout, part);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  last_ = std::move(marks);
  lastWidth_ = width;
  lastHeight_ = height;
  lastBackground_ = background;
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
    ok = desktop::EncodePng(static_cast<const unsigned char*>(surface->pixels), width, height, surface->pitch,
                            desktop::PngReader::Order::Bgra, png, error);
    SDL_DestroyRenderer(renderer);
  } else {
    error = SDL_GetError();
  }
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace engine::sdl
