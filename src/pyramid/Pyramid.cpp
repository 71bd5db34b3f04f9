#include "pyramid/Pyramid.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "async/TweenAwaiter.h"
#include "cards/Banner.h"
#include "cards/Continuation.h"
#include "cards/Deck.h"
#include "cards/HintLight.h"
#include "cards/Table.h"
#include "cards/TableStatus.h"
#include "platform/Components.h"
#include "platform/Registry.h"
#include "platform/World.h"
#include "pyramid/PyramidCard.h"
#include "shell/Audio.h"
#include "shell/Global.h"

using cards::Log;
using cards::Require;
using cards::RequireObject;
namespace rules = pyramid::model;

namespace {

constexpr double kHintSeconds = 1.0;
constexpr float kUndoFlight = 0.1f;
// A pyramid card that an undo brings back drops into its place from this far above it.
constexpr float kDropHeight = 140.0f;

template <class Cards>
Pyramid::CardList NamesOf(const Cards& cards) {
  Pyramid::CardList out;
  for (const auto& c : cards) out.push_back(c.Name());
  return out;
}

engine::GameObject* ChildOf(engine::GameObject* parent, const char* name, const engine::Component& table) {
  engine::GameObject* o = parent ? parent->FindChild(name) : nullptr;
  if (!o) Log(table, std::string("the scene has no '") + name + "'; the table goes on without it");
  return o;
}

void SetText(engine::GameObject* o, const std::string& text) {
  if (auto* t = o ? o->GetComponent<engine::Text>() : nullptr; t && t->text != text) t->text = text;
}

void SetInteractable(engine::GameObject* o, bool on) {
  if (o) cards::SetButtonEnabled(*o, on);
}

bool Erase(Pyramid::CardList& list, const std::string& name) {
  const auto at = std::find(list.begin(), list.end(), name);
  if (at == list.end()) return false;
  list.erase(at);
  return true;
}

}  // namespace

// --- set-up ---

Pyramid::Pyramid()
    : pyramidCard{&pyramidCard0, &pyramidCard1, &pyramidCard2, &pyramidCard3,
                  &pyramidCard4, &pyramidCard5, &pyramidCard6} {}

void Pyramid::Start() {
  engine::Camera* camera = Require(*this, world().mainCamera(), "camera");
  if (!camera) return;
  fit_.Refit(world());

  const bool hard = Global::Mode() == Global::eMode::HARD;
  difficulty_ = hard ? rules::Difficulty::Hard : rules::Difficulty::Easy;
  roundTimes = rules::RoundLimit(difficulty_);
  model_.roundTimes = roundTimes;
  cardback = cards::GetSprite(*this, "cardback", hard ? "hard" : "easy");

  engine::GameObject* tmpl =
      Require(*this, world().LoadTemplate("PyramidCard"), "card template 'PyramidCard'");
  if (!tmpl) return;
  engine::GameObject* tmplImage = tmpl->FindChild("Image");
  if (!tmpl->GetComponent<PyramidCard>() || !tmpl->GetComponent<engine::BoxCollider>() || !tmpl->rect() ||
      !tmplImage || !tmplImage->GetComponent<engine::Image>()) {
    Require(*this, nullptr,
            "card template with a UI rect, a BoxCollider, a PyramidCard and an 'Image' child");
    return;
  }
  tmplImage->GetComponent<engine::Image>()->sprite = cardback;
  card = tmpl;

  engine::GameObject* area = RequireObject(*this, "MainCanvas/Pyramid");
  engine::GameObject* stockArea = RequireObject(*this, "MainCanvas/Deck");
  engine::GameObject* wasteArea = RequireObject(*this, "MainCanvas/Trash");
  engine::GameObject* turn = RequireObject(*this, "MainCanvas/Deck/TurnButton");
  engine::GameObject* restack = RequireObject(*this, "MainCanvas/Deck/RestackButton");
  engine::GameObject* dialog = cards::RequireClearDialog(*this);
  if (!area || !stockArea || !wasteArea || !turn || !restack || !dialog) return;
  if (!area->rect()) {
    Require(*this, nullptr, "UI rect on 'MainCanvas/Pyramid'");
    return;
  }
  pyramid = area;
  deck = stockArea;
  trash = wasteArea;
  turnButton = turn;
  restackButton = restack;
  modal = dialog;
  if (auto* image = turn->GetComponent<engine::Image>()) image->sprite = cardback;
  else Log(*this, "'MainCanvas/Deck/TurnButton' has no Image; the stock shows no card back");

  // What answers the player; the table plays on without any of them.
  engine::GameObject* canvas = world().Find("MainCanvas");
  undoButton = ChildOf(canvas, "UndoButton", *this);
  redoButton = ChildOf(canvas, "RedoButton", *this);
  hintButton = ChildOf(canvas, "HintButton", *this);
  hintFrames = {ChildOf(canvas, "HintFirst", *this), ChildOf(canvas, "HintSecond", *this)};
  cursorRing_ = ChildOf(canvas, "KeyCursor", *this);
  stockCount = ChildOf(stockArea, "StockCount", *this);
  passesLeft = ChildOf(canvas, "PassesLeft", *this);
  if (auto* row = world().FindObjectOfType<cards::TableStatus>()) status_ = &row->gameObject();
  else Log(*this, "the scene has no TableStatus; moves and time are not shown");
  if (auto* banner = world().FindObjectOfType<cards::Banner>()) banner_ = &banner->gameObject();
  else Log(*this, "the scene has no Banner; the table does not say when the game is lost");

  session_.CutLoopsWith([this](const std::vector<rules::Move>& steps) {
    std::vector<std::uint64_t> at{dealt_.Hash()};
    rules::State s = dealt_;
    for (const rules::Move& m : steps) {
      s.Apply(m);
      s.selected.reset();
      at.push_back(s.Hash());
    }
    return at;
  });
  ready_ = true;
  if (Resume()) return;
  ClearTable();
  PlayCards();
}

