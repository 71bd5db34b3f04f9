// Random play: drags, taps and button presses at random moments — during deals, flights,
// finishes and restarts — with the table's invariants checked after every frame, and the
// table's model checked against what the table shows. The draws are the engine's own, the
// same on every standard library, so a seed plays the same game everywhere.
#include <array>
#include <sstream>
#include <unordered_map>

#include "KlondikeTable.h"
#include "cards/Banner.h"
#include "platform/Components.h"

using namespace klondike_test;

namespace {

// Draws from the engine's generator for a seed.
class Draw {
 public:
  explicit Draw(std::unique_ptr<engine::RandomSource> source) : source_(std::move(source)) {}
  // 0 <= k < n.
  int Below(int n) { return source_->Range(n); }
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(source_->Range(static_cast<int>(n))); }
  // lo <= k <= hi.
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  // 0 <= x < hi, in steps of hi / 2^20.
  float Real(float hi) { return hi * static_cast<float>(Below(1 << 20)) / static_cast<float>(1 << 20); }

 private:
  std::unique_ptr<engine::RandomSource> source_;
};

std::unique_ptr<engine::RandomSource> Seeded(std::uint64_t seed) {
  engine::Application::SetSeed(seed);
  return engine::Application::NewRandom();
}

class RandomPlay {
 public:
  RandomPlay(Global::eMode mode, unsigned seed, bool assisted = false)
      : t(mode), rng(Seeded(seed)), mode(mode), assisted(assisted) {}
  ~RandomPlay() { engine::Application::ClearSeed(); }

  void Run(int actions) {
    // Most games are dealt from a deck that can be won, so finishes happen too.
    auto pick = std::make_shared<Draw>(engine::Application::NewRandom());
    engine::Application::SetRandomFactory([pick]() -> std::unique_ptr<engine::RandomSource> {
      if (pick->Below(3) != 0)
        return std::make_unique<ScriptedRandom>(DrawsFor(DeckFor(CascadeLines(), CascadeStock())));
      std::vector<int> draws;
      for (int n = 52; n >= 2; --n) draws.push_back(pick->Below(n));
      return std::make_unique<ScriptedRandom>(draws);
    });
    ASSERT_TRUE(t.game.Load("Scenes/Klondike/Game"));
    // The home button would leave the table; it is not what this test is about.
    t.obj("HomeLeftButton")->SetActive(false);
    for (const char* path : {"Deck/PileButton", "Deck/RestackButton", "RestartBottomButton"})
      buttons.push_back(t.obj(path)->GetComponent<engine::Button>());
    buttons.push_back(t.game.world.Find("AlertCanvas")
                          ->FindPath("Modal/Panel/RestartModalButton")
                          ->GetComponent<engine::Button>());
    klondike = t.table();
    deck = t.obj("Deck");
    for (int m = 0; m < 4; ++m) suits[m] = t.obj(std::string("Suit/Suit") + "SDCH"[m]);
    for (int line = 0; line < 7; ++line) lines[line] = t.obj("Line/Line" + std::to_string(line));
    Frame();
    for (int i = 0; i < actions && !::testing::Test::HasFailure(); ++i) Act();
  }

  int finishes = 0, moves = 0, restartsWhileBusy = 0, restartsInFinish = 0, gesturesDuringShakes = 0;
  int undos = 0, undosWhileBusy = 0, hints = 0, hintsAnswered = 0;
  long frames = 0;

 private:
  Klondike& k() const { return *klondike; }

  void Frame() {
    t.game.Frame();
    ++frames;
    // A hint answers by lighting a move, or by a banner where no move is worth lighting.
    const cards::Banner* banner = t.game.world.FindObjectOfType<cards::Banner>();
    const bool answered = k().hintShown() || (banner && banner->shown());
    if (answered && !hintWasShown) ++hintsAnswered;
    hintWasShown = answered;
    Check();
  }

  void Press(engine::Vec2 at) {
    t.game.world.PointerDown(at);
    Frame();
    t.game.world.PointerUp(at);
    Frame();
  }

  void Drag(engine::Vec2 from, engine::Vec2 to) {
    const int steps = rng.Between(2, 8);
    t.game.world.PointerDown(from);
    Frame();
    for (int i = 1; i <= steps; ++i) {
      t.game.world.PointerMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
      Frame();
    }
    t.game.world.PointerUp(to);
    Frame();
  }

