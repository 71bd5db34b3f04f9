// The Pyramid hint on plain tables: the move it falls back on without the solver, the first
// action of a winning line, a lost table, and a finished search serving the same table again.
#include <gtest/gtest.h>

#include "pyramid/PyramidModelFixture.h"
#include "pyramid/model/PyramidHint.h"

namespace pyramid_model_test {
namespace {

// What a move lights, in words: "pair H8 D5" (the chosen card first), "king HK", "turn".
std::string Said(const std::optional<Move>& m) {
  if (!m) return "nothing";
  switch (m->kind) {
    case MoveKind::Pair:
      return "pair " + m->partner.Name() + " " + m->card.Name();
    case MoveKind::King:
      return "king " + m->card.Name();
    case MoveKind::Select:
      return "select " + m->card.Name();
    case MoveKind::Turn:
      return "turn";
    case MoveKind::Restack:
      return "restack";
    default:
      return "deselect";
  }
}

struct FallbackCase {
  const char* why;
  State table;
  std::string expected;
};

TEST(PyramidHint, FallsBackOnTheRemovalThatTakesMostPyramidCardsThenTheStock) {
  const std::vector<FallbackCase> cases{
      {"two pyramid cards beat a king off the waste", Table({{"S2"}, {"H8", "D5"}}, {}, {}, {"HK"}),
       "pair H8 D5"},
      {"one pyramid card beats none", Table({{"S2"}, {"H8", "D4"}}, {}, {"C5"}, {"HK"}), "pair H8 C5"},
      {"a pyramid king beats a pair with one pyramid card", Table({{"S2"}, {"HK", "D4"}}, {}, {"C9"}),
       "king HK"},
      {"no removal: the stock turns", Table({{"S2"}, {"H3", "D4"}}, {"C5"}), "turn"},
      {"the stock used up: a restack", Table({{"S2"}, {"H3", "D4"}}, {}, {}, {"C5"}), "restack"},
      {"the last pass used up: nothing", Table({{"S2"}, {"H3", "D4"}}, {}, {}, {"C5"}, Difficulty::Hard, 3),
       "nothing"},
  };
  for (const FallbackCase& c : cases) EXPECT_EQ(Said(HintSearch::Fallback(c.table)), c.expected) << c.why;
}

// Runs a begun search to its answer, a frame's slice at a time; the frames it took.
int Finish(HintSearch& hint) {
  int frames = 0;
  while (!hint.Step()) ++frames;
  return frames;
}

TEST(PyramidHint, AWinningLineGivesItsFirstRemovalAndServesTheSameTableAtOnce) {
  // The last two cards: the line chooses one and pairs it; the hint names the pair.
  State s = Table({{""}, {"H8", "D5"}});
  HintSearch hint;
  hint.Begin(s);
  EXPECT_FALSE(hint.answer()) << "the search runs in the frames after the press";
  Finish(hint);
  ASSERT_TRUE(hint.answer());
  EXPECT_TRUE(hint.answer()->fromLine);
  EXPECT_FALSE(hint.answer()->lost);
  const std::string first = Said(hint.answer()->move);
  EXPECT_TRUE(first == "pair H8 D5" || first == "pair D5 H8") << first;

  // The same table with a card chosen is the same hint, answered at once.
  s.selected = C("H8");
  hint.Begin(s);
  ASSERT_TRUE(hint.answer());
  EXPECT_EQ(Said(hint.answer()->move), first);

  // Once the table has changed, the search starts over.
  hint.Cancel();
  hint.Begin(s);
  EXPECT_FALSE(hint.answer());
  EXPECT_TRUE(hint.busy());
}

TEST(PyramidHint, ATableWithNoWinLeftIsProvedLost) {
  // The 6 is bared only once both 7s are gone, and nothing else takes a 7.
  HintSearch hint;
  hint.Begin(Table({{"S6"}, {"S7", "D7"}}));
  Finish(hint);
  ASSERT_TRUE(hint.answer());
  EXPECT_TRUE(hint.answer()->lost);
  EXPECT_FALSE(hint.answer()->fromLine);
}

}  // namespace
}  // namespace pyramid_model_test