engine::GameObject* Pyramid::FindCard(const std::string& name) const {
  return cards::FindCard<PyramidCard>(world(), name);
}

// --- shuffle and deal ---

engine::Flow Pyramid::PlayCards() {
  if (!ready_) co_return;
  const unsigned deal = generation_;
  won_ = false;
  HideHint();
  HideBanner();
  GenerateDeck(session_.NewDeal());
  co_await DealCard();
  if (deal != generation_) co_return;
  session_.Dealt();
  if (!model_.RestackShown())
    if (engine::GameObject* restack = restackButton.get()) restack->SetActive(false);
}

void Pyramid::GenerateDeck(std::uint64_t dealNumber) {
  deckCard = std::make_shared<CardList>(
      cards::ShuffledDeck(mark, number, dealNumber, [this](const std::string& line) { Log(*this, line); }));
}

bool Pyramid::DealLists() {
  const int count = static_cast<int>(pyramidCard.size());
  const CardList shuffled = *deckCard;
  for (int i = 0; i < count; ++i)
    for (int j = i; j < count; ++j) {
      pyramidCard[static_cast<std::size_t>(j)]->push_back(deckCard->back());
      deckCard->pop_back();
    }
  deckCardBack = deckCard;
  if (std::optional<rules::State> dealt = rules::State::Deal(shuffled, difficulty_)) {
    model_ = std::move(*dealt);
    dealt_ = model_;
    return true;
  }
  Log(*this, "the shuffled deck holds a name that is no card; the rules know no game");
  return false;
}

engine::Task<> Pyramid::DealCard() {
  const unsigned deal = generation_;
  const int count = static_cast<int>(pyramidCard.size());
  DealLists();

  engine::GameObject* area = pyramid.get();
  engine::GameObject* tmpl = card.get();
  if (!area || !tmpl) {
    Log(*this, "the pyramid area or the card template is gone; nothing is dealt");
    co_return;
  }
  dealing_ = true;
  // The cards go where the rows were dealt, even if the player takes some away meanwhile.
  std::array<CardList, kRows> layout;
  for (std::size_t k = 0; k < layout.size(); ++k) layout[k] = *pyramidCard[k];

  const engine::Vec3 position = area->position();
  float positionX = position.x;
  float positionY = area->localPosition().y + 0.5f * area->RectSize().y - 0.5f * tmpl->RectSize().y;
  float positionZ = position.z - cardZ;
  for (int k = 0; k < count; ++k) {
    for (const std::string& pc : layout[static_cast<std::size_t>(k)]) {
      co_await world().Delay(10);
      // A restart has replaced this deal: the new one owns the table now.
      if (deal != generation_) co_return;
      area = pyramid.get();
      if (!area) {
        Log(*this, "the pyramid area is gone; the deal stops");
        dealing_ = false;
        co_return;
      }
      if (cards::Holds(*pyramidCard[static_cast<std::size_t>(k)], pc))
        if (auto* c = cards::MakeCard<PyramidCard>(*this, card, pc, {positionX, positionY, positionZ}, *area,
                                                   cardback)) {
          c->place = "pyramid";
          c->front = FaceUpInRules(static_cast<std::size_t>(k), pc);  // the bottom row
          c->Bind();
        }
      positionX = positionX + pyramidCardOffsetX;
    }
    positionX = position.x + static_cast<float>(k + 1) * pyramidCardOffsetX * -0.5f;
    positionY = positionY - pyramidCardOffsetY;
    positionZ = positionZ - cardZ;
    if (Audio* audio = Sound()) audio->playCardMoveSound();
  }
  dealing_ = false;
}