  // Where a finger would go for the object: the corner index of a card (it shows on a
  // line, in a fan and on a stack's top card), the middle of a slot or button. Cheaper than
  // searching for a visible spot, and a miss is just another random gesture.
  engine::Vec2 Aim(const engine::GameObject& o) const {
    engine::Vec3 p = o.position();
    if (o.GetComponent<KlondikeCard>()) p = p + engine::Vec3{-30, 55, 0};
    return t.game.world.WorldToScreen(p);
  }

  engine::Vec2 AnyPoint() {
    const auto s = t.game.platform.screen();
    const float x = rng.Real(static_cast<float>(s.width));
    return {x, rng.Real(static_cast<float>(s.height))};
  }

  std::vector<engine::GameObject*> Cards() const {
    std::vector<engine::GameObject*> cards;
    for (KlondikeCard* c : t.game.world.FindObjectsOfType<KlondikeCard>()) cards.push_back(&c->gameObject());
    return cards;
  }

  template <class T>
  T* Any(const std::vector<T*>& from) {
    return from.empty() ? nullptr : from[rng.Below(from.size())];
  }

  // A move the rules allow now, made the way a player would.
  bool SensibleMove() {
    std::vector<std::pair<engine::GameObject*, engine::GameObject*>> options;
    const std::vector<engine::GameObject*> cards = Cards();
    std::unordered_map<std::string, engine::GameObject*> named;
    for (engine::GameObject* c : cards) named[c->name()] = c;
    const auto card = [&](const std::string& name) {
      const auto it = named.find(name);
      return it == named.end() ? nullptr : it->second;
    };
    std::vector<engine::GameObject*> movable;
    if (!k().waste().empty()) movable.push_back(card(k().waste().front()));
    for (int line = 0; line < 7; ++line)
      for (const auto& name : k().tableau(line))
        if (auto* o = card(name); o && o->GetComponent<KlondikeCard>()->front) movable.push_back(o);
    for (const char* m : {"S", "D", "C", "H"})
      if (!k().foundation(m).empty()) movable.push_back(card(k().foundation(m).back()));
    for (engine::GameObject* mover : movable) {
      if (!mover) continue;
      const KlondikeCard& c = *mover->GetComponent<KlondikeCard>();
      if (c.number == "A" && c.place != "suit")
        options.emplace_back(mover, suits[std::string("SDCH").find(c.mark)]);
      if (c.number == "K")
        for (int line = 0; line < 7; ++line)
          if (k().tableau(line).empty()) options.emplace_back(mover, lines[line]);
      for (engine::GameObject* other : cards) {
        const KlondikeCard& o = *other->GetComponent<KlondikeCard>();
        if (other != mover && o.last && o.place != "deck" && k().CheckCardStackable(*mover, *other))
          options.emplace_back(mover, other);
      }
    }
    if (options.empty()) return false;
    // Mostly the moves that bring cards home, so that games get won.
    std::vector<std::pair<engine::GameObject*, engine::GameObject*>> home;
    for (const auto& option : options)
      if (const auto* c = option.second->GetComponent<KlondikeCard>();
          option.second->tag() == "Suit" || (c && c->place == "suit"))
        home.push_back(option);
    if (!home.empty() && rng.Below(10) < 9) options = home;
    if (home.empty() && rng.Below(2) == 0) return false;  // rather turn the stock
    auto [mover, target] = options[rng.Below(options.size())];
    if (mode == Global::eMode::EASY && rng.Below(3) == 0) {
      Press(Aim(*mover));
      return true;
    }
    Drag(Aim(*mover), Aim(*target));
    ++moves;
    return true;
  }

  // Undo and hint, pressed through the finger or straight, at any moment: while cards fly,
  // shake or follow the finger, during deals, finishes and the dialog.
  bool Assist() {
    if (!assisted || rng.Below(100) >= 12) return false;
    const bool undo = rng.Below(3) != 0;
    engine::GameObject* button = t.obj(undo ? "UndoButton" : "HintButton");
    if (undo) {
      ++undos;
      if (k().isMoving || k().isCleared) ++undosWhileBusy;
    } else {
      ++hints;
    }
    if (rng.Below(2)) Press(Aim(*button));
    else button->GetComponent<engine::Button>()->Press();
    // Now and then the next gesture right away, while the cards fly back.
    if (rng.Below(3) == 0 && !SensibleMove()) PressPile();
    return true;
  }

