#pragma once
// The desktop's rasteriser: draws a frame's draw list with an SDL renderer, a window's or
// a software renderer over a surface (headless screenshots, no display and no GPU needed).
//
// Implements: sprites (whole or sliced, tinted by their colour and alpha), plain rectangles,
// one line of text in DejaVu Sans (rendered white and tinted, smaller where it must fit its
// rect), the background; where each
// lands is the engine's `RasterLayout`, shared with the page's canvas. Each picture is decoded
// at the least of its densities that still has a pixel for every pixel it covers on screen;
// on a software renderer a sheet first only for the sprites on screen, whole once more of it
// is drawn.
// On a software renderer every sprite piece is scaled once per drawn size and kept (the
// latest ones up to a budget), so a frame only copies; and only what changed since the last
// frame is drawn again (the target keeps its pixels between frames).
// Limitations: text is one line, no wrapping; fonts are read from Debian's fonts-dejavu-core
// folder (no text without it); a packed picture that fails to load is tried once and then
// left out of every frame; the text cache keeps the latest 256 lines.
// Dependencies: SDL2, libpng (the art, the screenshot's PNG), FreeType; SDL2_image, opened
// at run time, only for art that is not a PNG. Only the .cpp includes their headers; this one names their
// types.
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Draw.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;
struct SDL_Color;
struct FT_FaceRec_;
struct FT_LibraryRec_;
typedef struct FT_FaceRec_* FT_Face;  // as FreeType declares them
typedef struct FT_LibraryRec_* FT_Library;

namespace engine {
struct PixelRect;
class RasterLayout;
}  // namespace engine

namespace engine::sdl {

class SdlRasterizer {
 public:
  explicit SdlRasterizer(SDL_Renderer* renderer);
  ~SdlRasterizer();
  SdlRasterizer(const SdlRasterizer&) = delete;
  SdlRasterizer& operator=(const SdlRasterizer&) = delete;

  void Draw(const DrawList& list, int width, int height);
  // The next frame is drawn whole (the target's pixels were lost or changed behind our back).
  void Invalidate();
  // How many target pixels the latest Draw drew: all of them for a whole frame, none for a
  // frame like the one before.
  std::int64_t redrawnPixels() const { return redrawn_; }
  // The scale of the density `texture` was last decoded at (0: not yet, or it failed).
  float DecodedScale(const Texture& texture) const;
  // The bytes of `texture`'s pixels decoded and kept (on a software renderer).
  std::size_t DecodedBytes(const Texture& texture) const;

 private:
  struct Atlas;
  struct Mark;
  struct Scaled;
  using ScaledKey = std::tuple<const Texture*, int, int, int, int, int, int>;

  using Areas = std::vector<SDL_Rect>;
  Atlas* AtlasFor(const std::shared_ptr<Texture>& texture, float need, const Areas& wanted);
  bool DecodeParts(Atlas& atlas, const Areas& wanted);
  const Scaled* ScaledCopy(const Texture* texture, const Atlas& atlas, const int src[4], int w, int h);
  FT_Face Font(bool bold);
  struct TextEntry;
  const TextEntry* TextOf(const DrawItem& item, const RasterLayout& layout);
  static float Need(const DrawItem& item, const RasterLayout& layout);
  Mark MarkOf(const DrawItem& item, const RasterLayout& layout, std::map<const Texture*, float>& need,
              std::map<const Texture*, Areas>& wanted);
  void DrawItemClipped(const DrawItem& item, const Mark& mark, const RasterLayout& layout,
                       const SDL_Rect& clip);
  void DrawStretched(SDL_Surface* part, const SDL_Rect& from, const SDL_Rect& to, const SDL_Rect& clip,
                     const SDL_Color& color);
  void DropScaledCopies(const Texture* texture);
  void FitScaledBudget(std::size_t keep);

  SDL_Renderer* renderer_;
  bool software_ = false;
  std::map<const Texture*, std::unique_ptr<Atlas>> atlases_;
  FT_Library fonts_ = nullptr;
  FT_Face faces_[2] = {nullptr, nullptr};  // regular, bold
  bool triedFont_[2] = {false, false};
  using TextKey = std::tuple<std::string, int, bool, int>;  // text, pixels, bold, width to fit (or 0)
  struct TextEntry {
    SDL_Texture* texture;
    int w, h;
    std::list<TextKey>::iterator age;
  };
  std::map<TextKey, TextEntry> texts_;
  std::list<TextKey> textAges_;
  std::map<ScaledKey, Scaled> scaled_;
  std::list<ScaledKey> scaledAges_;
  std::size_t scaledBytes_ = 0, scaledBudget_ = 0;
  SDL_Texture* strip_ = nullptr;  // rows of a stretched piece on their way to the target
  int stripWidth_ = 0;
  // What the last frame drew, to find what changed.
  std::vector<Mark> last_;
  int lastWidth_ = 0, lastHeight_ = 0;
  std::uint32_t lastBackground_ = 0;
  std::int64_t redrawn_ = 0;
};

// Renders one frame offscreen into the bytes of a PNG, with no display and no GPU; the caller
// writes them, so a failed write can say why.
bool ScreenshotPng(const DrawList& list, int width, int height, std::string& png, std::string& error);

}  // namespace engine::sdl
