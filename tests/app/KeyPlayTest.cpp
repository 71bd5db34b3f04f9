// Whole games won by keys alone: the solver's moves for a seed, each made with the arrows
// (steering the table's cursor from where it is to the card and then to its place) and
// Enter, on the table that seed deals.
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "app/SolveCommand.h"
#include "app/StateDumper.h"
#include "klondike/Klondike.h"
#include "klondike/model/KlondikeSolver.h"
#include "platform/Targeting.h"
#include "platform/headless/HeadlessGame.h"
#include "pyramid/Pyramid.h"
#include "pyramid/model/PyramidSolver.h"
#include "shell/Global.h"
#include "shell/Keeper.h"

namespace {

struct KeyTable {
  KeyTable(const std::string& game, bool hard, std::uint64_t seed) {
    Global::Reset();
    shell::Keeper::Reset();
    engine::Application::SetRandomFactory({});
    engine::Application::SetSeed(seed);
    Global::SetMode(hard ? Global::eMode::HARD : Global::eMode::EASY);
    EXPECT_TRUE(headless.Load("Scenes/" + game + "/Game")) << headless.world.lastError();
    headless.Run(1.5);
  }
  ~KeyTable() {
    engine::Application::ClearSeed();
    Global::SetMode(Global::eMode::EASY);
  }

  void Key(const std::string& name) {
    headless.world.KeyDown(*engine::ParseKey(name));
    headless.Frame();
  }
  std::string Cursor() const {
    if (auto* k = headless.world.FindObjectOfType<Klondike>()) return k->cursorSpot();
    if (auto* p = headless.world.FindObjectOfType<Pyramid>()) return p->cursorSpot();
    return "";
  }
  std::vector<cards::KeyCursor::Spot> Spots() const {
    if (auto* k = headless.world.FindObjectOfType<Klondike>()) return k->KeySpots();
    if (auto* p = headless.world.FindObjectOfType<Pyramid>()) return p->KeySpots();
    return {};
  }
  // The fewest arrows from the cursor's spot to `target`'s, found by the cursor's own rule
  // and then pressed; false when no arrows lead there or the cursor ends elsewhere.
  bool SteerTo(const std::string& target) {
    std::string error;
    if (Cursor().empty()) Key("Down");  // the first arrow shows the cursor where it starts
    const engine::GameObject* to = engine::FindTarget(headless.world, target, error);
    const engine::GameObject* from = engine::FindTarget(headless.world, Cursor(), error);
    const std::vector<cards::KeyCursor::Spot> spots = Spots();
    std::vector<engine::Vec3> points;
    std::size_t start = spots.size(), goal = spots.size();
    for (std::size_t i = 0; i < spots.size(); ++i) {
      points.push_back(spots[i].object->position());
      if (spots[i].object == from) start = i;
      if (spots[i].object == to) goal = i;
    }
    if (start == spots.size() || goal == spots.size()) return false;
    const char* arrows[] = {"Left", "Right", "Up", "Down"};
    std::vector<int> cameBy(spots.size(), -1);
    std::vector<std::size_t> previous(spots.size(), spots.size());
    std::deque<std::size_t> queue{start};
    previous[start] = start;
    while (!queue.empty() && previous[goal] == spots.size()) {
      const std::size_t at = queue.front();
      queue.pop_front();
      for (int a = 0; a < 4; ++a) {
        const std::size_t next = cards::KeyCursor::Next(points, at, arrows[a]);
        if (previous[next] != spots.size()) continue;
        previous[next] = at;
        cameBy[next] = a;
        queue.push_back(next);
      }
    }
    if (previous[goal] == spots.size()) return false;
    std::vector<const char*> path;
    for (std::size_t at = goal; at != start; at = previous[at]) path.insert(path.begin(), arrows[cameBy[at]]);
    for (const char* arrow : path) Key(arrow);
    return engine::FindTarget(headless.world, Cursor(), error) == to;
  }