// --- stock and waste ---

void Pyramid::OnPressTurnButton() {
  // The button shows while the stock holds a card.
  if (!ready_ || !model_.CanTurn()) return;
  // The press is taken: its sound comes first, whatever it goes on to do.
  if (Audio* audio = Sound()) audio->playCardTurnSound();
  // A card still flying to the waste lands at once and its turn ends first, so a quick
  // second press never leaves two cards beside the stock.
  if (turnFlight_.IsActive()) turnFlight_.Kill(true);
  LandUndoFlights();
  // That turn may have taken the last card of the stock: it stays beside the stock.
  if (!model_.CanTurn()) return;
  TurnDeckCard();
}

void Pyramid::LayWaste() {
  engine::GameObject* wasteArea = trash.get();
  if (!wasteArea) return;
  const float z = wasteArea->position().z;
  const std::size_t n = trashCard.size();
  for (std::size_t i = 0; i < n; ++i)
    if (engine::GameObject* o = FindCard(trashCard[i])) {
      engine::Vec3 p = o->position();
      p.z = z - cardZ * static_cast<float>(n - i);
      o->SetPosition(p);
    }
}

engine::Flow Pyramid::TurnDeckCard() {
  const unsigned deal = generation_;
  // One turn of the rules, carried out in its two steps: the card beside the stock flies to
  // the waste, and then the next card turns up.
  const std::optional<rules::Move> turnMove = model_.TurnMove();
  if (!turnMove) co_return;
  Recorded(*turnMove);
  if (turnMove->besideBefore) {
    if (Audio* audio = Sound()) audio->playCardMoveSound();
    const std::string f = deckCardFront.front();
    trashCard.insert(trashCard.begin(), f);
    deckCardFront.erase(deckCardFront.begin());
    model_.ApplyToWaste(*turnMove);
    engine::GameObject* wasteArea = trash.get();
    engine::GameObject* flying = FindCard(f);
    if (flying) flying->GetComponent<PyramidCard>()->place = "trash";
    else Log(*this, "the card beside the stock, " + f + ", has no object");
    if (flying && wasteArea) {
      const engine::Vec3 w = wasteArea->position();
      const engine::Vec3 target{w.x, w.y, w.z - cardZ * static_cast<float>(trashCard.size())};
      // It is the waste's top from the moment it leaves: it flies at the depth it lands at,
      // in front of every card already there.
      engine::Vec3 from = flying->position();
      from.z = target.z;
      flying->SetPosition(from);
      turnFlight_ = world().tweens().Move(*flying, target, 0.1f);
      co_await turnFlight_;
      if (deal != generation_) co_return;
      // A card taken from the waste meanwhile leaves the depths one step short.
      LayWaste();
    }
  }
  if (!model_.CanTurn()) co_return;
  engine::GameObject* stockArea = deck.get();
  if (!stockArea) co_return;
  const std::string s = deckCardBack->back();
  deckCardFront.insert(deckCardFront.begin(), s);
  deckCardBack->pop_back();
  model_.ApplyTurnUp(*turnMove);
  const engine::Vec3 p = stockArea->position();
  if (auto* c = cards::MakeCard<PyramidCard>(*this, card, s, {p.x - deckCardX, p.y, p.z - cardZ}, *stockArea,
                                             cardback)) {
    c->place = "deck";
    c->front = true;
    c->Bind();
  }
  if (!model_.TurnShown())
    if (engine::GameObject* turn = turnButton.get()) turn->SetActive(false);
}

void Pyramid::OnPressRestackButton() {
  // Only a used-up stock is restacked: the waste would take the place of the cards it holds.
  if (!ready_) return;
  const std::optional<rules::Move> restackMove = model_.RestackMove();
  if (!restackMove) return;
  LandUndoFlights();
  deckCardBack = std::make_shared<CardList>(trashCard);
  trashCard.clear();
  deckCardBack->insert(deckCardBack->begin(), deckCardFront.begin(), deckCardFront.end());
  deckCardFront.clear();
  Play(*restackMove);
  Recorded(*restackMove);
  cards::DestroyCards<PyramidCard>(
      world(), [](const PyramidCard& c) { return c.place == "deck" || c.place == "trash"; });
  if (model_.TurnShown()) {
    if (Audio* audio = Sound()) audio->playCardTurnSound();
    if (engine::GameObject* turn = turnButton.get()) turn->SetActive(true);
  }
  roundCount = roundCount + 1;
  if (!model_.RestackShown())
    if (engine::GameObject* restack = restackButton.get()) restack->SetActive(false);
}

