/*
 * Runs a FreeCell table: model_ holds the position, session_ the recorded steps and the clock, and
 * the card objects only picture model_. A player's move goes through Play, which changes the
 * model, lets cards go home, records the whole step and has LayOut move the objects; undo and redo
 * change the model and call LayOut too. Start sets ready_ once the needed objects are found, and
 * play is refused before that. A restart, made or taken back, raises generation_, which ends flows
 * still waiting for the old deal. Update drives the clock, the hint search and the counters.
 */
#include "freecell/FreeCell.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <set>

#include "async/TweenAwaiter.h"
#include "cards/Banner.h"
#include "cards/Continuation.h"
#include "cards/Deck.h"
#include "cards/Table.h"
#include "cards/TableStatus.h"
#include "freecell/FreeCellCard.h"
#include "platform/Components.h"
#include "platform/Registry.h"
#include "platform/World.h"
#include "shell/Audio.h"
#include "shell/Global.h"
#include "shell/Keeper.h"

using cards::Log;
using cards::Require;
using cards::RequireObject;
namespace rules = freecell::model;
using rules::Spot;

namespace {

// Seconds a card flies to its place. LayOut also uses it as the delay of the first automatic move,
// so that card leaves when the player's own has landed.
constexpr float kFlight = 0.1f;
// A card that goes home by itself leaves this long after the one before it.
constexpr float kHomeStagger = 0.06f;
// How long a lit hint stays, on the clock of world().time().
constexpr double kHintSeconds = 1.0;
// Positions the hint searches a frame: about a millisecond and a half.
constexpr std::uint64_t kHintSlice = 2000;
constexpr const char* kActionJoint = " + ";
// The drag shadow's size about one card, as the scene draws it.
constexpr float kShadowW = 102, kShadowH = 137;

// The number that follows the prefix, when it is the whole rest of the name and lies from 0 to
// count - 1. With the prefix "Line" and a count of 8, "Line3" gives 3, while "Line", "Line3x" and
// "Line8" give none.
std::optional<int> NumberAfter(const std::string& name, std::string_view prefix, int count) {
  if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  int n = -1;
  const char* begin = name.data() + prefix.size();
  const char* end = name.data() + name.size();
  const auto [at, error] = std::from_chars(begin, end, n);
  // from_chars stops at the first character that is no digit and calls that a success, so the test
  // against the end is what refuses trailing text. It also reads a minus sign, hence the test for
  // a negative number.
  if (error != std::errc() || at != end || n < 0 || n >= count) return std::nullopt;
  return n;
}

engine::GameObject* ChildOf(engine::GameObject* parent, const char* name, const engine::Component& table) {
  engine::GameObject* o = parent ? parent->FindChild(name) : nullptr;
  if (!o) Log(table, std::string("the scene has no '") + name + "'; the table goes on without it");
  return o;
}

}  // namespace

// --- set-up ---

bool FreeCell::AutoMoveHome() { return shell::Keeper::GetSettings().autoMoveHome; }

