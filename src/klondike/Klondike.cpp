/*
 * Plays the table on screen and keeps three pictures of one game in step: the model, the piles'
 * lists of card names, and the card objects in the scene. A player's action goes through Act,
 * which changes the model and tells the hint and the session, and then the calling method brings
 * lists and objects after it. Undo, redo and resume change the model first and let LayOut rebuild
 * the rest from it. Flows that wait between frames remember generation_ and stop once Clear has
 * raised it. Start sets ready_ last, and most entry points do nothing until then.
 */
#include "klondike/Klondike.h"

#include <algorithm>
#include <array>

#include "async/TweenAwaiter.h"
#include "cards/Banner.h"
#include "cards/Continuation.h"
#include "cards/Deck.h"
#include "cards/HintLight.h"
#include "cards/Table.h"
#include "cards/TableStatus.h"
#include "klondike/KlondikeCard.h"
#include "klondike/KlondikeRests.h"
#include "platform/Registry.h"
#include "platform/World.h"
#include "shell/Audio.h"
#include "shell/Global.h"

using cards::Log;
using cards::Require;
using cards::RequireObject;

using cards::Card;
using klondike::model::Move;
using klondike::model::MoveKind;
using klondike::model::Place;
using klondike::model::State;

namespace {

klondike::model::Mode ModelMode() {
  return Global::Mode() == Global::eMode::HARD ? klondike::model::Mode::Hard : klondike::model::Mode::Easy;
}

// How long a hint stays lit.
constexpr double kHintSeconds = 1.0;
// A lit frame overhangs a card by 4 units on each side; a line's cards lie 45 apart.
constexpr float kFrameW = 108, kFrameH = 148;
// Eight units more than the hint's frame in width and height, so the shadow shows 4 units beyond
// that frame on each side.
constexpr float kShadowW = 116, kShadowH = 156;
// How far the drop target's outline stands out from the place it lights, beyond the hint's frame.
constexpr float kDropMargin = 12;

// A card's place as its flags name it, in the order of the model's places (none first).
constexpr std::array<const char*, 4> kPlaceText{"", "line", "suit", "deck"};

// The card a card object stands for; none for any other object.
std::optional<Card> CardIn(const engine::GameObject& o) {
  const auto* c = o.GetComponent<KlondikeCard>();
  return c ? c->card : std::nullopt;
}

}  // namespace

// --- set-up ---

void Klondike::Start() {
  // The map and the array hold pointers to the member lists, so a change made through suitCard or
  // lineCard is seen in the named lists too. Clearing a pile must empty the list in place and
  // leave these pointers alone.
  suitCard = {{"S", &suitCardS}, {"D", &suitCardD}, {"C", &suitCardC}, {"H", &suitCardH}};
  lineCard = {&lineCard0, &lineCard1, &lineCard2, &lineCard3, &lineCard4, &lineCard5, &lineCard6};
  // A starting value only: SettleLines measures the real steps for each line, and MoveToCard reads
  // them from here.
  lineSteps_.fill({lineCardOffsetY, lineCardOffsetY});

  // From here on a required object that is absent ends the set-up early. Since ready_ is set near
  // the end, the button handlers and the greater part of Update then stay idle.
  engine::Camera* camera = Require(*this, world().mainCamera(), "camera");
  if (!camera) return;
  // The room for the banner first: the fit keeps the row under the table clear of the piles
  // where they lie with it.
  engine::GameObject* wrapper = Require(*this, world().Find("Wrapper"), "UI element 'Wrapper'");
  if (!wrapper) return;
  if (engine::RectTransform* r = wrapper->rect()) {
    const engine::Vec2 top = r->offsetMax();
    // Lowers only the top edge: with an offset of 0 and a padding of 50 the edge goes to -50, and
    // x stays as it was. It has to come before the Refit below, which measures the result.
    r->SetOffsetMax({top.x, top.y - Global::PaddingTop()});
  } else {
    Log(*this, "'Wrapper' is not a UI element; the table keeps no room for the banner");
  }
  fit_.Refit(world());

  engine::GameObject* tmpl =
      Require(*this, world().LoadTemplate("KlondikeCard"), "card template 'KlondikeCard'");
  if (!tmpl) return;
  auto* tmplRenderer = tmpl->GetComponent<engine::SpriteRenderer>();
  if (!tmplRenderer || !tmpl->GetComponent<KlondikeCard>()) {
    Require(*this, nullptr, "card template with a SpriteRenderer and a KlondikeCard");
    return;
  }
  card = tmpl;

  engine::GameObject* deckObject = RequireObject(*this, "Deck");
  engine::GameObject* pile = RequireObject(*this, "Deck/PileButton");
  if (!deckObject || !pile) return;
  deck = deckObject;
  pileButton = pile;

  suit.clear();
  for (const std::string& m : mark) {
    engine::GameObject* slot = RequireObject(*this, "Suit/Suit" + m);
    if (!slot) return;
    suit[m] = slot;
  }
  for (std::size_t k = 0; k < line.size(); ++k) {
    engine::GameObject* slot = RequireObject(*this, "Line/Line" + std::to_string(k));
    if (!slot) return;
    line[k] = slot;
  }

  engine::GameObject* dialog = cards::RequireClearDialog(*this);
  if (!dialog) return;
  modal = dialog;

  cardback = cards::GetSprite(*this, "cardback", Global::Mode() == Global::eMode::HARD ? "hard" : "easy");
  // Written to the template itself, before any card is made from it.
  tmplRenderer->sprite = cardback;
  if (auto* image = pile->GetComponent<engine::Image>()) image->sprite = cardback;
  else Log(*this, "'Deck/PileButton' has no Image; the stock shows no card back");

  // What answers the player beyond the rules; a scene without one of them plays without it.
  const auto optional = [this](const std::string& path, engine::ObjectRef& into) {
    // When Find gives nothing, the scene's roots are compared by name. That second look can only
    // match a path of one part, such as "Banner"; a nested one such as
    // "Deck/PileButton/StockCount" has to come from Find.
    engine::GameObject* o = world().Find(path);
    for (engine::GameObject* root : world().roots())
      if (!o && root->name() == path) o = root;
    if (!o) Log(*this, "the scene has no '" + path + "'; the table does without it");
    into = o;
  };
  optional("UndoButton", undoButton_);
  optional("RedoButton", redoButton_);
  optional("HintButton", hintButton_);
  optional("Deck/PileButton/StockCount", stockCount_);
  optional("StatusRow", status_);
  optional("Banner", banner_);
  optional("HintCard", hintCard_);
  optional("HintTarget", hintTarget_);
  optional("DropTarget", dropTarget_);
  optional("DragShadow", dragShadow_);
  optional("KeyCursor", cursorRing_);
  optional("KeyPicked", pickedRing_);

  model_ = State(ModelMode());
  // Gives the session the hash of each position along a list of steps, replayed on a copy so that
  // the table is not disturbed. The deal itself comes first, so 3 steps give 4 hashes and entry i
  // is the position after i steps.
  session_.CutLoopsWith([this](const std::vector<Step>& steps) {
    std::vector<std::uint64_t> at{dealt_.Hash()};
    State s = dealt_;
    for (const Step& step : steps) {
      s.Apply(step.move);
      at.push_back(s.Hash());
    }
    return at;
  });
  // Set before Resume and PlayCards, with all slots, lists and the model in place.
  ready_ = true;
  if (Resume()) return;
  PlayCards();
}

// --- lookups ---

const Klondike::CardList& Klondike::foundation(const std::string& m) const {
  // A static empty list, so that an unknown suit still gets a reference that stays valid after the
  // return.
  static const CardList none;
  const auto it = suitCard.find(m);
  return it == suitCard.end() ? none : *it->second;
}