// --- selection and removal ---

std::optional<rules::Move> Pyramid::TapMove(const std::string& name) const {
  const std::optional<cards::Card> c = cards::Card::FromName(name);
  if (!c) return std::nullopt;
  return model_.Click(*c);
}

bool Pyramid::FaceUpInRules(std::size_t k, const std::string& name) const {
  const std::optional<cards::Card> c = cards::Card::FromName(name);
  if (!c || k >= model_.rows.size()) return false;
  for (const rules::RowCard& rc : model_.rows[k])
    if (rc.card == *c) return rc.front;
  return false;
}

void Pyramid::CheckTotal() {
  engine::GameObject* first = firstSelectCard.get();
  engine::GameObject* second = secondSelectCard.get();
  PyramidCard* a = first ? first->GetComponent<PyramidCard>() : nullptr;
  PyramidCard* b = second ? second->GetComponent<PyramidCard>() : nullptr;
  if (!a || !b) {
    Log(*this, "a pair needs two selected cards");
    secondSelectCard = nullptr;
    return;
  }
  // The rules sum the second card's tap with the card chosen before it.
  const std::optional<rules::Move> move = TapMove(second->name());
  if (move && move->kind == rules::MoveKind::Pair && cards::Card::FromName(first->name()) == move->partner) {
    Play(*move);
    Recorded(*move);
    RemoveCard(*first);
    RemoveCard(*second);
    CheckClear();
    return;
  }
  // Not a pair: the first card lets go and the second is the selection now.
  a->LetGo();
  firstSelectCard = secondSelectCard;
  secondSelectCard = nullptr;
  if (move && move->kind == rules::MoveKind::Select) Play(*move);
}

void Pyramid::RemoveCard(engine::GameObject& select) {
  if (Audio* audio = Sound()) audio->playCardMoveSound();
  // The cards an undo is still putting back land first: the waste closes up from their places.
  LandUndoFlights();
  const std::string name = select.name();
  const PyramidCard* c = select.GetComponent<PyramidCard>();
  const std::string place = c ? c->place : std::string();
  if (place == "pyramid") {
    for (CardList* r : pyramidCard) Erase(*r, name);
  } else if (place == "deck") {
    Erase(deckCardFront, name);
  } else if (place == "trash") {
    Erase(trashCard, name);
  }
  world().Destroy(&select);
  // The cards that lay behind it close up, so the next card onto the waste lies in front.
  if (place == "trash") LayWaste();
  UncoverCards();
}

void Pyramid::UncoverCards() {
  for (std::size_t k = 0; k < pyramidCard.size(); ++k)
    for (const std::string& name : *pyramidCard[k]) {
      engine::GameObject* o = FindCard(name);
      if (!o) continue;  // not dealt yet: the deal lays it down as the rules show it
      PyramidCard* c = o->GetComponent<PyramidCard>();
      if (!c->front && FaceUpInRules(k, name)) c->front = true;
    }
}

// --- clear and restart ---

engine::Flow Pyramid::CheckClear() {
  if (!ready_ || !model_.Cleared() || won_) co_return;
  won_ = true;
  HideHint();
  HideBanner();
  const shell::RecordNews news = session_.Won();
  if (Audio* audio = Sound()) audio->playGameClearSound();
  const cards::ClearReport report{moves(), session_.seconds(), news.bestTime, news.fewestMoves,
                                  news.bestStreak};
  if (const auto popUp = cards::PopUpClearDialog(*this, modal, report)) co_await *popUp;
}

void Pyramid::OnPressRestartButton() {
  if (Audio* audio = Sound()) audio->playButtonSound();
  AskRestart();
}

void Pyramid::AskRestart() {
  // The ad covers the table: its time is not played.
  session_.clock().Hold(cards::PlayClock::Pause::Interstitial);
  cards::RestartAfterInterstitial(*this, [this] { Restart(); });
}

void Pyramid::OnPressReplayDealButton() {
  if (!ready_) return;
  if (engine::GameObject* dialog = modal.get()) dialog->SetActive(false);
  if (Audio* audio = Sound()) audio->playButtonSound();
  session_.ReplayDeal();
  AskRestart();
}