  engine::HeadlessGame headless;
};

// The first winnable seed from 1 for a game and difficulty.
std::uint64_t WinnableSeed(const std::string& game, bool hard) {
  for (std::uint64_t seed = 1; seed < 40; ++seed)
    if (Solve({game, hard, seed, {}}).verdict == "winnable") return seed;
  return 0;
}

}  // namespace

TEST(KeyPlay, AKlondikeGameIsWonByKeysAlone) {
  for (const bool hard : {false, true}) {
    const std::uint64_t seed = WinnableSeed("Klondike", hard);
    SCOPED_TRACE(testing::Message() << (hard ? "hard" : "easy") << " seed " << seed);
    ASSERT_NE(seed, 0u);
    klondike::model::Solver solver(KlondikeDeal(seed, hard));
    ASSERT_EQ(solver.Run(), cards::Verdict::Winnable);
    KeyTable t("Klondike", hard, seed);
    Klondike& k = *t.headless.world.FindObjectOfType<Klondike>();
    using klondike::model::MoveKind;
    for (const klondike::model::Move& m : solver.solution()) {
      SCOPED_TRACE(m.Name());
      if (m.kind == MoveKind::FlyHome) continue;
      if (m.kind == MoveKind::Turn || m.kind == MoveKind::Restack) {
        ASSERT_TRUE(t.SteerTo(m.kind == MoveKind::Turn ? "Deck/PileButton" : "Deck/RestackButton"));
        t.Key("Enter");
      } else {
        ASSERT_TRUE(t.SteerTo(m.card.Name()));
        t.Key("Space");
        const std::string suit(cards::kSuitNames[static_cast<std::size_t>(m.card.Suit())]);
        const std::string to =
            m.kind == MoveKind::ToSuit
                ? (k.foundation(suit).empty() ? "Suit/Suit" + suit : k.foundation(suit).back())
            : m.kind == MoveKind::ToLine ? "Line/Line" + std::to_string(m.line)
                                         : m.target.Name();
        ASSERT_TRUE(t.SteerTo(to)) << "to " << to;
        t.Key("Enter");
      }
      t.headless.Run(0.25);
      ASSERT_TRUE(!k.isMoving || k.isCleared) << "the move did not end";
    }
    t.headless.Run(8);
    EXPECT_TRUE(k.isCleared);
  }
}

TEST(KeyPlay, APyramidGameIsWonByKeysAlone) {
  for (const bool hard : {false, true}) {
    const std::uint64_t seed = WinnableSeed("Pyramid", hard);
    SCOPED_TRACE(testing::Message() << (hard ? "hard" : "easy") << " seed " << seed);
    ASSERT_NE(seed, 0u);
    pyramid::model::Solver solver(PyramidDeal(seed, hard));
    solver.Run();
    ASSERT_EQ(solver.verdict(), cards::Verdict::Winnable);
    KeyTable t("Pyramid", hard, seed);
    Pyramid& p = *t.headless.world.FindObjectOfType<Pyramid>();
    using pyramid::model::MoveKind;
    for (const pyramid::model::Move& m : solver.moves()) {
      SCOPED_TRACE(m.Text());
      const std::string target = m.kind == MoveKind::Turn      ? "MainCanvas/Deck/TurnButton"
                                 : m.kind == MoveKind::Restack ? "MainCanvas/Deck/RestackButton"
                                                               : m.card.Name();
      ASSERT_TRUE(t.SteerTo(target));
      t.Key("Enter");
      t.headless.Run(0.3);
    }
    t.headless.Run(1);
    for (int k = 0; k < Pyramid::kRows; ++k) EXPECT_TRUE(p.row(k).empty()) << "row " << k;
  }
}

