// Restarts each table 10 000 times in one process, through its restart button, letting every
// deal run to its end, and reads the memory along the way: the live C++ allocations (blocks
// and bytes, counted by this program's operator new and delete, so exact), the resident
// set, the objects in the world, and the live tweens and delays. A table that leaks a card,
// a coroutine frame or a tween per restart grows here.
//
//   restart_bench [restarts]      (default 10000)
//
// Prints one table per case, the process's peak RSS, and a last line "growth: none" or
// "growth: found"; the exit status is 1 when something grew.
#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "BenchSupport.h"
#include "platform/World.h"
#include "pyramid/PyramidCard.h"

// Every allocation of the program goes through these: live blocks and their usable bytes.
namespace {
std::size_t liveBlocks = 0, liveBytes = 0;

void* Allocate(std::size_t n, std::size_t align = 0) {
  void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (n + align - 1) / align * align)
                                              : std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  ++liveBlocks;
  liveBytes += malloc_usable_size(p);
  return p;
}

void Release(void* p) noexcept {
  if (!p) return;
  --liveBlocks;
  liveBytes -= malloc_usable_size(p);
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return Allocate(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return Allocate(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n);
  } catch (...) { return nullptr; }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n, static_cast<std::size_t>(a));
  } catch (...) { return nullptr; }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t& t) noexcept {
  return operator new(n, a, t);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }

namespace {

struct Sample {
  long restarts;
  std::size_t blocks;   // live allocations
  std::size_t heap;     // their bytes
  long rssKiB;          // resident set
  std::size_t objects;  // objects of the world, templates aside
  std::size_t tweens, delays;
};

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4;
}

Sample Measure(engine::HeadlessGame& game, long restarts) {
  std::size_t objects = 0;
  game.world.ForEachObject([&](engine::GameObject&) { ++objects; });
  const std::size_t blocks = liveBlocks, bytes = liveBytes;  // before the measuring allocates
  return {restarts,
          blocks,
          bytes,
          ResidentKiB(),
          objects,
          game.world.tweens().activeCount(),
          game.world.pendingDelays()};
}

// Runs frames until nothing is pending: the deal has dealt its last card.
void Settle(engine::HeadlessGame& game) {
  for (int i = 0; i < 240; ++i) {
    game.Frame();
    if (game.world.pendingDelays() == 0 && game.world.tweens().activeCount() == 0) return;
  }
  bench::Fail("the table never came to rest after a restart");
}

// One case: a table, its restart button, and how many card objects a fresh deal leaves.
struct Case {
  const char* label;
  const char* scene;
  Global::eMode mode;
  const char* button;
};

bool Run(const Case& c, long restarts) {
  engine::HeadlessGame game;
  bench::FreshStart();
  Global::SetMode(c.mode);
  engine::Application::SetSeed(11);
  if (!game.Load(c.scene)) bench::Fail(std::string("cannot load ") + c.scene + ": " + game.world.lastError());
  Settle(game);
  engine::GameObject* button = game.world.Find(c.button);
  if (!button) bench::Fail(std::string("no ") + c.button + " in " + c.scene);
  const auto at = game.PointOn(*button);
  if (!at) bench::Fail(std::string("cannot reach ") + c.button);

  std::vector<Sample> samples;
  samples.reserve(32);  // before the first sample: its own growth would count
  samples.push_back(Measure(game, 0));
  const long tenth = std::max(1L, restarts / 10);
  for (long r = 1; r <= restarts; ++r) {
    game.Tap(*at);
    Settle(game);
    // The headless backend records every sound and log line for tests; that record is
    // not the game's memory.
    game.platform.sounds.clear();
    game.platform.sounds.shrink_to_fit();
    if (!game.platform.log.empty()) {
      if (r == 1)
        for (const auto& line : game.platform.log) std::fprintf(stderr, "  log: %s\n", line.c_str());
      game.platform.log.clear();
      game.platform.log.shrink_to_fit();
    }
    if (r == 1 || r == 10 || r == 100 || r % tenth == 0 || r == restarts) samples.push_back(Measure(game, r));
  }
  engine::Application::ClearSeed();

  std::printf("%s (%s)\n", c.label, c.scene);
  std::printf("  %9s %8s %12s %10s %8s %7s %7s\n", "restarts", "blocks", "heap bytes", "RSS KiB", "objects",
              "tweens", "delays");
  for (const Sample& s : samples)
    std::printf("  %9ld %8zu %12zu %10ld %8zu %7zu %7zu\n", s.restarts, s.blocks, s.heap, s.rssKiB, s.objects,
                s.tweens, s.delays);

  // Growth is judged from the state after 100 restarts (caches warm, every pool at its
  // size) to the last: the same objects and flows, no more live blocks, no more bytes than
  // the capacity that reused lists take for the deal at hand, and no more resident pages
  // than the allocator's page-level slack.
  const Sample& early = samples[std::min<std::size_t>(3, samples.size() - 1)];
  const Sample& last = samples.back();
  std::string grew;
  if (last.objects != early.objects) grew += " objects";
  if (last.tweens > early.tweens || last.delays > early.delays) grew += " flows";
  if (last.blocks > early.blocks) grew += " blocks";
  if (last.heap > early.heap + 1024) grew += " heap";
  if (last.rssKiB > early.rssKiB + 512) grew += " rss";
  std::printf("  %+lld blocks, %+lld bytes, RSS %+ld KiB from restart %ld to %ld%s\n",
              static_cast<long long>(last.blocks) - static_cast<long long>(early.blocks),
              static_cast<long long>(last.heap) - static_cast<long long>(early.heap),
              last.rssKiB - early.rssKiB, early.restarts, last.restarts,
              grew.empty() ? "" : (": grew" + grew).c_str());
  return grew.empty();
}

}  // namespace

int main(int argc, char** argv) {
  const long restarts = argc > 1 ? std::atol(argv[1]) : 10000;
  if (restarts < 10) bench::Fail("at least 10 restarts");
  const Case cases[] = {
      {"Klondike easy", "Scenes/Klondike/Game", Global::eMode::EASY, "RestartBottomButton"},
      {"Klondike hard", "Scenes/Klondike/Game", Global::eMode::HARD, "RestartBottomButton"},
      {"Pyramid easy", "Scenes/Pyramid/Game", Global::eMode::EASY, "RestartButton"},
      {"Pyramid hard", "Scenes/Pyramid/Game", Global::eMode::HARD, "RestartButton"},
  };
  bool ok = true;
  for (const Case& c : cases) ok = Run(c, restarts) && ok;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak RSS: %ld KiB\n", usage.ru_maxrss);
  std::printf("growth: %s\n", ok ? "none" : "found");
  return ok ? 0 : 1;
}