void Pyramid::OnPressRestartModalButton() {
  if (engine::GameObject* dialog = modal.get()) dialog->SetActive(false);
  OnPressRestartButton();
}

void Pyramid::Restart() {
  if (!ready_) return;
  // A game with actions is set by, not yet given up: Undo on the new deal brings it back. A
  // won one is counted already.
  session_.SetByForRestart();
  // Every flow of the old game ends at its next step without touching the new one.
  ++generation_;
  dealing_ = false;
  ClearTable();
  if (engine::GameObject* restack = restackButton.get()) restack->SetActive(true);
  if (engine::GameObject* turn = turnButton.get()) turn->SetActive(true);
  PlayCards();
}

void Pyramid::ClearTable() {
  for (CardList* r : pyramidCard) r->clear();
  if (deckCard) deckCard->clear();
  deckCardBack->clear();
  deckCardFront.clear();
  trashCard.clear();
  cards::DestroyCards<PyramidCard>(world());
  roundCount = 1;
  // An empty table until a deal fills it.
  model_ = rules::State{};
  model_.roundTimes = roundTimes;
  undoFlights_.clear();
  hint_.Cancel();
  checkOver_ = false;
}

// --- what the player keeps: the actions, the save, the resume ---

void Pyramid::Recorded(const rules::Move& m) {
  session_.Recorded(m, m.Text(), model_.Cleared());
  HideHint();
  HideBanner();
  hint_.Cancel();
  checkOver_ = true;
}

void Pyramid::OnDestroy() {
  if (ready_) session_.LeaveTable();
}

bool Pyramid::Resume() {
  const auto deal = [this](std::uint64_t number) {
    GenerateDeck(number);
    return DealLists();
  };
  const auto play = [this](const std::string& action) -> std::optional<rules::Move> {
    const std::optional<rules::Move> m = rules::ParseMove(model_, action);
    if (!m) return std::nullopt;
    model_.Apply(*m);
    model_.selected.reset();
    return m;
  };
  if (!session_.Resume(deal, play, [this] { return model_.Cleared(); })) return false;
  ShowRules(false);
  checkOver_ = true;
  return true;
}

// --- laying the table out as the rules hold it ---

engine::Vec3 Pyramid::RowSpot(int row, int column) const {
  // The deal's own steps, so that a card put back lies exactly where the deal laid it.
  const engine::GameObject* area = pyramid.get();
  const engine::GameObject* tmpl = card.get();
  if (!area || !tmpl) return {};
  const engine::Vec3 position = area->position();
  float x = position.x;
  float y = area->localPosition().y + 0.5f * area->RectSize().y - 0.5f * tmpl->RectSize().y;
  float z = position.z - cardZ;
  for (int k = 0; k < row; ++k) {
    x = position.x + static_cast<float>(k + 1) * pyramidCardOffsetX * -0.5f;
    y = y - pyramidCardOffsetY;
    z = z - cardZ;
  }
  for (int j = 0; j < column; ++j) x = x + pyramidCardOffsetX;
  return {x, y, z};
}

engine::Vec3 Pyramid::BesideSpot() const {
  const engine::GameObject* stockArea = deck.get();
  if (!stockArea) return {};
  const engine::Vec3 p = stockArea->position();
  return {p.x - deckCardX, p.y, p.z - cardZ};
}

engine::Vec3 Pyramid::WasteSpot(std::size_t index, std::size_t count) const {
  const engine::GameObject* wasteArea = trash.get();
  if (!wasteArea) return {};
  const engine::Vec3 w = wasteArea->position();
  return {w.x, w.y, w.z - cardZ * static_cast<float>(count - index)};
}

void Pyramid::PlaceCard(const std::string& name, const char* place, engine::GameObject& parent,
                        engine::Vec3 spot, engine::Vec3 flyFrom, bool front, bool fly) {
  engine::GameObject* o = FindCard(name);
  PyramidCard* c = o ? o->GetComponent<PyramidCard>() : nullptr;
  if (!c) {
    c = cards::MakeCard<PyramidCard>(*this, card, name, fly ? flyFrom : spot, parent, cardback);
    if (!c) return;
    o = &c->gameObject();
  } else if (o->parent() != &parent) {
    o->SetParent(&parent);
  }
  c->place = place;
  c->front = front;
  c->Bind();
  const engine::Vec3 at = o->position();
  const float far = std::abs(at.x - spot.x) + std::abs(at.y - spot.y);
  if (fly && far > 0.5f) {
    // It flies at the depth it comes to rest at, so the piles are drawn in order meanwhile.
    o->SetPosition({at.x, at.y, spot.z});
    undoFlights_.push_back(world().tweens().Move(*o, spot, kUndoFlight));
  } else {
    o->SetPosition(spot);
  }
}