// Sets up in two stages. Without the camera, the template, the slots or the clear dialog it
// returns with ready_ still false, and no game starts; the objects looked up after those are
// optional, and the code that uses them tests for null.
void FreeCell::Start() {
  if (!Require(*this, world().mainCamera(), "camera")) return;
  fit_.Refit(world());
  const bool hard = Global::Mode() == Global::eMode::HARD;
  difficulty_ = hard ? rules::Difficulty::Hard : rules::Difficulty::Easy;
  cardback = cards::GetSprite(*this, "cardback", hard ? "hard" : "easy");

  engine::GameObject* tmpl =
      Require(*this, world().LoadTemplate("FreeCellCard"), "card template 'FreeCellCard'");
  if (!tmpl) return;
  // MakeCard gives null for an instance without the card component, so an unfit template would
  // fail card by card. It is refused here once, with a single line.
  if (!tmpl->GetComponent<FreeCellCard>() || !tmpl->GetComponent<engine::SpriteRenderer>()) {
    Require(*this, nullptr, "card template with a SpriteRenderer and a FreeCellCard");
    return;
  }
  card = tmpl;
  for (int k = 0; k < rules::kLines; ++k) {
    engine::GameObject* o = RequireObject(*this, "MainCanvas/Wrapper/Line/Line" + std::to_string(k));
    if (!o) return;
    line[static_cast<std::size_t>(k)] = o;
  }
  // The scene must hold all kMaxCells cell objects for both difficulties, even those that are then
  // switched off.
  for (int k = 0; k < rules::kMaxCells; ++k) {
    engine::GameObject* o = RequireObject(*this, "MainCanvas/Wrapper/Cells/Cell" + std::to_string(k));
    if (!o) return;
    // HARD plays with the first two cells only.
    o->SetActive(k < rules::CellCount(difficulty_));
    cell[static_cast<std::size_t>(k)] = o;
  }
  for (int m = 0; m < rules::kSuits; ++m) {
    const std::string name =
        "MainCanvas/Wrapper/Suit/Suit" + std::string(cards::kSuitNames[static_cast<std::size_t>(m)]);
    engine::GameObject* o = RequireObject(*this, name);
    if (!o) return;
    suit[static_cast<std::size_t>(m)] = o;
  }
  engine::GameObject* dialog = cards::RequireClearDialog(*this);
  if (!dialog) return;
  modal = dialog;

  // What answers the player; the table plays on without any of them.
  engine::GameObject* canvas = world().Find("MainCanvas");
  undoButton = ChildOf(canvas, "UndoButton", *this);
  redoButton = ChildOf(canvas, "RedoButton", *this);
  hintButton = ChildOf(canvas, "HintButton", *this);
  // The hint's frames are roots of the scene that wait inactive.
  for (engine::GameObject* root : world().roots()) {
    if (root->name() == "HintCard") hintCard = root;
    if (root->name() == "HintTarget") hintTarget = root;
    if (root->name() == "KeyCursor") cursorRing_ = root;
    if (root->name() == "KeyPicked") pickedRing_ = root;
    if (root->name() == "DragShadow") dragShadow_ = root;
    if (root->name() == "DropTarget") dropTarget_ = root;
  }
  // Only the hint's two frames are reported when missing. The key rings, the drag shadow and the
  // drop frame are optional without a word.
  if (!hintCard || !hintTarget)
    Log(*this, "the scene has no 'HintCard' or 'HintTarget'; the hint lights nothing");
  if (auto* row = world().FindObjectOfType<cards::TableStatus>()) status_ = &row->gameObject();
  else Log(*this, "the scene has no TableStatus; moves and time are not shown");
  if (auto* b = world().FindObjectOfType<cards::Banner>()) banner_ = &b->gameObject();
  else Log(*this, "the scene has no Banner; the table does not say when no win is left");

  // A very long game is kept without the loops that came back to a position it had reached.
  session_.CutLoopsWith([this](const std::vector<Step>& steps) {
    // One hash for each position: the dealt one, then one after each step with its automatic
    // moves, so n steps give n + 1 entries and equal positions give equal entries. The replay runs
    // on a copy and leaves model_ alone.
    std::vector<std::uint64_t> at{std::hash<std::string>{}(dealt_.Text())};
    rules::State s = dealt_;
    for (const Step& step : steps) {
      s.Apply(step.move);
      for (const rules::Move& m : step.automatic) s.Apply(m);
      at.push_back(std::hash<std::string>{}(s.Text()));
    }
    return at;
  });
  ready_ = true;
  if (Resume()) return;
  Deal();
}

engine::GameObject* FreeCell::FindCard(const std::string& name) const {
  return cards::FindCard<FreeCellCard>(world(), name);
}

// --- the deal ---

void FreeCell::DealRules(std::uint64_t number) {
  model_ = rules::State::Classic(static_cast<std::uint32_t>(number), difficulty_);
  // An ace or a two dealt on top goes home with the deal.
  if (AutoMoveHome())
    while (const std::optional<rules::Move> m = model_.AutoMove()) model_.Apply(*m);
  // Taken after the cards that went home with the deal. Those moves belong to no step, so Undo
  // cannot take them back, and a replay of the steps has to start from this position.
  dealt_ = model_;
}

// Starts a new game. The model is dealt before the objects are made, since they are made from its
// lines; dealing_ is set before the flights start and keeps the player's hands off until EndDeal
// clears it.
void FreeCell::Deal() {
  won_ = false;
  HideDrag();
  HideHint();
  HideBanner();
  DealRules(session_.NewDeal());
  // The old cards go before new ones of the same names are made, because LayOut looks its cards up
  // by name.
  cards::DestroyCards<FreeCellCard>(world());
  // The cards come face up from the top of the table, one after another, to their lines.
  dealing_ = true;
  const engine::Vec3 from = SlotAt(suit[0]) + engine::Vec3{0, 200, 0};
  for (int k = 0; k < rules::kLines; ++k)
    for (const rules::Card c : model_.lines[static_cast<std::size_t>(k)])
      if (engine::GameObject* area = line[static_cast<std::size_t>(k)].get())
        if (auto* made =
                cards::MakeCard<FreeCellCard>(*this, card, c.Name(), from, *area->parent(), cardback))
          made->front = true;
  // Every card in a line waits at the starting point by now and flies from there. A card that went
  // home with the deal has no object yet; LayOut makes it right on its pile, without a flight.
  LayOut(true);
  // The flights leave 0.012 s apart in the order LayOut started them: with 52 of them the last one
  // waits 51 × 0.012 = 0.612 s.
  for (std::size_t i = 0; i < flights_.size(); ++i) flights_[i].SetDelay(0.012f * static_cast<float>(i));
  if (Audio* audio = Sound()) audio->playCardMoveSound();
  EndDeal();
}

// Looks every 50 ms whether the flights have landed, then opens the table to the player and tells
// the session. If generation_ has changed in the meantime it ends without touching dealing_, which
// then belongs to a newer game.
engine::Flow FreeCell::EndDeal() {
  const unsigned deal = generation_;
  while (flying()) {
    co_await world().Delay(50);
    if (deal != generation_) co_return;
  }
  dealing_ = false;
  session_.Dealt();
}