const Klondike::CardList& Klondike::tableau(int k) const {
  static const CardList none;
  const CardList* list =
      k >= 0 && k < static_cast<int>(lineCard.size()) ? lineCard[static_cast<std::size_t>(k)] : nullptr;
  return list ? *list : none;
}

engine::GameObject* Klondike::FindCard(const std::string& name) const {
  return cards::FindCard<KlondikeCard>(world(), name);
}

KlondikeCard* Klondike::CardOf(engine::GameObject* object) const {
  KlondikeCard* c = object ? object->GetComponent<KlondikeCard>() : nullptr;
  if (!c && object) Log(*this, "'" + object->name() + "' is not a card");
  return c;
}

// --- the model ---

void Klondike::ShowFlags(KlondikeCard& c) const {
  // A card object that has no identity yet keeps its flags, which is why callers run Identify
  // before this.
  if (!c.card) return;
  c.front = model_.front(*c.card);
  c.last = model_.last(*c.card);
  // The place serves as the index into kPlaceText, so the two must keep the same order. "deck"
  // means the waste: a card in the stock has no place and gets the empty text.
  c.place = kPlaceText[static_cast<std::size_t>(model_.place(*c.card))];
}

// Applies a move to the model and refreshes the flags of the cards it touched, without recording
// anything. The finish of a won game uses it directly; what the player does goes through Act. The
// lists of names are left to the caller.
klondike::model::Undo Klondike::Play(const Move& move) {
  const klondike::model::Undo u = model_.Apply(move);
  for (int i = 0; i < u.touched; ++i) {
    const Card c = Card::FromCode(u.touchedCard[static_cast<std::size_t>(i)]);
    // A card that went back into the stock loses its object with the restack.
    if (model_.place(c) == Place::None) continue;
    if (engine::GameObject* o = FindCard(c.Name())) ShowFlags(*o->GetComponent<KlondikeCard>());
  }
  return u;
}

// Turns the model's pile number into the list of names for it: lines first, then the foundations
// from kFirstSuit in the order of mark, then the waste. Pile kFirstSuit + 2 is the foundation of
// mark[2], and a number past the waste means the stock.
Klondike::CardList& Klondike::ListOf(int pile) {
  if (pile < klondike::model::kLines) return *lineCard[static_cast<std::size_t>(pile)];
  if (pile < State::kWaste) return *suitCard[mark[static_cast<std::size_t>(pile - State::kFirstSuit)]];
  if (pile == State::kWaste) return deckCardFront;
  return *deckCardBack;
}

// --- shuffle and deal ---

engine::Flow Klondike::PlayCards() {
  // This alone does not make the table playable again: isCleared stays as it was until DealCard
  // has laid the last card.
  won_ = false;
  hint_.NewGame();
  HideHint();
  if (auto* banner = banner_ ? banner_->GetComponent<cards::Banner>() : nullptr) banner->Hide();
  GenerateDeck(session_.NewDeal());
  RefreshControls();
  co_await DealCard();
}

// Puts a new list in place rather than refilling the old one, because deckCardBack may share it.
// Undoing a restart and resuming both rebuild their deck from the deal number alone, so the
// shuffle has to depend on nothing else that changes between runs.
void Klondike::GenerateDeck(std::uint64_t dealNumber) {
  deckCard = std::make_shared<CardList>(
      cards::ShuffledDeck(mark, number, dealNumber, [this](const std::string& line) { Log(*this, line); }));
}

// Reads the whole deck, so it must run before any card is taken off deckCard. dealt_ keeps the
// starting position that Rests and the loop check replay from. If the names do not make a deck,
// model_ and dealt_ both become an empty table and the result is false.
bool Klondike::DealModel() {
  const std::optional<std::vector<Card>> shuffled = klondike::model::CardsFromNames(*deckCard);
  model_ = dealt_ = shuffled ? State::Deal(*shuffled, ModelMode()) : State(ModelMode());
  return shuffled.has_value();
}

engine::Task<> Klondike::DealCard() {
  const unsigned deal = generation_;
  const int count = static_cast<int>(lineCard.size());
  DealModel();
  for (int i = 0; i < count; ++i)
    for (int j = i; j < count; ++j) {
      if (deckCard->empty()) break;
      lineCard[static_cast<std::size_t>(j)]->push_back(deckCard->back());
      deckCard->pop_back();
    }
  // The stock shares this list and does not copy it, so turning cards shortens deckCard as well.
  // The two part at the first restack, which gives the stock a list of its own.
  deckCardBack = deckCard;
  // Lists and model are already complete here; only the objects are still to come. The flag keeps
  // undo, redo and the hint away until the last card lies.
  isMoving = true;

  for (int k = 0; k < count; ++k) {
    float offsetY = 0;
    float offsetZ = cardZ;
    for (std::size_t d = 0; d < lineCard[static_cast<std::size_t>(k)]->size(); ++d) {
      co_await world().Delay(10);
      // A restart has replaced this deal: the new one owns the table now.
      if (deal != generation_) co_return;
      // Looked up again after the wait, since neither the list nor the slot is held across it.
      const CardList& names = *lineCard[static_cast<std::size_t>(k)];
      engine::GameObject* slot = line[static_cast<std::size_t>(k)].get();
      if (!slot) {
        Log(*this, "a line slot went missing; the deal stops");
        co_return;
      }
      const std::string lc = names[d];
      const engine::Vec3 p = slot->position();
      // Card d lies d steps below the slot and d + 1 depths in front of it: the third card, d = 2,
      // is at y - 2 * lineCardOffsetY and z - 3 * cardZ. A smaller z is nearer the viewer, so
      // later cards cover earlier ones.
      auto* c = cards::MakeCard<KlondikeCard>(*this, card, lc, {p.x, p.y - offsetY, p.z - offsetZ}, *slot,
                                              cardback);
      if (!c) co_return;
      c->Identify();
      // The line's top card comes face up with a sound; the cards under it stay face down.
      ShowFlags(*c);
      if (c->front)
        if (Audio* audio = Sounds()) audio->playCardMoveSound();
      offsetY = offsetY + lineCardOffsetY;
      offsetZ = offsetZ + cardZ;
    }
  }
  isMoving = false;
  isCleared = false;
  session_.Dealt();
}

// --- stock and waste ---

void Klondike::DealFromPile() {
  CardList& stockList = *deckCardBack;
  // Read before the model turns the cards, because afterwards it would tell about the next turn.
  // Zero means there is nothing to turn, and the call ends without recording an action.
  const int turns = model_.TurnCount();
  if (turns == 0) return;
  // Waste cards still gliding from an undo are put at their places first, so that the shift below
  // starts from where they belong.
  LandUndoFlights();
  engine::GameObject* deckObject = deck.get();
  if (!deckObject || !card) return;
  const engine::Vec3 p = deckObject->position();
  // In the hard game the waste's two top cards close up into its deepest slot, under the turn.
  const float slot2 = p.x - deckCardX - 2 * deckCardOffsetX;
  // The front of deckCardFront is the top of the waste, so entries 0 and 1 are the two cards that
  // may lie to the right of the deepest slot. With fewer than two cards there are fewer to shift.
  const std::size_t closing =
      Global::Mode() == Global::eMode::HARD ? std::min<std::size_t>(2, deckCardFront.size()) : 0;
  for (std::size_t e = 0; e < closing; ++e)
    if (engine::GameObject* o = FindCard(deckCardFront[e]))
      o->SetPosition({slot2, o->position().y, o->position().z});

  // The model turns the cards: the waste's old top is no longer the one to take. The finish
  // turns what is left of a won game's stock: no player's action.
  if (won_) Play(Move::Turn());
  else Act(Move::Turn());
  // Takes names from the back of the stock and puts them at the front of the waste. With 3 cards
  // to turn, n runs 2, 1, 0: the first card lies two offsets to the left and the last, the one to
  // play, lies rightmost. Depth grows with the size of the waste, so the last is in front too. The
  // model has already turned them, so ShowFlags sees the new state.
  for (int n = turns - 1; n >= 0; --n) {
    const std::string name = stockList.back();
    deckCardFront.insert(deckCardFront.begin(), name);
    stockList.pop_back();
    const engine::Vec3 at{p.x - deckCardX - deckCardOffsetX * static_cast<float>(n), p.y,
                          p.z - cardZ * static_cast<float>(deckCardFront.size())};
    auto* c = cards::MakeCard<KlondikeCard>(*this, card, name, at, *deckObject, cardback);
    if (!c) continue;
    c->Identify();
    ShowFlags(*c);
  }
  if (stockList.empty())
    if (engine::GameObject* pile = pileButton.get()) pile->SetActive(false);
}

