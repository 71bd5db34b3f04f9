// The stock, the waste and the restack, through the pile and restack buttons.
#include "KlondikeTable.h"
#include "platform/Components.h"

using namespace klondike_test;

namespace {

engine::Vec3 At(const Table& t, const std::string& name) { return t.card(name)->position(); }

}  // namespace

TEST(KlondikeStock, EasyTurnsOneCardIntoTheNearestSlot) {
  Table t(Global::eMode::EASY);
  t.Open();
  Klondike& k = *t.table();
  const engine::Vec3 deck = t.obj("Deck")->position();
  const Names firstPass(k.stock().rbegin(), k.stock().rend());  // in the order they turn
  for (int press = 1; press <= 24; ++press) {
    const std::string next = k.stock().back();
    ASSERT_TRUE(t.Press("Deck/PileButton")) << "press " << press;
    ASSERT_EQ(k.waste().front(), next);
    const engine::Vec3 p = At(t, next);
    EXPECT_FLOAT_EQ(p.x, deck.x - 53);
    EXPECT_FLOAT_EQ(p.y, deck.y);
    EXPECT_NEAR(p.z, deck.z - 0.01f * static_cast<float>(press), 1e-5);
    EXPECT_TRUE(t.state(next).last);
    EXPECT_TRUE(t.state(next).front);
    EXPECT_EQ(t.state(next).place, "deck");
    EXPECT_EQ(t.card(next)->parent(), t.obj("Deck"));
    if (press > 1) { EXPECT_FALSE(t.state(k.waste()[1]).last); }
  }
  EXPECT_TRUE(k.stock().empty());
  EXPECT_EQ(t.obj("Deck/PileButton"), nullptr) << "switched off with the stock empty";
  EXPECT_EQ(t.Count("cardTurn"), 24);

  // The restack, under the pile button, is in reach now: it gives the cards back in order.
  ASSERT_TRUE(t.Press("Deck/RestackButton"));
  EXPECT_EQ(t.Count("cardTurn"), 25);
  EXPECT_TRUE(k.waste().empty());
  EXPECT_EQ(Names(k.stock().rbegin(), k.stock().rend()), firstPass);
  EXPECT_EQ(t.game.world.FindObjectsOfType<KlondikeCard>().size(), 28u) << "waste cards are gone";
  ASSERT_TRUE(t.Press("Deck/PileButton"));
  EXPECT_EQ(k.waste().front(), firstPass.front());
}

TEST(KlondikeStock, HardFansTheLatestThreeAndStacksTheRest) {
  Table t(Global::eMode::HARD);
  t.Open();
  Klondike& k = *t.table();
  const engine::Vec3 deck = t.obj("Deck")->position();
  std::vector<engine::Vec3> before;
  for (int press = 1; press <= 8; ++press) {
    SCOPED_TRACE(press);
    const Names oldTop(
        k.waste().begin(),
        k.waste().begin() + std::min<std::ptrdiff_t>(2, static_cast<std::ptrdiff_t>(k.waste().size())));
    std::vector<engine::Vec3> oldAt;
    for (const auto& n : oldTop) oldAt.push_back(At(t, n));
    const Names turning(k.stock().rbegin(), k.stock().rbegin() + 3);
    ASSERT_TRUE(t.Press("Deck/PileButton"));
    // The first turned lies farthest out, the top card nearest the stock.
    const float slotX[3] = {deck.x - 133, deck.x - 93, deck.x - 53};
    for (int i = 0; i < 3; ++i) {
      const engine::Vec3 p = At(t, turning[static_cast<std::size_t>(i)]);
      EXPECT_FLOAT_EQ(p.x, slotX[i]);
      EXPECT_NEAR(p.z, deck.z - 0.01f * static_cast<float>(3 * (press - 1) + i + 1), 1e-5);
      EXPECT_EQ(t.state(turning[static_cast<std::size_t>(i)]).last, i == 2);
    }
    EXPECT_EQ(k.waste().front(), turning[2]);
    for (std::size_t i = 0; i < oldTop.size(); ++i) {
      const engine::Vec3 p = At(t, oldTop[i]);
      EXPECT_FLOAT_EQ(p.x, deck.x - 133);
      EXPECT_FLOAT_EQ(p.y, oldAt[i].y);
      EXPECT_FLOAT_EQ(p.z, oldAt[i].z);
      EXPECT_FALSE(t.state(oldTop[i]).last);
    }
  }
  EXPECT_TRUE(k.stock().empty());
  EXPECT_EQ(t.obj("Deck/PileButton"), nullptr);
}

// With cards played off the waste, a later pass ends with a short turn: two cards into the
// two nearest slots, or one into the nearest.
TEST(KlondikeStock, HardTurnsWhatIsLeft) {
  for (int played : {1, 2}) {
    SCOPED_TRACE(played);
    Table t(Global::eMode::HARD);
    // The first turn shows SA on top with DA under it.
    UseDeck(DeckFor(Fill(Tops({"", "", "", "", "", "", ""}), {"SA", "DA", "C9"}), {"SA", "DA", "C9"}));
    t.Open();
    Klondike& k = *t.table();
    ASSERT_TRUE(t.Press("Deck/PileButton"));
    ASSERT_EQ(k.waste(), (Names{"SA", "DA", "C9"}));
    ASSERT_TRUE(t.Drag("SA", "Suit/SuitS"));
    t.Settle();
    if (played == 2) {
      ASSERT_TRUE(t.Drag("DA", "Suit/SuitD"));
      t.Settle();
    }
    for (int press = 0; press < 7; ++press) ASSERT_TRUE(t.Press("Deck/PileButton"));
    ASSERT_TRUE(t.Press("Deck/RestackButton"));
    ASSERT_EQ(k.stock().size(), static_cast<std::size_t>(24 - played));
    for (int press = 0; press < 7; ++press) ASSERT_TRUE(t.Press("Deck/PileButton"));
    const std::size_t left = k.stock().size();
    ASSERT_EQ(left, static_cast<std::size_t>(3 - played));
    const Names turning(k.stock().rbegin(), k.stock().rend());
    ASSERT_TRUE(t.Press("Deck/PileButton"));
    const engine::Vec3 deck = t.obj("Deck")->position();
    for (std::size_t i = 0; i < left; ++i)
      EXPECT_FLOAT_EQ(At(t, turning[i]).x, deck.x - 53 - 40 * static_cast<float>(left - 1 - i));
    EXPECT_TRUE(k.stock().empty());
  }
}

// Turning the waste over while the stock still holds cards would lose them; the restack
// waits for an empty stock, however it is pressed.
TEST(KlondikeStock, RestackWaitsForAnEmptyStock) {
  Table t(Global::eMode::EASY);
  t.Open();
  Klondike& k = *t.table();
  ASSERT_TRUE(t.Press("Deck/PileButton"));
  const Names stock = k.stock(), waste = k.waste();
  const int turns = t.Count("cardTurn");
  EXPECT_FALSE(t.Press("Deck/RestackButton")) << "hidden under the pile button";
  for (auto* b : t.game.world.FindObjectsOfType<engine::Button>())
    if (b->gameObject().name() == "RestackButton") b->Press();
  EXPECT_EQ(k.stock(), stock);
  EXPECT_EQ(k.waste(), waste);
  EXPECT_NE(t.card(waste.front()), nullptr);
  EXPECT_EQ(t.Count("cardTurn"), turns);
}