// --- the player's moves ---

bool FreeCell::busy() const { return dealing_ || flying(); }

bool FreeCell::flying() const {
  return std::any_of(flights_.begin(), flights_.end(), [](const engine::Tween& t) { return t.IsActive(); });
}

// Answers whether the player may lift this card now. It asks only about the card and those on top
// of it; whether they may go anywhere is asked of the model later, by DropMove or Tap.
bool FreeCell::CanPickUp(const std::string& name) const {
  if (!ready_ || won_ || busy()) return false;
  const engine::GameObject* dialog = modal.get();
  if (dialog && dialog->activeSelf()) return false;
  const std::optional<rules::Card> c = rules::Card::FromName(name);
  const std::optional<rules::State::Pick> at = c ? model_.Find(*c) : std::nullopt;
  if (!at) return false;
  // A card in a cell lies alone and can go. In a line, count is the number of cards from this one
  // to the top, and they must all belong to the ordered run there: with a run of 4, a card with a
  // count of 3 can be lifted and one with a count of 5 cannot.
  return at->spot == Spot::Cell || at->count <= model_.OrderedRun(at->index);
}

// The names of the cards that move with this one, itself first and the top card last. In a line of
// 7 with a count of 3 these are the cards at 4, 5 and 6. Empty when the model does not find the
// card in a line or a cell.
FreeCell::CardList FreeCell::RunFrom(const std::string& name) const {
  CardList run;
  const std::optional<rules::Card> c = rules::Card::FromName(name);
  const std::optional<rules::State::Pick> at = c ? model_.Find(*c) : std::nullopt;
  if (!at) return run;
  if (at->spot == Spot::Cell) return {name};
  const auto& l = model_.lines[static_cast<std::size_t>(at->index)];
  for (std::size_t i = l.size() - static_cast<std::size_t>(at->count); i < l.size(); ++i)
    run.push_back(l[i].Name());
  return run;
}

// Goes through the hits in their order and returns the first move the rules allow, so an earlier
// hit wins, and one that allows no move does not hide those after it.
std::optional<rules::Move> FreeCell::DropMove(const std::string& name, const std::vector<Hit>& hits) const {
  const std::optional<rules::Card> c = rules::Card::FromName(name);
  if (!c || !CanPickUp(name)) return std::nullopt;
  const CardList run = RunFrom(name);
  for (const Hit& hit : hits) {
    std::optional<rules::Move> m;
    if (hit.tag == "Card") {
      // The lifted cards can be among the hits themselves and are no target.
      if (std::find(run.begin(), run.end(), hit.name) != run.end()) continue;
      const std::optional<rules::Card> under = rules::Card::FromName(hit.name);
      const std::optional<rules::State::Pick> at = under ? model_.Find(*under) : std::nullopt;
      // A card in a line stands for the whole line, however deep it lies. One that the model does
      // not find in a line or a cell is taken as lying at home and stands for its suit's pile, if
      // that is the held card's suit. A card in a cell gives no move.
      if (at && at->spot == Spot::Line) m = model_.MoveTo(*c, Spot::Line, at->index);
      else if (under && !at && under->Suit() == c->Suit()) m = model_.MoveTo(*c, Spot::Foundation, c->Suit());
    } else if (hit.tag == "Line") {
      if (const auto n = NumberAfter(hit.name, "Line", rules::kLines)) m = model_.MoveTo(*c, Spot::Line, *n);
    } else if (hit.tag == "Cell") {
      // The bound is this game's own cell count, so a cell that the difficulty leaves out gives no
      // move.
      if (const auto n = NumberAfter(hit.name, "Cell", model_.cellCount))
        m = model_.MoveTo(*c, Spot::Cell, *n);
    } else if (hit.tag == "Suit") {
      if (hit.name == "Suit" + std::string(cards::kSuitNames[static_cast<std::size_t>(c->Suit())]))
        m = model_.MoveTo(*c, Spot::Foundation, c->Suit());
    }
    if (m) return m;
  }
  return std::nullopt;
}

// Plays the move the model picks for a tapped card. A card that may be lifted but has nowhere to
// go shakes with the error sound; one that may not be lifted now, as while cards fly, is passed
// over silently.
void FreeCell::Tap(const std::string& name) {
  if (!CanPickUp(name)) return;
  const std::optional<rules::Card> c = rules::Card::FromName(name);
  if (const std::optional<rules::Move> m = c ? model_.TapMove(*c) : std::nullopt) {
    Play(*m);
    return;
  }
  if (Audio* audio = Sound()) audio->playErrorSound();
  if (engine::GameObject* o = FindCard(name)) o->GetComponent<FreeCellCard>()->Shake();
}