void Klondike::OnPressPileButton() {
  // Once the game is won every card is on its way home; the stock has nothing to give.
  if (!ready_ || won_) return;
  if (Audio* audio = Sounds()) audio->playCardTurnSound();
  DealFromPile();
}

void Klondike::OnPressRestackButton() {
  // Turning the waste over while the stock still holds cards would lose them.
  if (!ready_ || won_ || !model_.stock().empty()) return;
  // Ends running undo flights first, since the objects they move are about to be destroyed.
  LandUndoFlights();
  Act(Move::Restack());
  // Copying the list as it is keeps the order of play. If A, B, C were turned in that order the
  // waste reads C, B, A; as a stock its back is A, so A comes first again.
  deckCardBack = std::make_shared<CardList>(deckCardFront);
  deckCardFront.clear();
  cards::DestroyCards<KlondikeCard>(world(), [](const KlondikeCard& c) { return c.place == "deck"; });
  // Restacking an empty waste leaves the stock empty, and then there is no sound and no pile to
  // show.
  if (!model_.stock().empty()) {
    if (Audio* audio = Sounds()) audio->playCardTurnSound();
    if (engine::GameObject* pile = pileButton.get()) pile->SetActive(true);
  }
}

// --- rules ---

bool Klondike::CheckLineStackable(int n) const {
  if (n < 0 || n >= static_cast<int>(lineCard.size()) || !lineCard[static_cast<std::size_t>(n)]) return false;
  return model_.CheckLineStackable(n);
}

bool Klondike::CheckCardStackable(const engine::GameObject& select, const engine::GameObject& target) const {
  const std::optional<Card> s = CardIn(select), t = CardIn(target);
  return s && t && model_.CheckCardStackable(*s, *t);
}

// Finds the move a drop stands for, in two tries: first the places under the finger, then the
// piles the card's own box covers. Nothing is changed here. None means that neither try found a
// legal place.
std::optional<Move> Klondike::DropMove(const engine::GameObject& select,
                                       std::span<const klondike::model::DropHit> hits) const {
  const std::optional<Card> s = CardIn(select);
  if (!s) return std::nullopt;
  if (std::optional<Move> underFinger = model_.Drop(*s, hits)) return underFinger;
  // Where the finger alone finds no place, the card itself may still lie over one: it lands
  // on the pile it covers most, so a drop just beside a pile, or over a line's lower cards,
  // is not lost.
  const auto* held = select.GetComponent<engine::BoxCollider>();
  if (!held) return std::nullopt;
  const engine::Rect card = held->WorldBox();
  const auto boxOf = [](const engine::GameObject* o) -> std::optional<engine::Rect> {
    const auto* box = o ? o->GetComponent<engine::BoxCollider>() : nullptr;
    return box ? std::optional<engine::Rect>(box->WorldBox()) : std::nullopt;
  };
  std::vector<klondike::model::PileCover> covers;
  // A line's area joins its slot and all its cards, so an empty line can still be hit by its slot
  // and a long one along its whole length. A line without any collider is left out. The slot alone
  // stands for a foundation, in the loop after this one.
  for (int n = 0; n < klondike::model::kLines; ++n) {
    std::optional<engine::Rect> pile = boxOf(line[static_cast<std::size_t>(n)].get());
    for (const std::string& name : tableau(n))
      if (const std::optional<engine::Rect> c = boxOf(FindCard(name))) pile = pile ? pile->Union(*c) : *c;
    if (pile) covers.push_back({n, card.OverlapArea(*pile)});
  }
  for (int m = 0; m < klondike::model::kSuits; ++m)
    if (const auto it = suit.find(mark[static_cast<std::size_t>(m)]); it != suit.end())
      if (const std::optional<engine::Rect> pile = boxOf(it->second.get()))
        covers.push_back({klondike::model::State::kFirstSuit + m, card.OverlapArea(*pile)});
  return model_.DropByCover(*s, covers);
}

// --- moves ---

void Klondike::RefreshCard(engine::GameObject& select, CardList& list, const Move& move) {
  // Moves the names after the model has accepted the move. The undo record says which pile the
  // cards left, from which index and how many: at 4 with a count of 3 means entries 4, 5 and 6.
  // They are copied before the erase, which would otherwise take them away, and appended in the
  // same order.
  if (!CardOf(&select)) return;
  const klondike::model::Undo u = Act(move);
  // The card was not where its flags said: nothing moved.
  if (u.count == 0) return;
  CardList& from = ListOf(u.from);
  const auto first = from.begin() + u.at;
  const CardList moved(first, first + u.count);
  from.erase(first, first + u.count);
  list.insert(list.end(), moved.begin(), moved.end());
}

// Every move that has set isMoving must end here, or the table stays locked: CheckClear either
// releases it or starts the finish.
void Klondike::EndMove() { CheckClear(); }

engine::Flow Klondike::MoveToSuit(engine::GameObject& select) {
  if (const std::optional<Card> moving = CardIn(select)) return FlyToSuit(select, Move::ToSuit(*moving));
  Log(*this, "'" + select.name() + "' names no card");
  return {};
}

// The move is a parameter because a card can go home in two ways: by ToSuit, or by ToCard when it
// was dropped on a foundation card. The foundation is chosen from the moving card's own mark in
// both cases.
engine::Flow Klondike::FlyToSuit(engine::GameObject& selectObject, Move move) {
  KlondikeCard* c = ready_ ? CardOf(&selectObject) : nullptr;
  if (!c) return {};
  isMoving = true;
  FinishShakes();
  const std::string m = c->mark;
  if (!suit.count(m) || !suit[m]) {
    Log(*this, "no foundation for '" + selectObject.name() + "'");
    EndMove();
    return {};
  }
  // The foundation's list is passed a second time as the measure of depth. Fly reads its size on
  // landing, when the moving card is already counted.
  return Fly(selectObject, *suitCard[m], move, suit[m], 0, 0, suitCard[m]);
}

engine::Flow Klondike::MoveToLine(engine::GameObject& selectObject, int n) {
  const KlondikeCard* c = ready_ ? CardOf(&selectObject) : nullptr;
  if (!c || !c->card) return {};
  if (n < 0 || n >= static_cast<int>(line.size())) {
    Log(*this, "there is no line " + std::to_string(n));
    return {};
  }
  const auto k = static_cast<std::size_t>(n);
  isMoving = true;
  FinishShakes();
  // The card lands right on the slot, with no step down and one depth in front of it.
  return Fly(selectObject, *lineCard[k], Move::ToLine(*c->card, n), line[k], 0, 1, nullptr);
}