  void Act() {
    if (Assist()) return;
    const int roll = rng.Below(100);
    // Now and then a restart right while the table is busy: mid-deal, mid-flight, mid-finish.
    if (k().isMoving && rng.Below(k().isCleared ? 80 : 150) == 0) {
      engine::Button* restart = buttons[2];
      return Restart([&] { rng.Below(2) ? Press(Aim(restart->gameObject())) : restart->Press(); });
    }
    if (k().isCleared && !k().isMoving && roll < 60) {
      engine::GameObject* again = t.game.world.Find("RestartModalButton");
      if (auto at = again ? t.game.PointOn(*again) : std::nullopt) Press(*at);
      return;
    }
    if (roll < 60) {
      if (!SensibleMove()) PressPile();
    } else if (roll < 66) {
      const auto cards = Cards();
      engine::GameObject* card = Any(cards);
      engine::GameObject* other = Any(cards);
      // One draw after another, in an order every compiler keeps.
      const engine::Vec2 from = card ? Aim(*card) : AnyPoint();
      const engine::Vec2 to = other && rng.Below(2) ? Aim(*other) : AnyPoint();
      Drag(from, to);
    } else if (roll < 72) {
      engine::GameObject* card = Any(Cards());
      Press(card ? Aim(*card) : AnyPoint());
    } else if (roll < 78) {
      if (MayTurn()) PressPile();
    } else if (roll < 80) {
      // The restart, now and then: during deals, flights and finishes alike.
      if (rng.Below(8) == 0) Restart([&] { Press(Aim(*t.obj("RestartBottomButton"))); });
    } else if (roll < 83) {
      // A button pressed straight, as a script or a late ad continuation would: whatever is
      // on the screen, even in the middle of a gesture.
      t.game.world.PointerDown(AnyPoint());
      Frame();
      engine::Button* button = Any(buttons);
      if (button == buttons[0] && !MayTurn()) {
      } else if (button != buttons[2]) {
        button->Press();
      } else if (rng.Below(8) == 0) Restart([&] { button->Press(); });
      Frame();
      t.game.world.PointerUp(AnyPoint());
      Frame();
    } else if (roll < 90 && mode == Global::eMode::EASY) {
      // A tap on a card that may have nowhere to go, and the next gesture at once, while it
      // may still shake: a move or a drag of the card under it, or of a card onto it.
      std::vector<engine::GameObject*> faceUp;
      for (engine::GameObject* card : Cards())
        if (card->GetComponent<KlondikeCard>()->front) faceUp.push_back(card);
      engine::GameObject* card = Any(faceUp);
      if (!card) return;
      Press(Aim(*card));
      if (!card->GetComponent<KlondikeCard>()->shaking()) return;
      ++gesturesDuringShakes;
      if (!SensibleMove()) {
        engine::GameObject* other = Any(faceUp);
        Drag(Aim(*other), rng.Below(2) ? Aim(*Any(faceUp)) : AnyPoint());
      }
    } else {
      const int wait = rng.Between(0, 8);
      for (int i = 0; i < wait; ++i) Frame();
    }
  }

  // In HARD turning the stock over a card that could go home buries it under the next turn,
  // and games then take many passes; random turns are rarer there.
  bool MayTurn() { return mode == Global::eMode::EASY || rng.Below(10) == 0; }

  template <class F>
  void Restart(F press) {
    if (k().isCleared && k().isMoving) ++restartsInFinish;
    else if (k().isMoving) ++restartsWhileBusy;
    press();
  }

  void PressPile() {
    engine::GameObject* pile = t.obj("Deck/PileButton");
    if (!pile) pile = t.obj("Deck/RestackButton");
    if (pile) Press(Aim(*pile));
  }

  void Fail(const std::string& what) { ADD_FAILURE() << "frame " << frames << ": " << what; }

