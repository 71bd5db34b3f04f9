// The hint's look, as the player sees it on both tables: one look for Klondike and Pyramid,
// never that of a selected card, and on a Pyramid table with no win left a move the rules
// take is lit beside the banner, as on Klondike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/Banner.h"
#include "klondike/Klondike.h"
#include "platform/Components.h"
#include "platform/headless/HeadlessGame.h"
#include "pyramid/Pyramid.h"
#include "pyramid/PyramidCard.h"
#include "pyramid/model/PyramidModel.h"
#include "shell/Global.h"
#include "shell/Keeper.h"

namespace {

// The sprite an object shows, whichever of the two drawing components it has.
std::string SpriteOf(const engine::GameObject& o) {
  if (const auto* image = o.GetComponent<engine::Image>()) return image->sprite ? image->sprite->name : "";
  if (const auto* renderer = o.GetComponent<engine::SpriteRenderer>())
    return renderer->sprite ? renderer->sprite->name : "";
  return "(nothing drawn)";
}

class HintLook : public ::testing::Test {
 protected:
  void SetUp() override {
    Global::Reset();
    shell::Keeper::Reset();
    Global::SetMode(Global::eMode::EASY);
  }
  void TearDown() override {
    shell::Keeper::Reset();
    engine::Application::ClearSeed();
  }
  engine::HeadlessGame klondike;
  engine::HeadlessGame game;
  // Deal `seed` on the table and press Hint once it is dealt; the answer has its frames.
  void OpenAndHint(engine::HeadlessGame& on, const std::string& table, std::uint64_t seed) {
    engine::Application::SetSeed(seed);
    ASSERT_TRUE(on.Load("Scenes/" + table + "/Game"));
    on.Run(2.5);
    engine::GameObject* hint = on.world.Find("HintButton");
    ASSERT_TRUE(hint && on.TapOn(*hint));
    on.Run(0.5);
  }
  // The sprites of the hint's lights that are on.
  static std::vector<std::string> LitSprites(engine::HeadlessGame& on,
                                             std::initializer_list<const char*> lights) {
    std::vector<std::string> lit;
    for (const char* path : lights)
      if (const engine::GameObject* o = on.world.Find(path); o && o->activeInHierarchy())
        lit.push_back(SpriteOf(*o));
    return lit;
  }
};

}  // namespace

TEST_F(HintLook, BothTablesLightAHintAlikeAndUnlikeASelectedCard) {
  OpenAndHint(klondike, "Klondike", 7);
  const auto klondikeLit = LitSprites(klondike, {"HintCard", "HintTarget"});
  ASSERT_FALSE(klondikeLit.empty()) << "Klondike lit nothing";

  OpenAndHint(game, "Pyramid", 2);
  const auto pyramidLit = LitSprites(game, {"MainCanvas/HintFirst", "MainCanvas/HintSecond"});
  ASSERT_FALSE(pyramidLit.empty()) << "Pyramid lit nothing";
  for (const auto& sprite : pyramidLit) EXPECT_EQ(sprite, klondikeLit.front()) << "one look on both tables";

  // The player picks a free card that is no king: it shows as selected, not as a hint shows.
  const PyramidCard* picked = nullptr;
  for (PyramidCard* c : game.world.FindObjectsOfType<PyramidCard>()) {
    if (!c->front || c->place != "pyramid" || c->gameObject().name()[1] == 'K') continue;
    if (game.TapOn(c->gameObject())) game.Run(0.1);
    if (c->selected()) {
      picked = c;
      break;
    }
  }
  ASSERT_NE(picked, nullptr) << "no card could be selected";
  EXPECT_NE(SpriteOf(*picked->frameObject()), pyramidLit.front())
      << "a hinted card looks like a selected one";
}

// Deal 7 of Pyramid's easy table is lost from the start: the banner says so, and the hint
// still lights a move the rules take, as Klondike's does.
TEST_F(HintLook, ALostPyramidStillLightsALegalMove) {
  OpenAndHint(game, "Pyramid", 7);
  const cards::Banner& banner = *game.world.FindObjectOfType<cards::Banner>();
  for (int i = 0; i < 400 && !banner.shown(); ++i) game.Frame();  // the proof may take a few frames
  ASSERT_TRUE(banner.shown()) << "deal 7 is no longer proved lost; pick another";
  ASSERT_EQ(banner.message(), "No winning moves left");
  const std::vector<std::string> lit = game.world.FindObjectOfType<Pyramid>()->hinted();
  ASSERT_FALSE(lit.empty()) << "the lost table lights nothing";
  const auto card = [](const std::string& n) { return cards::Card::FromName(n); };
  if (lit.size() == 2) {
    EXPECT_TRUE(pyramid::model::MakeThirteen(*card(lit[0]), *card(lit[1])));
  } else if (lit[0] != "TurnButton" && lit[0] != "RestackButton") {
    EXPECT_TRUE(pyramid::model::IsKing(*card(lit[0])));
  }
}
