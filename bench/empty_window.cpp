// The floor under the window's figures: an SDL window on the same software renderer that
// paints sixteen coloured bands as its first frame, then repaints them at 60 Hz for two
// seconds. No art, no text, no game: what SDL and the display cost by themselves, measured
// with window_probe and GNU time exactly as the game is.
//
//   empty_window [SECONDS]
#include <SDL.h>

#include <cstdlib>

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                        SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (!renderer) return 1;
  const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(seconds * 1000);
  while (SDL_GetTicks64() < end) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) return 0;
    for (int band = 0; band < 16; ++band) {
      SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(band * 16), static_cast<Uint8>(255 - band * 16),
                             static_cast<Uint8>(band * 40), 255);
      const SDL_Rect rect{0, band * 60, 540, 60};
      SDL_RenderFillRect(renderer, &rect);
    }
    SDL_RenderPresent(renderer);
    SDL_Delay(16);
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
