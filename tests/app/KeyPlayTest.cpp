// Whole games won by keys alone: the solver's moves for a seed, each made with the arrows
// (steering the table's cursor from where it is to the card and then to its place) and
// Enter, on the table that seed deals. Each game's keys are kept as a script for --script
// (`key NAME` and `wait SECONDS`); the page's tests play the easy games' scripts, kept in
// tests/web/fixtures/*-keys.txt. To write them again, run these two tests with that folder
// in SOLITAIRE_KEY_SCRIPTS:
//   export SOLITAIRE_KEY_SCRIPTS=tests/web/fixtures
//   build/tests/solitaire_tests --gtest_filter='KeyPlay.*ByKeysAlone'
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/SolveCommand.h"
#include "app/StateDumper.h"
#include "freecell/FreeCell.h"
#include "freecell/model/FreeCellSolver.h"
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
    script += "key " + name + "\n";
  }
  void Wait(double seconds, const std::string& what = "") {
    headless.Run(seconds);
    std::ostringstream line;
    line << "wait " << seconds << (what.empty() ? "" : "   # " + what) << "\n";
    script += line.str();
  }
  // Writes the keys pressed so far as a script, headed by how to replay it.
  void Keep(const std::string& name, const std::string& game, std::uint64_t seed) const {
    const char* dir = std::getenv("SOLITAIRE_KEY_SCRIPTS");
    if (!dir) return;
    std::ofstream out(std::string(dir) + "/" + name);
    out << "# " << game << " easy, seed " << seed << ": won by keys alone, written by the KeyPlay tests.\n"
        << "# Replay: solitaire --headless --scene Scenes/" << game << "/Game --mode easy --seed " << seed
        << " --script FILE [--dump FILE]\n"
        << "wait 1.5   # the deal\n"
        << script;
    EXPECT_TRUE(out.good()) << "cannot write " << dir << "/" << name;
  }
  std::string Cursor() const {
    if (auto* k = headless.world.FindObjectOfType<Klondike>()) return k->cursorSpot();
    if (auto* p = headless.world.FindObjectOfType<Pyramid>()) return p->cursorSpot();
    if (auto* f = headless.world.FindObjectOfType<FreeCell>()) return f->cursorSpot();
    return "";
  }
  std::vector<cards::KeyCursor::Spot> Spots() const {
    if (auto* k = headless.world.FindObjectOfType<Klondike>()) return k->KeySpots();
    if (auto* p = headless.world.FindObjectOfType<Pyramid>()) return p->KeySpots();
    if (auto* f = headless.world.FindObjectOfType<FreeCell>()) return f->KeySpots();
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
  std::string script;  // the keys pressed and the waits, one a line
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
      t.Wait(0.25, m.Name());
      ASSERT_TRUE(!k.isMoving || k.isCleared) << "the move did not end";
    }
    t.Wait(8, "the cards fly home");
    EXPECT_TRUE(k.isCleared);
    if (!hard && k.isCleared) t.Keep("klondike-easy-keys.txt", "Klondike", seed);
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
      t.Wait(0.3, m.Text());
    }
    t.Wait(1);
    bool won = true;
    for (int k = 0; k < Pyramid::kRows; ++k) {
      EXPECT_TRUE(p.row(k).empty()) << "row " << k;
      won = won && p.row(k).empty();
    }
    if (!hard && won) t.Keep("pyramid-easy-keys.txt", "Pyramid", seed);
  }
}

TEST(KeyPlay, AFreeCellGameIsWonByKeysAlone) {
  namespace rules = freecell::model;
  using rules::Spot;
  for (const bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "hard" : "easy");
    KeyTable t("FreeCell", hard, 3);
    FreeCell& f = *t.headless.world.FindObjectOfType<FreeCell>();
    rules::Solver solver(f.model());
    solver.Run();
    ASSERT_EQ(solver.verdict(), rules::Verdict::Winnable);
    for (const rules::Move& m : solver.moves()) {
      // The cards that go home by themselves, and the last ones the finish sends, need no key.
      if (m.automatic || f.won()) continue;
      SCOPED_TRACE(m.Text());
      const int moves = f.moves();
      ASSERT_TRUE(t.SteerTo(m.card.Name()));
      t.Key("Enter");
      const rules::State& s = f.model();
      const auto top = s.Top(m.to, m.toIndex);
      const std::string to = top                  ? top->Name()
                             : m.to == Spot::Line ? "Line/Line" + std::to_string(m.toIndex)
                             : m.to == Spot::Cell ? "Cells/Cell" + std::to_string(m.toIndex)
                                                  : "Suit/Suit" + std::string(cards::kSuitNames[m.toIndex]);
      ASSERT_TRUE(t.SteerTo(to)) << "to " << to;
      t.Key("Enter");
      t.Wait(0.3, m.Text());
      // Cards going home by themselves after it: the table takes keys again once they land.
      while (f.busy()) t.Wait(0.1);
      ASSERT_EQ(f.moves(), moves + 1) << "the move was made";
    }
    t.Wait(3, "the cards fly home");
    EXPECT_TRUE(f.won());
  }
}