// The way of a player's move through the table. The move and the cards that go home after it make
// one step, so a single Undo takes all of them back. The caller passes a move that fits the
// current position; it is applied without another test.
void FreeCell::Play(const rules::Move& m) {
  if (!ready_ || won_) return;
  LandFlights();
  model_.Apply(m);
  Step step{m, PlayAutomatic()};
  // Won is asked after the automatic moves, so a game that ends with cards going home by
  // themselves counts as won with this step.
  session_.Recorded(step, ActionText(step), model_.Won());
  // The search, if one runs, started from the position before this move, and its answer would no
  // longer fit.
  hint_.reset();
  HideHint();
  HideBanner();
  if (Audio* audio = Sound()) audio->playCardMoveSound();
  LayOut(true, step.automatic);
  // Comes after LayOut, because it waits for the flights that LayOut has just started.
  CheckClear();
}

// Applies the moves that follow a player's move and returns them in the order they were played,
// which Undo needs to take them back from the end. The first part follows the player's setting;
// the finish, once every line is ordered, does not ask for it.
std::vector<rules::Move> FreeCell::PlayAutomatic() {
  std::vector<rules::Move> played;
  const auto home = [&](const rules::Move& m) {
    model_.Apply(m);
    played.push_back(m);
  };
  if (AutoMoveHome())
    while (const std::optional<rules::Move> m = model_.AutoMove()) home(*m);
  // Every line in order: nothing is left to play, and the rest flies home.
  const bool ordered = std::all_of(model_.lines.begin(), model_.lines.end(), [&](const auto& l) {
    // The distance from the first line's address gives the line's index. A line is in order when
    // its ordered run is as long as the line itself.
    return model_.OrderedRun(static_cast<int>(&l - model_.lines.data())) == static_cast<int>(l.size());
  });
  if (!ordered || model_.Won()) return played;
  // Plays one card a round and then looks again from the first line, since a card that went home
  // may have made room for one already passed over. The cells are looked at only when no line has
  // a card to give, and a round that finds nothing ends the loop.
  for (bool any = true; any;) {
    any = false;
    for (int i = 0; i < rules::kLines && !any; ++i)
      if (const auto c = model_.Top(Spot::Line, i); c && model_.GoesHome(*c)) {
        // GoesHome has just agreed for this card and position, which is what lets the result be
        // used without a test.
        rules::Move m = *model_.MoveTo(*c, Spot::Foundation, c->Suit());
        m.automatic = true;
        home(m);
        any = true;
      }
    for (int i = 0; i < model_.cellCount && !any; ++i)
      if (const auto c = model_.Top(Spot::Cell, i); c && model_.GoesHome(*c)) {
        rules::Move m = *model_.MoveTo(*c, Spot::Foundation, c->Suit());
        m.automatic = true;
        home(m);
        any = true;
      }
  }
  return played;
}

// --- the kept game: actions as text, undo, redo, resume ---

std::string FreeCell::ActionText(const Step& step) {
  // Writes the form that ParseAction splits again at the same joint, so the two must change
  // together.
  std::string text = step.move.Text();
  for (const rules::Move& m : step.automatic) text.append(kActionJoint).append(m.Text());
  return text;
}

// Turns a kept action back into a step and plays it on model_ as it reads, because each part is
// parsed against the position the part before it left. A part that does not fit ends it with none;
// the parts before it stay applied.
std::optional<FreeCell::Step> FreeCell::ParseAction(const std::string& text) {
  // "H8 on line 3 + SA home + S2 home": the player's move, then what went home after it, as
  // it went then whatever the setting is now.
  std::vector<std::string> parts;
  for (std::size_t at = 0;;) {
    const std::size_t joint = text.find(kActionJoint, at);
    parts.push_back(text.substr(at, joint == std::string::npos ? std::string::npos : joint - at));
    if (joint == std::string::npos) break;
    at = joint + std::string_view(kActionJoint).size();
  }
  Step step;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::optional<rules::Move> m = rules::ParseMove(model_, parts[i]);
    // Only the first part may be any kind of move; those after it must be moves home.
    if (!m || (i > 0 && m->to != Spot::Foundation)) return std::nullopt;
    m->automatic = i > 0;
    model_.Apply(*m);
    if (i == 0) step.move = *m;
    else step.automatic.push_back(*m);
  }
  return step;
}

// Gives the session what it needs to rebuild a kept game: one function deals a number, one plays
// an action's text, one tells whether the game is won. On success the cards are made anew in their
// places without flights; on false Start deals a new game.
bool FreeCell::Resume() {
  const auto deal = [this](std::uint64_t number) {
    // Refused before the deal, which narrows the number to 32 bits.
    if (number < rules::kFirstDeal || number > rules::kLastDeal) return false;
    DealRules(number);
    return true;
  };
  const auto play = [this](const std::string& action) { return ParseAction(action); };
  if (!session_.Resume(deal, play, [this] { return model_.Won(); })) return false;
  cards::DestroyCards<FreeCellCard>(world());
  LayOut(false);
  return true;
}

// With no move made there may still be something to undo: the restart itself, which brings the
// earlier game back.
bool FreeCell::CanUndo() const {
  const engine::GameObject* dialog = modal.get();
  return ready_ && !won_ && !busy() && (session_.moves() > 0 || session_.canTakeBackRestart()) &&
         !(dialog && dialog->activeSelf());
}

