// A screen that turns while the player is busy: the card under the finger stays under it,
// with its shadow, and a card in flight lands where the new arrangement puts it. Each table
// is held against the same play with the screen turned while nothing moved: every object
// drawn lies at the same spot.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/StateDumper.h"
#include "freecell/FreeCell.h"
#include "klondike/Klondike.h"
#include "platform/Components.h"
#include "platform/headless/HeadlessGame.h"
#include "pyramid/Pyramid.h"
#include "shell/Global.h"
#include "shell/Keeper.h"

namespace {

using nlohmann::json;

const engine::ScreenMetrics kUpright{1080, 1920, 420}, kSideways{1920, 1080, 420};

struct Fresh {
  Fresh() {
    Global::Reset();
    shell::Keeper::Reset();
    engine::Application::SetSeed(3);
  }
  ~Fresh() { Global::Reset(); }
};

// Where every drawn object lies, differences listed; "" when the two screens agree.
std::string Differences(engine::World& a, engine::World& b) {
  const json da = DumpState(a, {}, {}), db = DumpState(b, {}, {});
  std::string found;
  for (const auto& [path, o] : db["objects"].items()) {
    if (!o.contains("screen") || !o["active"].get<bool>()) continue;
    if (!da["objects"].contains(path) || !da["objects"][path].contains("screen")) {
      found += path + " is not drawn; ";
      continue;
    }
    const auto& ra = da["objects"][path]["screen"];
    const auto& rb = o["screen"];
    for (int i = 0; i < 4; ++i)
      if (std::abs(ra[i].get<float>() - rb[i].get<float>()) > 1) {
        found += path + " at " + ra.dump() + " rather than " + rb.dump() + "; ";
        break;
      }
  }
  return found;
}

engine::GameObject* Dragged(engine::World& world, const std::string& table) {
  if (table == "Klondike") {
    const Klondike* k = world.FindObjectOfType<Klondike>();
    return k && !k->waste().empty() ? k->FindCard(k->waste().front()) : nullptr;
  }
  const FreeCell* f = world.FindObjectOfType<FreeCell>();
  return f ? f->FindCard(f->model().lines[0].back().Name()) : nullptr;
}

void PressStock(engine::HeadlessGame& game, const std::string& table) {
  if (table != "Klondike") return;
  engine::GameObject* stock = game.world.Find("Deck/PileButton");
  ASSERT_NE(stock, nullptr);
  ASSERT_TRUE(game.TapOn(*stock));
  game.Run(1.0);
}

class TurnedMidDrag : public ::testing::TestWithParam<const char*> {};

TEST_P(TurnedMidDrag, TheCardAndItsShadowStayUnderTheFingerAndGoBackToTheirNewPlace) {
  const std::string table = GetParam();
  const std::string scene = "Scenes/" + table + "/Game";
  Fresh fresh;
  engine::HeadlessGame turned(kUpright);
  ASSERT_TRUE(turned.Load(scene));
  turned.Run(2.0);
  PressStock(turned, table);
  engine::GameObject* card = Dragged(turned.world, table);
  ASSERT_NE(card, nullptr);
  const std::optional<engine::Vec2> from = turned.PointOn(*card);
  ASSERT_TRUE(from);
  const engine::Vec2 finger{from->x + 40, from->y + 40};
  turned.world.PointerDown(*from);
  turned.Frame();
  for (int i = 1; i <= 4; ++i) {
    turned.world.PointerMove({from->x + 10.0f * i, from->y + 10.0f * i});
    turned.Frame();
  }
  const engine::Camera* camera = turned.world.mainCamera();
  ASSERT_NE(camera, nullptr);
  const engine::Vec3 grip =
      card->position() - camera->ScreenToWorldPoint({finger.x, finger.y, card->position().z});

  turned.platform.SetScreen(kSideways);
  turned.Frame();
  // The same point of the card lies under the finger on the turned screen, at once.
  const engine::Vec3 under = camera->ScreenToWorldPoint({finger.x, finger.y, card->position().z}) + grip;
  EXPECT_NEAR(card->position().x, under.x, 0.5f);
  EXPECT_NEAR(card->position().y, under.y, 0.5f);
  {
    engine::GameObject* shadow = turned.world.Find("DragShadow");
    ASSERT_NE(shadow, nullptr) << "the shadow shows while the card is held";
    EXPECT_NEAR(shadow->position().x, card->position().x + 3, 0.5f);
    EXPECT_NEAR(shadow->position().y, card->position().y - 8, 0.5f);
  }
  // Let go in the empty corner, where nothing takes it: it goes back to where its pile lies now.
  turned.world.PointerMove({20, 20});
  turned.Frame();
  turned.world.PointerUp({20, 20});
  turned.Run(1.0);

  Fresh again;
  engine::HeadlessGame sideways(kUpright);
  ASSERT_TRUE(sideways.Load(scene));
  sideways.Run(2.0);
  PressStock(sideways, table);
  sideways.platform.SetScreen(kSideways);
  sideways.Run(1.0);
  EXPECT_EQ(Differences(turned.world, sideways.world), "");
}

INSTANTIATE_TEST_SUITE_P(Tables, TurnedMidDrag, ::testing::Values("Klondike", "FreeCell"));

bool TapOn(engine::HeadlessGame& game, const std::string& target) {
  engine::GameObject* o = game.world.Find(target);
  return o && game.TapOn(*o);
}

// One action that sends a card flying, and what comes before it.
struct Flight {
  const char* name;
  const char* table;
  std::function<bool(engine::HeadlessGame&)> before, act;
};

const Flight kFlights[] = {
    {"KlondikeStockTurn", "Klondike", nullptr, [](auto& g) { return TapOn(g, "Deck/PileButton"); }},
    // Deal 3's first turn shows C4, which a tap sends onto D5.
    {"KlondikeMoveOntoACard", "Klondike", [](auto& g) { return TapOn(g, "Deck/PileButton"); },
     [](auto& g) { return TapOn(g, "C4"); }},
    {"PyramidStockTurn", "Pyramid", nullptr, [](auto& g) { return TapOn(g, "Deck/TurnButton"); }},
    {"PyramidSecondTurn", "Pyramid", [](auto& g) { return TapOn(g, "Deck/TurnButton"); },
     [](auto& g) { return TapOn(g, "Deck/TurnButton"); }},
    {"PyramidUndo", "Pyramid",
     [](auto& g) {
       if (!TapOn(g, "Deck/TurnButton")) return false;
       g.Run(0.5);
       return TapOn(g, "Deck/TurnButton");
     },
     [](auto& g) { return TapOn(g, "UndoButton"); }},
    {"KlondikeUndo", "Klondike", [](auto& g) { return TapOn(g, "Deck/PileButton"); },
     [](auto& g) { return TapOn(g, "UndoButton"); }},
    {"FreeCellTap", "FreeCell", nullptr,
     [](auto& g) {
       const FreeCell* f = g.world.template FindObjectOfType<FreeCell>();
       return f && TapOn(g, f->model().lines[0].back().Name());
     }},
};

class TurnedMidFlight : public ::testing::TestWithParam<Flight> {};

TEST_P(TurnedMidFlight, TheCardLandsWhereTheTurnedScreenPutsIt) {
  const Flight& f = GetParam();
  const std::string scene = std::string("Scenes/") + f.table + "/Game";
  const auto play = [&](engine::HeadlessGame& game, bool turnInFlight) {
    ASSERT_TRUE(game.Load(scene));
    game.Run(2.0);
    if (f.before) {
      ASSERT_TRUE(f.before(game));
      game.Run(1.0);
    }
    if (!turnInFlight) game.platform.SetScreen(kSideways);
    game.Frame();
    ASSERT_TRUE(f.act(game));
    game.Frame();
    game.Frame();
    if (turnInFlight) game.platform.SetScreen(kSideways);
    game.Run(1.5);
  };
  Fresh fresh;
  engine::HeadlessGame turned(kUpright);
  play(turned, true);
  Fresh again;
  engine::HeadlessGame still(kUpright);
  play(still, false);
  EXPECT_EQ(Differences(turned.world, still.world), "");
}

INSTANTIATE_TEST_SUITE_P(Tables, TurnedMidFlight, ::testing::ValuesIn(kFlights),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
