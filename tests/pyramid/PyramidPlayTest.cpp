// Whole games on the Pyramid table: one cleared through taps to the dialog and a restart,
// and long runs of random taps and presses at random moments, with the table (the waste's
// drawing order and reach, and the table against its rules) checked after every frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <unordered_map>

#include "ads/AdMob.h"
#include "platform/AdSdk.h"
#include "pyramid/PyramidFixture.h"
#include "shell/HomeButton.h"

namespace pyramid_test {
namespace {

using E = Global::eMode;

TEST_F(PyramidTable, AGameClearedThroughTapsEndsInTheDialogAndARestart) {
  const Rows& rows = kClearableRows;
  const Names& turns = kClearableTurns;
  engine::ScriptedAdSdk sdk;
  Open({.order = DeckFor(rows, turns), .ads = &sdk});
  const auto pair = [&](const std::string& a, const std::string& b) {
    Tap(a);
    Tap(b);
    EXPECT_EQ(Card(a), nullptr) << a;
    EXPECT_EQ(Card(b), nullptr) << b;
  };

  pair("HA", "HQ");
  pair("H2", "HJ");
  pair("H3", "H10");
  Tap("CK");
  for (const std::string& n : rows[5]) EXPECT_TRUE(Of(n).front) << n;
  pair("H4", "H9");
  pair("H5", "H8");
  pair("H6", "H7");
  pair("SA", "SQ");
  pair("S2", "SJ");
  Tap("DK");
  pair("S3", "S10");
  Turn();
  pair("D4", "C9");  // with the card beside the stock
  Turn();
  pair("DQ", "CA");
  pair("S5", "S8");
  Tap("HK");
  Tap("S6");
  EXPECT_TRUE(Of("S6").selected());
  EXPECT_FALSE(Of("SK").front);
  Tap("S7");  // the last two cards resting on the top card
  EXPECT_EQ(Card("S6"), nullptr);
  EXPECT_EQ(Card("S7"), nullptr);
  EXPECT_TRUE(Of("SK").front);
  EXPECT_FALSE(Modal().activeSelf());

  MarkSounds();
  Tap("SK");
  for (int k = 0; k < 7; ++k) EXPECT_TRUE(table().row(k).empty());
  EXPECT_EQ(table().stock().size(), 22u);  // the stock does not matter
  EXPECT_EQ(table().beside(), Names{});
  EXPECT_EQ(SoundsSinceMark(), (Names{"cardMove", "gameClear"}));
  ASSERT_TRUE(Modal().activeSelf());
  engine::GameObject& panel = *Modal().FindChild("Panel");
  EXPECT_LT(panel.localScale().x, 0.5f);  // growing from nothing
  game().Run(0.1);
  EXPECT_GT(panel.localScale().x, 0.5f);
  EXPECT_LT(panel.localScale().x, 1.0f);
  game().Run(0.15);
  EXPECT_FLOAT_EQ(panel.localScale().x, 1.0f);
  EXPECT_FLOAT_EQ(panel.localScale().y, 1.0f);
  EXPECT_EQ(SoundsSinceMark(), (Names{"cardMove", "gameClear"}));  // once
  // The dialog keeps the table out of reach.
  EXPECT_FALSE(game().PointOn(Object("MainCanvas/RestartButton")));

  // Play again: the dialog goes at once, the new deal waits for the interstitial.
  const int before = shuffles;
  Press("AlertCanvas/Modal/Panel/RestartModalButton");
  EXPECT_FALSE(Modal().activeSelf());
  game().Run(0.5);
  EXPECT_EQ(shuffles, before);
  ASSERT_FALSE(sdk.interstitials.empty());
  sdk.Raise(sdk.interstitials.back(), engine::AdEventKind::Closed);
  game().Run(1.0);
  EXPECT_EQ(shuffles, before + 1);
  EXPECT_EQ(sdk.liveBanners(), 1u);
  EXPECT_EQ(CardObjects(), 28u);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(table().row(k).size(), static_cast<std::size_t>(k + 1));
  EXPECT_EQ(table().stock().size(), 24u);
  EXPECT_EQ(table().round(), 1);
  EXPECT_TRUE(Object("MainCanvas/Deck/TurnButton").activeSelf());
  EXPECT_TRUE(Object("MainCanvas/Deck/RestackButton").activeSelf());
  EXPECT_FALSE(Modal().activeSelf());
}

// --- random play ---

// Everything that must hold after any frame, whatever the player did. `gone` collects the
// cards removed since the last shuffle; the first fault found is returned.
int Value(const std::string& rank) {
  if (rank == "A") return 1;
  if (rank == "J") return 11;
  if (rank == "Q") return 12;
  if (rank == "K") return 13;
  return std::atoi(rank.c_str());
}

// Real shuffles for long runs, drawn from the run's one generator: the game's own, which
// draws the same on every platform, so a seed plays the same run on the desktop and in node.
class SharedRandom : public engine::RandomSource {
 public:
  explicit SharedRandom(std::shared_ptr<engine::RandomSource> source) : source_(std::move(source)) {}
  int Range(int n) override { return source_->Range(n); }

