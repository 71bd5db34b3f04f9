// The game saved after every action and resumed when the table opens: each kind of action
// saved and resumed to the same piles and flags at once, without a deal animation or a sound;
// a save the rules cannot replay is set aside and a fresh game dealt.
#include <map>
#include <memory>
#include <sstream>

#include "KlondikeTable.h"
#include "cards/TableStatus.h"
#include "shell/Keeper.h"

using namespace klondike_test;

namespace {

// The piles and every card's flags and parent, as the state dump shows them.
std::string Piles(const Table& t) {
  const Klondike& k = *t.table();
  std::ostringstream out;
  const auto list = [&](const char* what, const Names& names) {
    out << what << ":";
    for (const auto& n : names) out << " " << n;
    out << "\n";
  };
  list("stock", k.stock());
  list("waste", k.waste());
  for (const char* m : {"S", "D", "C", "H"}) list(m, k.foundation(m));
  for (int l = 0; l < 7; ++l) list(("line " + std::to_string(l)).c_str(), k.tableau(l));
  std::map<std::string, std::string> cards;
  t.game.world.ForEachActive([&](engine::GameObject& o) {
    if (const KlondikeCard* c = o.GetComponent<KlondikeCard>())
      cards[o.name()] = c->place + (c->front ? " up" : " down") + (c->last ? " top" : "") + " on " +
                        (o.parent() ? o.parent()->name() : "");
  });
  for (const auto& [name, text] : cards) out << name << " " << text << "\n";
  out << "moves " << k.moves() << "\n";
  return out.str();
}

// Plays the steps ("drag A B", "tap A", "press PATH"), letting each settle.
void Play(Table& t, const std::vector<std::string>& steps) {
  for (const std::string& step : steps) {
    std::istringstream in(step);
    std::string verb, a, b;
    in >> verb >> a >> b;
    if (verb == "drag") ASSERT_TRUE(t.Drag(a, b)) << step;
    else if (verb == "tap") ASSERT_TRUE(t.Tap(a)) << step;
    else ASSERT_TRUE(t.Press(a)) << step;
    t.Settle();
  }
}

struct SaveCase {
  const char* what;
  Global::eMode mode;
  std::vector<std::string> steps;
  std::vector<std::string> saved;  // the actions the save holds afterwards
};

const std::vector<SaveCase>& SaveCases() {
  static std::vector<SaveCase> cases = {
      {"a drag home", Global::eMode::EASY, {"drag SA Suit/SuitS"}, {"SA suit"}},
      {"a drag onto a card", Global::eMode::HARD, {"drag H7 S8"}, {"H7 on S8"}},
      {"a king onto an empty line",
       Global::eMode::EASY,
       {"drag SA Suit/SuitS", "drag DK Line/Line0"},
       {"SA suit", "DK line 0"}},
      {"a tap", Global::eMode::EASY, {"tap SA", "tap H7"}, {"SA suit", "H7 on S8"}},
      {"a turn of three", Global::eMode::HARD, {"press Deck/PileButton"}, {"turn"}},
      {"a card from the waste",
       Global::eMode::HARD,
       {"drag SA Suit/SuitS", "press Deck/PileButton", "drag SK Line/Line0"},
       {"SA suit", "turn", "SK line 0"}},
      {"an undo", Global::eMode::EASY, {"drag SA Suit/SuitS", "drag H7 S8", "press UndoButton"}, {"SA suit"}},
  };
  static const bool withRestack = [] {
    // Eight turns of three empty the stock; the restack turns the waste back over.
    SaveCase restack{"a restack", Global::eMode::HARD, {}, {}};
    for (int i = 0; i < 8; ++i) {
      restack.steps.push_back("press Deck/PileButton");
      restack.saved.push_back("turn");
    }
    restack.steps.push_back("press Deck/RestackButton");
    restack.saved.push_back("restack");
    cases.push_back(restack);
    return true;
  }();
  (void)withRestack;
  return cases;
}

}  // namespace