  // 0 … 51 for a card name (suit by suit, ace to king), −1 for anything else.
  static int Index(const std::string& name) {
    static const std::string suits = "SDCH";
    static const char* ranks[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    if (name.size() < 2) return -1;
    const auto m = suits.find(name[0]);
    if (m == std::string::npos) return -1;
    for (int r = 0; r < 13; ++r)
      if (name.compare(1, std::string::npos, ranks[r]) == 0) return static_cast<int>(m) * 13 + r;
    return -1;
  }

  void Check() {
    // The table's model and what the table shows are one game, whatever is going on.
    if (const std::string differs = Disagreement(t); !differs.empty())
      return Fail("the model disagrees: " + differs);
    const Klondike& table = k();
    // Each waste card at rest (not under the finger) lies a step in front of the one under
    // it, the bottom card a step in front of the stock: where play puts it, whatever undo and
    // turns came between.
    if (!table.isMoving && !table.isCleared)
      for (std::size_t i = 0; i < table.waste().size(); ++i)
        if (const engine::GameObject* o = t.card(table.waste()[i]);
            o && !o->GetComponent<KlondikeCard>()->isDragging &&
            std::abs(o->position().z -
                     (deck->position().z - 0.01f * static_cast<float>(table.waste().size() - i))) > 1e-4f)
          return Fail(table.waste()[i] + " lies at depth " + std::to_string(o->position().z) +
                      " on the waste");
    std::array<engine::GameObject*, 52> objects{};
    std::size_t count = 0;
    t.game.world.ForEachActive([&](engine::GameObject& o) {
      if (o.tag() != "Card") return;
      ++count;
      const int i = Index(o.name());
      if (i < 0) return Fail("a card object named " + o.name());
      if (objects[static_cast<std::size_t>(i)]) return Fail("two objects named " + o.name());
      objects[static_cast<std::size_t>(i)] = &o;
    });
    const auto object = [&](const std::string& name) {
      const int i = Index(name);
      return i < 0 ? nullptr : objects[static_cast<std::size_t>(i)];
    };

    if (table.isCleared) {
      if (table.isMoving) return;
      if (!wasFinished) ++finishes;
      wasFinished = true;
      for (int m = 0; m < 4; ++m) {
        const std::string mark(1, "SDCH"[m]);
        Names ranks;
        for (const auto& r : table.ranks()) ranks.push_back(mark + r);
        if (table.foundation(mark) != ranks) return Fail("foundation " + mark + " is not ace to king");
        for (const auto& name : ranks) {
          const engine::GameObject* o = object(name);
          if (!o) return Fail("finished without " + name);
          const KlondikeCard& c = *o->GetComponent<KlondikeCard>();
          if (c.place != "suit" || !c.front || o->parent() != suits[m])
            return Fail(name + " is not home after the finish");
        }
      }
      if (count != 52) return Fail("not 52 cards after the finish");
      return;
    }
    wasFinished = false;

    // Where each name is: kind of pile, index of the pile, index in it.
    struct At {
      char kind = 0;
      int pile = 0;
      std::size_t index = 0;
    };
    std::array<At, 52> where{};
    std::size_t listed = 0;
    auto enter = [&](const Names& list, char kind, int pile) {
      for (std::size_t i = 0; i < list.size(); ++i) {
        ++listed;
        const int n = Index(list[i]);
        if (n < 0) return Fail("the lists hold " + list[i]);
        if (where[static_cast<std::size_t>(n)].kind) return Fail(list[i] + " is in two lists");
        where[static_cast<std::size_t>(n)] = At{kind, pile, i};
      }
    };
    const char* marks[4] = {"S", "D", "C", "H"};
    enter(table.stock(), 'b', 0);
    enter(table.waste(), 'w', 0);
    for (int m = 0; m < 4; ++m) enter(table.foundation(marks[m]), 's', m);
    for (int line = 0; line < 7; ++line) enter(table.tableau(line), 'l', line);
    if (listed != 52) return Fail("the lists hold " + std::to_string(listed) + " names");
    if (count !=
        static_cast<std::size_t>(std::count_if(objects.begin(), objects.end(), [](auto* o) { return o; })))
      return;  // reported above

    for (std::size_t n = 0; n < 52; ++n) {
      const At at = where[n];
      const engine::GameObject* o = objects[n];
      if (!o) {
        if (at.kind != 'b' && !table.isMoving)
          return Fail(AllNames()[n] + " is on the table without an object");
        continue;
      }
      const KlondikeCard& c = *o->GetComponent<KlondikeCard>();
      const Names& list = at.kind == 'w'   ? table.waste()
                          : at.kind == 's' ? table.foundation(marks[at.pile])
                          : at.kind == 'l' ? table.tableau(at.pile)
                                           : table.stock();
      const auto state = [&] {
        std::ostringstream text;
        text << o->name() << " (place " << c.place << ", front " << c.front << ", last " << c.last
             << ", parent " << (o->parent() ? o->parent()->name() : "none") << ")";
        return text.str();
      };
      switch (at.kind) {
        case 'b':
          return Fail(state() + " lies in the stock but has an object");
        case 'w':
          if (c.place != "deck" || !c.front || c.last != (at.index == 0))
            return Fail(state() + " on the waste");
          if (!table.isMoving && o->parent() != deck) return Fail(state() + " on the waste");
          break;
        case 's':
          if (c.place != "suit" || !c.front || c.last != (at.index + 1 == list.size()))
            return Fail(state() + " on a foundation");
          if (!table.isMoving && o->parent() != suits[at.pile]) return Fail(state() + " on a foundation");
          break;
        case 'l': {
          if (c.place != "line" || c.last != (at.index + 1 == list.size()))
            return Fail(state() + " on a line");
          if (at.index + 1 == list.size() && !c.front) return Fail(state() + " tops its line face down");
          if (c.front && at.index + 1 < list.size())
            if (const engine::GameObject* above = object(list[at.index + 1]);
                above && !above->GetComponent<KlondikeCard>()->front)
              return Fail(state() + " is face up under a face-down card");
          if (!table.isMoving) {
            const engine::GameObject* below = at.index > 0 ? object(list[at.index - 1]) : nullptr;
            if (o->parent() != lines[at.pile] && (!below || o->parent() != below))
              return Fail(state() + " hangs wrong");
          }
          break;
        }
        default:
          return Fail(o->name() + " has an object but is in no list");
      }
    }

    // Once nothing flies, shakes or follows the finger, every card lies at its place.
    if (table.isMoving) return;
    for (const engine::GameObject* o : objects)
      if (const KlondikeCard* c = o ? o->GetComponent<KlondikeCard>() : nullptr;
          c && (c->isDragging || c->shaking()))
        return;
    if (const std::string off = Misplaced(t); !off.empty()) Fail(off);
  }

  Table t;
  Draw rng;
  Global::eMode mode;
  bool assisted = false;
  bool hintWasShown = false;
  std::vector<engine::Button*> buttons;
  Klondike* klondike = nullptr;
  engine::GameObject* deck = nullptr;
  engine::GameObject* suits[4] = {};
  engine::GameObject* lines[7] = {};
  bool wasFinished = false;
};

}  // namespace