 private:
  std::shared_ptr<engine::RandomSource> source_;
};

class TableInvariants {
 public:
  // `undos`: the undo presses so far; a card an undo puts back may come back.
  std::string Check(Pyramid& t, engine::World& world, int shuffles, int undos = 0) {
    if (shuffles != shuffles_) {
      shuffles_ = shuffles;
      gone_.clear();
    }
    if (undos != undos_) {
      undos_ = undos;
      for (int k = 0; k < 7; ++k)
        for (const std::string& n : t.row(k)) gone_.erase(n);
      for (const Pyramid::CardList* list : {&t.stock(), &t.beside(), &t.waste()})
        for (const std::string& n : *list) gone_.erase(n);
    }
    std::string fault;
    where_.clear();
    const auto enter = [&](const Pyramid::CardList& list, const std::string& label) {
      for (const std::string& n : list) {
        const auto [at, fresh] = where_.emplace(n, label);
        if (!fresh) fault += n + " is in " + at->second + " and in " + label + "; ";
      }
    };
    for (int k = 0; k < 7; ++k) {
      if (t.row(k).size() > static_cast<std::size_t>(k + 1))
        fault += "row " + std::to_string(k) + " is too long; ";
      enter(t.row(k), kRowLabels[static_cast<std::size_t>(k)]);
    }
    enter(t.stock(), "stock");
    enter(t.beside(), "beside");
    enter(t.waste(), "waste");
    if (t.beside().size() > 1) fault += std::to_string(t.beside().size()) + " cards beside the stock; ";

    objects_.clear();
    for (PyramidCard* c : world.FindObjectsOfType<PyramidCard>())
      if (!objects_.emplace(c->gameObject().name(), c).second)
        fault += "two objects " + c->gameObject().name() + "; ";
    for (const auto& [n, c] : objects_) {
      const auto w = where_.find(n);
      const std::string list = w == where_.end() ? "no list" : w->second;
      const bool matches = (c->place == "pyramid" && list.rfind("row", 0) == 0) ||
                           (c->place == "deck" && list == "beside") ||
                           (c->place == "trash" && list == "waste");
      if (!matches) fault += n + " lies in '" + c->place + "' but is in " + list + "; ";
      if (c->place != "pyramid" && !c->front) fault += n + " is face down off the pyramid; ";
      const engine::GameObject* picture = c->gameObject().FindChild("Image");
      const engine::Image* image = picture ? picture->GetComponent<engine::Image>() : nullptr;
      // A card turned up after the frame's updates (by the end of the deal) shows it from the next frame.
      const bool justTurned = c->front && !frontBefore_.count(n);
      if (!image || (image->sprite != (c->front ? c->cardfront : c->cardback) && !justTurned))
        fault += n + " shows the wrong side; ";
      if (!c->cardfront || c->cardfront->name != n) fault += n + " has the wrong face; ";
      const bool chosen = t.firstSelectCard.get() == &c->gameObject();
      if (c->selected() != chosen) fault += n + " is selected apart from the first slot; ";
      if (c->frameObject() && c->frameObject()->activeSelf() != c->selected())
        fault += n + " frame out of step; ";
    }
    frontBefore_.clear();
    for (const auto& [n, c] : objects_)
      if (c->front) frontBefore_.insert(n);
    if (t.secondSelectCard) fault += "the second slot is still taken; ";
    for (const auto& [n, list] : where_) {
      if (gone_.count(n)) fault += n + " came back into " + list + "; ";
      const bool hasObject = objects_.count(n) != 0;
      if (list == "stock" && hasObject) fault += n + " is in the stock with an object; ";
      if ((list == "beside" || list == "waste") && !hasObject)
        fault += n + " in " + list + " has no object; ";
      if (list.rfind("row", 0) == 0 && !hasObject && !t.dealing())
        fault += n + " in " + list + " has no object; ";
    }
    static const Names kDeck = GenerationOrder();
    for (const std::string& n : kDeck)
      if (!where_.count(n)) {
        if (objects_.count(n)) fault += "removed " + n + " still has an object; ";
        if (gone_.insert(n).second) ++removed_;
      }

    // A pyramid card shows its face exactly when nothing rests on it any more, also while
    // the deal runs: the cards it has still to lay down are the last of their row (none can
    // be taken before it lies there) and rest where it will lay them.
    xs_.clear();
    const engine::GameObject* area = world.Find("MainCanvas/Pyramid");
    for (int k = 0; k < 7; ++k) {
      const Pyramid::CardList& row = t.row(k);
      for (std::size_t i = 0; i < row.size(); ++i)
        if (const auto o = objects_.find(row[i]); o != objects_.end())
          xs_[row[i]] = o->second->gameObject().position().x;
        else if (area)
          xs_[row[i]] = area->position().x - 53.0f * static_cast<float>(k) +
                        106.0f * static_cast<float>(k + 1 - static_cast<int>(row.size() - i));
    }
    for (int k = 0; k < 6; ++k)
      for (const std::string& n : t.row(k)) {
        const auto o = objects_.find(n);
        if (o == objects_.end()) continue;
        const float x = xs_[n];
        bool covered = false;
        for (const std::string& below : t.row(k + 1))
          if (const auto b = xs_.find(below); b == xs_.end() || std::fabs(b->second - x) < 60) covered = true;
        if (o->second->front && covered) fault += n + " is face up under a card; ";
        if (!o->second->front && !covered) fault += n + " stays face down with nothing on it; ";
      }

    if (!turn_) {
      const engine::GameObject* deck = world.Find("MainCanvas/Deck");
      turn_ = deck ? deck->FindChild("TurnButton") : nullptr;
      restack_ = deck ? deck->FindChild("RestackButton") : nullptr;
    }
    if (!turn_ || turn_->activeSelf() == t.stock().empty())
      fault += "the turn button does not follow the stock; ";
    const bool restackShown = t.rounds() == 0 || t.round() < t.rounds();
    if (!restack_ || restack_->activeSelf() != restackShown)
      fault += "the restack button does not follow round " + std::to_string(t.round()) + "; ";
    return fault;
  }
  int removed() const { return removed_; }