void Pyramid::ShowRules(bool fly) {
  for (std::size_t k = 0; k < pyramidCard.size(); ++k) {
    pyramidCard[k]->clear();
    for (const rules::RowCard& rc : model_.rows[k]) pyramidCard[k]->push_back(rc.card.Name());
  }
  *deckCardBack = NamesOf(model_.stock);
  deckCardFront = NamesOf(model_.beside);
  trashCard = NamesOf(model_.waste);
  roundCount = model_.roundCount;

  engine::GameObject* area = pyramid.get();
  engine::GameObject* stockArea = deck.get();
  if (!area || !stockArea) return;
  std::set<std::string> kept;
  const engine::Vec3 fromStock = BesideSpot() + engine::Vec3{deckCardX + 50.0f, 0, 0};
  for (std::size_t k = 0; k < model_.rows.size(); ++k)
    for (const rules::RowCard& rc : model_.rows[k]) {
      const engine::Vec3 spot = RowSpot(static_cast<int>(k), rc.column);
      // Straight down into its place: the column it shows stays its own all the way.
      PlaceCard(rc.card.Name(), "pyramid", *area, spot, spot + engine::Vec3{0, kDropHeight, 0}, rc.front,
                fly);
      kept.insert(rc.card.Name());
    }
  for (const std::string& name : deckCardFront) {
    PlaceCard(name, "deck", *stockArea, BesideSpot(), fromStock, true, fly);
    kept.insert(name);
  }
  for (std::size_t i = 0; i < trashCard.size(); ++i) {
    PlaceCard(trashCard[i], "trash", *stockArea, WasteSpot(i, trashCard.size()), fromStock, true, fly);
    kept.insert(trashCard[i]);
  }
  // The cards an undo put back into the stock have no objects there.
  cards::DestroyCards<PyramidCard>(
      world(), [&kept](const PyramidCard& c) { return !kept.count(c.gameObject().name()); });
  if (engine::GameObject* turn = turnButton.get()) turn->SetActive(model_.TurnShown());
  if (engine::GameObject* restack = restackButton.get()) restack->SetActive(model_.RestackShown());
}

// --- undo ---

void Pyramid::LandUndoFlights() {
  const std::vector<engine::Tween> flights = std::move(undoFlights_);
  undoFlights_.clear();
  for (engine::Tween t : flights)
    if (t.IsActive()) t.Kill(true);
}

void Pyramid::FlyOnToNewPlaces() {
  if (!ready_ || dealing_ || !flying()) return;
  // Stopping the turn's flight lets its flow finish the turn, so the lists agree with the
  // rules before they are laid out again.
  if (turnFlight_.IsActive()) turnFlight_.Kill();
  const std::vector<engine::Tween> flights = std::move(undoFlights_);
  undoFlights_.clear();
  for (engine::Tween t : flights)
    if (t.IsActive()) t.Kill();
  ShowRules(true);
}

bool Pyramid::flying() const {
  if (turnFlight_.IsActive()) return true;
  return std::any_of(undoFlights_.begin(), undoFlights_.end(),
                     [](const engine::Tween& t) { return t.IsActive(); });
}

bool Pyramid::CanUndo() const {
  const engine::GameObject* dialog = modal.get();
  return ready_ && !dealing_ && !won_ && !flying() &&
         (session_.moves() > 0 || session_.canTakeBackRestart()) && !(dialog && dialog->activeSelf());
}

bool Pyramid::CanRedo() const {
  const engine::GameObject* dialog = modal.get();
  return ready_ && !dealing_ && !won_ && !flying() && session_.canRedo() && !(dialog && dialog->activeSelf());
}

void Pyramid::BringBackRestarted() {
  if (!session_.TakeBackRestart()) return;
  ++generation_;
  dealing_ = false;
  ClearTable();
  if (engine::GameObject* restack = restackButton.get()) restack->SetActive(true);
  if (engine::GameObject* turn = turnButton.get()) turn->SetActive(true);
  GenerateDeck(session_.dealNumber());
  DealLists();
  for (const rules::Move& m : session_.steps()) {
    model_.Apply(m);
    model_.selected.reset();
  }
  if (Audio* audio = Sound()) audio->playCardMoveSound();
  ShowRules(false);
  checkOver_ = true;
}