engine::Flow Klondike::MoveToCard(engine::GameObject& selectObject, engine::GameObject& targetObject) {
  const KlondikeCard* selectedCard = ready_ ? CardOf(&selectObject) : nullptr;
  const KlondikeCard* targetCard = selectedCard ? CardOf(&targetObject) : nullptr;
  if (!targetCard) return {};
  const std::optional<Card> selected = selectedCard->card, onto = targetCard->card;
  if (!selected || !onto) return {};
  const Move move = Move::ToCard(*selected, *onto);
  isMoving = true;
  // Any shaking card is put to rest before Fly reads the target's position; otherwise the flight
  // would aim at a spot off to the side.
  FinishShakes();

  // Onto a foundation card: the flight home, with the target giving up its top (the model
  // plays both at once).
  if (model_.place(*onto) == Place::Suit) {
    FlyToSuit(selectObject, move);
    return {};
  }
  if (model_.place(*onto) == Place::Line)
    for (CardList*& lc : lineCard)
      if (cards::Holds(*lc, targetObject.name())) {
        // The line's face-up step as it lies now: a line closed up takes the card closer.
        const float step = lineSteps_[static_cast<std::size_t>(&lc - lineCard.data())].faceUp;
        // The size is taken before the move adds to the list, hence the + 1. The depth is counted
        // from the target card's own z, so the moved card ends up in front of it.
        return Fly(selectObject, *lc, move, targetObject.ref(), step, lc->size() + 1, nullptr);
      }
  // Reached when the target lies neither on a foundation nor in a line: no move is made, but
  // isMoving has been set and must be released.
  EndMove();
  return {};
}

// Takes the move at once in model and lists, then lets the object follow. It lands `below` units
// under `onto`, in front of it by `depth` cards or by the size of `deepAs` when that is given. The
// move and the target reference are passed by value, because the flow outlives the call that
// started it.
engine::Flow Klondike::Fly(engine::GameObject& selectObject, CardList& list, Move move,
                           engine::ObjectRef onto, float below, std::size_t depth, const CardList* deepAs) {
  const unsigned deal = generation_;
  const engine::ObjectRef select = selectObject.ref();
  if (Audio* audio = Sounds()) audio->playCardMoveSound();
  // The game takes the move as the player makes it: whatever the player does while the
  // card flies comes after it.
  RefreshCard(selectObject, list, move);
  const engine::Vec3 p = onto->position();
  // The card travels moveCardZ nearer the viewer than it was, so that it passes over the piles;
  // its proper depth is set on landing.
  co_await world().tweens().Move(selectObject, {p.x, p.y - below, selectObject.position().z - moveCardZ},
                                 0.1f);
  if (deal != generation_) co_return;
  // Both objects are looked up again after the wait, since either may have been destroyed
  // meanwhile. The move itself already counts, so EndMove runs even when one is gone.
  engine::GameObject* landed = select.get();
  engine::GameObject* home = onto.get();
  if (landed && home) {
    landed->SetPosition(
        {p.x, p.y - below, p.z - cardZ * static_cast<float>(deepAs ? deepAs->size() : depth)});
    landed->SetParent(home);
  }
  EndMove();
}

// --- tap to move ---

bool Klondike::StartMove(engine::GameObject& select, const Move& move) {
  // Sends a model move to the method that animates it. The result says whether there was something
  // to start: false for a turn or a restack, and for a move onto a card that has no object, so
  // AutoMove then shakes the card.
  engine::GameObject* target = move.kind == MoveKind::ToCard ? FindCard(move.target.Name()) : nullptr;
  if (move.kind == MoveKind::ToSuit) MoveToSuit(select);
  else if (move.kind == MoveKind::ToLine) MoveToLine(select, move.line);
  else if (target) MoveToCard(select, *target);
  return move.kind == MoveKind::ToSuit || move.kind == MoveKind::ToLine || target;
}

engine::Flow Klondike::AutoMove(engine::GameObject& selectObject) {
  KlondikeCard* c = ready_ ? CardOf(&selectObject) : nullptr;
  if (!c || !c->card) co_return;
  const Card tapped = *c->card;
  if (const std::optional<Move> move = model_.AutoMove(tapped); move && StartMove(selectObject, *move))
    co_return;

  // Nowhere to go: the card shakes its head.
  if (Audio* audio = Sounds()) audio->playErrorSound();
  // A second tap while it still shakes starts from where the card rests, and so does a tap
  // while a card under it shakes.
  FinishShakes();
  // Read only after FinishShakes, so that x is the resting place and not a point in the middle of
  // an earlier shake.
  const float x = selectObject.position().x;
  engine::Tweens& tweens = world().tweens();
  engine::Tween shake = tweens.Sequence();
  // With x = 100 and shakeCardX = 5 the card goes to 95, 105, 95, 105, and the callback then
  // brings it back to 100.
  shake.Append(tweens.MoveX(selectObject, x - shakeCardX, 0.02f));
  shake.Append(tweens.MoveX(selectObject, x + shakeCardX, 0.02f));
  shake.Append(tweens.MoveX(selectObject, x - shakeCardX, 0.02f));
  shake.Append(tweens.MoveX(selectObject, x + shakeCardX, 0.02f));
  // A checked reference, because the card may be destroyed before the callback runs.
  const engine::CompRef<KlondikeCard> shaken(c);
  shake.AppendCallback([shaken, x] {
    if (KlondikeCard* s = shaken.get()) s->shakeBack = s->world().tweens().MoveX(s->gameObject(), x, 0.02f);
  });
  c->shakeTween = shake;
  c->shakeHomeX = x;
  co_await shake;
}

void Klondike::FinishShakes() {
  for (KlondikeCard* c : world().FindObjectsOfType<KlondikeCard>()) c->StopShake();
}

// --- clear and restart ---

engine::Flow Klondike::CheckClear() {
  const unsigned deal = generation_;
  // Every line's cards face up, and in the hard game at most one card left to turn.
  if (!model_.CheckClear()) {
    isMoving = false;
    co_return;
  }
  // Set before the first wait, so that the stock, undo and hint are refused while the cards fly
  // home. They stay set until a new deal clears them, although isMoving is released at the end.
  isCleared = true;
  won_ = true;
  HideHint();
  hint_.Cancel();
  // The result is taken before the finish turns the stock, so the cards that go home by themselves
  // add nothing to the moves or the time reported.
  const shell::RecordNews news = session_.Won();
  const cards::ClearReport report{moves(), session_.seconds(), news.bestTime, news.fewestMoves,
                                  news.bestStreak};
  // The count is fixed first because the stock shrinks as the loop runs. One call per card is
  // enough for any turn size; calls after the stock is empty return at once.
  const std::size_t left = deckCardBack->size();
  for (std::size_t i = 0; i < left; ++i) DealFromPile();

  // The outer loop runs over the ranks, so the foundations grow together and a card flies only
  // after those before it in `number`. Cards already home are passed over.
  for (const std::string& r : number)
    for (const std::string& m : mark) {
      const std::string name = m + r;
      engine::GameObject* flying = FindCard(name);
      if (!flying) {
        Log(*this, "the finish found no card " + name);
        continue;
      }
      const std::optional<Card> home = CardIn(*flying);
      if (!home || model_.place(*home) == Place::Suit) continue;
      engine::GameObject* slot = suit[m].get();
      if (!slot) continue;
      if (Audio* audio = Sounds()) audio->playCardMoveSound();
      const engine::Vec3 s = slot->position();
      engine::Vec3 to{s.x, s.y, flying->position().z - moveCardZ};
      const engine::ObjectRef ref = flying->ref();
      co_await world().tweens().Move(*flying, to, 0.1f);
      if (deal != generation_) co_return;
      // The wait may have cost either object, so both are fetched again before use.
      flying = ref.get();
      slot = suit[m].get();
      if (!flying || !slot) continue;
      // The size is read before this card's name is added, and after the wait, so it counts the
      // cards now lying beneath it.
      to.z = s.z - cardZ * static_cast<float>(suitCard[m]->size());
      flying->SetPosition(to);
      flying->SetParent(slot);
      // Play and not Act: the flights of the finish are not actions to record or undo.
      Play(Move::FlyHome(*home));
      suitCard[m]->push_back(name);
    }

  if (Audio* audio = Sounds()) audio->playGameClearSound();
  if (const auto popUp = cards::PopUpClearDialog(*this, modal, report)) {
    co_await *popUp;
    if (deal != generation_) co_return;
  }
  isMoving = false;
}

