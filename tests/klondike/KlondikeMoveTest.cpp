// Moving cards with the pointer: drags onto foundation slots, empty lines and cards, drops
// that nothing accepts, taps in both difficulties, and the shake of a card that cannot move.
#include <fstream>
#include <functional>

#include "KlondikeTable.h"

using namespace klondike_test;

namespace {

Names Tail(const Names& list, std::size_t n) {
  return list.size() < n ? list : Names(list.end() - static_cast<std::ptrdiff_t>(n), list.end());
}

// Drags a card to a world point.
void DragToPoint(Table& t, const std::string& name, engine::Vec2 world) {
  const auto from = t.game.PointOn(*t.card(name));
  ASSERT_TRUE(from);
  t.game.Drag(*from, t.game.world.WorldToScreen({world.x, world.y, 0}));
}

class KlondikeDrag : public ::testing::TestWithParam<Global::eMode> {};

}  // namespace

TEST_P(KlondikeDrag, CardsGoWhereTheRulesLetThem) {
  Table t(GetParam());
  const Lines lines = PlayLines();
  UseDeck(DeckFor(lines));
  t.Open();
  Klondike& k = *t.table();

  // An ace onto its empty foundation slot.
  ASSERT_TRUE(t.Drag("SA", "Suit/SuitS"));
  EXPECT_TRUE(k.isMoving) << "in flight";
  t.Settle();
  EXPECT_FALSE(k.isMoving);
  EXPECT_EQ(k.foundation("S"), Names{"SA"});
  EXPECT_TRUE(k.tableau(0).empty());
  const engine::GameObject* suitS = t.obj("Suit/SuitS");
  EXPECT_EQ(t.card("SA")->parent(), suitS);
  EXPECT_FLOAT_EQ(t.card("SA")->position().x, suitS->position().x);
  EXPECT_FLOAT_EQ(t.card("SA")->position().y, suitS->position().y);
  EXPECT_NEAR(t.card("SA")->position().z, suitS->position().z - 0.01f, 1e-5);
  EXPECT_EQ(t.state("SA").place, "suit");
  EXPECT_TRUE(t.state("SA").last);

  // Drops that nothing accepts put the card back where it was, without a sound.
  const engine::Vec3 c3 = t.card("C3")->position();
  const int moves = t.Count("cardMove");
  const engine::Vec3 line0 = t.obj("Line/Line0")->position();
  DragToPoint(t, "C3", {line0.x, line0.y - 400});  // bare felt
  ASSERT_TRUE(t.Drag("C3", "Suit/SuitC"));         // not an ace
  ASSERT_TRUE(t.Drag("C3", "Line/Line0"));         // not a king
  ASSERT_TRUE(t.Drag("C3", "HQ"));                 // not one rank below
  t.Settle();
  EXPECT_EQ(t.card("C3")->position(), c3);
  EXPECT_EQ(t.Count("cardMove"), moves);
  EXPECT_EQ(k.tableau(5).back(), "C3");

  // A king onto the empty line; the card it uncovers turns face up.
  const std::string underKing = lines[1][0];
  ASSERT_TRUE(t.Drag("DK", "Line/Line0"));
  t.Settle();
  EXPECT_EQ(k.tableau(0), Names{"DK"});
  EXPECT_EQ(t.card("DK")->parent(), t.obj("Line/Line0"));
  EXPECT_NEAR(t.card("DK")->position().z, line0.z - 0.01f, 1e-5);
  EXPECT_EQ(k.tableau(1), Names{underKing});
  EXPECT_TRUE(t.state(underKing).front);
  EXPECT_TRUE(t.state(underKing).last);

  // A card onto a card: 45 below it, 0.01 × 4 in front of it on a line of three.
  const engine::Vec3 s8 = t.card("S8")->position();
  ASSERT_TRUE(t.Drag("H7", "S8"));
  t.Settle();
  EXPECT_EQ(Tail(k.tableau(2), 2), (Names{"S8", "H7"}));
  EXPECT_EQ(k.tableau(3).size(), 3u);
  EXPECT_TRUE(t.state(k.tableau(3).back()).front);
  EXPECT_NEAR(t.card("H7")->position().y, s8.y - 45, 1e-3);
  EXPECT_NEAR(t.card("H7")->position().z, s8.z - 0.04f, 1e-5);
  EXPECT_EQ(t.card("H7")->parent(), t.card("S8"));
  EXPECT_FALSE(t.state("S8").last);
  EXPECT_TRUE(t.state("H7").last);

  // A face-up card takes the cards lying on it along.
  ASSERT_TRUE(t.Drag("S8", "D9"));
  t.Settle();
  EXPECT_EQ(Tail(k.tableau(4), 3), (Names{"D9", "S8", "H7"}));
  EXPECT_EQ(k.tableau(2).size(), 2u);
  EXPECT_TRUE(t.state(k.tableau(2).back()).last);
  EXPECT_FALSE(t.state("S8").last);
  EXPECT_TRUE(t.state("H7").last);
  EXPECT_EQ(t.state("S8").place, "line");
  const engine::Vec3 d9 = t.card("D9")->position();
  EXPECT_NEAR(t.card("S8")->position().y, d9.y - 45, 1e-3);
  EXPECT_NEAR(t.card("H7")->position().y, d9.y - 90, 1e-3);

  // A face-down card does not move.
  const std::string faceDown = k.tableau(6).front();
  const engine::Vec3 hidden = t.card(faceDown)->position();
  const auto at = t.game.PointOn(*t.card(faceDown));
  ASSERT_TRUE(at);
  t.game.Drag(*at, *at + engine::Vec2{300, 300});
  EXPECT_EQ(t.card(faceDown)->position(), hidden);
}

