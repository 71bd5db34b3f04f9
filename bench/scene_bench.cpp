// Scene load time: how it grows with the number of objects (a synthetic table of N cards,
// each a sprite and a collider, in rows of 13 under row objects), and the shipped scenes
// from their files to their first frame.
#include "BenchSupport.h"
#include "platform/World.h"

namespace {

nlohmann::json SyntheticScene(int cards) {
  nlohmann::json objects = nlohmann::json::array();
  objects.push_back({{"name", "Main Camera"},
                     {"position", {0, 0, -10}},
                     {"components", {{{"type", "Camera"}, {"size", 683}}}}});
  nlohmann::json rows = nlohmann::json::array();
  for (int r = 0; r * 13 < cards; ++r) {
    nlohmann::json row = nlohmann::json::array();
    for (int i = r * 13; i < std::min(cards, (r + 1) * 13); ++i)
      row.push_back({{"name", "Card" + std::to_string(i)},
                     {"tag", "Card"},
                     {"position", {(i % 13) * 20 - 120, -(r % 20) * 30, -0.01 * (i % 13)}},
                     {"components",
                      {{{"type", "SpriteRenderer"},
                        {"sprite", "cardfront/S" + std::string(i % 2 ? "A" : "K")},
                        {"drawMode", "sliced"},
                        {"size", {100, 140}}},
                       {{"type", "BoxCollider"}, {"size", {100, 140}}}}}});
    rows.push_back({{"name", "Row" + std::to_string(r)}, {"children", row}});
  }
  objects.push_back({{"name", "Table"}, {"children", rows}});
  return {{"objects", objects}};
}

// Building a parsed scene of N cards and waking its components, the scene before it left
// behind; the frame that frees the old objects runs off the clock.
void BM_SceneLoadObjects(benchmark::State& state) {
  const int cards = static_cast<int>(state.range(0));
  engine::HeadlessGame game;
  game.scenes.AddScene("Scenes/BenchA", SyntheticScene(cards));
  game.scenes.AddScene("Scenes/BenchB", SyntheticScene(cards));
  bool a = true;
  std::size_t objects = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!game.Load(a ? "Scenes/BenchA" : "Scenes/BenchB")) bench::Fail(game.world.lastError());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    a = !a;
    game.Frame();
  }
  game.world.ForEachObject([&](engine::GameObject&) { ++objects; });
  state.counters["objects"] = static_cast<double>(objects);
  state.SetComplexityN(static_cast<benchmark::IterationCount>(objects));
}
BENCHMARK(BM_SceneLoadObjects)->RangeMultiplier(10)->Range(10, 10000)->UseManualTime()->Complexity();

// A shipped scene from its file (read and parsed afresh) to the end of its first frame,
// where every component has started; a new world each time.
void BM_ShippedSceneFirstFrame(benchmark::State& state, const char* path) {
  std::size_t objects = 0;
  for (auto _ : state) {
    engine::HeadlessGame game;
    bench::FreshStart();
    if (!game.Load(path)) bench::Fail(std::string("cannot load ") + path + ": " + game.world.lastError());
    game.Frame();
    state.PauseTiming();
    objects = 0;
    game.world.ForEachObject([&](engine::GameObject&) { ++objects; });
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK_CAPTURE(BM_ShippedSceneFirstFrame, Home, "Scenes/Home")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ShippedSceneFirstFrame, KlondikeSelect, "Scenes/Klondike/Select")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ShippedSceneFirstFrame, KlondikeGame, "Scenes/Klondike/Game")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ShippedSceneFirstFrame, PyramidGame, "Scenes/Pyramid/Game")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