void Klondike::OnPressRestartBottomButton() {
  if (Audio* audio = Sounds()) audio->playButtonSound();
  // The interstitial that comes first is no time played.
  session_.clock().Hold(cards::PlayClock::Pause::Interstitial);
  cards::RestartAfterInterstitial(*this, [this] { Restart(); });
}

void Klondike::OnPressReplayDealButton() {
  // Told to the session before the restart, because PlayCards gets its deal number from the
  // session.
  session_.ReplayDeal();
  OnPressRestartModalButton();
}

void Klondike::OnPressRestartModalButton() {
  if (engine::GameObject* dialog = modal.get()) dialog->SetActive(false);
  OnPressRestartBottomButton();
}

void Klondike::Restart() {
  if (!ready_) return;
  // A game with actions is set by, not yet given up: Undo on the new deal brings it back.
  session_.SetByForRestart();
  Clear();
  PlayCards();
}

// Empties the table for a new game or for one to be laid out from the record. It leaves the
// session and dealt_ alone; the caller sets those.
void Klondike::Clear() {
  // Every flow of the old game ends at its next step without touching the new one.
  ++generation_;
  // deckCard can still be null here, when Resume fails before any deck was made. After a restack
  // it is no longer the list the stock uses, so both are emptied.
  if (deckCard) deckCard->clear();
  deckCardBack->clear();
  deckCardFront.clear();
  for (auto& [m, list] : suitCard) list->clear();
  for (CardList* l : lineCard) l->clear();
  model_ = State(ModelMode());
  cards::DestroyCards<KlondikeCard>(world());
  if (engine::GameObject* pile = pileButton.get()) pile->SetActive(true);
  undoFlights_.clear();
  hint_.NewGame();
  HideHint();
  HideDrag();
}

// --- the game record: undo and resume lay the table out from the model ---

klondike::model::Undo Klondike::Act(const Move& move) {
  const State before = model_;
  const klondike::model::Undo u = Play(move);
  // An action that changes nothing is not one.
  if (model_ == before) return u;
  // The hint remembers every position this game has reached.
  hint_.Reached(before);
  hint_.Reached(model_);
  session_.Recorded({move, u}, move.Name(), model_.CheckClear());
  // The hint and the banner were about the table before this action.
  HideHint();
  hint_.Cancel();
  return u;
}

// True only while nothing is in motion or in hand: no flight or deal, no won game, no open dialog
// and no card being dragged. Undo and redo depend on it because LayOut moves and destroys card
// objects.
bool Klondike::Settled() const {
  if (!ready_ || isMoving || isCleared || won_) return false;
  if (const engine::GameObject* dialog = modal.get(); dialog && dialog->activeSelf()) return false;
  for (const KlondikeCard* c : world().FindObjectsOfType<KlondikeCard>())
    if (c->isDragging) return false;
  return true;
}

bool Klondike::CanUndo() const {
  // With no moves on this deal Undo may still be on offer, to bring back the game that a restart
  // set aside.
  return (session_.moves() > 0 || session_.canTakeBackRestart()) && Settled();
}

bool Klondike::CanRedo() const { return session_.canRedo() && Settled(); }

void Klondike::OnPressUndoButton() {
  if (!CanUndo()) return;
  if (session_.moves() == 0) BringBackRestarted();
  else Retrace(false);
}

void Klondike::OnPressRedoButton() {
  if (!CanRedo()) return;
  Retrace(true);
}

// Rebuilds the earlier game from the session: same deal number, same shuffle, then its steps
// applied to the model one by one. Nothing is animated.
void Klondike::BringBackRestarted() {
  if (!session_.TakeBackRestart()) return;
  Clear();
  GenerateDeck(session_.dealNumber());
  DealModel();
  // For the moment this holds the undealt deck; LayOut soon refills it with the stock as the model
  // has it.
  deckCardBack = deckCard;
  for (const Step& step : session_.steps()) model_.Apply(step.move);
  if (Audio* audio = Sounds()) audio->playCardMoveSound();
  LayOut(false);
  RefreshControls();
}

// Takes one step back or forward. The session moves along its record first, then the model
// changes, then LayOut sends the cards to their new places and this flow waits for the last of
// them.
engine::Flow Klondike::Retrace(bool redo) {
  const unsigned deal = generation_;
  const std::optional<Step> step = redo ? session_.NextRedo() : session_.Undo();
  if (!step) co_return;
  if (redo) {
    // Tried on a copy, because the session wants to know whether the redone move wins before the
    // model has made it.
    State after = model_;
    after.Apply(step->move);
    session_.Redo(after.CheckClear());
  }
  isMoving = true;
  FinishShakes();
  HideHint();
  hint_.Cancel();
  if (auto* banner = banner_ ? banner_->GetComponent<cards::Banner>() : nullptr) banner->Hide();
  if (Audio* audio = Sounds()) audio->playCardMoveSound();
  if (redo) {
    hint_.Reached(model_);
    model_.Apply(step->move);
    hint_.Reached(model_);
  } else {
    model_.Revert(step->undo);
  }
  const engine::Tween last = LayOut(true);
  // No active tween means no card had to fly, so there is nothing to wait for.
  if (last.IsActive()) {
    co_await last;
    if (deal != generation_) co_return;
  }
  LandUndoFlights();
  // A redone last move wins the game as it did the first time.
  if (redo) EndMove();
  else isMoving = false;
}

// Ends the flights of an undo or redo at once and puts the cards where they belong. The tweens end
// moveCardZ too near the viewer, so setting the position here also gives the cards their proper
// depth.
void Klondike::LandUndoFlights() {
  for (const engine::ObjectRef& g : undoGhosts_) world().Destroy(g.get());
  undoGhosts_.clear();
  std::vector<Flight> flights;
  // Taken out of the member first, so that a call arriving while the tweens are being ended finds
  // none left.
  flights.swap(undoFlights_);
  for (Flight& f : flights) {
    if (f.tween.IsActive()) f.tween.Kill(true);
    if (engine::GameObject* o = f.card.get()) o->SetPosition(f.at);
  }
}