INSTANTIATE_TEST_SUITE_P(BothModes, KlondikeDrag, ::testing::Values(Global::eMode::EASY, Global::eMode::HARD),
                         [](const auto& info) { return std::string(Global::ModeName(info.param)); });

// The card is held by the point the finger pressed: however far the first move goes before
// the drag is reported, that point stays under the finger, and a drop on bare felt still puts
// the card back.
TEST(KlondikeDrag, TheGrabbedPointStaysUnderTheFinger) {
  for (const engine::Vec2 first :
       {engine::Vec2{30, 0}, engine::Vec2{60, 0}, engine::Vec2{0, -60}, engine::Vec2{-45, 180}}) {
    SCOPED_TRACE(testing::Message() << "first move " << first.x << ", " << first.y);
    Table t(Global::eMode::EASY);
    UseDeck(DeckFor(PlayLines()));
    t.Open();
    engine::World& world = t.game.world;
    const engine::GameObject& h7 = *t.card("H7");
    const engine::Vec3 rest = h7.position();
    const auto press = t.game.PointOn(h7);
    ASSERT_TRUE(press);
    const auto held = [&](engine::Vec2 finger) {
      const engine::Vec2 under = world.ScreenToWorld(finger);
      return engine::Vec2{h7.position().x - under.x, h7.position().y - under.y};
    };
    const engine::Vec2 grip = held(*press);
    world.PointerDown(*press);
    t.game.Frame();
    for (const engine::Vec2 finger : {*press + first, *press + first + engine::Vec2{15, -25}}) {
      world.PointerMove(finger);
      t.game.Frame();
      ASSERT_TRUE(t.state("H7").isDragging);
      EXPECT_NEAR(held(finger).x, grip.x, 1e-3);
      EXPECT_NEAR(held(finger).y, grip.y, 1e-3);
      EXPECT_NEAR(h7.position().z, rest.z - 1, 1e-5);
    }
    const engine::Vec2 felt = *press + engine::Vec2{0, 700};
    world.PointerMove(felt);
    world.PointerUp(felt);
    t.game.Frame();
    EXPECT_EQ(h7.position(), rest);
  }
}

namespace {

nlohmann::json* FindObject(nlohmann::json& objects, const std::string& name) {
  for (auto& o : objects) {
    if (o["name"] == name) return &o;
    if (o.contains("children"))
      if (auto* found = FindObject(o["children"], name)) return found;
  }
  return nullptr;
}

}  // namespace