 private:
  inline static const std::array<std::string, 7> kRowLabels{"row 0", "row 1", "row 2", "row 3",
                                                            "row 4", "row 5", "row 6"};
  std::unordered_map<std::string, std::string> where_;
  std::unordered_map<std::string, PyramidCard*> objects_;
  std::unordered_map<std::string, float> xs_;
  engine::ObjectRef turn_, restack_;
  int removed_ = 0;
  int shuffles_ = -1;
  int undos_ = 0;
  std::set<std::string> gone_;
  std::set<std::string> frontBefore_;
};

// A run's difficulty, and whether its player also presses undo and hint.
struct RandomRun {
  E mode;
  bool undoAndHint;
};

class PyramidRandomPlay : public PyramidTable, public ::testing::WithParamInterface<RandomRun> {};

TEST_P(PyramidRandomPlay, RandomTapsAndPressesNeverBreakTheTable) {
  const E mode = GetParam().mode;
  const bool undoAndHint = GetParam().undoAndHint;
  Open({.mode = mode, .settle = 0});
  // Real shuffles from a fixed seed, so that a failure can be replayed; every second deal
  // is one that can be cleared, and these seeds' players do clear one, so the runs reach the
  // dialog too.
  engine::Application::SetRandomFactory(nullptr);
  // With undo and hint in the mix, seed 11's players reach a clear in both difficulties.
  engine::Application::SetSeed(undoAndHint ? 11u : mode == E::EASY ? 2u : 6u);
  const std::shared_ptr<engine::RandomSource> random = engine::Application::NewRandom();
  const std::vector<int> clearable = DrawsFor(DeckFor(kClearableRows, kClearableTurns));
  engine::Application::SetRandomFactory([this, random, clearable]() -> std::unique_ptr<engine::RandomSource> {
    if (++shuffles % 2 == 0) return std::make_unique<ScriptedRandom>(clearable);
    return std::make_unique<SharedRandom>(random);
  });
  const auto pick = [&](int n) { return random->Range(n); };

  TableInvariants invariants;
  WasteWatch waste;
  int frames = 0, restarts = 0, undos = 0, hints = 0;
  std::string fault;
  const auto step = [&] {
    waste.Before(table(), shuffles);
    const int movesBefore = table().moves();
    const int dealsBefore = shuffles;
    game().Frame();
    ++frames;
    // An undo shows as one move fewer in the same deal.
    if (table().moves() < movesBefore && shuffles == dealsBefore) ++undos;
    if (fault.empty()) fault = invariants.Check(table(), world(), shuffles, undos);
    if (fault.empty()) fault = waste.After(table(), shuffles);
    if (fault.empty()) fault = Disagreement(table());
  };
  const auto touch = [&](engine::Vec2 at) {
    world().PointerDown(at);
    for (int held = pick(3); held > 0; --held) step();
    world().PointerUp(at);
    step();
  };
  const engine::ScreenMetrics screen = game().platform.screen();
  for (int action = 0; action < 2000 && fault.empty(); ++action) {
    const int roll = pick(100);
    engine::GameObject* target = nullptr;
    if (Modal().activeSelf() && roll < 40) {
      target = world().Find("AlertCanvas/Modal/Panel/RestartModalButton");
    } else if (roll < 60) {
      const std::vector<PyramidCard*> cards = world().FindObjectsOfType<PyramidCard>();
      std::vector<PyramidCard*> wanted;
      if (roll < 50) {
        // Play like someone who knows the game: the partner of the selection, or a king.
        const engine::GameObject* first = table().firstSelectCard.get();
        const int need = first ? 13 - Value(first->GetComponent<PyramidCard>()->number) : 13;
        for (PyramidCard* c : cards)
          if (c->front && Value(c->number) == need) wanted.push_back(c);
      }
      if (wanted.empty() && roll < 50)
        for (PyramidCard* c : cards)
          if (c->front) wanted.push_back(c);
      const std::vector<PyramidCard*>& from = wanted.empty() ? cards : wanted;
      if (!from.empty()) {
        // The upper half of a card shows even when the next row lies on it; whatever is
        // front-most there takes the tap.
        const engine::Vec3 p =
            from[static_cast<std::size_t>(pick(static_cast<int>(from.size())))]->gameObject().position();
        touch(world().WorldToScreen({p.x, p.y + 35, p.z}));
      }
    } else if (roll < 78) {
      target = world().Find("MainCanvas/Deck/TurnButton");
    } else if (roll < 84) {
      target = world().Find("MainCanvas/Deck/RestackButton");
    } else if (roll < 87 && pick(2) == 0) {
      target = world().Find("MainCanvas/RestartButton");
      ++restarts;
    } else if (roll < 89) {
      // Straight at the buttons, past whatever covers them.
      for (const char* path : {"MainCanvas/Deck/TurnButton", "MainCanvas/Deck/RestackButton"})
        if (engine::GameObject* b = world().Find(path); b && pick(2) == 0)
          b->GetComponent<engine::Button>()->Press();
    } else if (roll < 94) {
      // Anywhere but a home button, which would end the game.
      const engine::Vec2 at{static_cast<float>(pick(screen.width)), static_cast<float>(pick(screen.height))};
      const auto hits = world().RaycastAll(at);
      bool home = false;
      for (const engine::GameObject* o = hits.empty() ? nullptr : hits.front().object; o && !home;
           o = o->parent())
        home = o->GetComponent<HomeButton>() != nullptr;
      if (!home) touch(at);
    } else if (undoAndHint && roll < 97) {
      target = world().Find("MainCanvas/UndoButton");
    } else if (undoAndHint) {
      target = world().Find("MainCanvas/HintButton");
      ++hints;
    }
    // The buttons stay where they are: a tap at their middle lands on whatever is in front there.
    if (target) touch(world().WorldToScreen(target->position()));
    for (int wait = pick(8); wait > 0 && fault.empty(); --wait) step();
  }
  EXPECT_EQ(fault, "") << "after " << frames << " frames, " << undos << " undos, " << hints << " hints";
  RecordProperty("frames", frames);
  // The run did reach the situations it is meant to mix.
  EXPECT_GT(restarts, 10);
  EXPECT_GT(invariants.removed(), 200);
  EXPECT_GE(std::count(game().platform.sounds.begin(), game().platform.sounds.end(), "gameClear"), 1)
      << "no clear in this run: after a change in play, pick seeds that reach one again";
}

INSTANTIATE_TEST_SUITE_P(Difficulties, PyramidRandomPlay,
                         ::testing::Values(RandomRun{E::EASY, false}, RandomRun{E::HARD, false},
                                           RandomRun{E::EASY, true}, RandomRun{E::HARD, true}),
                         [](const ::testing::TestParamInfo<RandomRun>& info) {
                           return std::string(info.param.mode == E::EASY ? "Easy" : "Hard") +
                                  (info.param.undoAndHint ? "WithUndoAndHint" : "");
                         });

}  // namespace
}  // namespace pyramid_test
