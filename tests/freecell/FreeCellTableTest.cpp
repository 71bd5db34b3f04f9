// The FreeCell table on the headless backend, played through the pointer: the classic deal of
// the seed, drags of cards and runs, taps, the cards that go home by themselves, undo and redo,
// the kept game, a game won to its clear dialog, and random play in which the table agrees
// with its rules in every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "cards/Banner.h"
#include "freecell/FreeCell.h"
#include "freecell/FreeCellCard.h"
#include "freecell/model/FreeCellSolver.h"
#include "platform/AdSdk.h"
#include "platform/Components.h"
#include "platform/headless/HeadlessGame.h"
#include "shell/Global.h"
#include "shell/Keeper.h"

namespace freecell_table_test {
namespace {

namespace rules = freecell::model;
using Names = std::vector<std::string>;

// What is wrong between the table's card objects and its rules, or "".
std::string Disagreement(FreeCell& t, engine::World& world) {
  std::string fault;
  std::set<std::string> names;
  for (FreeCellCard* c : world.FindObjectsOfType<FreeCellCard>())
    if (!names.insert(c->gameObject().name()).second)
      fault += "two objects for " + c->gameObject().name() + "; ";
  if (names.size() != 52) fault += std::to_string(names.size()) + " card objects; ";
  // The deal and the kept actions give the table's game.
  rules::State replay = t.dealt();
  for (const std::string& action : t.actions()) {
    std::size_t at = 0;
    for (;;) {
      const std::size_t joint = action.find(" + ", at);
      const auto m =
          rules::ParseMove(replay, action.substr(at, joint == std::string::npos ? joint : joint - at));
      if (!m) return fault + "the kept action '" + action + "' does not play; ";
      replay.Apply(*m);
      if (joint == std::string::npos) break;
      at = joint + 3;
    }
  }
  if (!(replay == t.model())) fault += "the kept actions give another game; ";
  if (t.busy()) return fault;
  // At rest every card lies where the rules hold it: in its line's column, top cards lowest.
  for (int k = 0; k < rules::kLines; ++k) {
    const engine::GameObject* slot = world.Find("MainCanvas/Wrapper/Line/Line" + std::to_string(k));
    float above = 1e9f;
    for (const rules::Card c : t.model().lines[static_cast<std::size_t>(k)]) {
      const engine::GameObject* o = t.FindCard(c.Name());
      if (!o || !slot) return fault + "no object for " + c.Name() + "; ";
      if (o->GetComponent<FreeCellCard>()->isDragging) continue;
      if (std::abs(o->position().x - slot->position().x) > 0.5f) fault += c.Name() + " is out of its line; ";
      if (!(o->position().y < above)) fault += c.Name() + " is not below the card it lies on; ";
      above = o->position().y;
    }
  }
  for (int i = 0; i < t.model().cellCount; ++i)
    if (const auto c = t.model().cells[static_cast<std::size_t>(i)]) {
      const engine::GameObject* o = t.FindCard(c->Name());
      const engine::GameObject* slot = world.Find("MainCanvas/Wrapper/Cells/Cell" + std::to_string(i));
      if (o && slot &&
          std::abs(o->position().x - slot->position().x) + std::abs(o->position().y - slot->position().y) >
              0.5f)
        fault += c->Name() + " is not in its cell; ";
    }
  return fault;
}

class FreeCellTable : public ::testing::Test {
 protected:
  void TearDown() override {
    game_.reset();
    engine::Application::ClearSeed();
    Global::Reset();
    shell::Keeper::Reset();
  }