bool FreeCell::CanRedo() const {
  const engine::GameObject* dialog = modal.get();
  return ready_ && !won_ && !busy() && session_.canRedo() && !(dialog && dialog->activeSelf());
}

void FreeCell::OnPressUndoButton() {
  if (!CanUndo()) return;
  if (session_.moves() == 0) {
    BringBackRestarted();
    return;
  }
  const Step step = *session_.Undo();
  // The last card that went home comes off first. After SA and S2 went home S2 has to leave the
  // pile before SA, and the player's own move, made before both, is reverted last.
  for (auto m = step.automatic.rbegin(); m != step.automatic.rend(); ++m) model_.Revert(*m);
  model_.Revert(step.move);
  hint_.reset();
  HideHint();
  HideBanner();
  if (Audio* audio = Sound()) audio->playCardMoveSound();
  LayOut(true);
}

// Returns to the game that a restart set by. The session switches back first, so the deal number
// and the steps read below are that game's; the position is then dealt again and its steps are
// played through without flights.
void FreeCell::BringBackRestarted() {
  if (!session_.TakeBackRestart()) return;
  // Every flow of the new deal ends at its next step.
  ++generation_;
  // An EndDeal that still waits would stop at the changed generation_ without clearing this, so it
  // is cleared here.
  dealing_ = false;
  won_ = false;
  LandFlights();
  hint_.reset();
  HideHint();
  HideBanner();
  DealRules(session_.dealNumber());
  for (const Step& step : session_.steps()) {
    model_.Apply(step.move);
    for (const rules::Move& m : step.automatic) model_.Apply(m);
  }
  if (Audio* audio = Sound()) audio->playCardMoveSound();
  LayOut(false);
}

void FreeCell::OnPressRedoButton() {
  if (!CanRedo()) return;
  // The step comes back as it was made, with the cards that went home after it.
  const std::optional<Step> step = session_.Redo(false);
  if (!step) return;
  model_.Apply(step->move);
  for (const rules::Move& m : step->automatic) model_.Apply(m);
  hint_.reset();
  HideHint();
  if (Audio* audio = Sound()) audio->playCardMoveSound();
  // Passing the automatic moves on makes their cards leave one after another, as they did when the
  // step was first played.
  LayOut(true, step->automatic);
  CheckClear();
}

// --- laying the table out as the rules hold it ---

engine::Vec3 FreeCell::SlotAt(const engine::ObjectRef& slot) const {
  const engine::GameObject* o = slot.get();
  // A slot that has gone counts as the origin, so the layout goes on.
  return o ? o->position() : engine::Vec3{};
}

float FreeCell::LineStep(int k) const {
  // A long line closes up so that its top card stays clear of the status row.
  const int n = static_cast<int>(model_.lines[static_cast<std::size_t>(k)].size());
  // The slot's position is the centre of the line's first card, so half a card's height leads to
  // its upper edge. The room for the line runs from there down to the floor.
  const float top = SlotAt(line[static_cast<std::size_t>(k)]).y + fan_.cardHeight / 2;
  return fan_.Fit(0, n, top - cards::LineFloor(world(), status_.get())).faceUp;
}

// Ends the flights under way. The list is emptied before the first tween is ended, so whatever
// that sets off finds no old flight in it and may add new ones without disturbing this loop.
void FreeCell::LandFlights() {
  const std::vector<engine::Tween> flights = std::move(flights_);
  flights_.clear();
  for (engine::Tween t : flights)
    if (t.IsActive()) t.Kill(true);
}

