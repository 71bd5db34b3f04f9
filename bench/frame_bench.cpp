// Engine frame cost on the real scenes: each iteration is one frame (input, starts and
// updates, tweens, flow resumptions, the draw list; no rasterising), timed on its own so the
// set-up between runs (a new deal, a replayed game) stays out of the figures. Every case
// reports the mean per frame as its time, and p50/p99/max of its frames as counters.
#include <cmath>

#include "BenchSupport.h"
#include "platform/World.h"
#include "pyramid/PyramidCard.h"
#include "shell/Home.h"

namespace {

using bench::EngineFrame;
using bench::FrameTimes;
using bench::KlondikeTable;

void BM_KlondikeAtRest(benchmark::State& state) {
  engine::Application::SetSeed(3);
  KlondikeTable t;
  t.Open();
  FrameTimes times;
  for (auto _ : state) times.Time(state, [&] { EngineFrame(t.game); });
  times.Report(state);
  engine::Application::ClearSeed();
}
BENCHMARK(BM_KlondikeAtRest)->UseManualTime();

// The king of a 13-card run held under the finger, the finger moving every frame.
void BM_KlondikeDrag13(benchmark::State& state) {
  KlondikeTable t;
  bench::BuildThirteenRun(t);
  engine::GameObject* king = t.card("SK");
  const engine::Vec2 at = *t.game.PointOn(*king);
  t.game.world.PointerDown(at);
  t.game.Frame();
  t.game.world.PointerMove(at + engine::Vec2{0, 80});
  t.game.Frame();
  if (!king->GetComponent<KlondikeCard>()->isDragging) bench::Fail("the run did not start dragging");
  FrameTimes times;
  int frame = 0;
  for (auto _ : state) {
    const float a = static_cast<float>(++frame) * 0.05f;
    const engine::Vec2 to = at + engine::Vec2{200 * std::cos(a), 80 + 200 * std::sin(a)};
    times.Time(state, [&] {
      t.game.world.PointerMove(to);
      EngineFrame(t.game);
    });
  }
  times.Report(state);
}
BENCHMARK(BM_KlondikeDrag13)->UseManualTime();

// The finish of a won game: the stock turned, then the cards flying home rank by rank and
// the dialog popping up. Each finish is replayed from the deal, off the clock.
void BM_KlondikeFinish(benchmark::State& state) {
  FrameTimes times;
  std::unique_ptr<KlondikeTable> t;
  std::size_t finishes = 0, mostItems = 0;
  for (auto _ : state) {
    if (!t || !t->table()->isMoving) {
      state.PauseTiming();
      t = std::make_unique<KlondikeTable>();
      bench::PlayToFinish(*t);
      ++finishes;
      state.ResumeTiming();
    }
    times.Time(state, [&] { mostItems = std::max(mostItems, EngineFrame(t->game)); });
  }
  times.Report(state);
  state.counters["finishes"] = static_cast<double>(finishes);
  state.counters["drawItems"] = static_cast<double>(mostItems);
}
BENCHMARK(BM_KlondikeFinish)->UseManualTime();

// All 52 card objects on the table (the whole stock turned), `range(0)` of them in flight at
// once on long tweens: how the frame grows with the cards that move.
void BM_KlondikeMovingCards(benchmark::State& state) {
  engine::Application::SetSeed(3);
  KlondikeTable t;
  t.Open();
  for (int i = 0; i < 24; ++i) t.Press("Deck/PileButton");
  auto cards = t.game.world.FindObjectsOfType<KlondikeCard>();
  if (cards.size() != 52) bench::Fail("expected 52 card objects, found " + std::to_string(cards.size()));
  const auto moving = static_cast<std::size_t>(state.range(0));
  for (std::size_t i = 0; i < moving; ++i) {
    engine::GameObject& o = cards[i]->gameObject();
    const engine::Vec3 p = o.position();
    t.game.world.tweens().Move(o, {p.x + 300, p.y - 600, p.z - 1}, 1e6f);
  }
  FrameTimes times;
  for (auto _ : state) times.Time(state, [&] { EngineFrame(t.game); });
  times.Report(state);
  state.counters["moving"] = static_cast<double>(t.game.world.tweens().activeCount());
  engine::Application::ClearSeed();
}
BENCHMARK(BM_KlondikeMovingCards)->Arg(1)->Arg(13)->Arg(52)->UseManualTime();

void BM_PyramidFull(benchmark::State& state) {
  bench::FreshStart();
  engine::Application::SetSeed(3);
  engine::HeadlessGame game;
  if (!game.Load("Scenes/Pyramid/Game"))
    bench::Fail("cannot load the Pyramid table: " + game.world.lastError());
  game.Run(2.0);
  if (game.world.FindObjectsOfType<PyramidCard>().size() < 28) bench::Fail("the pyramid was not dealt");
  FrameTimes times;
  for (auto _ : state) times.Time(state, [&] { EngineFrame(game); });
  times.Report(state);
  engine::Application::ClearSeed();
}
BENCHMARK(BM_PyramidFull)->UseManualTime();

// The home carousel gliding between its pages: the scroll buttons pressed in turn (the
// press and release are part of the frame), every frame of the glide timed.
void BM_HomeGlide(benchmark::State& state) {
  bench::FreshStart();
  engine::HeadlessGame game;
  if (!game.Load("Scenes/Home")) bench::Fail("cannot load the home screen: " + game.world.lastError());
  game.Run(0.5);
  Home* home = game.world.FindObjectOfType<Home>();
  if (!home) bench::Fail("the home screen has no Home");
  FrameTimes times;
  std::size_t glides = 0;
  bool right = true;
  for (auto _ : state) {
    const bool still = !home->isScroll && game.world.tweens().activeCount() == 0;
    times.Time(state, [&] {
      if (still) {
        engine::GameObject* button = game.world.Find(right ? "ScrollRightButton" : "ScrollLeftButton");
        if (button) {
          const auto at = game.PointOn(*button);
          if (at) {
            game.world.PointerDown(*at);
            game.world.PointerUp(*at);
          }
        }
      }
      EngineFrame(game);
    });
    if (still) {
      right = !right;
      ++glides;
    }
  }
  times.Report(state);
  state.counters["glides"] = static_cast<double>(glides);
}
BENCHMARK(BM_HomeGlide)->UseManualTime();

// A finger swipe on the carousel: press, move across half the screen, release, and the
// page view's glide to the next page.
void BM_HomeSwipe(benchmark::State& state) {
  bench::FreshStart();
  engine::HeadlessGame game;
  if (!game.Load("Scenes/Home")) bench::Fail("cannot load the home screen: " + game.world.lastError());
  game.Run(0.5);
  const auto w = static_cast<float>(game.platform.screen().width);
  const auto h = static_cast<float>(game.platform.screen().height);
  FrameTimes times;
  int step = 0;
  bool left = true;
  for (auto _ : state) {
    times.Time(state, [&] {
      const float from = left ? 0.8f * w : 0.2f * w;
      const float to = left ? 0.2f * w : 0.8f * w;
      if (step == 0) game.world.PointerDown({from, 0.45f * h});
      else if (step <= 12)
        game.world.PointerMove({from + (to - from) * static_cast<float>(step) / 12, 0.45f * h});
      else if (step == 13) game.world.PointerUp({to, 0.45f * h});
      EngineFrame(game);
    });
    if (++step == 40) {  // the glide (0.3 s) is over well before
      step = 0;
      left = !left;
    }
  }
  times.Report(state);
}
BENCHMARK(BM_HomeSwipe)->UseManualTime();

// The deal's 28 face look-ups, each as the table does it: the whole "cardfront" set
// loaded, then searched by name.
void BM_DealFaceLookups(benchmark::State& state) {
  const auto& names = bench::AllNames();
  engine::Resources::Get().LoadAll("cardfront");
  for (auto _ : state) {
    for (std::size_t i = 0; i < 28; ++i) {
      const std::string& want = names[(i * 7 + 3) % names.size()];
      engine::Sprite found;
      for (const engine::Sprite& s : engine::Resources::Get().LoadAll("cardfront"))
        if (s && s->name == want) {
          found = s;
          break;
        }
      if (!found) bench::Fail("no face " + want);
      benchmark::DoNotOptimize(found.get());
    }
  }
}
BENCHMARK(BM_DealFaceLookups);

// The same with the resource layer's sets dropped first: the first look-up reads the set.
void BM_DealFaceLookupsCold(benchmark::State& state) {
  const auto& names = bench::AllNames();
  const std::string dir = engine::Resources::Get().assetDir();
  for (auto _ : state) {
    state.PauseTiming();
    engine::Resources::Get().SetAssetDir(dir);
    state.ResumeTiming();
    for (std::size_t i = 0; i < 28; ++i) {
      const std::string& want = names[(i * 7 + 3) % names.size()];
      for (const engine::Sprite& s : engine::Resources::Get().LoadAll("cardfront"))
        if (s && s->name == want) {
          benchmark::DoNotOptimize(s.get());
          break;
        }
    }
  }
}
BENCHMARK(BM_DealFaceLookupsCold);

}  // namespace

BENCHMARK_MAIN();