  void Open(std::uint64_t deal, Global::eMode mode = Global::eMode::EASY, bool keepSaves = false,
            engine::AdSdk* ads = nullptr) {
    Global::Reset();
    if (!keepSaves) shell::Keeper::Reset();
    game_ = std::make_unique<engine::HeadlessGame>(engine::ScreenMetrics{1080, 1920, 420});
    if (ads) {
      // A phone with an ad network: a restart waits for the interstitial.
      game_->platform.SetRuntime(engine::RuntimePlatform::Android);
      game_->platform.SetAds(ads);
    }
    Global::SetMode(mode);
    engine::Application::SetRandomFactory(nullptr);
    engine::Application::SetSeed(deal);
    ASSERT_TRUE(game_->Load("Scenes/FreeCell/Game")) << game_->world.lastError();
    game_->Run(1.0);
  }
  FreeCell& table() { return *world().FindObjectOfType<FreeCell>(); }
  engine::World& world() { return game_->world; }
  engine::GameObject& Object(const std::string& path) {
    engine::GameObject* o = world().Find(path);
    for (engine::GameObject* root : world().roots())
      if (!o && root->name() == path) o = root;
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  void Press(const std::string& path) { ASSERT_TRUE(game_->TapOn(Object(path))) << path; }

  // What the finger drags the move's card onto.
  engine::GameObject* Target(const rules::Move& m) {
    const rules::State& s = table().model();
    switch (m.to) {
      case rules::Spot::Foundation: {
        const int top = s.foundations[m.toIndex];
        return top ? table().FindCard(rules::Card(m.toIndex, top).Name())
                   : world().Find("MainCanvas/Wrapper/Suit/Suit" + std::string(cards::kSuitNames[m.toIndex]));
      }
      case rules::Spot::Cell:
        return world().Find("MainCanvas/Wrapper/Cells/Cell" + std::to_string(m.toIndex));
      case rules::Spot::Line:
        break;
    }
    const auto& l = s.lines[m.toIndex];
    return l.empty() ? world().Find("MainCanvas/Wrapper/Line/Line" + std::to_string(m.toIndex))
                     : table().FindCard(l.back().Name());
  }
  // Drags the move's card onto its target and lets the flights land; each frame is checked.
  void DragMove(const rules::Move& m) {
    engine::GameObject* from = table().FindCard(m.card.Name());
    engine::GameObject* to = Target(m);
    ASSERT_TRUE(from && to) << m.Text();
    ASSERT_TRUE(game_->DragTo(*from, *to, 0.1)) << m.Text();
    Settle();
  }
  // Runs frames until nothing flies, checking the table against its rules in each.
  void Settle(double seconds = 0.6) {
    for (double t = 0; t < seconds || (table().busy() && t < 5); t += 1.0 / 60) {
      game_->Frame();
      if (fault_.empty()) {
        if (std::string f = Disagreement(table(), world()); !f.empty()) fault_ = f;
      }
    }
    EXPECT_EQ(fault_, "");
  }
  Names Line(int k) {
    Names out;
    for (const rules::Card c : table().model().lines[static_cast<std::size_t>(k)]) out.push_back(c.Name());
    return out;
  }

  std::unique_ptr<engine::HeadlessGame> game_;
  std::string fault_;
};

TEST_F(FreeCellTable, TheSeedDealsTheClassicDealOfThatNumber) {
  for (const auto mode : {Global::eMode::EASY, Global::eMode::HARD}) {
    Open(617, mode);
    const rules::State classic = rules::State::Classic(
        617, mode == Global::eMode::HARD ? rules::Difficulty::Hard : rules::Difficulty::Easy);
    // Deal 617 has no ace or two on top: nothing goes home with the deal.
    EXPECT_EQ(table().model(), classic);
    EXPECT_EQ(table().dealNumber(), 617u);
    EXPECT_EQ(Object("MainCanvas/Wrapper/Cells").FindChild("Cell2")->activeSelf(),
              mode == Global::eMode::EASY);
    EXPECT_EQ(world().FindObjectsOfType<FreeCellCard>().size(), 52u);
    Settle(0.1);
  }
}

TEST_F(FreeCellTable, DragsMoveCardsAndRunsAndADropNowhereSendsThemBack) {
  Open(1);
  // Deal 1: 6S on line 0 cannot go on 9C (line 1): it comes back.
  const Names before = Line(0);
  ASSERT_TRUE(game_->DragTo(*table().FindCard("S6"), *table().FindCard("C9"), 0.1));
  Settle();
  EXPECT_EQ(Line(0), before);
  EXPECT_EQ(table().moves(), 0);
  // The solver's line, dragged move by move: onto cards, into cells, onto empty lines, home,
  // runs among them; what goes home by itself follows each.
  const rules::Solution line = rules::Solve(table().model());
  std::set<int> kinds;
  int runs = 0, played = 0;
  for (const rules::Move& m : line.moves) {
    if (m.automatic) continue;
    rules::State expected = table().model();
    expected.Apply(m);
    while (const auto a = expected.AutoMove()) expected.Apply(*a);
    const bool ontoEmpty = m.to == rules::Spot::Line && table().model().lines[m.toIndex].empty();
    kinds.insert(ontoEmpty ? 3 : static_cast<int>(m.to));
    runs += m.count > 1;
    DragMove(m);
    ASSERT_EQ(table().model(), expected) << m.Text();
    if (++played == 40) break;
  }
  EXPECT_EQ(table().moves(), played);
  EXPECT_EQ(kinds.size(), 4u) << "onto a card, a cell, home and an empty line";
  EXPECT_GT(runs, 0);
}

TEST_F(FreeCellTable, TheSwitchOnTheDifficultyScreenLeavesCardsOnTheLines) {
  game_ = std::make_unique<engine::HeadlessGame>(engine::ScreenMetrics{1080, 1920, 420});
  ASSERT_TRUE(game_->Load("Scenes/FreeCell/Select")) << game_->world.lastError();
  game_->Frame();
  const std::string button = "MainCanvas/ScrollView/SettingButton";
  const auto label = [&] { return Object(button + "/Label").GetComponent<engine::Text>()->text; };
  EXPECT_EQ(label(), "Cards go home by themselves: On");
  Press(button);
  EXPECT_EQ(label(), "Cards go home by themselves: Off");
  EXPECT_FALSE(shell::Keeper::GetSettings().autoMoveHome);

  // Deal 1000000 has the ace of hearts on the ace of spades on top of its second line.
  Global::SetMode(Global::eMode::EASY);
  engine::Application::SetSeed(1000000);
  ASSERT_TRUE(game_->Load("Scenes/FreeCell/Game")) << game_->world.lastError();
  game_->Run(1.0);
  EXPECT_EQ(table().model(), rules::State::Classic(1000000, rules::Difficulty::Easy))
      << "nothing goes home with the deal";
  const rules::Move toCell = *table().model().MoveTo(*rules::Card::FromName("HA"), rules::Spot::Cell, 0);
  DragMove(toCell);
  EXPECT_EQ(Line(1).back(), "SA") << "the ace uncovered stays";
  EXPECT_EQ(table().actions(), Names{"HA to cell 1"});

  ASSERT_TRUE(game_->Load("Scenes/FreeCell/Select"));
  game_->Frame();
  EXPECT_EQ(label(), "Cards go home by themselves: Off") << "the switch shows the kept setting";
  Press(button);
  EXPECT_TRUE(shell::Keeper::GetSettings().autoMoveHome);
}

TEST_F(FreeCellTable, ATapDoesWhatTheRulesMakeOfIt) {
  Open(1);
  // Deal 1 offers four taps before its cells are full.
  for (int i = 0; i < 4; ++i) {
    // The top cards left to right; the first that can go somewhere is tapped.
    std::optional<rules::Move> m;
    for (int k = 0; k < rules::kLines && !m; ++k)
      if (const auto c = table().model().Top(rules::Spot::Line, k)) m = table().model().TapMove(*c);
    ASSERT_TRUE(m) << table().model().Text();
    rules::State expected = table().model();
    expected.Apply(*m);
    ASSERT_TRUE(game_->TapOn(*table().FindCard(m->card.Name())));
    Settle();
    // What went home by itself after it is the table's too.
    while (const auto a = expected.AutoMove()) expected.Apply(*a);
    EXPECT_EQ(table().model(), expected) << m->Text();
  }
}

TEST_F(FreeCellTable, UndoAndRedoTakeAMoveAndWhatWentHomeAfterItBackAndForth) {
  Open(1);
  const rules::State start = table().model();
  const rules::Solution line = rules::Solve(start);
  ASSERT_EQ(line.verdict, rules::Verdict::Winnable);
  int played = 0;
  for (const rules::Move& m : line.moves) {
    if (m.automatic) continue;
    DragMove(m);
    if (++played == 8) break;
  }
  const rules::State after = table().model();
  for (int i = 0; i < 8; ++i) {
    Press("MainCanvas/UndoButton");
    Settle(0.3);
  }
  EXPECT_EQ(table().model(), start);
  EXPECT_EQ(table().moves(), 0);
  for (int i = 0; i < 8; ++i) {
    Press("MainCanvas/RedoButton");
    Settle(0.3);
  }
  EXPECT_EQ(table().model(), after);
  EXPECT_EQ(table().moves(), 8);
}

TEST_F(FreeCellTable, TheSolversLineWinsThroughThePointerAndTheClearDialogPopsUp) {
  Open(1);
  const rules::Solution line = rules::Solve(table().model());
  ASSERT_EQ(line.verdict, rules::Verdict::Winnable);
  for (const rules::Move& m : line.moves) {
    if (table().won()) break;
    if (!m.automatic) DragMove(m);
  }
  Settle(2.0);
  EXPECT_TRUE(table().won());
  EXPECT_TRUE(table().model().Won());
  EXPECT_TRUE(Object("AlertCanvas").FindChild("Modal")->activeSelf());
  EXPECT_EQ(shell::Keeper::Stats("FreeCell", Global::eMode::EASY).won, 1);
}

TEST_F(FreeCellTable, AGameLeftInProgressComesBackAsItWas) {
  Open(3, Global::eMode::HARD);
  const rules::Solution line = rules::Solve(table().model());
  ASSERT_EQ(line.verdict, rules::Verdict::Winnable);
  int played = 0;
  for (const rules::Move& m : line.moves)
    if (!m.automatic && played++ < 10) DragMove(m);
  const rules::State kept = table().model();
  const Names actions = table().actions();
  game_.reset();  // the window closes
  Open(999, Global::eMode::HARD, true);
  EXPECT_EQ(table().dealNumber(), 3u);
  EXPECT_EQ(table().model(), kept);
  EXPECT_EQ(table().actions(), actions);
  Settle(0.2);
}

TEST_F(FreeCellTable, TheHintLightsAMoveOfAWinningLineOrSaysNoWinIsLeft) {
  Open(1);
  Press("MainCanvas/HintButton");
  for (int frame = 0; frame < 120 && table().hinted().empty(); ++frame) game_->Frame();
  ASSERT_EQ(table().hinted().size(), 2u);
  // The lit move is one the player can make, and the frames show its card and its target.
  const auto lit = rules::ParseMove(table().model(), table().hinted()[1]);
  ASSERT_TRUE(lit) << table().hinted()[1];
  EXPECT_EQ(lit->card.Name(), table().hinted()[0]);
  EXPECT_TRUE(Object("HintCard").activeSelf());
  EXPECT_TRUE(Object("HintTarget").activeSelf());
  game_->Run(1.2);
  EXPECT_TRUE(table().hinted().empty()) << "the light goes out after a second";

  // Deal 11982 cannot be won: the search proves it over some frames and the banner says so.
  Open(11982);
  Press("MainCanvas/HintButton");
  auto* banner = world().FindObjectOfType<cards::Banner>();
  ASSERT_NE(banner, nullptr);
  int frames = 0;
  for (; frames < 600 && !banner->shown(); ++frames) game_->Frame();
  EXPECT_TRUE(banner->shown());
  EXPECT_EQ(banner->message(), "No winning moves left");
  EXPECT_GT(frames, 5) << "the search is spread over frames";
  EXPECT_TRUE(table().hinted().empty());
}

// A held card hovers over its shadow, and the pile a release would put it on is ringed; a
// release ends both.
TEST_F(FreeCellTable, ADragShowsItsShadowAndRingsWhereItWouldLand) {
  Open(1);
  // A move onto a line's card where the deal has one, else any.
  const std::vector<rules::Move> legal = table().model().LegalMoves();
  ASSERT_FALSE(legal.empty());
  std::optional<rules::Move> onto = legal.front();
  for (const rules::Move& m : legal)
    if (m.to == rules::Spot::Line && !table().model().lines[m.toIndex].empty()) onto = m;
  engine::GameObject* card = table().FindCard(onto->card.Name());
  engine::GameObject* target = Target(*onto);
  ASSERT_TRUE(card && target);
  const auto from = game_->PointOn(*card);
  const auto to = game_->PointOn(*target, card);
  ASSERT_TRUE(from && to);
  engine::GameObject* shadow = nullptr;
  engine::GameObject* ring = nullptr;
  for (engine::GameObject* root : world().roots()) {
    if (root->name() == "DragShadow") shadow = root;
    if (root->name() == "DropTarget") ring = root;
  }
  ASSERT_TRUE(shadow && ring);
  world().PointerDown(*from);
  game_->Frame();
  for (int i = 1; i <= 10; ++i) {
    world().PointerMove(*from + (*to - *from) * (static_cast<float>(i) / 10));
    game_->Frame();
  }
  EXPECT_TRUE(shadow->activeSelf());
  EXPECT_NEAR(shadow->position().x, card->position().x + 3, 0.5f);
  EXPECT_GT(shadow->position().z, card->position().z) << "behind the card held";
  ASSERT_TRUE(ring->activeSelf()) << "the pile that takes it is ringed";
  EXPECT_NEAR(ring->position().x, target->position().x, 0.5f);
  EXPECT_NEAR(ring->position().y, target->position().y, 0.5f);
  world().PointerUp(*to);
  Settle();
  EXPECT_FALSE(shadow->activeSelf());
  EXPECT_FALSE(ring->activeSelf());
  EXPECT_EQ(table().moves(), 1);
}

TEST_F(FreeCellTable, ARestartWaitsForTheInterstitialOnceAndCountsTheGameGivenUp) {
  engine::ScriptedAdSdk sdk;
  Open(1, Global::eMode::EASY, false, &sdk);
  const std::vector<rules::Move> legal = table().model().LegalMoves();
  ASSERT_FALSE(legal.empty());
  DragMove(legal.front());
  Press("MainCanvas/RestartBottomButton");
  Press("MainCanvas/RestartBottomButton");
  game_->Run(0.2);
  // Waiting for the interstitial, the table is as it was.
  EXPECT_EQ(table().dealNumber(), 1u);
  EXPECT_EQ(table().moves(), 1);
  ASSERT_EQ(sdk.interstitials.size(), 2u);
  for (const auto& ad : sdk.interstitials) sdk.Raise(ad, engine::AdEventKind::Closed);
  Settle(1.0);
  // One new deal, the next number the seed gives; the game left waits set by (Undo would
  // bring it back) and counts as played once the new deal gets its first action.
  EXPECT_EQ(table().dealNumber(), 2u);
  EXPECT_EQ(table().moves(), 0);
  rules::State two = rules::State::Classic(2, rules::Difficulty::Easy);
  while (const auto m = two.AutoMove()) two.Apply(*m);  // what goes home with the deal
  EXPECT_EQ(table().model(), two);
  EXPECT_EQ(shell::Keeper::Stats("FreeCell", Global::eMode::EASY).played, 0);
  DragMove(table().model().LegalMoves().front());
  const shell::GameStats stats = shell::Keeper::Stats("FreeCell", Global::eMode::EASY);
  EXPECT_EQ(stats.played, 1);
  EXPECT_EQ(stats.won, 0);
  EXPECT_EQ(std::count(game_->platform.sounds.begin(), game_->platform.sounds.end(), "button"), 2);
}

TEST_F(FreeCellTable, RandomPlayKeepsTheTableAndItsRulesTogetherInEveryFrame) {
  std::mt19937 random(5);
  for (const auto mode : {Global::eMode::EASY, Global::eMode::HARD}) {
    Open(mode == Global::eMode::EASY ? 5 : 6, mode);
    for (int step = 0; step < 60 && !table().won(); ++step) {
      const std::vector<rules::Move> legal = table().model().LegalMoves();
      const int pick = static_cast<int>(random() % 10);
      if (pick == 0 && table().CanUndo()) {
        Press("MainCanvas/UndoButton");
        Settle(0.3);
      } else if (pick == 1 && !legal.empty()) {
        const rules::Card c = legal[random() % legal.size()].card;
        ASSERT_TRUE(game_->TapOn(*table().FindCard(c.Name())));
        Settle(0.4);
      } else if (!legal.empty()) {
        DragMove(legal[random() % legal.size()]);
      }
      ASSERT_EQ(fault_, "") << "step " << step;
    }
  }
}

}  // namespace
}  // namespace freecell_table_test