// Where a drop lands on several places that would take the card: a foundation slot beats a
// card, and of several cards the one the raycast reports last wins.
TEST(KlondikeDrag, TheDropTargetRingsItsPlaceAroundTheDraggedCard) {
  Table t(Global::eMode::EASY);
  UseDeck(DeckFor(PlayLines()));
  t.Open();
  const auto from = t.game.PointOn(*t.card("H7"));
  const auto to = t.game.PointOn(*t.card("S8"), t.card("H7"));
  ASSERT_TRUE(from && to);
  t.game.world.PointerDown(*from);
  t.Frame();
  for (int i = 1; i <= 12; ++i) {
    t.game.world.PointerMove(*from + (*to - *from) * (static_cast<float>(i) / 12));
    t.Frame();
  }
  const engine::GameObject* ring = nullptr;
  for (engine::GameObject* root : t.game.world.roots())
    if (root->name() == "DropTarget") ring = root;
  ASSERT_NE(ring, nullptr);
  ASSERT_TRUE(ring->activeSelf()) << "held over a card it may land on";
  const engine::Vec3 target = t.card("S8")->position(), held = t.card("H7")->position();
  EXPECT_FLOAT_EQ(ring->position().x, target.x);
  EXPECT_FLOAT_EQ(ring->position().y, target.y);
  // Drawn over the target's card, under the card in the finger.
  EXPECT_LT(ring->position().z, target.z);
  EXPECT_GT(ring->position().z, held.z);
  // It stands out beyond the card's edges, where the dragged card cannot cover it all.
  const engine::Vec2 size = ring->GetComponent<engine::SpriteRenderer>()->DrawSize();
  EXPECT_GT(size.x, t.card("S8")->GetComponent<engine::SpriteRenderer>()->DrawSize().x + 16);
  t.game.world.PointerUp(*to);
  t.Frame();
  EXPECT_FALSE(ring->activeSelf());
}

TEST(KlondikeDrop, PrecedenceAmongOverlappingTargets) {
  Table t(Global::eMode::EASY);
  std::ifstream in(std::string(SOLITAIRE_SCENE_DIR) + "/Klondike/Game.json");
  nlohmann::json scene = nlohmann::json::parse(in);
  auto* line0 = FindObject(scene["objects"], "Line0");
  auto* line2 = FindObject(scene["objects"], "Line2");
  auto* suitS = FindObject(scene["objects"], "SuitS");
  auto* line3 = FindObject(scene["objects"], "Line3");
  // The spade slot over line 0's card, line 3 over line 2.
  (*suitS)["rect"]["position"] = {(*line0)["rect"]["position"][0].get<float>() + 30,
                                  (*line0)["rect"]["position"][1]};
  (*line3)["rect"]["position"] = {(*line2)["rect"]["position"][0].get<float>() + 30,
                                  (*line2)["rect"]["position"][1]};
  t.game.scenes.AddScene("Scenes/Klondike/Game", scene);
  UseDeck(DeckFor(Fill(Tops({"D2", "", "H8", "D8", "", "SA", "S7"}))));
  t.Open();
  Klondike& k = *t.table();

  const engine::Vec3 slot = t.obj("Suit/SuitS")->position();
  DragToPoint(t, "SA", {slot.x, slot.y});  // over the slot and D2
  t.Settle();
  EXPECT_EQ(k.foundation("S"), Names{"SA"});
  EXPECT_EQ(k.tableau(0), Names{"D2"});

  // Under the point both S7 could go onto: D8 (nearer, reported first), then H8.
  const engine::Vec3 h8 = t.card("H8")->position();
  const engine::Vec2 both{h8.x + 15, h8.y - 40};
  std::vector<std::string> order;
  for (const auto& hit : t.game.world.RaycastAll(t.game.world.WorldToScreen({both.x, both.y, 0})))
    order.push_back(hit.name);
  const auto d8 = std::find(order.begin(), order.end(), "D8"),
             h8At = std::find(order.begin(), order.end(), "H8");
  ASSERT_TRUE(d8 < h8At && h8At != order.end());
  DragToPoint(t, "S7", both);
  t.Settle();
  EXPECT_EQ(k.tableau(2).back(), "S7");
  EXPECT_EQ(k.tableau(3).back(), "D8");
}

