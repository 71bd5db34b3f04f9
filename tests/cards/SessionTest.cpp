// The game record a table owns: what is kept after each action, undo and redo, the win
// settled once, a kept game played again or set aside.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cards/Session.h"
#include "platform/Storage.h"
#include "platform/headless/HeadlessGame.h"
#include "shell/Global.h"
#include "shell/Keeper.h"

namespace {

// A storage that notes what it is asked to do, in order.
class NotingStorage : public engine::MemoryStorage {
 public:
  // The name is noted before the base class writes, so the list holds the order of requests,
  // including a write that fails.
  bool Write(std::string_view name, std::string_view bytes, std::string& why) override {
    done.push_back("write " + std::string(name));
    return MemoryStorage::Write(name, bytes, why);
  }
  void Remove(std::string_view name) override {
    done.push_back("remove " + std::string(name));
    MemoryStorage::Remove(name);
  }
  std::vector<std::string> done;
};

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Global::Reset();
    Global::SetMode(Global::eMode::EASY);
    shell::Keeper::Reset();
    game.platform.SetStorage(&storage);
  }
  void TearDown() override { shell::Keeper::Reset(); }
  // The placeholder keeps a missing game apart from one kept with no actions, which gives an empty
  // list.
  std::vector<std::string> Kept() const {
    const auto kept = shell::Keeper::LoadGame("Klondike", Global::eMode::EASY);
    return kept ? kept->actions : std::vector<std::string>{"(nothing kept)"};
  }
  // Declared before the game, which is handed its address in SetUp: members are destroyed in
  // reverse order, so the storage outlives the game.
  NotingStorage storage;
  engine::HeadlessGame game;
  cards::Session<int> session{"Klondike"};
};

TEST_F(SessionTest, UndoAndRedoWalkTheActionsAndKeepEachStep) {
  session.NewDeal();
  session.Dealt();
  for (int step : {1, 2, 3}) session.Recorded(step, "action " + std::to_string(step), false);
  EXPECT_EQ(Kept(), (std::vector<std::string>{"action 1", "action 2", "action 3"}));
  // Undo returns the step it takes back, not the one it arrives at: after 1, 2, 3 it gives 3, then
  // 2, and only action 1 stays kept. Redo returns the step it puts back, here 2.
  EXPECT_EQ(session.Undo(), 3);
  EXPECT_EQ(session.Undo(), 2);
  EXPECT_EQ(Kept(), std::vector<std::string>{"action 1"});
  EXPECT_TRUE(session.canRedo());
  EXPECT_EQ(session.Redo(false), 2);
  EXPECT_EQ(Kept(), (std::vector<std::string>{"action 1", "action 2"}));
  // A new action ends what redo could give back.
  session.Recorded(4, "action 4", false);
  EXPECT_FALSE(session.canRedo());
  EXPECT_EQ(session.Redo(false), std::nullopt);
  // Steps 1, 2 and 4 count; the undone 3 is gone, so the undos below give 4, 2, 1 and then
  // nothing.
  EXPECT_EQ(session.moves(), 3);
  EXPECT_EQ(session.Undo(), 4);
  EXPECT_EQ(session.Undo(), 2);
  EXPECT_EQ(session.Undo(), 1);
  EXPECT_EQ(session.Undo(), std::nullopt) << "back at the deal";
}

TEST_F(SessionTest, AWinIsCountedOnceAndEndsTheKeptGame) {
  session.NewDeal();
  session.Dealt();
  session.Recorded(1, "action 1", false);
  // Drops the notes of the deal and the first action, so the comparison below sees only what the
  // winning action asks for.
  storage.done.clear();
  session.Recorded(2, "action 2", true);
  // The statistics first: a run that ends between the two keeps the win, and the kept game
  // left behind is one its own actions won, which a resume drops.
  EXPECT_EQ(storage.done, (std::vector<std::string>{"write statistics.json", "remove klondike-easy.json"}));
  EXPECT_FALSE(shell::Keeper::LoadGame("Klondike", Global::eMode::EASY)) << "a won game is not kept";
  // The winning action has already settled the game, so neither call may count it again: played
  // and won stay at 1.
  session.Won();
  session.Leave();
  EXPECT_FALSE(shell::Keeper::LoadGame("Klondike", Global::eMode::EASY));
  const shell::GameStats stats = shell::Keeper::Stats("Klondike", Global::eMode::EASY);
  EXPECT_EQ(stats.played, 1);
  EXPECT_EQ(stats.won, 1);
  EXPECT_EQ(stats.fewestMoves, 2);
}

TEST_F(SessionTest, AKeptGameIsPlayedAgainOrSetAsideOrDroppedWhenItWasWon) {
  const struct {
    const char* what;
    std::vector<std::string> actions;
    bool wonAlready;
    bool resumed;
    bool keptAfter;
  } cases[] = {
      {"actions the rules take", {"a", "b"}, false, true, true},
      {"an action they refuse", {"a", "no"}, false, false, false},
      {"a game its actions won", {"a", "b"}, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shell::Keeper::Reset();
    shell::Keeper::SaveGame({"Klondike", Global::eMode::EASY, 0, c.actions, 42});
    cards::Session<int> resumed{"Klondike"};
    int played = 0;
    // Resume gets three callbacks: one accepts the deal number, one replays an action by name and
    // returns its step or nothing when refused, one tells whether the game is won. In the second
    // case "a" gives 1 and "no" gives nothing, so the resume fails and the kept game goes; in the
    // third both actions replay, but the win check drops it.
    const bool back = resumed.Resume([](std::uint64_t deal) { return deal == 0; },
                                     [&played](const std::string& a) -> std::optional<int> {
                                       if (a == "no") return std::nullopt;
                                       return ++played;
                                     },
                                     [&c] { return c.wonAlready; });
    EXPECT_EQ(back, c.resumed);
    EXPECT_EQ(shell::Keeper::LoadGame("Klondike", Global::eMode::EASY).has_value(), c.keptAfter);
    if (!back) continue;
    EXPECT_EQ(resumed.dealNumber(), 0u) << "deal 0 is a deal like any other";
    EXPECT_EQ(resumed.moves(), 2);
    EXPECT_EQ(resumed.seconds(), 42);
    // The replay numbered "a" as 1 and "b" as 2, so a resumed game can undo its replayed actions,
    // the last one first.
    EXPECT_EQ(resumed.Undo(), 2);
  }
}

}  // namespace