// Makes the card objects match model_: it finds or makes an object for each card the model holds,
// puts or flies it to its spot, and destroys the card objects left over. It may be called after
// any change of the model. The automatic moves passed in only delay their cards' flights.
void FreeCell::LayOut(bool fly, const std::vector<rules::Move>& automatic) {
  LandFlights();
  std::set<std::string> placed;
  const auto place = [&](rules::Card c, engine::Vec3 spot, float delay) {
    const std::string name = c.Name();
    engine::GameObject* o = FindCard(name);
    FreeCellCard* fc = o ? o->GetComponent<FreeCellCard>() : nullptr;
    if (!fc) {
      // A missing card is made at its spot and so appears there without a flight. The first line
      // serves only to find the parent that the cards share.
      engine::GameObject* area = line[0].get();
      fc = area ? cards::MakeCard<FreeCellCard>(*this, card, name, spot, *area->parent(), cardback) : nullptr;
      if (!fc) return;
      o = &fc->gameObject();
    }
    fc->front = true;
    // Done before the position is read, so that a shake does not go on against the new placing.
    fc->StopShake();
    placed.insert(name);
    const engine::Vec3 at = o->position();
    // Only x and y count: a card that moves 0.2 in each, 0.4 together, is set down directly, and
    // so is one that changes its depth alone.
    if (fly && std::abs(at.x - spot.x) + std::abs(at.y - spot.y) > 0.5f) {
      // It flies in front of everything and lands at its own depth.
      o->SetPosition({at.x, at.y, spot.z - 2.0f});
      engine::Tween t = world().tweens().Move(*o, spot, kFlight);
      if (delay > 0) t.SetDelay(delay);
      flights_.push_back(t);
    } else {
      o->SetPosition(spot);
    }
  };
  for (int k = 0; k < rules::kLines; ++k) {
    const engine::Vec3 p = SlotAt(line[static_cast<std::size_t>(k)]);
    const float step = LineStep(k);
    const auto& cardsOf = model_.lines[static_cast<std::size_t>(k)];
    // Card d lies d steps below the slot and d + 1 depths in front of it. With a step of 20 the
    // third card, d = 2, lies 40 lower and 3 × cardZ nearer, so it covers those before it.
    for (std::size_t d = 0; d < cardsOf.size(); ++d)
      place(cardsOf[d], {p.x, p.y - step * static_cast<float>(d), p.z - cardZ * static_cast<float>(d + 1)},
            0);
  }
  for (int i = 0; i < model_.cellCount; ++i)
    if (const auto c = model_.cells[static_cast<std::size_t>(i)])
      place(*c, SlotAt(cell[static_cast<std::size_t>(i)]) - engine::Vec3{0, 0, cardZ}, 0);
  for (int m = 0; m < rules::kSuits; ++m) {
    const engine::Vec3 p = SlotAt(suit[static_cast<std::size_t>(m)]);
    // The model keeps only the highest rank on each pile, so the cards are counted up from the
    // ace. The lower ones keep their objects too, each a little nearer than the one below.
    for (int rank = 1; rank <= model_.foundations[static_cast<std::size_t>(m)]; ++rank) {
      const rules::Card c(m, rank);
      // The cards that just went home by themselves leave one after another.
      const auto at =
          std::find_if(automatic.begin(), automatic.end(), [&](const rules::Move& a) { return a.card == c; });
      // The card's place in the automatic moves sets its delay: the third one, at index 2, waits
      // 0.1 + 2 × 0.06 = 0.22 s. Cards that did not go home in this step wait for nothing.
      const float delay =
          at == automatic.end() ? 0 : kFlight + kHomeStagger * static_cast<float>(at - automatic.begin());
      place(c, {p.x, p.y, p.z - cardZ * static_cast<float>(rank)}, delay);
    }
  }
  // Has to come last, when `placed` names every card of the position.
  cards::DestroyCards<FreeCellCard>(
      world(), [&placed](const FreeCellCard& c) { return !placed.count(c.gameObject().name()); });
}

// --- the win, the restart ---

engine::Flow FreeCell::CheckClear() {
  if (!ready_ || won_ || !model_.Won()) co_return;
  // Set before the first wait, so that a second call returns above and the player can do nothing
  // more while the last cards fly.
  won_ = true;
  const unsigned deal = generation_;
  HideHint();
  HideBanner();
  // The win is counted before the wait, so a restart that ends this flow while the cards fly does
  // not take it away.
  const shell::RecordNews news = session_.Won();
  // The cards fly home first, as they go.
  while (flying()) {
    co_await world().Delay(50);
    if (deal != generation_) co_return;
  }
  if (Audio* audio = Sound()) audio->playGameClearSound();
  const cards::ClearReport report{moves(), session_.seconds(), news.bestTime, news.fewestMoves,
                                  news.bestStreak};
  // Without the dialog there is no growth to await, and the flow simply ends; the win is counted
  // all the same.
  if (const auto popUp = cards::PopUpClearDialog(*this, modal, report)) co_await *popUp;
}

void FreeCell::OnPressRestartBottomButton() {
  if (Audio* audio = Sound()) audio->playButtonSound();
  AskRestart();
}

void FreeCell::OnPressRestartModalButton() {
  // Switched off before the restart is asked for, because lifting cards, undo, redo and the hint
  // are refused while the dialog is active.
  if (engine::GameObject* dialog = modal.get()) dialog->SetActive(false);
  OnPressRestartBottomButton();
}

void FreeCell::OnPressReplayDealButton() {
  if (!ready_) return;
  if (engine::GameObject* dialog = modal.get()) dialog->SetActive(false);
  if (Audio* audio = Sound()) audio->playButtonSound();
  // The session must know this before the restart runs, since Deal asks it for the number only
  // then.
  session_.ReplayDeal();
  AskRestart();
}

void FreeCell::AskRestart() {
  // The ad covers the table: its time is not played.
  session_.clock().Hold(cards::PlayClock::Pause::Interstitial);
  cards::RestartAfterInterstitial(*this, [this] { Restart(); });
}

void FreeCell::Restart() {
  if (!ready_) return;
  // A game with actions is set by, not yet given up: Undo on the new deal brings it back. A
  // won one is counted already.
  session_.SetByForRestart();
  // Raised before Deal, so that flows waiting for the old game stop at their next look, while the
  // EndDeal that Deal starts takes the new value as its own.
  ++generation_;
  LandFlights();
  hint_.reset();
  Deal();
}

void FreeCell::OnDestroy() {
  // A table whose set-up failed never began a game in the session and has none to leave.
  if (ready_) session_.LeaveTable();
}

// --- hint ---

