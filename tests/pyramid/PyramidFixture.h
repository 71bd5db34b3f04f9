#pragma once
// A Pyramid table on the headless backend with a deck laid out by the test: the shuffle's
// draws are worked out so that the deal puts the wanted cards in the rows and the stock
// turns the wanted cards first. Everything is played through taps at screen points, and the
// table is checked against its rules in every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/AdSdk.h"
#include "platform/Components.h"
#include "platform/headless/HeadlessGame.h"
#include "pyramid/Pyramid.h"
#include "pyramid/PyramidAgreement.h"
#include "pyramid/PyramidCard.h"
#include "shell/Global.h"
#include "shell/Keeper.h"
#include "support/StackedDeck.h"

namespace pyramid_test {

using Names = std::vector<std::string>;
using Rows = std::array<Names, 7>;

inline const Names& GenerationOrder() { return stacked_deck::AllNames(); }

// A deal cleared by taps: every row pairs off by itself once the row below is gone, except two
// cards of row 3 that pair with the first two cards of the stock.
inline const Rows kClearableRows{Names{"SK"},
                                 {"S6", "S7"},
                                 {"S5", "S8", "HK"},
                                 {"S3", "S10", "D4", "DQ"},
                                 {"SA", "SQ", "S2", "SJ", "DK"},
                                 {"H4", "H9", "H5", "H8", "H6", "H7"},
                                 {"HA", "HQ", "H2", "HJ", "H3", "H10", "CK"}};
inline const Names kClearableTurns{"C9", "CA"};
using stacked_deck::DrawsFor;
using stacked_deck::ScriptedRandom;

// `rows` with every short row filled up from the cards nobody asked for (generation order,
// kings last so they stay out of the way).
inline Rows Fill(Rows rows, const Names& turns = {}) {
  std::set<std::string> used(turns.begin(), turns.end());
  for (const Names& r : rows) used.insert(r.begin(), r.end());
  Names spare;
  for (const std::string& name : GenerationOrder())
    if (!used.count(name) && name.back() != 'K') spare.push_back(name);
  for (const std::string& name : GenerationOrder())
    if (!used.count(name) && name.back() == 'K') spare.push_back(name);
  std::size_t next = 0;
  for (std::size_t k = 0; k < rows.size(); ++k)
    while (rows[k].size() < k + 1) rows[k].push_back(spare.at(next++));
  return rows;
}

// The deck order that deals `rows` (row k holds k + 1 names, left to right) and whose stock
// turns `turns` first; the other cards lie at the bottom of the stock in generation order.
inline Names DeckFor(const Rows& rows, const Names& turns = {}) {
  Names pops;
  for (std::size_t i = 0; i < 7; ++i)
    for (std::size_t j = i; j < 7; ++j) pops.push_back(rows[j].at(i));
  std::set<std::string> used(pops.begin(), pops.end());
  used.insert(turns.begin(), turns.end());
  Names deck;
  for (const std::string& name : GenerationOrder())
    if (!used.count(name)) deck.push_back(name);
  deck.insert(deck.end(), turns.rbegin(), turns.rend());
  deck.insert(deck.end(), pops.rbegin(), pops.rend());
  if (deck.size() != 52 || std::set<std::string>(deck.begin(), deck.end()).size() != 52)
    ADD_FAILURE() << "the laid-out deck is not 52 different cards";
  return deck;
}

// Watches the waste across one frame: its cards are drawn in the order of its list (the top
// in front), and a tap in the frame reaches its top card only. `Before` right before the
// frame, `After` right after it; `After` gives the first fault or "".
class WasteWatch {
 public:
  void Before(const Pyramid& t, int deals = 0) {
    waste_ = t.waste();
    const engine::GameObject* first = t.firstSelectCard.get();
    selected_ = first ? first->name() : std::string();
    round_ = t.round();
    deals_ = deals;
  }
  std::string After(const Pyramid& t, int deals = 0) const {
    std::string fault;
    const Names& waste = t.waste();
    float above = 0;
    for (std::size_t i = 0; i < waste.size(); ++i) {
      const engine::GameObject* o = t.FindCard(waste[i]);
      if (!o) continue;
      const float z = o->position().z;
      if (i > 0 && !(above < z))
        fault += waste[i - 1] + " is not drawn in front of " + waste[i] + " on the waste (z " +
                 std::to_string(above) + " and " + std::to_string(z) + "); ";
      above = z;
    }
    // A restack or a new deal clears the waste without a tap.
    if (t.round() != round_ || deals != deals_) return fault;
    const std::string top = waste_.empty() ? std::string() : waste_.front();
    const engine::GameObject* first = t.firstSelectCard.get();
    const std::string selected = first ? first->name() : std::string();
    const bool onWaste = std::find(waste.begin(), waste.end(), selected) != waste.end();
    if (!selected.empty() && selected != selected_ && onWaste && selected != top)
      fault += "a tap selected " + selected + " under the waste's top " + top + "; ";
    for (const std::string& n : waste_)
      if (std::find(waste.begin(), waste.end(), n) == waste.end() && n != top && n != selected_)
        fault += "a tap took " + n + " from under the waste's top " + top + "; ";
    return fault;
  }

 private:
  Names waste_;
  std::string selected_;
  int round_ = 0;
  int deals_ = 0;
};

struct Screen {
  static constexpr engine::ScreenMetrics kPhone{1080, 1920, 420};
  static constexpr engine::ScreenMetrics kTablet{1536, 2048, 264};
};

class PyramidTable : public ::testing::Test {
 protected:
  void TearDown() override {
    if (game_)
      if (const Pyramid* t = world().FindObjectOfType<Pyramid>())
        if (agreement_->fault.empty()) agreement_->fault = Disagreement(*t);
    EXPECT_EQ(agreement_->fault, "") << "the table and its rules disagree";
    game_.reset();
    engine::Application::SetRandomFactory(nullptr);
    engine::Application::ClearSeed();
    Global::Reset();
    // A game one test leaves in progress is not resumed by the next.
    shell::Keeper::Reset();
  }