// The table's shortcuts, Escape in its two meanings, and Tab's focus on the buttons.
TEST(KeyPlay, ShortcutsEscapeAndTheFocusedButton) {
  KeyTable t("Klondike", false, 3);
  engine::World& world = t.headless.world;
  Klondike& k = *world.FindObjectOfType<Klondike>();
  ASSERT_TRUE(t.SteerTo("Deck/PileButton"));
  t.Key("Enter");
  t.headless.Run(0.3);
  EXPECT_EQ(k.waste().size(), 1u) << "Enter on the stock turns a card";
  t.Key("Ctrl+Z");
  t.headless.Run(0.3);
  EXPECT_TRUE(k.waste().empty()) << "Ctrl+Z takes the turn back";
  t.Key("H");
  EXPECT_TRUE(k.hintSearching() || k.hintShown());

  // N deals anew through the same restart Undo takes back.
  t.Key("Ctrl+Y");
  t.headless.Run(0.3);
  const std::uint64_t deal = k.dealNumber();
  t.Key("N");
  t.headless.Run(1.5);
  EXPECT_NE(k.dealNumber(), deal);
  EXPECT_EQ(k.moves(), 0);
  t.Key("Ctrl+Z");
  t.headless.Run(0.3);
  EXPECT_EQ(k.dealNumber(), deal);
  EXPECT_EQ(k.waste().size(), 1u) << "the game before N, as it was";

  const std::string top = k.tableau(6).back();
  ASSERT_TRUE(t.SteerTo(top));
  t.Key("Space");
  const auto picked = [&] { return DumpState(world, {}, {})["klondikePlay"]["picked"].get<std::string>(); };
  EXPECT_EQ(picked(), top);
  t.Key("Escape");
  EXPECT_EQ(picked(), "") << "the first Escape lets go of the card";
  EXPECT_EQ(k.tableau(6).back(), top);
  t.Key("Escape");
  t.headless.Run(2);
  EXPECT_EQ(world.scenePath(), "Scenes/Home") << "the second leads home";

  // Tab gives the first button the focus, Shift+Tab goes back round to the last.
  ASSERT_TRUE(t.headless.Load("Scenes/Klondike/Select"));
  t.headless.Run(1);
  EXPECT_EQ(world.focusedButton(), nullptr);
  t.Key("Tab");
  const engine::GameObject* first = world.focusedButton();
  ASSERT_NE(first, nullptr);
  t.Key("Shift+Tab");
  EXPECT_NE(world.focusedButton(), first);
  t.Key("Tab");
  EXPECT_EQ(world.focusedButton(), first);
  // Enter presses it as a tap would.
  std::vector<std::string> pressedBy;
  first->GetComponent<engine::Button>()->AddListener([&] { pressedBy.push_back("Enter"); });
  t.Key("Enter");
  EXPECT_EQ(pressedBy.size(), 1u);
}