bool FreeCell::CanHint() const {
  const engine::GameObject* dialog = modal.get();
  return ready_ && !won_ && !busy() && !(dialog && dialog->activeSelf());
}

void FreeCell::OnPressHintButton() {
  // A press while a search runs does nothing; the search goes on and its answer still comes.
  if (!CanHint() || hint_) return;
  if (Audio* audio = Sound()) audio->playButtonSound();
  HideHint();
  // Only sets the search up. Update gives it one slice a frame, so the table keeps moving, and
  // calls ShowAnswer when the search says it has ended.
  hint_ = std::make_unique<rules::Solver>(model_);
}

void FreeCell::ShowAnswer() {
  // The verdict and the move are copied out before the solver is let go, as they cannot be read
  // from it afterwards.
  const rules::Verdict verdict = hint_->verdict();
  std::optional<rules::Move> first;
  // Automatic moves are skipped, since the player does not make them; the hint points at the first
  // move of the player's own.
  for (const rules::Move& m : hint_->moves())
    if (!m.automatic) {
      first = m;
      break;
    }
  hint_.reset();
  if (verdict == rules::Verdict::NotWinnable) {
    // The verdict holds for the position now on the table, and an earlier one may still be
    // winnable. The banner is therefore told whether there is a move to undo, and gets the undo
    // and the restart as its two actions.
    if (auto* b = banner_ ? banner_->GetComponent<cards::Banner>() : nullptr)
      b->ShowNoWinLeft(
          session_.moves() > 0, [this] { OnPressUndoButton(); }, [this] { OnPressRestartBottomButton(); });
    return;
  }
  // Unknown: a move the rules allow, the likeliest first.
  if (!first) {
    const std::vector<rules::Move> legal = model_.LegalMoves();
    if (!legal.empty()) first = legal.front();
  }
  if (first) LightHint(*first);
}

// The object a move will come down on: the top card of a line or pile, or the slot itself when
// that is empty. It reads the present tops, so it must be asked before the move is applied.
engine::GameObject* FreeCell::Landing(const rules::Move& m) const {
  if (m.to == Spot::Line) {
    const auto& l = model_.lines[m.toIndex];
    return l.empty() ? line[m.toIndex].get() : FindCard(l.back().Name());
  }
  if (m.to == Spot::Cell) return cell[m.toIndex].get();
  const int top = model_.foundations[m.toIndex];
  return top ? FindCard(rules::Card(m.toIndex, top).Name()) : suit[m.toIndex].get();
}

void FreeCell::ShowDrag(const std::string& name, const std::optional<rules::Move>& move) {
  const engine::GameObject* held = FindCard(name);
  if (!held) return;
  const CardList run = RunFrom(name);
  const engine::GameObject* last = run.empty() ? nullptr : FindCard(run.back());
  const engine::Vec3 p = held->position();
  // The distance from the held card down to the last one of its run, 0 for a single card. Three
  // cards 20 apart give 40, so the shadow is 137 + 40 = 177 high and its centre moves down by a
  // further 20.
  const float span = last ? p.y - last->position().y : 0;
  if (engine::GameObject* shadow = dragShadow_.get()) {
    shadow->SetActive(true);
    // Just behind the lifted cards, a little below them: they hover over the table.
    shadow->SetPosition({p.x + 3, p.y - 8 - span / 2, p.z + cardZ / 2});
    if (auto* r = shadow->GetComponent<engine::SpriteRenderer>()) r->size = {kShadowW, kShadowH + span};
  }
  engine::GameObject* frame = dropTarget_.get();
  const engine::GameObject* target = move ? Landing(*move) : nullptr;
  if (!frame) return;
  // Over a place that takes no drop the frame is switched off, so it does not stay at the last
  // target.
  frame->SetActive(target != nullptr);
  // Over the pile and its card, behind the cards held.
  if (target) frame->SetPosition({target->position().x, target->position().y, p.z + cardZ / 4});
}

void FreeCell::HideDrag() {
  for (engine::ObjectRef* o : {&dragShadow_, &dropTarget_})
    if (engine::GameObject* g = o->get()) g->SetActive(false);
}

void FreeCell::LightHint(const rules::Move& m) {
  // Turns both frames off first, so one whose card or landing is not found stays dark and does not
  // keep its old place. It also clears the hint's name and time, which are set again below.
  HideHint();
  engine::GameObject* from = FindCard(m.card.Name());
  engine::GameObject* to = Landing(m);
  const auto light = [](engine::GameObject* frame, engine::GameObject* over) {
    if (!frame || !over) return;
    const engine::Vec3 p = over->position();
    frame->SetActive(true);
    frame->SetPosition({p.x, p.y, p.z - 0.005f});
  };
  light(hintCard.get(), from);
  light(hintTarget.get(), to);
  hinted_ = {m.card.Name(), m.Text()};
  hintUntil_ = world().time() + kHintSeconds;
}

// Takes down a hint that is lit. A search still under way is kept in hint_ and is not stopped
// here; callers that change the position reset it themselves.
void FreeCell::HideHint() {
  for (const engine::ObjectRef& frame : {hintCard, hintTarget})
    if (engine::GameObject* o = frame.get()) o->SetActive(false);
  hinted_.clear();
  // Zero means that no hint is lit. Update tests for this before it compares the time or asks to
  // be woken.
  hintUntil_ = 0;
}

