// Every screen on every shape of screen a player brings: phones and tablets either way up,
// desktop windows. What each draws lies wholly on screen, no card at rest covers a button,
// and every button is large enough for a finger where the density is known. Measured on the
// state dump's "screen" rectangles, as an outside check would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/StateDumper.h"
#include "cards/Banner.h"
#include "freecell/FreeCell.h"
#include "freecell/model/FreeCellSolver.h"
#include "klondike/KlondikeTable.h"
#include "platform/headless/HeadlessGame.h"
#include "shell/Global.h"
#include "shell/Keeper.h"

namespace {

using nlohmann::json;

struct Screen {
  int width, height;
  float dpi;
};

const Screen kScreens[] = {
    {540, 960, 240},  {1080, 1920, 420}, {1536, 2048, 264}, {2048, 1536, 264},
    {1280, 800, 160}, {1920, 1080, 96},  {800, 1280, 213},  {2400, 1080, 400},
};

std::string Name(const Screen& s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height) + " at " + std::to_string(int(s.dpi)) +
         " dpi";
}

struct Box {
  std::string path;
  float x, y, w, h;
  bool Inside(const Screen& s) const {
    constexpr float kSlack = 0.5f;  // a rounding's half pixel
    return x >= -kSlack && y >= -kSlack && x + w <= s.width + kSlack && y + h <= s.height + kSlack;
  }
  bool Touches(const Screen& s) const { return x < s.width && y < s.height && x + w > 0 && y + h > 0; }
  // How far apart two boxes lie: 0 when they touch or overlap.
  float Gap(const Box& o) const {
    const float across = std::max(o.x - (x + w), x - (o.x + o.w));
    const float down = std::max(o.y - (y + h), y - (o.y + o.h));
    return std::max({across, down, 0.0f});
  }
  bool SameSpot(const Box& o) const {
    return std::abs(x - o.x) < 0.5f && std::abs(y - o.y) < 0.5f && std::abs(w - o.w) < 0.5f &&
           std::abs(h - o.h) < 0.5f;
  }
  bool Overlaps(const Box& o) const {
    constexpr float kEdge = 0.5f;
    return x + kEdge < o.x + o.w && o.x + kEdge < x + w && y + kEdge < o.y + o.h && o.y + kEdge < y + h;
  }
};

// What the dump says is drawn, split into the cards, the buttons, the empty piles' places
// (the slots and the stock's buttons) and the texts of the row under the table.
struct Drawn {
  std::vector<Box> cards, buttons, slots, status;
};