namespace {

struct TapCase {
  const char* what;
  Lines lines;
  Names before;  // cards tapped first, in order
  std::string tap;
  std::string where;  // "S" … "H" for a foundation, "0" … "6" for a line, "" for a shake
  Names tail;         // what that pile then ends with
};

const std::vector<TapCase>& TapCases() {
  static const std::vector<TapCase> cases{
      {"an ace goes home", Fill(Tops({"SA", "", "", "", "", "", ""})), {}, "SA", "S", {"SA"}},
      {"home before a tableau card",
       Fill(Tops({"", "", "S8", "H7", "", "", "H6 H5 H4 H3 H2 HA"})),
       {"HA", "H2", "H3", "H4", "H5", "H6"},
       "H7",
       "H",
       {"H6", "H7"}},
      {"onto a tableau card when home does not fit",
       Fill(Tops({"", "", "S8", "H7", "", "", "H6 H5 H4 H3 H2 HA"})),
       {"HA", "H2", "H3", "H4", "H5"},
       "H7",
       "2",
       {"S8", "H7"}},
      {"the lower line first", Fill(Tops({"", "", "H8", "", "", "D8", "S7"})), {}, "S7", "2", {"H8", "S7"}},
      {"the only line that fits",
       Fill(Tops({"", "", "C9", "", "", "D8", "S7"})),
       {},
       "S7",
       "5",
       {"D8", "S7"}},
      {"a card with cards on it moves with them",
       Fill(Tops({"", "", "S8", "H7", "D9", "", ""})),
       {"H7"},
       "S8",
       "4",
       {"D9", "S8", "H7"}},
      {"a king to the first empty line",
       Fill(Tops({"", "", "", "H4 H3 H2 HA", "", "S6 S5 S4 S3 S2 SA", "DK"})),
       {"HA", "H2", "H3", "H4", "SA", "S2", "S3", "S4", "S5", "S6"},
       "DK",
       "3",
       {"DK"}},
      {"a king with no empty line shakes", Fill(Tops({"", "", "", "", "", "", "DK"})), {}, "DK", "", {}},
      {"a foundation card back onto the tableau",
       Fill(Tops({"", "", "", "C7", "", "", "H6 H5 H4 H3 H2 HA"})),
       {"HA", "H2", "H3", "H4", "H5", "H6"},
       "H6",
       "3",
       {"C7", "H6"}},
      {"a foundation card with nowhere to go shakes",
       Fill(Tops({"", "", "", "", "", "", "H6 H5 H4 H3 H2 HA"})),
       {"HA", "H2", "H3", "H4", "H5", "H6"},
       "H6",
       "",
       {}},
      {"an ace alone at home stays there",
       Fill(Tops({"", "", "", "", "", "", "HA"})),
       {"HA"},
       "HA",
       "H",
       {"HA"}},
  };
  return cases;
}

}  // namespace

TEST(KlondikeTap, EasyMovesTheCardToTheFirstPlaceThatFits) {
  for (const TapCase& c : TapCases()) {
    SCOPED_TRACE(c.what);
    Table t(Global::eMode::EASY);
    UseDeck(DeckFor(c.lines));
    t.Open();
    Klondike& k = *t.table();
    for (const auto& name : c.before) {
      ASSERT_TRUE(t.Tap(name)) << name;
      t.Settle();
    }
    const engine::Vec3 start = t.card(c.tap)->position();
    const int moves = t.Count("cardMove"), errors = t.Count("error");
    ASSERT_TRUE(t.Tap(c.tap));
    t.Settle();
    EXPECT_FALSE(k.isMoving);
    if (c.where.empty()) {
      EXPECT_EQ(t.Count("error"), errors + 1);
      EXPECT_EQ(t.Count("cardMove"), moves);
      EXPECT_EQ(t.card(c.tap)->position(), start);
      continue;
    }
    EXPECT_EQ(t.Count("cardMove"), moves + 1);
    EXPECT_EQ(t.Count("error"), errors);
    const Names& pile =
        c.where[0] >= '0' && c.where[0] <= '6' ? k.tableau(c.where[0] - '0') : k.foundation(c.where);
    EXPECT_EQ(Tail(pile, c.tail.size()), c.tail);
  }
}

// In the hard difficulty a tap does nothing at all: no move, no shake, no sound.
TEST(KlondikeTap, HardIgnoresTaps) {
  for (const TapCase& c : TapCases()) {
    if (!c.before.empty()) continue;
    SCOPED_TRACE(c.what);
    Table t(Global::eMode::HARD);
    UseDeck(DeckFor(c.lines));
    t.Open();
    const engine::Vec3 start = t.card(c.tap)->position();
    const std::size_t sounds = t.game.platform.sounds.size();
    ASSERT_TRUE(t.Tap(c.tap));
    t.Settle();
    EXPECT_EQ(t.card(c.tap)->position(), start);
    EXPECT_EQ(t.game.platform.sounds.size(), sounds);
  }
}