void FreeCell::HideBanner() {
  if (auto* b = banner_ ? banner_->GetComponent<cards::Banner>() : nullptr) b->Hide();
}

// --- every frame ---

void FreeCell::ShowCounters() {
  if (auto* row = status_ ? status_->GetComponent<cards::TableStatus>() : nullptr) {
    row->Show(moves(), session_.seconds());
    row->ShowDeal(session_.dealNumber());
  }
  // The buttons follow the same tests that their presses make, so one that looks enabled is also
  // obeyed. This runs each frame and needs no notice when the game changes.
  if (engine::GameObject* b = undoButton.get()) cards::SetButtonEnabled(*b, CanUndo());
  if (engine::GameObject* b = redoButton.get()) cards::SetButtonEnabled(*b, CanRedo());
  if (engine::GameObject* b = hintButton.get()) cards::SetButtonEnabled(*b, CanHint());
}

void FreeCell::Update() {
  if (fit_.Refit(world())) {
    cards::DressFaces<FreeCellCard>(*this);
    // While the deal is still flying the layout is left alone, because LayOut would end its
    // flights at once.
    if (ready_ && !dealing_) {
      LayOut(false);
      // Comes after LayOut, which has put lifted cards back to their places in the model as well.
      for (FreeCellCard* c : world().FindObjectsOfType<FreeCellCard>()) c->Regrip();
    }
  }
  if (!ready_) return;
  const double now = world().time();
  session_.Update(now, engine::Application::onScreen());
  // Finished flights are dropped together once none is active, which keeps the list that flying()
  // walks short.
  if (!flying()) flights_.clear();
  if (hint_ && hint_->Step(kHintSlice)) ShowAnswer();
  if (hintUntil_ > 0 && now >= hintUntil_) HideHint();
  ShowCounters();
  // A touch or a click hides the key cursor and lets go of what it picked up, until the next key.
  if (cursor_.Touched(world().pointerPresses())) {
    picked_.reset();
    for (engine::ObjectRef* ring : {&cursorRing_, &pickedRing_})
      if (engine::GameObject* o = ring->get()) o->SetActive(false);
  }
  ShowKeys();
  // A window that sleeps while nothing moves wakes for these.
  world().WakeAt(now + session_.clock().untilNextSecond() + cards::PlayClock::kShownLate);
  // An unfinished search needs the next frame at once. If it ended in this frame ShowAnswer has
  // already reset hint_, and no wake-up is asked for.
  if (hint_) world().WakeAt(now);
  if (hintUntil_ > 0) world().WakeAt(hintUntil_);
}

// --- state dump ---

void FreeCell::Dump(engine::StateDump& d) {
  auto& f = d.Member("freecell");
  std::vector<CardList> lines;
  for (const auto& l : model_.lines) {
    lines.emplace_back();
    for (const rules::Card c : l) lines.back().push_back(c.Name());
  }
  f.Field("lineCard", lines);
  // An empty cell is written as an empty string, so that a card's place in the list stays its
  // cell's index.
  CardList cells;
  for (int i = 0; i < model_.cellCount; ++i)
    cells.push_back(
        model_.cells[static_cast<std::size_t>(i)] ? model_.cells[static_cast<std::size_t>(i)]->Name() : "");
  f.Field("cellCard", cells);
  std::vector<CardList> homes;
  for (int m = 0; m < rules::kSuits; ++m) {
    homes.emplace_back();
    for (int rank = 1; rank <= model_.foundations[static_cast<std::size_t>(m)]; ++rank)
      homes.back().push_back(rules::Card(m, rank).Name());
  }
  f.Field("suitCard", homes);
  f.Value("autoMoveHome", AutoMoveHome());
  f.Value("won", won_);
  auto& play = d.Member("freecellPlay");
  session_.Dump(play);
  play.Value("busy", busy());
  play.Value("undoAvailable", CanUndo());
  play.Value("redoAvailable", CanRedo());
  CardList hint = hinted_;
  play.Field("hintShown", hint);
  std::string cursor = cursor_.where(), picked = picked_ ? picked_->Name() : std::string();
  play.Field("cursor", cursor);
  play.Field("picked", picked);
}

namespace {
// The registry gets each method under the string beside it. A method can be renamed here freely,
// but a changed string changes the name it is reached by.
const engine::RegisterComponent<FreeCell> registerFreeCell{
    {"OnPressRestartBottomButton", &FreeCell::OnPressRestartBottomButton},
    {"OnPressRestartModalButton", &FreeCell::OnPressRestartModalButton},
    {"OnPressReplayDealButton", &FreeCell::OnPressReplayDealButton},
    {"OnPressUndoButton", &FreeCell::OnPressUndoButton},
    {"OnPressRedoButton", &FreeCell::OnPressRedoButton},
    {"OnPressHintButton", &FreeCell::OnPressHintButton},
};
}  // namespace