// Works out where each card lies by replaying the recorded steps from dealt_. The record and
// model_ must therefore agree when this is called, which is why Retrace updates both before
// LayOut.
klondike::CardRests Klondike::Rests() const {
  klondike::TableSpots spots{
      {}, {}, deck ? deck->position() : engine::Vec3{}, cardZ, lineCardOffsetY, deckCardX, deckCardOffsetX};
  for (std::size_t k = 0; k < line.size(); ++k)
    spots.lines[k] = line[k] ? line[k]->position() : engine::Vec3{};
  for (std::size_t m = 0; m < mark.size(); ++m)
    if (const engine::ObjectRef& slot = suit.at(mark[m])) spots.suits[m] = slot->position();
  std::vector<Move> moves;
  for (const Step& step : session_.steps()) moves.push_back(step.move);
  klondike::CardRests rests = klondike::RestsAfter(dealt_, moves, spots);
  // Each line lies at the spacing it has room for on this screen, not at the table's own step.
  for (std::size_t k = 0; k < line.size(); ++k) {
    const auto pile = model_.line(static_cast<int>(k)).cards();
    const int down = static_cast<int>(
        std::count_if(pile.begin(), pile.end(), [this](Card c) { return !model_.front(c); }));
    const cards::LineSteps steps = FitLine(k, down, static_cast<int>(pile.size()));
    // Each card adds the step for the next one, by its own face. With two cards face down, steps
    // of 10 down and 30 up, four cards lie at 0, 10, 20 and 50 below the slot. Depth stays as
    // RestsAfter gave it.
    float offsetY = 0;
    for (const Card c : pile) {
      if (std::optional<klondike::CardRest>& r = rests[static_cast<std::size_t>(c.Code())]) {
        r->at.x = spots.lines[k].x;
        r->at.y = spots.lines[k].y - offsetY;
      }
      offsetY += model_.front(c) ? steps.faceUp : steps.faceDown;
    }
  }
  return rests;
}

cards::LineSteps Klondike::FitLine(std::size_t k, int faceDown, int cards) const {
  const engine::GameObject* slot = line[k].get();
  if (!slot) return {lineCardOffsetY, lineCardOffsetY};
  const float floorY = cards::LineFloor(world(), status_.get());
  // The room reaches from the top edge of the first card to the floor of the lines. With the slot
  // at y = 100, a card height of 140 and a floor at -400 it is 100 + 70 + 400 = 570.
  return fan_.Fit(faceDown, cards - faceDown, slot->position().y + fan_.cardHeight / 2 - floorY);
}

// Makes lists and objects match the model, with the cards gliding there if `fly` is set and placed
// at once if not. It returns the last tween started, which is inactive when nothing flew. The
// model and the session's steps must be up to date beforehand.
engine::Tween Klondike::LayOut(bool fly) {
  LandUndoFlights();
  // The lists, as the model holds them.
  const auto names = [](std::span<const Card> pile, CardList& into) {
    into.clear();
    for (const Card c : pile) into.push_back(c.Name());
  };
  for (int k = 0; k < klondike::model::kLines; ++k)
    names(model_.line(k).cards(), *lineCard[static_cast<std::size_t>(k)]);
  for (int m = 0; m < klondike::model::kSuits; ++m)
    names(model_.foundation(m).cards(), *suitCard[mark[static_cast<std::size_t>(m)]]);
  names(model_.waste().cards(), deckCardFront);
  names(model_.stock().cards(), *deckCardBack);
  if (engine::GameObject* pile = pileButton.get()) pile->SetActive(!model_.stock().empty());

  const klondike::CardRests rests = Rests();
  engine::GameObject* pile = pileButton.get();
  engine::GameObject* deckObject = deck.get();
  const engine::Vec3 stockAt = pile ? pile->position() : deckObject ? deckObject->position() : engine::Vec3{};
  engine::Tweens& tweens = world().tweens();
  engine::Tween last;
  // Cards that lie in the stock again keep no objects: what flies there is the card's picture.
  for (KlondikeCard* c : world().FindObjectsOfType<KlondikeCard>()) {
    // Only a card in the stock has no resting place, so this keeps the cards that lie in view and
    // lets the others go.
    if (c->card && rests[static_cast<std::size_t>(c->card->Code())]) continue;
    if (fly) {
      engine::GameObject& ghost = world().CreateObject("UndoneTurn");
      ghost.SetPosition(c->gameObject().position());
      auto& picture = ghost.AddComponent<engine::SpriteRenderer>();
      picture.sprite = c->front ? c->cardfront : c->cardback;
      picture.drawMode = engine::SpriteRenderer::DrawMode::Sliced;
      picture.size = c->size;
      last = tweens.Move(ghost, {stockAt.x, stockAt.y, ghost.position().z}, 0.1f);
      undoGhosts_.push_back(ghost.ref());
    }
    world().Destroy(&c->gameObject());
  }
  // Parents before the cards on them: lines from the deepest card, the foundations, the waste
  // from its bottom.
  std::vector<Card> order;
  for (int k = 0; k < klondike::model::kLines; ++k)
    for (const Card c : model_.line(k).cards()) order.push_back(c);
  for (int m = 0; m < klondike::model::kSuits; ++m)
    for (const Card c : model_.foundation(m).cards()) order.push_back(c);
  const auto waste = model_.waste().cards();
  // The waste lists its top card first, so it is walked backwards to reach the bottom card before
  // those that lie on it.
  order.insert(order.end(), waste.rbegin(), waste.rend());
  std::vector<const engine::GameObject*> flying;
  for (const Card c : order) {
    const klondike::CardRest& r = *rests[static_cast<std::size_t>(c.Code())];
    // A card's parent is the card it lies on, if there is one; otherwise the slot of its line, the
    // deck object for the waste, or the slot of its foundation.
    engine::GameObject* parent =
        r.onCard >= 0                      ? FindCard(Card::FromCode(r.onCard).Name())
        : r.pile < klondike::model::kLines ? line[static_cast<std::size_t>(r.pile)].get()
        : r.pile == klondike::CardRest::kWaste
            ? deckObject
            : suit.at(mark[static_cast<std::size_t>(r.pile - klondike::model::kLines)]).get();
    if (!parent) continue;
    engine::GameObject* o = FindCard(c.Name());
    if (!o) {
      // A card without an object comes out of the stock. When flying it is made at the stock and
      // glides from there; otherwise it is made at its place.
      auto* made =
          cards::MakeCard<KlondikeCard>(*this, card, c.Name(), fly ? stockAt : r.at, *parent, cardback);
      if (!made) continue;
      made->Identify();
      o = &made->gameObject();
    }
    if (o->parent() != parent) o->SetParent(parent);
    if (KlondikeCard* kc = o->GetComponent<KlondikeCard>()) ShowFlags(*kc);
    const engine::Vec3 from = o->position();
    // A child moves with its parent, so a card whose parent is flying gets no tween of its own.
    // The order above makes sure the parent has been dealt with first.
    const bool carried = std::find(flying.begin(), flying.end(), o->parent()) != flying.end();
    const bool away = std::abs(from.x - r.at.x) > 0.001f || std::abs(from.y - r.at.y) > 0.001f ||
                      std::abs(from.z - r.at.z) > 0.0001f;
    if (!fly || !away) {
      if (!carried) o->SetPosition(r.at);
      // Noted as flying although it stays put itself, so that the cards on it count as carried too
      // and it gets its exact place on landing.
      if (carried) flying.push_back(o);
      continue;
    }
    flying.push_back(o);
    if (carried) continue;
    // Flies in front of both its start and its goal: the smaller z of the two is the nearer one,
    // and moveCardZ is taken off that.
    last = tweens.Move(*o, {r.at.x, r.at.y, std::min(from.z, r.at.z) - moveCardZ}, 0.1f);
    undoFlights_.push_back({o->ref(), r.at, last});
  }
  // A card carried by one that flies lands with it, where the model puts it.
  for (const engine::GameObject* o : flying) {
    const std::optional<Card> c = CardIn(*o);
    // Carried cards join the list after those with tweens and with an empty tween, so
    // LandUndoFlights only sets their position. Parents come before children here, which matters
    // because placing a parent shifts its children.
    if (c && std::none_of(undoFlights_.begin(), undoFlights_.end(),
                          [o](const Flight& f) { return f.card.get() == o; }))
      undoFlights_.push_back({o->ref(), rests[static_cast<std::size_t>(c->Code())]->at, {}});
  }
  RefreshControls();
  return last;
}