Drawn Read(const json& dump) {
  Drawn d;
  for (const auto& [path, o] : dump["objects"].items()) {
    if (!o.contains("screen") || !o["active"].get<bool>()) continue;
    const auto& r = o["screen"];
    const Box box{path, r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
    const std::string name = path.substr(path.rfind('/') + 1);
    if (path.find("StatusRow/") != std::string::npos) d.status.push_back(box);
    if (dump.contains("cards") && dump["cards"].contains(name)) d.cards.push_back(box);
    else if (o.contains("interactable")) d.buttons.push_back(box);
    if ((o.contains("sprite") && o["sprite"].is_string() && o["sprite"] == "slot") ||
        (o.contains("interactable") && path.find("/Deck/") != std::string::npos))
      d.slots.push_back(box);
  }
  return d;
}

// Checks one screen as it is now; the trace names the screen and the scene. `under` keeps
// the buttons of one part of the scene only (a dialog over the table).
void Check(engine::HeadlessGame& game, const Screen& s, const std::string& under = "") {
  const json dump = DumpState(game.world, {}, {});
  Drawn d = Read(dump);
  if (!under.empty()) {
    std::erase_if(d.buttons, [&](const Box& b) { return b.path.rfind(under, 0) != 0; });
    d.cards.clear();
    d.slots.clear();
  }
  const float pixelsPerDp = s.dpi / 160;
  for (const Box& b : d.buttons) {
    // A carousel's page that is not shown lies wholly beside the screen: that is its place.
    if (!b.Touches(s)) continue;
    EXPECT_TRUE(b.Inside(s)) << b.path << " is cut by the screen's edge";
    EXPECT_GE(b.h / pixelsPerDp, 48 - 0.01f) << b.path << " is " << b.h / pixelsPerDp << " dp tall";
    EXPECT_GE(b.w / pixelsPerDp, 48 - 0.01f) << b.path << " is " << b.w / pixelsPerDp << " dp wide";
    for (const Box& o : d.buttons)
      // The stock's button and the restack button share the stock's place, one at a time.
      if (&o < &b && o.Touches(s) && !o.SameSpot(b)) {
        EXPECT_GE(b.Gap(o) / pixelsPerDp, 8 - 0.01f)
            << b.path << " and " << o.path << " are only " << b.Gap(o) / pixelsPerDp << " dp apart";
      }
  }
  for (const Box& c : d.cards) {
    EXPECT_TRUE(c.Inside(s)) << c.path << " lies off screen";
    for (const Box& b : d.buttons)
      // The stock's own buttons lie under the stock's card by design.
      if (b.path.find("/Deck/") == std::string::npos) {
        EXPECT_FALSE(c.Overlaps(b)) << c.path << " covers " << b.path;
      }
  }
  // A card that comes to rest on any pile stays clear of the moves and the time.
  for (const std::vector<Box>* piles : {&d.cards, &d.slots})
    for (const Box& p : *piles)
      for (const Box& t : d.status) EXPECT_FALSE(p.Overlaps(t)) << t.path << " lies over " << p.path;
}

class EveryScreen : public ::testing::TestWithParam<Screen> {
 protected:
  void SetUp() override {
    Global::Reset();
    shell::Keeper::Reset();
  }
  void TearDown() override {
    Global::Reset();
    engine::Application::SetRandomFactory(nullptr);
  }
  engine::ScreenMetrics metrics() const { return {GetParam().width, GetParam().height, GetParam().dpi}; }
};

TEST_P(EveryScreen, EveryScreenFitsAndEveryButtonTakesAFinger) {
  for (const char* scene :
       {"Scenes/Home", "Scenes/Klondike/Select", "Scenes/Pyramid/Select", "Scenes/FreeCell/Select",
        "Scenes/Klondike/Game", "Scenes/Pyramid/Game", "Scenes/FreeCell/Game"}) {
    SCOPED_TRACE(std::string(scene) + " on " + Name(GetParam()));
    Global::Reset();
    engine::HeadlessGame game(metrics());
    ASSERT_TRUE(game.Load(scene)) << game.world.lastError();
    game.Run(2.0);  // the deal, and the buttons' fades
    Check(game, GetParam());
  }
}

TEST_P(EveryScreen, TheClearDialogsButtonsTakeAFinger) {
  for (const char* scene : {"Scenes/Klondike/Game", "Scenes/Pyramid/Game", "Scenes/FreeCell/Game"}) {
    SCOPED_TRACE(std::string(scene) + " on " + Name(GetParam()));
    Global::Reset();
    engine::HeadlessGame game(metrics());
    ASSERT_TRUE(game.Load(scene)) << game.world.lastError();
    game.Run(1.0);
    engine::GameObject* modal = nullptr;
    for (engine::GameObject* root : game.world.roots())
      if (root->name() == "AlertCanvas") modal = root->FindPath("Modal");
    ASSERT_NE(modal, nullptr);
    modal->SetActive(true);
    Check(game, GetParam(), "AlertCanvas/Modal");
    // The buttons lie within the dialog's panel.
    const json dump = DumpState(game.world, {}, {});
    const auto& panel = dump["objects"]["AlertCanvas/Modal/Panel"]["screen"];
    for (const char* button : {"HomeModalButton", "RestartModalButton", "ReplayDealButton"}) {
      const auto& r = dump["objects"][std::string("AlertCanvas/Modal/Panel/") + button]["screen"];
      EXPECT_GE(r[1].get<float>(), panel[1].get<float>()) << button;
      EXPECT_LE(r[1].get<float>() + r[3].get<float>(), panel[1].get<float>() + panel[3].get<float>())
          << button;
    }
  }
}

TEST_P(EveryScreen, TheBannersButtonsTakeAFinger) {
  for (const char* scene : {"Scenes/Klondike/Game", "Scenes/Pyramid/Game", "Scenes/FreeCell/Game"}) {
    SCOPED_TRACE(std::string(scene) + " on " + Name(GetParam()));
    Global::Reset();
    engine::HeadlessGame game(metrics());
    ASSERT_TRUE(game.Load(scene)) << game.world.lastError();
    game.Run(1.0);
    auto* banner = game.world.FindObjectOfType<cards::Banner>();
    ASSERT_NE(banner, nullptr);
    banner->ShowNoWinLeft(
        true, [] {}, [] {});
    game.Frame();
    Check(game, GetParam(), "MainCanvas/Banner");
  }
}

// The longest line a game can build: six backs under a king and the twelve cards down to
// the ace, played onto it from the waste.
TEST_P(EveryScreen, ALongKlondikeLineStaysOnScreen) {
  SCOPED_TRACE(Name(GetParam()));
  using namespace klondike_test;
  Table t(Global::eMode::EASY, metrics());
  BuildLongestLine(t);
  ASSERT_EQ(t.table()->tableau(6).size(), 19u);
  Check(t.game, GetParam());
}

// A FreeCell line built by play: deal 1967's winning line, as the solver finds it, played up
// to where its longest line is longest (18 cards), nothing going home by itself.
TEST_P(EveryScreen, ALongFreeCellLineStaysOnScreen) {
  SCOPED_TRACE(Name(GetParam()));
  namespace rules = freecell::model;
  shell::Keeper::SetSettings({true, false, false});
  engine::Application::SetSeed(1967);
  engine::HeadlessGame game(metrics());
  ASSERT_TRUE(game.Load("Scenes/FreeCell/Game")) << game.world.lastError();
  game.Run(2.0);
  auto* table = game.world.FindObjectOfType<FreeCell>();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->dealNumber(), 1967u);
  rules::Solver solver(table->model());
  solver.Run();
  ASSERT_EQ(solver.verdict(), rules::Verdict::Winnable);
  const auto longest = [](const rules::State& s) {
    std::size_t n = 0;
    for (const auto& l : s.lines) n = std::max(n, l.size());
    return n;
  };
  rules::State s = table->model();
  std::size_t peak = 0, most = 0;
  for (std::size_t i = 0; i < solver.moves().size(); ++i) {
    s.Apply(solver.moves()[i]);
    if (longest(s) > most) most = longest(s), peak = i + 1;
  }
  ASSERT_GE(most, 18u);
  for (std::size_t i = 0; i < peak; ++i) {
    table->Play(solver.moves()[i]);
    game.Run(0.3);
  }
  ASSERT_EQ(longest(table->model()), most);
  Check(game, GetParam());
}