  // Every shuffle from now on deals `order` (the generated order when empty).
  void UseDeck(const Names& order) {
    const std::vector<int> draws = order.empty() ? std::vector<int>{} : DrawsFor(order);
    engine::Application::SetRandomFactory([this, draws] {
      ++shuffles;
      return std::make_unique<ScriptedRandom>(draws);
    });
  }

  struct Setup {
    Global::eMode mode = Global::eMode::EASY;
    Names order;                        // the deck every shuffle deals; the generated order when empty
    std::optional<std::uint64_t> seed;  // real shuffles from this seed instead, as `--seed` gives
    engine::ScreenMetrics screen = Screen::kPhone;
    double settle = 1.0;           // game time run after the load
    engine::AdSdk* ads = nullptr;  // a phone's ad network, when given
    nlohmann::json scene;          // replaces the shipped table scene when given
    nlohmann::json cardTemplate;   // replaces the shipped card template when given
    bool keepSaves = false;        // the table finds what an earlier table of the test saved
  };

  // Opens the table scene and lets the deal run for `settle` seconds.
  void Open(const Setup& s) {
    Global::Reset();
    if (!s.keepSaves) shell::Keeper::Reset();
    game_ = std::make_unique<engine::HeadlessGame>(s.screen);
    if (s.ads) {
      // A phone with an ad network: restarts wait for the interstitial.
      game_->platform.SetRuntime(engine::RuntimePlatform::Android);
      game_->platform.SetAds(s.ads);
    }
    if (!s.scene.is_null()) game_->scenes.AddScene("Scenes/Pyramid/Game", s.scene);
    if (!s.cardTemplate.is_null()) game_->scenes.AddTemplate("PyramidCard", s.cardTemplate);
    Global::SetMode(s.mode);
    if (s.seed) {
      engine::Application::SetRandomFactory(nullptr);
      engine::Application::SetSeed(*s.seed);
    } else {
      UseDeck(s.order);
    }
    ASSERT_TRUE(game_->Load("Scenes/Pyramid/Game")) << game_->world.lastError();
    table().gameObject().AddComponent<AgreementWatch>(agreement_);
    game_->Run(s.settle);
  }
  void Open(Global::eMode mode = Global::eMode::EASY, const Names& order = {}) {
    Open(Setup{.mode = mode, .order = order});
  }

  engine::HeadlessGame& game() { return *game_; }
  // The window closes: the world and every component in it go.
  void CloseWindow() { game_.reset(); }
  engine::World& world() { return game_->world; }
  Pyramid& table() {
    auto* t = world().FindObjectOfType<Pyramid>();
    if (!t) throw std::runtime_error("no Pyramid in the scene");
    return *t;
  }
  engine::GameObject* Card(const std::string& name) { return table().FindCard(name); }
  PyramidCard& Of(const std::string& name) {
    engine::GameObject* o = Card(name);
    if (!o) throw std::runtime_error("no card " + name);
    return *o->GetComponent<PyramidCard>();
  }
  engine::GameObject& Object(const std::string& path) {
    engine::GameObject* o = world().Find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  engine::GameObject& Modal() { return *Object("AlertCanvas").FindChild("Modal"); }

  // A tap where a player's finger would land on the card; fails the test when it cannot be reached.
  void Tap(const std::string& name) {
    engine::GameObject* o = Card(name);
    ASSERT_NE(o, nullptr) << name;
    ASSERT_TRUE(game_->TapOn(*o)) << name << " cannot be reached";
  }
  void Press(const std::string& path) {
    ASSERT_TRUE(game_->TapOn(Object(path))) << path << " cannot be reached";
  }
  // One press of the turn button, and the time its flight takes.
  void Turn() {
    Press("MainCanvas/Deck/TurnButton");
    game_->Run(0.15);
  }
  // Turns until the stock is used up and the turn button hides; `each` after every turn.
  void TurnOut(const std::function<void()>& each = {}) {
    engine::GameObject& button = Object("MainCanvas/Deck/TurnButton");
    for (int guard = 0; guard < 60 && button.activeSelf(); ++guard) {
      Turn();
      if (each) each();
    }
    EXPECT_FALSE(button.activeSelf());
  }
  // The sounds played from now on.
  void MarkSounds() { soundMark_ = game_->platform.sounds.size(); }
  Names SoundsSinceMark() const {
    return Names(game_->platform.sounds.begin() + static_cast<std::ptrdiff_t>(soundMark_),
                 game_->platform.sounds.end());
  }
  // A tap that lands in the very next frame, before the deal has made another card.
  void QuickTap(const std::string& name) {
    engine::GameObject* o = Card(name);
    ASSERT_NE(o, nullptr) << name;
    const auto at = game_->PointOn(*o);
    ASSERT_TRUE(at) << name << " cannot be reached";
    world().PointerDown(*at);
    world().PointerUp(*at);
    game_->Frame();
  }
  std::size_t CardObjects() { return world().FindObjectsOfType<PyramidCard>().size(); }
  bool LogHas(const std::string& part) const {
    return std::any_of(game_->platform.log.begin(), game_->platform.log.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
  }

  int shuffles = 0;

 private:
  std::unique_ptr<engine::HeadlessGame> game_;
  std::size_t soundMark_ = 0;
  std::shared_ptr<AgreementWatch::Record> agreement_ = std::make_shared<AgreementWatch::Record>();
};

}  // namespace pyramid_test
