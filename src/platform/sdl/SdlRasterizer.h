#pragma once
// The desktop's rasteriser: draws a frame's draw list with an SDL renderer, a window's or
// a software renderer over a surface (headless screenshots, no display and no GPU needed).
//
// Implements: sprites (whole or sliced, tinted by their colour and alpha), plain rectangles,
// one line of text in DejaVu Sans (rendered white and tinted), the background; where each
// lands is the engine's `RasterLayout`, shared with the page's canvas.
// Limitations: text is one line, no wrapping; fonts are read from Debian's fonts-dejavu-core
// folder (no text without it); a packed picture that fails to load is tried once and then
// left out of every frame; the text cache keeps the latest 256 lines.
// Dependencies: SDL2, SDL2_image (pictures, the screenshot's PNG), SDL2_ttf. Only the .cpp
// includes their headers; this one names their types.
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <tuple>

#include "platform/Draw.h"

struct SDL_Renderer;
struct SDL_Texture;
struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;  // as SDL_ttf declares it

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

 private:
  SDL_Texture* TextureOf(const Texture& texture);
  TTF_Font* Font(int pixels, bool bold);
  void DrawSprite(const DrawItem& item, const PixelRect& dst, const RasterLayout& layout);
  void DrawText(const DrawItem& item, const PixelRect& dst, const RasterLayout& layout);

  SDL_Renderer* renderer_;
  std::map<const Texture*, SDL_Texture*> textures_;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  using TextKey = std::tuple<std::string, int, bool, std::uint32_t>;
  struct TextEntry {
    SDL_Texture* texture;
    int w, h;
    std::list<TextKey>::iterator age;
  };
  std::map<TextKey, TextEntry> texts_;
  std::list<TextKey> textAges_;
};

// Renders one frame offscreen into the bytes of a PNG, with no display and no GPU; the caller
// writes them, so a failed write can say why.
bool ScreenshotPng(const DrawList& list, int width, int height, std::string& png, std::string& error);

}  // namespace engine::sdl
