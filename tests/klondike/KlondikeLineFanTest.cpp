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
  BuildLongestLine(t);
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
    BuildLongestLine(t);
    saved = shell::Keeper::LoadGame("Klondike", Global::eMode::EASY);
    ASSERT_TRUE(saved);
  }
  Table again(Global::eMode::EASY, kTablet);
  shell::Keeper::SaveGame(*saved);
  UseLongestLineDeck();
  ASSERT_TRUE(again.game.Load("Scenes/Klondike/Game"));
  again.Frame();
  ASSERT_EQ(again.table()->tableau(6).size(), 19u);
  ExpectAtRest(again);
}

}  // namespace
}  // namespace klondike_test