TEST(KlondikeSave, EachKindOfActionIsSavedAndResumedToTheSameTable) {
  for (const SaveCase& c : SaveCases()) {
    SCOPED_TRACE(c.what);
    std::string played;
    std::optional<shell::SavedGame> saved;
    {
      Table t(c.mode);
      UseDeck(PlayDeck());
      t.Open();
      Play(t, c.steps);
      saved = shell::Keeper::LoadGame("Klondike", c.mode);
      ASSERT_TRUE(saved);
      EXPECT_EQ(saved->actions, c.saved);
      EXPECT_EQ(saved->deal, t.table()->dealNumber());
      played = Piles(t);
    }
    Table again(c.mode);  // a new run: what was kept is all there is
    shell::Keeper::SaveGame(*saved);
    UseDeck(PlayDeck());
    ASSERT_TRUE(again.game.Load("Scenes/Klondike/Game"));
    again.Frame();
    Klondike& k = *again.table();
    EXPECT_FALSE(k.isMoving) << "resumed at once, with no deal animation";
    EXPECT_EQ(again.Count("cardMove") + again.Count("cardTurn"), 0) << "the replay is silent";
    EXPECT_EQ(Piles(again), played);
    EXPECT_EQ(Misplaced(again), "");
    EXPECT_EQ(k.dealNumber(), saved->deal);
    // The resumed game plays on, and undo reaches back into the saved actions.
    if (!saved->actions.empty()) {
      ASSERT_TRUE(again.Press("UndoButton"));
      again.Settle();
      EXPECT_EQ(k.moves(), static_cast<int>(saved->actions.size()) - 1);
      EXPECT_EQ(Misplaced(again), "");
    }
  }
}

// A save the rules cannot replay: one log line sets it aside, and a fresh game is dealt and
// plays.
TEST(KlondikeSave, ASaveTheRulesRefuseIsSetAsideAndAFreshGameDealt) {
  struct Bad {
    const char* what;
    std::uint64_t deal;
    std::vector<std::string> actions;
  };
  const Bad bads[] = {
      {"an action that names no move", 77, {"SA suit", "fly away"}},
      {"a card that cannot be taken", 77, {"HQ on SK"}},
      {"a move onto the wrong card", 77, {"H7 on D9"}},
      {"a restack while the stock holds cards", 77, {"restack"}},
      {"a card the finish would move", 77, {"SA home"}},
  };
  for (const Bad& bad : bads) {
    SCOPED_TRACE(bad.what);
    Table t(Global::eMode::EASY);
    shell::Keeper::SaveGame({"Klondike", Global::eMode::EASY, bad.deal, bad.actions, 12});
    UseDeck(PlayDeck());
    t.Open();
    Klondike& k = *t.table();
    EXPECT_FALSE(shell::Keeper::LoadGame("Klondike", Global::eMode::EASY)) << "set aside";
    const auto& log = t.game.platform.log;
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("set aside") != std::string::npos; }),
              1);
    EXPECT_EQ(k.moves(), 0);
    EXPECT_EQ(k.stock().size(), 24u);
    EXPECT_EQ(k.tableau(0), Names{"SA"}) << "the fresh deal";
    EXPECT_EQ(Misplaced(t), "");
    EXPECT_TRUE(t.Drag("SA", "Suit/SuitS"));
    t.Settle();
    EXPECT_EQ(k.foundation("S"), Names{"SA"}) << "and it plays";
  }
}