// --- saved games ---

bool Klondike::Resume() {
  const auto deal = [this](std::uint64_t number) {
    GenerateDeck(number);
    deckCardBack = deckCard;
    return DealModel();
  };
  // Turns one saved action back into a move and plays it on the model alone. None tells the
  // session that the action does not fit the position. Both positions go to the hint, as they
  // would in play.
  const auto play = [this](const std::string& action) -> std::optional<Step> {
    const std::optional<Move> move = model_.KeptMove(action);
    if (!move) return std::nullopt;
    hint_.Reached(model_);
    const klondike::model::Undo undo = model_.Apply(*move);
    hint_.Reached(model_);
    return Step{*move, undo};
  };
  if (!session_.Resume(deal, play, [this] { return model_.CheckClear(); })) {
    // The attempt may have dealt and played part of a game, so the table is emptied before Start
    // deals a new one.
    Clear();
    return false;
  }
  LayOut(false);
  return true;
}

Audio* Klondike::Sounds() const { return Sound(); }

void Klondike::OnDestroy() {
  if (ready_) session_.LeaveTable();
}

// --- hint ---

bool Klondike::hintShown() const { return hintLit_; }

void Klondike::OnPressHintButton() {
  if (!ready_ || isMoving || isCleared || won_ || hint_.busy()) return;
  if (const engine::GameObject* dialog = modal.get(); dialog && dialog->activeSelf()) return;
  if (Audio* audio = Sounds()) audio->playButtonSound();
  HideHint();
  // The search may need many frames; Update carries it on with hint_.Step and shows the answer
  // when it is ready.
  hint_.Begin(model_);
  // Along a line found before, the answer is there at once.
  if (hint_.answer()) ShowAnswer();
}

void Klondike::ShowAnswer() {
  if (!hint_.answer()) return;
  const klondike::model::HintSearch::Answer answer = *hint_.answer();
  // An answer can bring both a move and a warning. A lost position takes precedence over one that
  // only leads back, and the banner offers Undo only when there is a move to take back.
  if (answer.move) ShowHint(*answer.move);
  if (!answer.lost && !answer.circles) return;
  auto* banner = banner_ ? banner_->GetComponent<cards::Banner>() : nullptr;
  if (!banner) return;
  const auto undo = [this] { OnPressUndoButton(); };
  const auto restart = [this] { OnPressRestartBottomButton(); };
  if (answer.lost) banner->ShowNoWinLeft(session_.moves() > 0, undo, restart);
  else banner->ShowOnlyWaysBack(session_.moves() > 0, undo, restart);
}

void Klondike::HideHint() {
  hintLit_ = false;
  if (engine::GameObject* o = hintCard_.get()) o->SetActive(false);
  if (engine::GameObject* o = hintTarget_.get()) o->SetActive(false);
}

void Klondike::Light(engine::ObjectRef& frameRef, const engine::GameObject& over, int cards) {
  engine::GameObject* frame = frameRef.get();
  if (!frame) return;
  auto* r = frame->GetComponent<engine::SpriteRenderer>();
  // The frame grows by the run's length and its centre drops by half of that. Three cards 45 apart
  // give extra = 90, a height of 238 and a centre 45 below the first card. In depth it lies 3.5
  // cards in front of the first, so it clears the last one.
  const float extra = RunSpan(over, cards);
  const engine::Vec3 p = over.position();
  frame->SetActive(true);
  frame->SetPosition(
      {p.x, p.y - extra / 2, p.z - cardZ * static_cast<float>(std::max(cards, 1)) - cardZ / 2});
  if (r) r->size = {kFrameW, kFrameH + extra};
  cards::LookLikeAHint(*this, *frame);
}

void Klondike::ShowHint(const Move& move) {
  HideHint();
  const engine::GameObject* from = nullptr;
  const engine::GameObject* to = nullptr;
  int run = 1;
  if (move.kind == MoveKind::Turn) {
    from = pileButton.get();
  } else if (move.kind == MoveKind::Restack) {
    from = world().Find("Deck/RestackButton");
  } else {
    from = FindCard(move.card.Name());
    run = RunOf(move.card);
    // Lights the card on top of a foundation when there is one, since that is what the player sees
    // there.
    to = Landing(move, true);
  }
  if (!from) return;
  Light(hintCard_, *from, run);
  if (to) Light(hintTarget_, *to, 1);
  hintLit_ = true;
  hintUntil_ = world().time() + kHintSeconds;
}

// --- the table answers ---

int Klondike::RunOf(Card c) const {
  const int pile = model_.PileOf(c);
  // A card in a line takes along all that lie on it: in a line of 6 the card at index 3 heads a
  // run of 3. Anywhere else a card moves alone.
  return pile < klondike::model::kLines ? model_.line(pile).size() - model_.line(pile).Find(c) : 1;
}

// Finds the object a move would land on, or null for a turn or a restack. `onTop` matters only for
// foundations and chooses between the top card and the slot.
engine::GameObject* Klondike::Landing(const Move& move, bool onTop) {
  const std::string m(cards::kSuitNames[static_cast<std::size_t>(move.card.Suit())]);
  if (move.kind == MoveKind::ToSuit)
    return onTop && !suitCard[m]->empty() ? FindCard(suitCard[m]->back()) : suit[m].get();
  if (move.kind == MoveKind::ToLine) return line[static_cast<std::size_t>(move.line)].get();
  return move.kind == MoveKind::ToCard ? FindCard(move.target.Name()) : nullptr;
}

void Klondike::ShowDrag(const engine::GameObject& dragged, const std::optional<Move>& move) {
  const std::optional<Card> held = CardIn(dragged);
  const int run = held ? RunOf(*held) : 1;
  if (engine::GameObject* shadow = dragShadow_.get()) {
    const float extra = RunSpan(dragged, run);
    const engine::Vec3 p = dragged.position();
    shadow->SetActive(true);
    // Just behind the lifted card, a little below it: it hovers over the table.
    shadow->SetPosition({p.x + 3, p.y - 8 - extra / 2, p.z + cardZ / 2});
    if (auto* r = shadow->GetComponent<engine::SpriteRenderer>()) r->size = {kShadowW, kShadowH + extra};
  }
  // The dragged card's own move: the foundation it would go to, not the card on top there.
  const engine::GameObject* target = move && held ? Landing(*move, false) : nullptr;
  engine::GameObject* frame = dropTarget_.get();
  if (!frame) return;
  frame->SetActive(target != nullptr);
  if (!target) return;
  // The dragged card mostly covers the place it would land on: the outline stands out from
  // that place's edges, over its card and the dragged card's shadow but behind the dragged
  // cards, so it rings them without hiding the card under the finger.
  const engine::Vec3 at = target->position();
  // A quarter of a card's depth behind the dragged card, while the shadow is half a depth behind,
  // so the outline falls between the two.
  frame->SetPosition({at.x, at.y, dragged.position().z + cardZ / 4});
  if (auto* r = frame->GetComponent<engine::SpriteRenderer>())
    r->size = {kFrameW + 2 * kDropMargin, kFrameH + 2 * kDropMargin};
}

void Klondike::HideDrag() {
  if (engine::GameObject* o = dragShadow_.get()) o->SetActive(false);
  if (engine::GameObject* o = dropTarget_.get()) o->SetActive(false);
}

