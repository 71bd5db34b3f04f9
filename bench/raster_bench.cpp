// Rasterising frames of the dealt Klondike table on SDL's software renderer, offscreen, as the
// screenshot path and a window without a GPU draw them (less the PNG encode): a whole frame, a
// frame in which one card moves, and the first frame (decoding the art).
#include <SDL.h>

#include "BenchSupport.h"
#include "platform/sdl/SdlRasterizer.h"

namespace {

struct Offscreen {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  Offscreen(int w, int h) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) bench::Fail(std::string("no surface: ") + SDL_GetError());
    renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) bench::Fail(std::string("no software renderer: ") + SDL_GetError());
  }
  ~Offscreen() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
};

engine::DrawList DealtTable(int w, int h, std::size_t& items) {
  engine::Application::SetSeed(3);
  bench::KlondikeTable t;
  t.game.platform.SetScreen({w, h, 420});
  t.Open();
  engine::DrawList list = t.game.world.BuildDrawList();
  items = list.items.size();
  engine::Application::ClearSeed();
  return list;
}

// A whole frame: scaled copies already made by the frames before, every pixel drawn again.
void BM_RasterKlondike(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  std::size_t items = 0;
  const engine::DrawList list = DealtTable(w, h, items);
  Offscreen target(w, h);
  engine::sdl::SdlRasterizer rasterizer(target.renderer);
  rasterizer.Draw(list, w, h);
  for (auto _ : state) {
    rasterizer.Invalidate();
    rasterizer.Draw(list, w, h);
    SDL_RenderPresent(target.renderer);
  }
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_RasterKlondike)->Args({1080, 1920})->Args({1536, 2048})->Unit(benchmark::kMillisecond);

// One card sliding across the table, a few pixels a frame: only where it was and is now is
// drawn again.
void BM_RasterKlondikeOneCardMoves(benchmark::State& state) {
  std::size_t items = 0;
  const engine::DrawList list = DealtTable(1080, 1920, items);
  Offscreen target(1080, 1920);
  engine::sdl::SdlRasterizer rasterizer(target.renderer);
  rasterizer.Draw(list, 1080, 1920);
  engine::DrawList moving = list;
  engine::DrawItem* card = nullptr;
  for (auto& item : moving.items)
    if (item.kind == engine::DrawItem::Kind::Sprite && item.sprite && item.sprite->name == "HK") card = &item;
  if (!card) bench::Fail("no king of hearts on the dealt table");
  const float x0 = card->rect.x;
  int step = 0;
  double pixels = 0;
  for (auto _ : state) {
    card->rect.x = x0 + static_cast<float>(step++ % 200) * 2.0f;
    rasterizer.Draw(moving, 1080, 1920);
    SDL_RenderPresent(target.renderer);
    pixels += static_cast<double>(rasterizer.redrawnPixels());
  }
  state.counters["redrawn_share"] = pixels / static_cast<double>(state.iterations()) / (1080.0 * 1920.0);
}
BENCHMARK(BM_RasterKlondikeOneCardMoves)->Unit(benchmark::kMillisecond);

// The first frame: a new rasterizer decodes and uploads every texture and renders the text.
void BM_RasterKlondikeFirstFrame(benchmark::State& state) {
  std::size_t items = 0;
  const engine::DrawList list = DealtTable(1080, 1920, items);
  Offscreen target(1080, 1920);
  for (auto _ : state) {
    engine::sdl::SdlRasterizer rasterizer(target.renderer);
    rasterizer.Draw(list, 1080, 1920);
    SDL_RenderPresent(target.renderer);
  }
}
BENCHMARK(BM_RasterKlondikeFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