TEST(KlondikeTap, AFaceDownCardIgnoresTaps) {
  Table t(Global::eMode::EASY);
  t.Open();
  const std::string name = t.table()->tableau(6)[2];
  const engine::Vec3 start = t.card(name)->position();
  const std::size_t sounds = t.game.platform.sounds.size();
  ASSERT_TRUE(t.Tap(name));
  t.Settle();
  EXPECT_EQ(t.card(name)->position(), start);
  EXPECT_EQ(t.game.platform.sounds.size(), sounds);
}

namespace {

// Taps the card with the release in a frame of no time, so the shake's 20 ms steps can be
// stepped one by one.
void TapForShake(Table& t, const std::string& name) {
  const auto at = t.game.PointOn(*t.card(name));
  ASSERT_TRUE(at);
  t.game.world.PointerDown(*at);
  t.game.Frame();
  t.game.world.PointerUp(*at);
  t.game.world.Step(0);
}

Lines StuckKing() { return Fill(Tops({"", "", "", "", "", "", "DK"})); }

}  // namespace

TEST(KlondikeTap, TheShakeGoesLeftRightLeftRightAndBack) {
  Table t(Global::eMode::EASY);
  UseDeck(DeckFor(StuckKing()));
  t.Open();
  const float x = t.card("DK")->position().x;
  TapForShake(t, "DK");
  EXPECT_EQ(t.game.platform.sounds.back(), "error");
  for (float expected : {x - 3, x + 3, x - 3, x + 3, x}) {
    t.game.world.Step(0.02);
    EXPECT_NEAR(t.card("DK")->position().x, expected, 1e-3);
  }
  EXPECT_FALSE(t.table()->isMoving);
}

// A second tap, or a drag, while the card still shakes starts from where the card rests, so
// it never ends up a few units off its line.
TEST(KlondikeTap, AShakeInterruptedEndsWhereTheCardRests) {
  Table t(Global::eMode::EASY);
  UseDeck(DeckFor(StuckKing()));
  t.Open();
  const engine::Vec3 rest = t.card("DK")->position();
  TapForShake(t, "DK");
  t.game.world.Step(0.02);
  TapForShake(t, "DK");
  t.Settle();
  EXPECT_NEAR(t.card("DK")->position().x, rest.x, 1e-4);

  TapForShake(t, "DK");
  t.game.world.Step(0.02);
  ASSERT_NE(t.card("DK")->position().x, rest.x);
  const auto from = t.game.PointOn(*t.card("DK"));
  ASSERT_TRUE(from);
  t.game.Drag(*from, *from + engine::Vec2{0, 600});  // onto bare felt
  t.Settle();
  EXPECT_EQ(t.card("DK")->position(), rest);
}

namespace {

// A shake cut short by the player's next gesture: `first` are taps that set the table up,
// `shaken` is tapped and shakes, and while it still shakes `gesture` moves cards around it.
struct ShakeCase {
  const char* what;
  Lines lines;
  Names first;
  std::string shaken;
  std::function<void(Table&)> gesture;
  int line;  // the line that then ends with `tail`
  Names tail;
};

void DragOnto(Table& t, const std::string& name, const std::string& target, double seconds) {
  ASSERT_TRUE(t.game.DragTo(*t.card(name), *t.card(target), seconds)) << name << " onto " << target;
}

// Line 4 ends S5, line 5 ends S3, line 6 ends D4: S3 goes onto D4, where nothing more fits it.
Lines ThreeOnFour() { return Fill(Tops({"SQ", "DQ", "CQ", "HQ", "S5", "S3", "D4"})); }

const std::vector<ShakeCase>& ShakeCases() {
  static const std::vector<ShakeCase> cases{
      {"the card under it is tapped onto another line",
       ThreeOnFour(),
       {"S3"},
       "S3",
       [](Table& t) { ASSERT_TRUE(t.Tap("D4")); },
       4,
       {"S5", "D4", "S3"}},
      {"the card under it is dragged onto another line",
       ThreeOnFour(),
       {"S3"},
       "S3",
       [](Table& t) { DragOnto(t, "D4", "S5", 0.2); },
       4,
       {"S5", "D4", "S3"}},
      {"the card under it is dragged and snaps back",
       ThreeOnFour(),
       {"S3"},
       "S3",
       [](Table& t) {
         const auto from = t.game.PointOn(*t.card("D4"));
         ASSERT_TRUE(from);
         t.game.Drag(*from, *from + engine::Vec2{-300, 700});  // onto bare felt
       },
       6,
       {"D4", "S3"}},
      {"a card on it is tapped and shakes too",
       Fill(Tops({"SQ", "DQ", "CQ", "HQ", "SJ", "S3", "D4"})),
       {"S3"},
       "D4",
       [](Table& t) { ASSERT_TRUE(t.Tap("S3")); },
       6,
       {"D4", "S3"}},
      {"a card is tapped onto it",
       Fill(Tops({"SQ", "DQ", "H6", "CQ", "HQ", "SJ", "C5"})),
       {},
       "H6",
       [](Table& t) { ASSERT_TRUE(t.Tap("C5")); },
       2,
       {"H6", "C5"}},
      {"the card under it is flung onto another line at once",
       Fill(Tops({"S8", "SQ", "H7", "DQ", "CQ", "HQ", "C10 S6"})),
       {"S6"},
       "S6",
       [](Table& t) { DragOnto(t, "H7", "S8", 0); },
       0,
       {"S8", "H7", "S6"}},
  };
  return cases;
}

}  // namespace