// Leaving the table, however it is left, keeps the game with the time played up to then.
TEST(KlondikeSave, LeavingTheTableKeepsTheTimePlayed) {
  enum class Leave { HomeButton, WindowCloses, PageHidden };
  const struct {
    const char* what;
    Leave how;
  } cases[] = {{"the home button", Leave::HomeButton},
               {"the window closing", Leave::WindowCloses},
               {"the page hidden", Leave::PageHidden}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<shell::SavedGame> kept;
    {
      auto t = std::make_unique<Table>(Global::eMode::EASY);
      UseDeck(PlayDeck());
      t->Open();
      Play(*t, {"drag SA Suit/SuitS"});
      t->Run(20);
      if (c.how == Leave::HomeButton) {
        ASSERT_TRUE(t->Press("HomeLeftButton"));
        t->Run(1);
        EXPECT_EQ(t->table(), nullptr) << "the table is left";
      } else if (c.how == Leave::WindowCloses) {
        t.reset();
      } else {
        t->game.platform.SetOnScreen(false);
        t->Frame();
      }
      kept = shell::Keeper::LoadGame("Klondike", Global::eMode::EASY);
    }
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->actions, std::vector<std::string>{"SA suit"});
    EXPECT_GE(kept->seconds, 20.0);
  }
}

// Every deal shows its number, deal 0 too; its kept game resumes.
TEST(KlondikeSave, DealZeroShowsItsNumberAndResumes) {
  Table t(Global::eMode::EASY);
  engine::Application::SetSeed(0);
  t.Open();
  engine::Application::ClearSeed();
  ASSERT_EQ(t.table()->dealNumber(), 0u);
  const auto* row = t.obj("StatusRow")->GetComponent<cards::TableStatus>();
  EXPECT_EQ(row->dealText(), "Deal 0");
  Play(t, {"press Deck/PileButton"});
  const std::string played = Piles(t);
  const std::optional<shell::SavedGame> kept = shell::Keeper::LoadGame("Klondike", Global::eMode::EASY);
  ASSERT_TRUE(kept);
  Table again(Global::eMode::EASY);
  shell::Keeper::SaveGame(*kept);
  again.Open();
  EXPECT_EQ(Piles(again), played);
}

// A game of any length resumes where it was: one whose kept form would pass what is read
// back is kept without its oldest loops.
TEST(KlondikeSave, AVeryLongGameResumesWhereItWas) {
  // In the easy game 24 turns and a restack bring the stock back as it was dealt.
  std::vector<std::string> cycle(24, "turn");
  cycle.push_back("restack");
  const std::size_t cycleBytes = 24 * std::string("\"turn\",").size() + std::string("\"restack\",").size();
  std::vector<std::string> actions;
  for (std::size_t bytes = 0; bytes + cycleBytes < shell::Keeper::kMaxGameBytes - 200; bytes += cycleBytes)
    actions.insert(actions.end(), cycle.begin(), cycle.end());
  const auto withoutMoves = [](std::string piles) { return piles.substr(0, piles.rfind("moves")); };
  std::string played;
  std::optional<shell::SavedGame> kept;
  {
    Table t(Global::eMode::EASY);
    shell::Keeper::SaveGame({"Klondike", Global::eMode::EASY, 77, actions, 3600});
    UseDeck(PlayDeck());
    t.Open();
    ASSERT_EQ(t.table()->moves(), static_cast<int>(actions.size())) << "the long game resumed";
    // Two more rounds of the stock and five turns: now it would not fit whole.
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < 24; ++i) ASSERT_TRUE(t.Press("Deck/PileButton"));
      ASSERT_TRUE(t.Press("Deck/RestackButton"));
    }
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(t.Press("Deck/PileButton"));
    played = withoutMoves(Piles(t));
    kept = shell::Keeper::LoadGame("Klondike", Global::eMode::EASY);
    ASSERT_TRUE(kept) << "what was kept is read back";
    EXPECT_GE(kept->seconds, 3600);
  }
  Table again(Global::eMode::EASY);
  shell::Keeper::SaveGame(*kept);
  UseDeck(PlayDeck());
  again.Open();
  EXPECT_EQ(withoutMoves(Piles(again)), played);
  EXPECT_GT(again.table()->moves(), 0);
}
