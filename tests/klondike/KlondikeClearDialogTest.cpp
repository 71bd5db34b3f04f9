// What the clear dialog tells of a won game, as the player sees it: three records beaten at
// once still fit the panel on a small phone, a large phone and a tablet, and the dialog and
// the statistics panel show the win's time alike.
#include <cmath>
#include <string>

#include "KlondikeTable.h"
#include "platform/Components.h"
#include "shell/Keeper.h"

#ifndef __EMSCRIPTEN__
#include <SDL.h>

#include "platform/sdl/SdlRasterizer.h"
#endif

using namespace klondike_test;

namespace {

// Every card home by taps, in the order the cascade lets them go, and the finish played out.
void WinTheCascade(Table& t, double waitFirst = 0) {
  t.Run(waitFirst);
  Klondike& k = *t.table();
  for (const char* m : {"S", "H", "D", "C"})
    for (const char* r : {"A", "2", "3", "4", "5", "6", "7"}) {
      if (k.isCleared) break;
      ASSERT_TRUE(t.Tap(std::string(m) + r)) << m << r;
      t.Settle();
    }
  ASSERT_TRUE(k.isCleared);
  t.Settle(6.0);
}

std::string TextAt(const Table& t, const std::string& path) {
  const engine::GameObject* o = t.obj(path);
  const auto* text = o ? o->GetComponent<engine::Text>() : nullptr;
  return text ? text->text : "(no text at " + path + ")";
}

}  // namespace

#ifndef __EMSCRIPTEN__
namespace {
// A win before this one, slow and long: the next win beats its time, its moves and its streak.
void AnEarlierWin() { shell::Keeper::RecordGame("Klondike", Global::eMode::EASY, {true, 9999, 999}); }
}  // namespace

// The frame drawn as the player's screen shows it; no gold pixel of the records line lies
// beside the panel.
TEST(KlondikeClearDialog, ThreeRecordsAtOnceFitThePanelOnEveryScreen) {
  for (const engine::ScreenMetrics screen :
       {engine::ScreenMetrics{540, 960, 240}, engine::ScreenMetrics{1080, 1920, 420},
        engine::ScreenMetrics{1536, 2048, 264}}) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    Table t(Global::eMode::EASY, screen);
    AnEarlierWin();
    UseDeck(DeckFor(CascadeLines(), CascadeStock()));
    t.Open();
    WinTheCascade(t);
    ASSERT_EQ(TextAt(t, "AlertCanvas/Modal/Panel/Record"),
              "Best time! \u00b7 Fewest moves! \u00b7 Best streak!");

    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, screen.width, screen.height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
      engine::sdl::SdlRasterizer rasterizer(renderer);
      rasterizer.Draw(t.game.world.BuildDrawList(), screen.width, screen.height);
    }
    // The panel's and the line's rows on screen (y runs down there).
    const auto onScreen = [&](const std::string& path) {
      const engine::Rect r = t.obj(path)->WorldRect();
      const engine::Vec2 a = t.game.world.WorldToScreen({r.x, r.y, 0});
      const engine::Vec2 b = t.game.world.WorldToScreen({r.x + r.w, r.y + r.h, 0});
      return engine::Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    };
    const engine::Rect panel = onScreen("AlertCanvas/Modal/Panel");
    const engine::Rect line = onScreen("AlertCanvas/Modal/Panel/Record");
    int gold = 0, besideThePanel = 0;
    const auto* pixels = static_cast<const Uint8*>(surface->pixels);
    for (int y = static_cast<int>(line.y); y < static_cast<int>(line.y + line.h); ++y)
      for (int x = 0; x < screen.width; ++x) {
        const Uint32 p = *reinterpret_cast<const Uint32*>(pixels + y * surface->pitch + x * 4);
        const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        if (r < 120 || g < r * 0.55 || g > r * 0.8 || b > r * 0.35) continue;  // not the records' gold
        ++gold;
        if (x < panel.x || x > panel.x + panel.w) ++besideThePanel;
      }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    EXPECT_GT(gold, 100) << "the records line is drawn";
    EXPECT_EQ(besideThePanel, 0) << "gold pixels beside the panel, which spans " << panel.x << " to "
                                 << panel.x + panel.w;
  }
}
#endif

// A win whose time lies past the half second: the dialog's "Time m:ss" and the best time in
// the statistics panel on the home screen are one text.
TEST(KlondikeClearDialog, TheDialogAndTheStatisticsPanelShowTheWinsTimeAlike) {
  double firstTime = 0;
  {
    Table t(Global::eMode::EASY);
    UseDeck(DeckFor(CascadeLines(), CascadeStock()));
    t.Open();
    WinTheCascade(t);
    firstTime = *shell::Keeper::Stats("Klondike", Global::eMode::EASY).bestSeconds;
  }
  // The same win played a little later, so that its time ends three quarters into a second.
  const double wait = std::fmod(0.75 - (firstTime - std::floor(firstTime)) + 1, 1);
  Table t(Global::eMode::EASY);
  UseDeck(DeckFor(CascadeLines(), CascadeStock()));
  t.Open();
  WinTheCascade(t, wait);
  const double seconds = *shell::Keeper::Stats("Klondike", Global::eMode::EASY).bestSeconds;
  ASSERT_GE(seconds - std::floor(seconds), 0.5) << seconds;
  const std::string result = TextAt(t, "AlertCanvas/Modal/Panel/Result");
  const std::string dialogTime = result.substr(result.rfind(' ') + 1);

  ASSERT_TRUE(t.game.Load("Scenes/Home"));
  t.Run(0.5);
  ASSERT_TRUE(t.game.TapOn(*t.obj("MainCanvas/StatsButton")));
  t.Run(0.3);
  EXPECT_EQ(TextAt(t, "MainCanvas/StatsPanel/Panel/Grid/BestTimeKlondikeEasy"), dialogTime)
      << "the win took " << seconds << " s; the dialog said '" << result << "'";
}