// Whatever a shake was doing when the next gesture came, every card ends at its place: a
// shaking card rides along with the card under it, and a card put onto a shaking card lies
// exactly on it.
TEST(KlondikeTap, AShakeCutShortLeavesEveryCardAtItsPlace) {
  for (const ShakeCase& c : ShakeCases()) {
    SCOPED_TRACE(c.what);
    Table t(Global::eMode::EASY);
    UseDeck(DeckFor(c.lines));
    t.Open();
    for (const auto& name : c.first) {
      ASSERT_TRUE(t.Tap(name)) << name;
      t.Settle(0.5);
    }
    ASSERT_EQ(Misplaced(t), "");
    const int errors = t.Count("error");
    ASSERT_TRUE(t.Tap(c.shaken));
    ASSERT_EQ(t.Count("error"), errors + 1) << "nothing fits " << c.shaken;
    ASSERT_TRUE(t.state(c.shaken).shaking());
    c.gesture(t);
    t.Settle(0.5);
    EXPECT_EQ(Tail(t.table()->tableau(c.line), c.tail.size()), c.tail);
    EXPECT_EQ(Misplaced(t), "");
    EXPECT_FALSE(t.state(c.shaken).shaking());
  }
}

// A stock turn while the waste's top card flies onto a line takes the flying card's flag; it
// gets it back when it lands, as the top of its new line.
TEST(KlondikeMend, AStockTurnDuringAFlightLeavesTheLandedCardTakeable) {
  for (Global::eMode mode : {Global::eMode::EASY, Global::eMode::HARD}) {
    SCOPED_TRACE(Global::ModeName(mode));
    Table t(mode);
    const Names stock = mode == Global::eMode::EASY ? Names{"S7"} : Names{"S7", "D3", "C3"};
    UseDeck(DeckFor(Fill(Tops({"", "", "H8", "", "", "", ""}), stock), stock));
    t.Open();
    Klondike& k = *t.table();
    ASSERT_TRUE(t.Press("Deck/PileButton"));
    ASSERT_EQ(k.waste().front(), "S7");
    ASSERT_TRUE(t.Drag("S7", "H8"));
    ASSERT_TRUE(k.isMoving);
    ASSERT_TRUE(t.Press("Deck/PileButton"));
    ASSERT_TRUE(k.isMoving) << "the turn came during the flight";
    t.Settle();
    EXPECT_EQ(Tail(k.tableau(2), 2), (Names{"H8", "S7"}));
    EXPECT_TRUE(t.state("S7").last);
    EXPECT_FALSE(t.state("H8").last);
    EXPECT_EQ(t.state("S7").place, "line");
    ASSERT_FALSE(k.waste().empty());
    EXPECT_EQ(std::find(k.waste().begin(), k.waste().end(), "S7"), k.waste().end());
    EXPECT_TRUE(t.state(k.waste().front()).last);
    for (std::size_t i = 1; i < k.waste().size(); ++i) EXPECT_FALSE(t.state(k.waste()[i]).last);
  }
}