void Klondike::Update() {
  // Runs even before ready_ is set. After a change of fit the faces are dressed again and a
  // dragged card is brought back under the finger.
  if (fit_.Refit(world())) {
    cards::DressFaces<KlondikeCard>(*this);
    for (KlondikeCard* c : world().FindObjectsOfType<KlondikeCard>()) c->FollowFinger();
  }
  if (!ready_) return;
  // A touch or a click hides the key cursor and lets go of what it picked up, until the next key.
  if (cursor_.Touched(world().pointerPresses())) {
    picked_.reset();
    for (engine::ObjectRef* ring : {&cursorRing_, &pickedRing_})
      if (engine::GameObject* o = ring->get()) o->SetActive(false);
  }
  ShowKeys();
  const double now = world().time();
  const bool gliding = SettleLines(now - settledAt_);
  settledAt_ = now;
  session_.Update(now, engine::Application::onScreen());
  // A search is about one position only; if the model has moved on by any path, its answer would
  // no longer apply.
  if (hint_.busy() && !(hint_.state() == model_)) hint_.Cancel();
  if (hint_.busy() && hint_.Step()) ShowAnswer();
  if (hintLit_ && world().time() >= hintUntil_) HideHint();
  RefreshControls();
  // A window that sleeps while nothing moves wakes for these.
  if (gliding) world().WakeAt(now);
  // The clock in the status row has to change even when no card moves, so a wake-up is asked for
  // just past the next full second.
  world().WakeAt(now + session_.clock().untilNextSecond() + cards::PlayClock::kShownLate);
  if (hint_.busy()) world().WakeAt(now);
  if (hintLit_) world().WakeAt(hintUntil_);
}

// Measures how far a run reaches down, from the first card to the last, as the cards lie now.
// Starting at index 2 with 3 cards the last is index 4, held within the list. A single card, or
// one that is in no line, gives 0.
float Klondike::RunSpan(const engine::GameObject& first, int cards) const {
  if (cards <= 1) return 0;
  for (const CardList* list : lineCard) {
    if (!list) continue;
    const auto at = std::find(list->begin(), list->end(), first.name());
    if (at == list->end()) continue;
    const std::size_t last = std::min<std::size_t>(at - list->begin() + cards - 1, list->size() - 1);
    const engine::GameObject* end = FindCard((*list)[last]);
    return end ? first.position().y - end->position().y : 0;
  }
  return 0;
}

bool Klondike::SettleLines(double dt) {
  // A card covers this much of the rest of its way each frame of 1/60 s: a quick glide.
  constexpr float kGlidePerFrame = 0.25f;
  constexpr float kAtRest = 0.01f;
  // A won game's finish leaves its cards at home with their names still in the lines' lists.
  const bool still = !isMoving && !world().dragging() && !won_;
  // One frame of 1/60 s covers a quarter of the way and 1/30 s covers half. From 1/15 s on the
  // share is capped at 1, so a long pause cannot carry a card past its place.
  const float share = std::min(1.0f, kGlidePerFrame * static_cast<float>(dt * 60));
  bool moved = false;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const engine::GameObject* slot = line[k].get();
    const CardList* names = lineCard[k];
    if (!slot || !names) continue;
    std::vector<std::pair<engine::GameObject*, KlondikeCard*>> cards;
    int down = 0;
    for (const std::string& name : *names)
      if (engine::GameObject* o = FindCard(name)) {
        auto* c = o->GetComponent<KlondikeCard>();
        if (!c) continue;
        cards.emplace_back(o, c);
        down += c->front ? 0 : 1;
      }
    const engine::Vec3 top = slot->position();
    // Measured even while cards may not be moved, because MoveToCard needs the current step for
    // its landing place.
    lineSteps_[k] = FitLine(k, down, static_cast<int>(cards.size()));
    if (!still) continue;
    bool shaken = false;
    // One shaking or dragged card holds back its whole line, since the glide would pull against
    // that motion.
    for (const auto& held : cards) shaken = shaken || held.second->shaking() || held.second->isDragging;
    if (shaken) continue;
    float offsetY = 0;
    for (const auto& [o, c] : cards) {
      // Read card by card, because a card may be the child of the one above and have just moved
      // with it. Going from the top down gives each its final correction last.
      const engine::Vec3 at = o->position();
      const engine::Vec3 to{top.x, top.y - offsetY, at.z};
      const float dx = to.x - at.x, dy = to.y - at.y;
      if (std::abs(dx) > kAtRest || std::abs(dy) > kAtRest) {
        const bool near = std::abs(dx) < 0.5f && std::abs(dy) < 0.5f;
        // Within half a unit on both axes the card jumps to its exact place; a share of the
        // remaining way alone would never quite arrive. Depth is not touched.
        o->SetPosition(near ? to : engine::Vec3{at.x + dx * share, at.y + dy * share, at.z});
        moved = true;
      }
      offsetY = offsetY + (c->front ? lineSteps_[k].faceUp : lineSteps_[k].faceDown);
    }
  }
  return moved;
}

void Klondike::RefreshControls() {
  if (engine::GameObject* b = undoButton_.get()) cards::SetButtonEnabled(*b, CanUndo());
  if (engine::GameObject* b = redoButton_.get()) cards::SetButtonEnabled(*b, CanRedo());
  // Dimmed while a search runs, in line with OnPressHintButton, which ignores a press then.
  if (engine::GameObject* b = hintButton_.get())
    cards::SetButtonEnabled(*b, !isMoving && !isCleared && !won_ && !hint_.busy());
  if (engine::GameObject* count = stockCount_.get())
    if (engine::GameObject* label = count->FindChild("Label"))
      if (auto* text = label->GetComponent<engine::Text>())
        text->text = std::to_string(model_.stock().size());
  if (engine::GameObject* row = status_.get())
    if (auto* status = row->GetComponent<cards::TableStatus>()) {
      status->Show(moves(), session_.seconds());
      status->ShowDeal(session_.dealNumber());
    }
}

// --- state dump ---

void Klondike::Dump(engine::StateDump& d) {
  auto& f = d.Member("klondike");
  f.Field("isMoving", isMoving);
  f.Field("isCleared", isCleared);
  CardList stockNames = *deckCardBack;
  f.Field("deckCardBack", stockNames);
  f.Field("deckCardFront", deckCardFront);
  // suitCard and lineCard hold pointers, so the names are copied into plain containers for the
  // dump.
  std::map<std::string, std::vector<std::string>> suits;
  for (const auto& [m, list] : suitCard) suits[m] = *list;
  f.Field("suitCard", suits);
  std::vector<std::vector<std::string>> lines;
  for (const CardList* l : lineCard)
    if (l) lines.push_back(*l);
  f.Field("lineCard", lines);
  // What the player sees beside the piles, apart from them: scripts that compare piles see
  // the same piles as before.
  auto& play = d.Member("klondikePlay");
  session_.Dump(play);
  bool undo = CanUndo(), hint = hintShown();
  play.Field("undoAvailable", undo);
  play.Field("hintShown", hint);
  // Nothing picked up is written as an empty text, so the field is present in every dump.
  std::string cursor = cursor_.where(), picked = picked_ ? picked_->Name() : std::string();
  play.Field("cursor", cursor);
  play.Field("picked", picked);
}

namespace {
// Ties the handlers to the names by which they are called, so a new button handler needs an entry
// here as well as its method.
const engine::RegisterComponent<Klondike> registerKlondike{
    {"OnPressPileButton", &Klondike::OnPressPileButton},
    {"OnPressRestackButton", &Klondike::OnPressRestackButton},
    {"OnPressRestartBottomButton", &Klondike::OnPressRestartBottomButton},
    {"OnPressRestartModalButton", &Klondike::OnPressRestartModalButton},
    {"OnPressUndoButton", &Klondike::OnPressUndoButton},
    {"OnPressRedoButton", &Klondike::OnPressRedoButton},
    {"OnPressHintButton", &Klondike::OnPressHintButton},
    {"OnPressReplayDealButton", &Klondike::OnPressReplayDealButton},
};
}  // namespace