void Pyramid::OnPressRedoButton() {
  if (!CanRedo()) return;
  const rules::Move m = *session_.NextRedo();
  rules::State after = model_;
  after.Apply(m);
  session_.Redo(after.Cleared());
  Retrace(m, true);
  checkOver_ = true;
  CheckClear();
}

void Pyramid::OnPressUndoButton() {
  if (!CanUndo()) return;
  if (session_.moves() == 0) {
    BringBackRestarted();
    return;
  }
  // An undo takes one move back: the counter is the length of what is left.
  Retrace(*session_.Undo(), false);
}

// Undo and Redo alike: nothing stays chosen and no hint or banner outlives the step, so the
// table is as it was right after that action, laid out again from the model.
void Pyramid::Retrace(const rules::Move& m, bool forward) {
  HideHint();
  HideBanner();
  hint_.Cancel();
  if (engine::GameObject* first = firstSelectCard.get())
    if (PyramidCard* c = first->GetComponent<PyramidCard>()) c->LetGo();
  firstSelectCard = nullptr;
  secondSelectCard = nullptr;
  model_.selected.reset();
  if (forward) model_.Apply(m);
  else model_.Undo(m);
  model_.selected.reset();
  if (Audio* audio = Sound()) audio->playCardMoveSound();
  undoFlights_.clear();
  ShowRules(true);
}

// --- hint ---

bool Pyramid::CanHint() const {
  const engine::GameObject* dialog = modal.get();
  return ready_ && !dealing_ && !won_ && !flying() && !(dialog && dialog->activeSelf());
}

void Pyramid::OnPressHintButton() {
  if (!CanHint() || hint_.busy()) return;
  if (Audio* audio = Sound()) audio->playButtonSound();
  HideHint();
  hint_.Begin(model_);
  // A search for this same table has answered already; otherwise each frame takes a slice.
  if (hint_.answer()) ShowAnswer();
}

void Pyramid::ShowAnswer() {
  if (!hint_.answer()) return;
  const rules::HintSearch::Answer answer = *hint_.answer();
  // A lost table still lights a move the rules take, as Klondike's does, beside the banner.
  if (answer.move) LightHint(HintNames(*answer.move));
  if (answer.lost) {
    if (auto* banner = banner_ ? banner_->GetComponent<cards::Banner>() : nullptr)
      banner->ShowNoWinLeft(
          session_.moves() > 0, [this] { OnPressUndoButton(); }, [this] { OnPressRestartButton(); });
  }
}

std::vector<std::string> Pyramid::HintNames(const rules::Move& m) {
  switch (m.kind) {
    case rules::MoveKind::Pair:
      return {m.partner.Name(), m.card.Name()};
    case rules::MoveKind::King:
    case rules::MoveKind::Select:
      return {m.card.Name()};
    case rules::MoveKind::Turn:
      return {"TurnButton"};
    case rules::MoveKind::Restack:
      return {"RestackButton"};
    default:
      return {};
  }
}

void Pyramid::LightHint(const std::vector<std::string>& names) {
  HideHint();
  for (std::size_t i = 0; i < names.size() && i < hintFrames.size(); ++i) {
    engine::GameObject* target = names[i] == "TurnButton"      ? turnButton.get()
                                 : names[i] == "RestackButton" ? restackButton.get()
                                                               : FindCard(names[i]);
    engine::GameObject* light = hintFrames[i].get();
    if (!target || !light) continue;
    const engine::Vec3 p = target->position();
    light->SetActive(true);
    light->SetPosition({p.x, p.y, p.z - 0.005f});
    cards::LookLikeAHint(*this, *light);
    hinted_.push_back(names[i]);
  }
  if (!hinted_.empty()) hintUntil_ = world().time() + kHintSeconds;
}

void Pyramid::HideHint() {
  for (const engine::ObjectRef& light : hintFrames)
    if (engine::GameObject* o = light.get()) o->SetActive(false);
  hinted_.clear();
  hintUntil_ = 0;
}

// --- what the table says: the counters, the end of a game without moves ---

bool Pyramid::RemovalLeft() const {
  std::vector<cards::Card> reach = model_.ReachableCards();
  // A waste card chosen before the stock turned over it still pairs.
  if (model_.selected && model_.FaceUp(*model_.selected)) reach.push_back(*model_.selected);
  for (std::size_t i = 0; i < reach.size(); ++i) {
    if (rules::IsKing(reach[i])) return true;
    for (std::size_t j = i + 1; j < reach.size(); ++j)
      if (reach[i] != reach[j] && rules::MakeThirteen(reach[i], reach[j])) return true;
  }
  return false;
}

