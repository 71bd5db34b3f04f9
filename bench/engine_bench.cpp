// Engine frame cost on a synthetic table of 52 cards: at rest, with cards in flight, and
// building the draw list.
#include <benchmark/benchmark.h>

#include "platform/headless/HeadlessGame.h"

namespace {

// Builds the scene as JSON in memory: a camera, a "Table" whose children are the 52 cards, and a
// canvas with one button, so the draw list has both sprites and an image.
nlohmann::json SyntheticTable() {
  nlohmann::json objects = nlohmann::json::array();
  objects.push_back(
      {{"name", "Camera"}, {"position", {0, 0, -10}}, {"components", {{{"type", "Camera"}, {"size", 683}}}}});
  nlohmann::json lines = nlohmann::json::array();
  const char* suits = "SDCH";
  for (int i = 0; i < 52; ++i) {
    // Card 17 takes suits[1] and 17 % 13 + 1, giving "D5".
    std::string name = std::string(1, suits[i / 13]) + std::to_string(i % 13 + 1);
    // Seven columns 110 apart clear the 100-wide cards, while rows 45 apart overlap the 140-high
    // ones. Card 17 sits in column 3, row 2, at (0, 210, -0.02); each row lies slightly nearer the
    // camera's z of -10.
    lines.push_back({{"name", name},
                     {"position", {-330 + (i % 7) * 110, 300 - (i / 7) * 45, -0.01 * (i / 7)}},
                     {"tag", "Card"},
                     {"components",
                      {{{"type", "SpriteRenderer"},
                        {"sprite", "cardback/easy"},
                        {"drawMode", "sliced"},
                        {"size", {100, 140}}},
                       {{"type", "BoxCollider"}, {"size", {100, 140}}}}}});
  }
  objects.push_back({{"name", "Table"}, {"children", lines}});
  objects.push_back({{"name", "Canvas"},
                     {"components", {{{"type", "Canvas"}}}},
                     {"children",
                      {{{"name", "Button"},
                        {"rect", {{"anchor", {0.5, 0}}, {"position", {0, 80}}, {"size", {200, 80}}}},
                        {"components", {{{"type", "Image"}, {"sprite", "ui/button"}, {"sliced", true}}}}}}}});
  return {{"objects", objects}};
}

struct Table {
  engine::HeadlessGame game;
  // The scene has to be added under its name before Load can ask for it. The one frame run here
  // keeps first-frame work out of the timed loops.
  Table() {
    game.scenes.AddScene("Scenes/Bench", SyntheticTable());
    game.Load("Scenes/Bench");
    game.Frame();
  }
};

void BM_FrameAtRest(benchmark::State& state) {
  Table t;
  for (auto _ : state) t.game.Frame();
}
BENCHMARK(BM_FrameAtRest);

// Frame cost against the number of cards in flight (long tweens, so they never land).
void BM_FrameWithMovingCards(benchmark::State& state) {
  Table t;
  // Indexes the table's 52 children below, so an Arg above 52 would run past them.
  const auto moving = static_cast<std::size_t>(state.range(0));
  const auto& cards = t.game.world.Find("Table")->children();
  for (std::size_t i = 0; i < moving; ++i) t.game.world.tweens().Move(*cards[i], {0, -400, -1}, 1e6f);
  for (auto _ : state) t.game.Frame();
  // Read after the loop, so it counts the tweens still running at the end.
  state.counters["moving"] = static_cast<double>(t.game.world.tweens().activeCount());
}
BENCHMARK(BM_FrameWithMovingCards)->Arg(1)->Arg(13)->Arg(52);

// No frame runs between iterations, so the same unchanged table is listed again each time.
void BM_BuildDrawList(benchmark::State& state) {
  Table t;
  for (auto _ : state) benchmark::DoNotOptimize(t.game.world.BuildDrawList());
}
BENCHMARK(BM_BuildDrawList);

void BM_RaycastAll(benchmark::State& state) {
  Table t;
  for (auto _ : state) benchmark::DoNotOptimize(t.game.world.RaycastAll({540, 700}));
}
BENCHMARK(BM_RaycastAll);

}  // namespace

BENCHMARK_MAIN();
