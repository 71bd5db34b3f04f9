#pragma once
// A Klondike table on the headless backend with a chosen deal, and the gestures a player
// makes on it. Tests lay out the deal they need (support/KlondikeScenarios.h) and play it
// through the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "klondike/Klondike.h"
#include "klondike/KlondikeCard.h"
#include "klondike/model/KlondikeModel.h"
#include "platform/headless/HeadlessGame.h"
#include "shell/Global.h"
#include "shell/Keeper.h"
#include "support/KlondikeScenarios.h"

namespace klondike_test {

// The deals, laid out by name, that the benchmarks play too.
using namespace klondike_scenarios;

class Table;
inline std::string Disagreement(const Table& t);

class Table {
 public:
  explicit Table(Global::eMode mode, engine::ScreenMetrics screen = {1080, 1920, 420}) : game(screen) {
    Global::Reset();
    Global::SetMode(mode);
    // A game saved by an earlier table would be resumed instead of the deal the test lays.
    shell::Keeper::Reset();
  }
  ~Table() {
    Agree();
    engine::Application::SetRandomFactory(nullptr);
  }

  // Loads the table and lets the deal run to its end.
  void Open(double seconds = 1.0) {
    ASSERT_TRUE(game.Load("Scenes/Klondike/Game")) << game.world.lastError();
    Run(seconds);
    ASSERT_NE(table(), nullptr);
  }

  // One frame, after which the table's model and what the table shows must agree; the
  // gestures and waits below step the game through it.
  void Frame() {
    game.Frame();
    Agree();
  }
  void Run(double seconds) {
    const long frames = std::lround(seconds / engine::HeadlessGame::kFrame);
    for (long i = 0; i < frames; ++i) Frame();
  }
  // The first disagreement fails the test; the table is not checked again after it.
  void Agree() {
    if (disagreed_ || !table()) return;
    if (const std::string differs = Disagreement(*this); !differs.empty()) {
      disagreed_ = true;
      ADD_FAILURE() << "the table's model disagrees with the table: " << differs;
    }
  }

  Klondike* table() const { return game.world.FindObjectOfType<Klondike>(); }
  engine::GameObject* obj(const std::string& path) const { return game.world.Find(path); }
  engine::GameObject* card(const std::string& name) const { return table()->FindCard(name); }
  KlondikeCard& state(const std::string& name) const {
    engine::GameObject* o = card(name);
    if (!o) throw std::runtime_error("no card " + name);
    return *o->GetComponent<KlondikeCard>();
  }
  int Count(const std::string& sound) const {
    return static_cast<int>(std::count(game.platform.sounds.begin(), game.platform.sounds.end(), sound));
  }
  bool Tap(const std::string& name) { return TapOn(card(name)); }
  bool Press(const std::string& path) { return TapOn(obj(path)); }
  bool Drag(const std::string& name, const std::string& targetPath) {
    engine::GameObject* from = card(name);
    engine::GameObject* to = card(targetPath);
    if (!to) to = obj(targetPath);
    if (!from || !to) return false;
    const auto start = game.PointOn(*from);
    const auto end = game.PointOn(*to, from);
    if (!start || !end) return false;
    // A finger's drag over 0.2 s, a frame a step.
    constexpr int kSteps = 12;
    game.world.PointerDown(*start);
    Frame();
    for (int i = 1; i <= kSteps; ++i) {
      game.world.PointerMove(*start + (*end - *start) * (static_cast<float>(i) / kSteps));
      Frame();
    }
    game.world.PointerUp(*end);
    Frame();
    return true;
  }
  // Lets a move, a shake or a finish play out.
  void Settle(double seconds = 0.3) { Run(seconds); }

  engine::HeadlessGame game;

 private:
  bool TapOn(const engine::GameObject* o) {
    const auto at = o ? game.PointOn(*o) : std::nullopt;
    if (!at) return false;
    game.world.PointerDown(*at);
    Frame();
    game.world.PointerUp(*at);
    Frame();
    return true;
  }

