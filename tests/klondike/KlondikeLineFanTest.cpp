// A line too long for its screen closes up; a table laid out anew from its model (an undo, a
// resumed game) puts such a line's cards at its closed spacing at once, with no glide from
// the wide step after.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "klondike/KlondikeTable.h"

namespace klondike_test {
namespace {

// A tablet, where the longest line reaches past the row under the table at the full step.
const engine::ScreenMetrics kTablet{1536, 2048, 264};

const Names kRun = {"HQ", "SJ", "H10", "S9", "H8", "S7", "H6", "S5", "H4", "S3", "H2", "SA"};

// A king on the last line, and the run down from its queen in the stock, the queen first.
void UseLongLineDeck() {
  const Names stock(kRun.rbegin(), kRun.rend());
  UseDeck(DeckFor(Fill(Tops({"", "", "", "", "", "", "SK"}), stock), stock));
}

// Builds the longest line by play: six backs under a king and the twelve cards down to the
// ace, each turned from the stock and dragged onto the line.
void BuildLongLine(Table& t) {
  UseLongLineDeck();
  t.Open(2.0);
  std::string onto = "SK";
  for (const std::string& card : kRun) {
    ASSERT_TRUE(t.Press("Deck/PileButton"));
    t.Settle();
    ASSERT_TRUE(t.Drag(card, onto)) << card << " onto " << onto;
    t.Settle(0.6);
    onto = card;
  }
  ASSERT_EQ(t.table()->tableau(6).size(), 19u);
}

std::vector<engine::Vec3> LineSix(const Table& t) {
  std::vector<engine::Vec3> at;
  for (const std::string& name : t.table()->tableau(6)) at.push_back(t.card(name)->position());
  return at;
}

// The line as it lies now is the line as it lies once every glide is over.
void ExpectAtRest(Table& t) {
  const std::vector<engine::Vec3> first = LineSix(t);
  t.Run(1.0);
  const std::vector<engine::Vec3> settled = LineSix(t);
  ASSERT_EQ(first.size(), settled.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_NEAR(first[i].y, settled[i].y, 0.5f) << t.table()->tableau(6)[i] << ", card " << i;
    EXPECT_NEAR(first[i].x, settled[i].x, 0.5f) << t.table()->tableau(6)[i] << ", card " << i;
  }
}

TEST(KlondikeLineFan, AnUndoLaysALongLineAtItsClosedSpacingAtOnce) {
  Table t(Global::eMode::EASY, kTablet);
  BuildLongLine(t);
  // The step back takes the ace off and lays the table out anew; its flight is over in a
  // tenth of a second.
  ASSERT_TRUE(t.Press("UndoButton"));
  while (t.table()->isMoving) t.Frame();
  ASSERT_EQ(t.table()->tableau(6).size(), 18u);
  ExpectAtRest(t);
}

TEST(KlondikeLineFan, AResumedGameLaysALongLineAtItsClosedSpacingAtOnce) {
  std::optional<shell::SavedGame> saved;
  {
    Table t(Global::eMode::EASY, kTablet);
    BuildLongLine(t);
    saved = shell::Keeper::LoadGame("Klondike", Global::eMode::EASY);
    ASSERT_TRUE(saved);
  }
  Table again(Global::eMode::EASY, kTablet);
  shell::Keeper::SaveGame(*saved);
  UseLongLineDeck();
  ASSERT_TRUE(again.game.Load("Scenes/Klondike/Game"));
  again.Frame();
  ASSERT_EQ(again.table()->tableau(6).size(), 19u);
  ExpectAtRest(again);
}

}  // namespace
}  // namespace klondike_test