TEST(KlondikeRandomPlay, TheTableHoldsTogetherInEasy) {
  RandomPlay play(Global::eMode::EASY, 77);
  play.Run(2000);
  ::testing::Test::RecordProperty("frames", std::to_string(play.frames));
  EXPECT_GE(play.finishes, 1);
  EXPECT_GE(play.moves, 100);
  EXPECT_GE(play.restartsWhileBusy, 1) << "a restart during a deal or a flight";
  EXPECT_GE(play.restartsInFinish, 1);
  EXPECT_GE(play.gesturesDuringShakes, 10) << "taps that shake, and gestures before the shake ends";
}

TEST(KlondikeRandomPlay, TheTableHoldsTogetherInHard) {
  RandomPlay play(Global::eMode::HARD, 23);
  play.Run(1300);
  ::testing::Test::RecordProperty("frames", std::to_string(play.frames));
  EXPECT_GE(play.finishes, 1);
  EXPECT_GE(play.moves, 100);
  EXPECT_GE(play.restartsWhileBusy, 1) << "a restart during a deal or a flight";
}

// The same play with undo and hint pressed at random moments among the gestures.
TEST(KlondikeRandomPlay, UndoAndHintsKeepTheTableTogetherInEasy) {
  RandomPlay play(Global::eMode::EASY, 91, true);
  play.Run(2000);
  ::testing::Test::RecordProperty("frames", std::to_string(play.frames));
  EXPECT_GE(play.finishes, 1);
  EXPECT_GE(play.undos, 100);
  EXPECT_GE(play.undosWhileBusy, 10) << "undo pressed while cards fly or a game finishes";
  EXPECT_GE(play.hintsAnswered, 10);
}

TEST(KlondikeRandomPlay, UndoAndHintsKeepTheTableTogetherInHard) {
  RandomPlay play(Global::eMode::HARD, 57, true);
  play.Run(1500);
  ::testing::Test::RecordProperty("frames", std::to_string(play.frames));
  EXPECT_GE(play.undos, 80);
  EXPECT_GE(play.undosWhileBusy, 10) << "undo pressed while cards fly or a game finishes";
  EXPECT_GE(play.hintsAnswered, 10);
}