// FreeCell's keys besides the won game: a card put down where it cannot go stays held with
// the error sound; Escape lets go of it; Enter on the held card sends it where a tap would;
// the shortcuts, N's restart taken back by Ctrl+Z among them.
TEST(KeyPlay, FreeCellRefusedDropEscapeTapAndShortcuts) {
  namespace rules = freecell::model;
  KeyTable t("FreeCell", false, 3);
  FreeCell& f = *t.headless.world.FindObjectOfType<FreeCell>();
  const auto picked = [&] {
    return DumpState(t.headless.world, {}, {})["freecellPlay"]["picked"].get<std::string>();
  };
  const rules::Card top = f.model().lines[0].back();
  int refusing = -1;
  for (int k = 1; k < rules::kLines && refusing < 0; ++k)
    if (!f.model().MoveTo(top, rules::Spot::Line, k)) refusing = k;
  ASSERT_GE(refusing, 0);
  ASSERT_TRUE(t.SteerTo(top.Name()));
  t.Key("Space");
  EXPECT_EQ(picked(), top.Name());
  ASSERT_TRUE(t.SteerTo(f.model().lines[static_cast<std::size_t>(refusing)].back().Name()));
  t.Key("Enter");
  EXPECT_EQ(t.headless.platform.sounds.back(), "error");
  EXPECT_EQ(picked(), top.Name()) << "still held";
  EXPECT_EQ(f.moves(), 0);
  t.Key("Escape");
  EXPECT_EQ(picked(), "");

  ASSERT_TRUE(t.SteerTo(top.Name()));
  t.Key("Enter");
  t.Key("Enter");
  t.headless.Run(0.5);
  EXPECT_EQ(f.moves(), 1) << "Enter on the held card taps it";
  const auto lines = DumpState(t.headless.world, {}, {})["freecell"];

  t.Key("Ctrl+Z");
  t.headless.Run(0.5);
  EXPECT_EQ(f.moves(), 0);
  t.Key("Ctrl+Y");
  t.headless.Run(0.5);
  EXPECT_EQ(f.moves(), 1);
  const std::uint64_t deal = f.dealNumber();
  t.Key("N");
  t.headless.Run(1.5);
  EXPECT_NE(f.dealNumber(), deal);
  t.Key("Ctrl+Z");
  t.headless.Run(0.5);
  EXPECT_EQ(f.dealNumber(), deal) << "the game before N, as it was";
  EXPECT_EQ(DumpState(t.headless.world, {}, {})["freecell"], lines);
}

// The cursor shows from the first key, hides at a touch of the table (letting go of a card
// picked up by keys) and shows again at the next arrow, on every table.
TEST(KeyPlay, ATouchHidesTheCursorUntilTheNextKey) {
  for (const char* game : {"Klondike", "Pyramid", "FreeCell"}) {
    SCOPED_TRACE(game);
    KeyTable t(game, false, 3);
    engine::World& world = t.headless.world;
    // A root of its own, or on the table's canvas.
    const engine::GameObject* ring = nullptr;
    for (engine::GameObject* root : world.roots())
      if (root->name() == "KeyCursor") ring = root;
      else if (root->name() == "MainCanvas" && root->FindPath("KeyCursor"))
        ring = root->FindPath("KeyCursor");
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(ring->activeSelf()) << "hidden before any key";
    t.Key("Down");
    EXPECT_TRUE(ring->activeSelf());
    EXPECT_NE(t.Cursor(), "");
    // A tap on the bare felt, a third of the way down the screen's left edge.
    t.headless.Tap({4, 640});
    t.headless.Frame();
    EXPECT_FALSE(ring->activeSelf()) << "hidden by the touch";
    EXPECT_EQ(t.Cursor(), "");
    t.Key("Up");
    EXPECT_TRUE(ring->activeSelf()) << "back at the next arrow";
    EXPECT_NE(t.Cursor(), "");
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
