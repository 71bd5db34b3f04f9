#pragma once
// Draws a frame's draw list with an SDL renderer: a window's, or a software renderer over a
// surface for headless screenshots. Textures and text are cached per rasterizer.
#include <SDL.h>
#include <SDL_ttf.h>

#include <list>
#include <map>
#include <string>
#include <tuple>

#include "platform/Draw.h"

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
  void DrawSprite(const DrawItem& item, const SDL_FRect& dst, float ppu);
  void DrawText(const DrawItem& item, const SDL_FRect& dst, float ppu);

  SDL_Renderer* renderer_;
  std::map<const Texture*, SDL_Texture*> textures_;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  using TextKey = std::tuple<std::string, int, bool, Uint32>;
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
