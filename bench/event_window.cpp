// The yardstick for the window's latency: an SDL window on the same software renderer that
// waits for events and, on each, draws a card-sized white block under the pointer on a green
// felt and presents at once. No game, no frame tick: how soon SDL and the display can show a
// motion, measured with motion_probe exactly as the game is.
//
//   event_window
#include <SDL.h>

int main() {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("events", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                        SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (!renderer) return 1;
  int x = 270, y = 480;
  SDL_Event e;
  bool draw = true;
  while (true) {
    if (draw) {
      SDL_SetRenderDrawColor(renderer, 30, 110, 60, 255);
      SDL_RenderClear(renderer);
      SDL_SetRenderDrawColor(renderer, 250, 250, 250, 255);
      const SDL_Rect card{x - 35, y - 50, 70, 100};
      SDL_RenderFillRect(renderer, &card);
      SDL_RenderPresent(renderer);
    }
    if (!SDL_WaitEvent(&e) || e.type == SDL_QUIT) break;
    draw = e.type == SDL_MOUSEMOTION || e.type == SDL_WINDOWEVENT;
    if (e.type == SDL_MOUSEMOTION) {
      x = e.motion.x;
      y = e.motion.y;
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