void Pyramid::CheckGameOver() {
  if (roundTimes == 0 || won_ || model_.Cleared()) return;
  if (model_.CanTurn() || model_.CanRestack() || RemovalLeft()) return;
  if (auto* banner = banner_ ? banner_->GetComponent<cards::Banner>() : nullptr)
    banner->Show("Game over", {{"Restart", "ui/icon_restart", [this] { OnPressRestartButton(); }}});
}

void Pyramid::HideBanner() {
  if (auto* banner = banner_ ? banner_->GetComponent<cards::Banner>() : nullptr) banner->Hide();
}

void Pyramid::ShowCounters() {
  if (auto* row = status_ ? status_->GetComponent<cards::TableStatus>() : nullptr) {
    row->Show(moves(), session_.seconds());
    row->ShowDeal(session_.dealNumber());
  }
  SetText(stockCount.get(), model_.stock.empty() ? std::string() : std::to_string(model_.stock.size()));
  if (engine::GameObject* passes = passesLeft.get()) {
    passes->SetActive(roundTimes != 0);
    // Beside the stock it turns: which pass through it this is, of how many.
    SetText(passes,
            "Pass " + std::to_string(std::min(roundCount, roundTimes)) + " of " + std::to_string(roundTimes));
  }
  SetInteractable(undoButton.get(), CanUndo());
  SetInteractable(redoButton.get(), CanRedo());
  SetInteractable(hintButton.get(), CanHint());
}

void Pyramid::Update() {
  if (fit_.Refit(world())) {
    cards::DressFaces<PyramidCard>(*this);
    FlyOnToNewPlaces();
  }
  const double now = world().time();
  if (!ready_) return;
  session_.Update(now, engine::Application::onScreen());
  if (!flying()) undoFlights_.clear();
  if (hint_.busy() && hint_.Step()) ShowAnswer();
  if (hintUntil_ > 0 && now >= hintUntil_) HideHint();
  if (checkOver_ && !flying() && !dealing_) {
    checkOver_ = false;
    CheckGameOver();
  }
  ShowCounters();
  // A touch or a click hides the key cursor until the next key.
  if (cursor_.Touched(world().pointerPresses()))
    if (engine::GameObject* ring = cursorRing_.get()) ring->SetActive(false);
  if (cursor_.shown) cursor_.Draw(cursorRing_.get(), KeySpots());
  // A window that sleeps while nothing moves wakes for these.
  world().WakeAt(now + session_.clock().untilNextSecond() + cards::PlayClock::kShownLate);
  if (hint_.busy()) world().WakeAt(now);
  if (hintUntil_ > 0) world().WakeAt(hintUntil_);
}

// --- state dump ---

void Pyramid::Dump(engine::StateDump& d) {
  auto& f = d.Member("pyramid");
  std::vector<std::vector<std::string>> rows;
  for (const CardList* r : pyramidCard)
    if (r) rows.push_back(*r);
  f.Field("pyramidCard", rows);
  CardList stockNames = *deckCardBack;
  f.Field("deckCardBack", stockNames);
  f.Field("deckCardFront", deckCardFront);
  f.Field("trashCard", trashCard);
  f.Field("roundTimes", roundTimes);
  f.Field("roundCount", roundCount);
  f.Field("firstSelectCard", firstSelectCard);
  f.Field("secondSelectCard", secondSelectCard);
  // The game in play beside the piles: what the player keeps and what the table answers.
  auto& play = d.Member("pyramidPlay");
  session_.Dump(play);
  play.Value("undoAvailable", CanUndo());
  CardList hint = hinted_;
  play.Field("hintShown", hint);
  play.Value("cursor", cursor_.where());
}

namespace {
const engine::RegisterComponent<Pyramid> registerPyramid{
    {"OnPressTurnButton", &Pyramid::OnPressTurnButton},
    {"OnPressRestackButton", &Pyramid::OnPressRestackButton},
    {"OnPressRestartButton", &Pyramid::OnPressRestartButton},
    {"OnPressRestartModalButton", &Pyramid::OnPressRestartModalButton},
    {"OnPressReplayDealButton", &Pyramid::OnPressReplayDealButton},
    {"OnPressUndoButton", &Pyramid::OnPressUndoButton},
    {"OnPressRedoButton", &Pyramid::OnPressRedoButton},
    {"OnPressHintButton", &Pyramid::OnPressHintButton},
};
}  // namespace