  bool disagreed_ = false;
};

// The game read back from what the table shows: its pile lists and each card object's flags.
// A card that the deal has listed but not yet made has no object; while the table is busy
// it takes the flags its model gives it, which the deal sets when it makes the card. None,
// with what is wrong, when the lists or the objects make no game at all.
struct ReadBack {
  std::optional<klondike::model::State> state;
  std::string wrong;
};

inline ReadBack ReadTable(const Table& t) {
  using klondike::model::Place;
  using klondike::model::State;
  const Klondike& k = *t.table();
  ReadBack out;
  const auto cardsOf = [&](const Names& names) {
    std::vector<cards::Card> list;
    for (const auto& n : names) {
      const std::optional<cards::Card> c = cards::Card::FromName(n);
      if (!c) {
        if (out.wrong.empty()) out.wrong = "the lists hold " + n;
        continue;
      }
      list.push_back(*c);
    }
    return list;
  };
  std::array<std::vector<cards::Card>, klondike::model::kLines> lines;
  for (int l = 0; l < klondike::model::kLines; ++l)
    lines[static_cast<std::size_t>(l)] = cardsOf(k.tableau(l));
  std::array<std::vector<cards::Card>, klondike::model::kSuits> suits;
  for (int m = 0; m < klondike::model::kSuits; ++m)
    suits[static_cast<std::size_t>(m)] =
        cardsOf(k.foundation(std::string(cards::kSuitNames[static_cast<std::size_t>(m)])));
  const auto stock = cardsOf(k.stock());
  const auto waste = cardsOf(k.waste());
  const auto mode =
      Global::Mode() == Global::eMode::HARD ? klondike::model::Mode::Hard : klondike::model::Mode::Easy;
  out.state = State::FromPiles(mode, lines, suits, stock, waste);
  if (!out.state) out.wrong = "a pile is longer than any pile can be";
  if (!out.wrong.empty()) {
    out.state.reset();
    return out;
  }
  State& s = *out.state;
  std::array<bool, cards::kDeckSize> shown{};
  t.game.world.ForEachActive([&](engine::GameObject& o) {
    const KlondikeCard* c = o.GetComponent<KlondikeCard>();
    if (!c) return;
    const std::optional<cards::Card> card = cards::Card::FromName(o.name());
    if (!card) {
      if (out.wrong.empty()) out.wrong = "a card object named " + o.name();
      return;
    }
    if (shown[static_cast<std::size_t>(card->Code())] && out.wrong.empty())
      out.wrong = "two objects named " + o.name();
    shown[static_cast<std::size_t>(card->Code())] = true;
    const Place place = c->place == "line"   ? Place::Line
                        : c->place == "suit" ? Place::Suit
                        : c->place == "deck" ? Place::Deck
                                             : Place::None;
    if (place == Place::None && out.wrong.empty())
      out.wrong = o.name() + " lies in no kind of pile ('" + c->place + "')";
    s.SetFront(*card, c->front);
    s.SetLast(*card, c->last);
    s.SetPlace(*card, place);
  });
  for (int code = 0; code < cards::kDeckSize; ++code) {
    const cards::Card c = cards::Card::FromCode(code);
    const int pile = s.PileOf(c);
    if (shown[static_cast<std::size_t>(code)] || !k.isMoving || pile >= klondike::model::kLines) continue;
    s.SetFront(c, k.model().front(c));
    s.SetLast(c, k.model().last(c));
    s.SetPlace(c, k.model().place(c));
  }
  if (!out.wrong.empty()) out.state.reset();
  return out;
}

// Where the table's model and what the table shows differ: empty when they agree, otherwise
// the first pile or card that differs, both ways.
inline std::string Disagreement(const Table& t) {
  using klondike::model::State;
  const ReadBack read = ReadTable(t);
  if (!read.state) return read.wrong;
  const State& shown = *read.state;
  const State& model = t.table()->model();
  // The kept actions, played on the deal, are the game on the table (until the finish,
  // which is no player's).
  if (!t.table()->isCleared) {
    State replayed = t.table()->dealt();
    for (const std::string& action : t.table()->actions()) {
      const std::optional<klondike::model::Move> m = klondike::model::Move::Parse(action);
      if (!m) return "the kept action '" + action + "' names no move";
      replayed.Apply(*m);
    }
    if (!(replayed == model)) return "the kept actions do not make the table's game";
  }
  if (shown == model) return "";
  const auto names = [](std::span<const cards::Card> pile) {
    std::string text = "[";
    for (const cards::Card c : pile) {
      if (text.size() > 1) text += ' ';
      text += c.Name();
    }
    text += ']';
    return text;
  };
  const auto pile = [&](const std::string& what, std::span<const cards::Card> a,
                        std::span<const cards::Card> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end())
               ? std::string()
               : what + ": the table shows " + names(a) + ", the model holds " + names(b);
  };
  if (shown.mode() != model.mode()) return "the mode differs";
  for (int l = 0; l < klondike::model::kLines; ++l)
    if (auto d = pile("line " + std::to_string(l), shown.line(l).cards(), model.line(l).cards()); !d.empty())
      return d;
  for (int m = 0; m < klondike::model::kSuits; ++m)
    if (auto d = pile("foundation " + std::string(cards::kSuitNames[static_cast<std::size_t>(m)]),
                      shown.foundation(m).cards(), model.foundation(m).cards());
        !d.empty())
      return d;
  if (auto d = pile("stock", shown.stock().cards(), model.stock().cards()); !d.empty()) return d;
  if (auto d = pile("waste", shown.waste().cards(), model.waste().cards()); !d.empty()) return d;
  const auto flags = [](const State& s, cards::Card c) {
    static const char* places[] = {"none", "line", "suit", "deck"};
    return std::string("place ") + places[static_cast<int>(s.place(c))] + ", front " +
           (s.front(c) ? "1" : "0") + ", last " + (s.last(c) ? "1" : "0");
  };
  for (int code = 0; code < cards::kDeckSize; ++code) {
    const cards::Card c = cards::Card::FromCode(code);
    if (flags(shown, c) != flags(model, c))
      return c.Name() + ": the table shows " + flags(shown, c) + ", the model holds " + flags(model, c);
  }
  return "the states differ";
}