// A screen too small for a finger's targets at its density (540 x 960 at the headless run's
// 420 dpi is 1.3 inches wide) cannot give each button 48 dp; its bar still shows every button
// on screen and apart from the others, never one over another.
TEST(EveryScreenTooSmall, TheBarKeepsEveryButtonOnScreenAndApart) {
  const Screen s{540, 960, 420};
  for (const char* scene : {"Scenes/Klondike/Game", "Scenes/Pyramid/Game", "Scenes/FreeCell/Game"}) {
    SCOPED_TRACE(scene);
    Global::Reset();
    shell::Keeper::Reset();
    engine::HeadlessGame game(engine::ScreenMetrics{s.width, s.height, s.dpi});
    ASSERT_TRUE(game.Load(scene)) << game.world.lastError();
    game.Run(2.0);
    Drawn d = Read(DumpState(game.world, {}, {}));
    // The bar's buttons are the canvas's own children; the stock's grow inside the table.
    std::erase_if(d.buttons, [](const Box& b) { return std::count(b.path.begin(), b.path.end(), '/') != 1; });
    ASSERT_GE(d.buttons.size(), 4u);
    for (const Box& b : d.buttons) {
      if (!b.Touches(s)) continue;
      EXPECT_TRUE(b.Inside(s)) << b.path << " is cut by the screen's edge";
      for (const Box& o : d.buttons)
        if (&o < &b && o.Touches(s) && !o.SameSpot(b)) {
          EXPECT_FALSE(b.Overlaps(o)) << b.path << " lies over " << o.path;
        }
    }
  }
  Global::Reset();
}

INSTANTIATE_TEST_SUITE_P(Sizes, EveryScreen, ::testing::ValuesIn(kScreens), [](const auto& info) {
  return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
});

}  // namespace