// Redo after each kind of undo along a won Klondike game (turns, restacks, moves to a
// foundation, a line and a card): Ctrl+Z takes the move back, Ctrl+Y and Ctrl+Shift+Z give
// the same game back; a new action after an undo leaves nothing to redo.
TEST(KeyPlay, RedoGivesBackWhatEachKindOfUndoTookBack) {
  const std::uint64_t seed = WinnableSeed("Klondike", true);
  klondike::model::Solver solver(KlondikeDeal(seed, true));
  ASSERT_EQ(solver.Run(), cards::Verdict::Winnable);
  KeyTable t("Klondike", true, seed);
  Klondike& k = *t.headless.world.FindObjectOfType<Klondike>();
  using klondike::model::MoveKind;
  std::set<MoveKind> kinds;
  bool redoWith = false;
  for (const klondike::model::Move& m : solver.solution()) {
    if (m.kind == MoveKind::FlyHome) continue;
    const klondike::model::State before = k.model();
    klondike::model::State after = before;
    after.Apply(m);
    if (after.CheckClear()) break;  // the winning move finishes the game: nothing to take back
    SCOPED_TRACE(m.Name());
    if (m.kind == MoveKind::Turn || m.kind == MoveKind::Restack) {
      ASSERT_TRUE(t.SteerTo(m.kind == MoveKind::Turn ? "Deck/PileButton" : "Deck/RestackButton"));
      t.Key("Enter");
    } else {
      ASSERT_TRUE(t.SteerTo(m.card.Name()));
      t.Key("Enter");
      const std::string suit(cards::kSuitNames[static_cast<std::size_t>(m.card.Suit())]);
      ASSERT_TRUE(
          t.SteerTo(m.kind == MoveKind::ToSuit
                        ? (k.foundation(suit).empty() ? "Suit/Suit" + suit : k.foundation(suit).back())
                    : m.kind == MoveKind::ToLine ? "Line/Line" + std::to_string(m.line)
                                                 : m.target.Name()));
      t.Key("Enter");
    }
    t.headless.Run(0.3);
    ASSERT_TRUE(k.model() == after);
    if (kinds.insert(m.kind).second) {
      const int moves = k.moves();
      t.Key("Ctrl+Z");
      t.headless.Run(0.3);
      EXPECT_TRUE(k.model() == before) << "undone";
      EXPECT_TRUE(k.CanRedo());
      t.Key(redoWith ? "Ctrl+Shift+Z" : "Ctrl+Y");
      redoWith = !redoWith;
      t.headless.Run(0.3);
      EXPECT_TRUE(k.model() == after) << "redone";
      EXPECT_EQ(k.moves(), moves);
      EXPECT_FALSE(k.CanRedo());
    }
  }
  EXPECT_TRUE(kinds.count(MoveKind::Turn) && kinds.count(MoveKind::ToCard) && kinds.count(MoveKind::ToSuit))
      << "the game had turns, moves onto cards and moves home";

  // A new action after an undo: what Undo took back cannot come back.
  t.Key("Ctrl+Z");
  t.headless.Run(0.3);
  ASSERT_TRUE(k.CanRedo());
  ASSERT_TRUE(t.SteerTo(k.model().stock().empty() ? "Deck/RestackButton" : "Deck/PileButton"));
  t.Key("Enter");
  t.headless.Run(0.3);
  EXPECT_FALSE(k.CanRedo());
}

// Redo on Pyramid after a pair, a king, a turn and a restack were taken back.
TEST(KeyPlay, PyramidRedoGivesBackEachKindOfUndo) {
  const std::uint64_t seed = WinnableSeed("Pyramid", false);
  pyramid::model::Solver solver(PyramidDeal(seed, false));
  solver.Run();
  ASSERT_EQ(solver.verdict(), cards::Verdict::Winnable);
  KeyTable t("Pyramid", false, seed);
  Pyramid& p = *t.headless.world.FindObjectOfType<Pyramid>();
  using pyramid::model::MoveKind;
  std::set<MoveKind> kinds;
  for (const pyramid::model::Move& m : solver.moves()) {
    SCOPED_TRACE(m.Text());
    const std::string target = m.kind == MoveKind::Turn      ? "MainCanvas/Deck/TurnButton"
                               : m.kind == MoveKind::Restack ? "MainCanvas/Deck/RestackButton"
                                                             : m.card.Name();
    ASSERT_TRUE(t.SteerTo(target));
    t.Key("Enter");
    t.headless.Run(0.3);
    if (!m.IsAction() || p.model().Cleared() || !kinds.insert(m.kind).second) continue;
    const auto piles = DumpState(t.headless.world, {}, {})["pyramid"];
    t.Key("Ctrl+Z");
    t.headless.Run(0.3);
    EXPECT_NE(DumpState(t.headless.world, {}, {})["pyramid"], piles) << "undone";
    t.Key("Ctrl+Y");
    t.headless.Run(0.3);
    EXPECT_EQ(DumpState(t.headless.world, {}, {})["pyramid"], piles) << "redone";
    EXPECT_FALSE(p.CanRedo());
  }
  EXPECT_TRUE(kinds.count(MoveKind::Pair) && kinds.count(MoveKind::Turn));
}