// Whether every card object lies at its place in its pile: a line's card at depth d 45 × d
// below the line's slot and in front of the card under it, a foundation's card on its slot, a
// waste card in one of the waste's slots (the first only, in EASY) at the stock's height.
// Empty when all are; otherwise the first card that is not, and where it is.
inline std::string Misplaced(const Table& t) {
  const Klondike& k = *t.table();
  constexpr float kNear = 0.01f;
  std::string found;
  const auto check = [&](const std::string& name, engine::Vec2 at, const std::string& below,
                         const char* pile) {
    if (!found.empty()) return;
    const engine::GameObject* o = t.card(name);
    if (!o) return;
    const engine::Vec3 p = o->position();
    const engine::GameObject* under = below.empty() ? nullptr : t.card(below);
    if (std::abs(p.x - at.x) > kNear || std::abs(p.y - at.y) > kNear || (under && p.z >= under->position().z))
      found = name + " " + pile + " lies at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
              std::to_string(p.z) + "), its place is (" + std::to_string(at.x) + ", " + std::to_string(at.y) +
              ")" + (under ? " in front of " + below : "");
  };
  for (int line = 0; line < 7; ++line) {
    const engine::Vec3 slot = t.obj("Line/Line" + std::to_string(line))->position();
    const Names& list = k.tableau(line);
    for (std::size_t d = 0; d < list.size(); ++d)
      check(list[d], {slot.x, slot.y - 45.0f * static_cast<float>(d)}, d ? list[d - 1] : "", "on a line");
  }
  for (const char* m : {"S", "D", "C", "H"}) {
    const engine::Vec3 slot = t.obj(std::string("Suit/Suit") + m)->position();
    for (const auto& name : k.foundation(m)) check(name, {slot.x, slot.y}, "", "on a foundation");
  }
  const engine::Vec3 deck = t.obj("Deck")->position();
  const Names& waste = k.waste();
  const int slots = Global::Mode() == Global::eMode::HARD ? 3 : 1;
  for (std::size_t i = 0; i < waste.size(); ++i) {
    const engine::GameObject* o = t.card(waste[i]);
    if (!o) continue;
    // The slot nearest the card's x; a card between slots is off it.
    float x = deck.x - 53;
    for (int n = 1; n < slots; ++n) {
      const float slotX = deck.x - 53 - 40.0f * static_cast<float>(n);
      if (std::abs(o->position().x - slotX) < std::abs(o->position().x - x)) x = slotX;
    }
    check(waste[i], {x, deck.y}, "", "on the waste");
  }
  return found;
}

// The longest line a game can build: six backs under a king on the last line, and the
// twelve cards down to the ace in the stock, the queen to turn first. The deck goes in before
// the table opens, and again before a kept game of it resumes.
inline const Names& LongestLineRun() {
  static const Names run = {"HQ", "SJ", "H10", "S9", "H8", "S7", "H6", "S5", "H4", "S3", "H2", "SA"};
  return run;
}
inline void UseLongestLineDeck() {
  const Names stock(LongestLineRun().rbegin(), LongestLineRun().rend());
  UseDeck(DeckFor(Fill(Tops({"", "", "", "", "", "", "SK"}), stock), stock));
}
// Opens the table on that deck and builds the line by play, each card turned from the stock
// and dragged onto the one before it.
inline void BuildLongestLine(Table& t) {
  UseLongestLineDeck();
  t.Open(2.0);
  std::string onto = "SK";
  for (const std::string& card : LongestLineRun()) {
    ASSERT_TRUE(t.Press("Deck/PileButton"));
    t.Settle();
    ASSERT_TRUE(t.Drag(card, onto)) << card << " onto " << onto;
    t.Settle(0.6);
    onto = card;
  }
  ASSERT_EQ(t.table()->tableau(6).size(), 19u);
}

}  // namespace klondike_test
