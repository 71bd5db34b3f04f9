#include "klondike/Klondike.h"

#include <algorithm>

#include "async/TweenAwaiter.h"
#include "cards/CameraFit.h"
#include "cards/Continuation.h"
#include "cards/Deck.h"
#include "cards/Table.h"
#include "klondike/KlondikeCard.h"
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

const char* PlaceText(Place p) {
  switch (p) {
    case Place::Line:
      return "line";
    case Place::Suit:
      return "suit";
    case Place::Deck:
      return "deck";
    case Place::None:
      return "";
  }
  return "";
}

}  // namespace

// --- set-up ---

void Klondike::Start() {
  suitCard = {{"S", &suitCardS}, {"D", &suitCardD}, {"C", &suitCardC}, {"H", &suitCardH}};
  lineCard = {&lineCard0, &lineCard1, &lineCard2, &lineCard3, &lineCard4, &lineCard5, &lineCard6};

  engine::Camera* camera = Require(*this, world().mainCamera(), "camera");
  if (!camera) return;
  cards::FitCamera(*camera, Global::Ratio());

  engine::GameObject* wrapper = Require(*this, world().Find("Wrapper"), "UI element 'Wrapper'");
  if (!wrapper) return;
  if (engine::RectTransform* r = wrapper->rect()) {
    const engine::Vec2 top = r->offsetMax();
    r->SetOffsetMax({top.x, top.y - Global::PaddingTop()});
  } else {
    Log(*this, "'Wrapper' is not a UI element; the table keeps no room for the banner");
  }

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
  tmplRenderer->sprite = cardback;
  if (auto* image = pile->GetComponent<engine::Image>()) image->sprite = cardback;
  else Log(*this, "'Deck/PileButton' has no Image; the stock shows no card back");

  model_ = State(ModelMode());
  ready_ = true;
  PlayCards();
}

// --- lookups ---

const Klondike::CardList& Klondike::foundation(const std::string& m) const {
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
  const std::optional<Card> named = Card::FromName(c.gameObject().name());
  if (!named) return;
  c.front = model_.front(*named);
  c.last = model_.last(*named);
  c.place = PlaceText(model_.place(*named));
}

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

Klondike::CardList& Klondike::ListOf(int pile) {
  if (pile < klondike::model::kLines) return *lineCard[static_cast<std::size_t>(pile)];
  if (pile < State::kWaste) return *suitCard[mark[static_cast<std::size_t>(pile - State::kFirstSuit)]];
  if (pile == State::kWaste) return deckCardFront;
  return *deckCardBack;
}

// --- shuffle and deal ---

engine::Flow Klondike::PlayCards() {
  won_ = false;
  GenerateDeck();
  co_await DealCard();
}

void Klondike::GenerateDeck() {
  deckCard = std::make_shared<CardList>(
      cards::ShuffledDeck(mark, number, [this](const std::string& line) { Log(*this, line); }));
}

engine::Task<> Klondike::DealCard() {
  const unsigned deal = generation_;
  const int count = static_cast<int>(lineCard.size());
  const std::optional<std::vector<Card>> shuffled = klondike::model::CardsFromNames(*deckCard);
  model_ = shuffled ? State::Deal(*shuffled, ModelMode()) : State(ModelMode());
  for (int i = 0; i < count; ++i)
    for (int j = i; j < count; ++j) {
      if (deckCard->empty()) break;
      lineCard[static_cast<std::size_t>(j)]->push_back(deckCard->back());
      deckCard->pop_back();
    }
  deckCardBack = deckCard;
  isMoving = true;

  for (int k = 0; k < count; ++k) {
    float offsetY = 0;
    float offsetZ = cardZ;
    for (std::size_t d = 0; d < lineCard[static_cast<std::size_t>(k)]->size(); ++d) {
      co_await world().Delay(10);
      // A restart has replaced this deal: the new one owns the table now.
      if (deal != generation_) co_return;
      const CardList& names = *lineCard[static_cast<std::size_t>(k)];
      engine::GameObject* slot = line[static_cast<std::size_t>(k)].get();
      if (!slot) {
        Log(*this, "a line slot went missing; the deal stops");
        co_return;
      }
      const std::string lc = names[d];
      const engine::Vec3 p = slot->position();
      auto* c = cards::MakeCard<KlondikeCard>(*this, card, lc, {p.x, p.y - offsetY, p.z - offsetZ}, *slot,
                                              cardback);
      if (!c) co_return;
      c->Identify();
      // The line's top card comes face up with a sound; the cards under it stay face down.
      ShowFlags(*c);
      if (c->front)
        if (Audio* audio = Sound()) audio->playCardMoveSound();
      offsetY = offsetY + lineCardOffsetY;
      offsetZ = offsetZ + cardZ;
    }
  }
  isMoving = false;
  isCleared = false;
}

// --- stock and waste ---

void Klondike::DealFromPile() {
  CardList& stockList = *deckCardBack;
  const int turns = model_.TurnCount();
  if (turns == 0) return;
  engine::GameObject* deckObject = deck.get();
  if (!deckObject || !card) return;
  const bool hard = Global::Mode() == Global::eMode::HARD;
  const engine::Vec3 p = deckObject->position();
  const float slot2 = p.x - deckCardX - 2 * deckCardOffsetX;

  if (!deckCardFront.empty()) {
    for (std::size_t e = 0; e < std::min<std::size_t>(hard ? 2 : 1, deckCardFront.size()); ++e) {
      engine::GameObject* o = FindCard(deckCardFront[e]);
      if (!o) continue;
      if (hard) {
        engine::Vec3 at = o->position();
        at.x = slot2;
        o->SetPosition(at);
      }
    }
  }

  // The model turns the cards: the waste's old top is no longer the one to take.
  Play(Move::Turn());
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
  if (Audio* audio = Sound()) audio->playCardTurnSound();
  DealFromPile();
}

void Klondike::OnPressRestackButton() {
  // Turning the waste over while the stock still holds cards would lose them.
  if (!ready_ || won_ || !model_.stock().empty()) return;
  Play(Move::Restack());
  deckCardBack = std::make_shared<CardList>(deckCardFront);
  deckCardFront.clear();
  cards::DestroyCards<KlondikeCard>(world(), [](const KlondikeCard& c) { return c.place == "deck"; });
  if (!model_.stock().empty()) {
    if (Audio* audio = Sound()) audio->playCardTurnSound();
    if (engine::GameObject* pile = pileButton.get()) pile->SetActive(true);
  }
}

// --- rules ---

bool Klondike::CheckLineStackable(int n) const {
  if (n < 0 || n >= static_cast<int>(lineCard.size()) || !lineCard[static_cast<std::size_t>(n)]) return false;
  return model_.CheckLineStackable(n);
}

bool Klondike::CheckCardStackable(const engine::GameObject& select, const engine::GameObject& target) const {
  if (!select.GetComponent<KlondikeCard>() || !target.GetComponent<KlondikeCard>()) return false;
  const std::optional<Card> s = Card::FromName(select.name()), t = Card::FromName(target.name());
  return s && t && model_.CheckCardStackable(*s, *t);
}

std::optional<Move> Klondike::DropMove(const engine::GameObject& select,
                                       std::span<const klondike::model::DropHit> hits) const {
  const std::optional<Card> s = Card::FromName(select.name());
  if (!s || !select.GetComponent<KlondikeCard>()) return std::nullopt;
  return model_.Drop(*s, hits);
}

// --- moves ---

void Klondike::RefreshCard(engine::GameObject& select, CardList& list, const Move& move) {
  if (!CardOf(&select)) return;
  const klondike::model::Undo u = Play(move);
  // The card was not where its flags said: nothing moved.
  if (u.count == 0) return;
  CardList& from = ListOf(u.from);
  const auto first = from.begin() + u.at;
  const CardList moved(first, first + u.count);
  from.erase(first, first + u.count);
  list.insert(list.end(), moved.begin(), moved.end());
}

void Klondike::EndMove() { CheckClear(); }

engine::Flow Klondike::MoveToSuit(engine::GameObject& select) {
  const std::optional<Card> moving = Card::FromName(select.name());
  if (!moving) {
    Log(*this, "'" + select.name() + "' names no card");
    return {};
  }
  return FlyToSuit(select, Move::ToSuit(*moving));
}

engine::Flow Klondike::FlyToSuit(engine::GameObject& selectObject, Move move) {
  KlondikeCard* c = ready_ ? CardOf(&selectObject) : nullptr;
  if (!c) co_return;
  const unsigned deal = generation_;
  const engine::ObjectRef select = selectObject.ref();
  isMoving = true;
  FinishShakes();
  if (Audio* audio = Sound()) audio->playCardMoveSound();
  const std::string m = c->mark;
  engine::GameObject* slot = suit.count(m) ? suit[m].get() : nullptr;
  if (!slot) {
    Log(*this, "no foundation for '" + selectObject.name() + "'");
    EndMove();
    co_return;
  }
  RefreshCard(selectObject, *suitCard[m], move);
  const engine::Vec3 p = slot->position();
  const float z = selectObject.position().z;
  co_await world().tweens().Move(selectObject, {p.x, p.y, z - moveCardZ}, 0.1f);
  if (deal != generation_) co_return;
  engine::GameObject* landed = select.get();
  engine::GameObject* home = suit[m].get();
  if (landed && home) {
    landed->SetPosition({p.x, p.y, p.z - cardZ * static_cast<float>(suitCard[m]->size())});
    landed->SetParent(home);
  }
  EndMove();
}

engine::Flow Klondike::MoveToLine(engine::GameObject& selectObject, int n) {
  if (!ready_ || !CardOf(&selectObject)) co_return;
  const std::optional<Card> moving = Card::FromName(selectObject.name());
  if (!moving) co_return;
  if (n < 0 || n >= static_cast<int>(line.size())) {
    Log(*this, "there is no line " + std::to_string(n));
    co_return;
  }
  const unsigned deal = generation_;
  const engine::ObjectRef select = selectObject.ref();
  const auto k = static_cast<std::size_t>(n);
  isMoving = true;
  FinishShakes();
  if (Audio* audio = Sound()) audio->playCardMoveSound();
  RefreshCard(selectObject, *lineCard[k], Move::ToLine(*moving, n));
  engine::GameObject* slot = line[k].get();
  const engine::Vec3 p = slot->position();
  const float z = selectObject.position().z;
  co_await world().tweens().Move(selectObject, {p.x, p.y, z - moveCardZ}, 0.1f);
  if (deal != generation_) co_return;
  engine::GameObject* landed = select.get();
  if (landed && line[k]) {
    landed->SetPosition({p.x, p.y, p.z - cardZ});
    landed->SetParent(line[k].get());
  }
  EndMove();
}

engine::Flow Klondike::MoveToCard(engine::GameObject& selectObject, engine::GameObject& targetObject) {
  if (!ready_ || !CardOf(&selectObject)) co_return;
  KlondikeCard* targetCard = CardOf(&targetObject);
  if (!targetCard) co_return;
  const std::optional<Card> selected = Card::FromName(selectObject.name());
  const std::optional<Card> onto = Card::FromName(targetObject.name());
  if (!selected || !onto) co_return;
  const Move move = Move::ToCard(*selected, *onto);
  const unsigned deal = generation_;
  const engine::ObjectRef select = selectObject.ref();
  const engine::ObjectRef target = targetObject.ref();
  isMoving = true;
  FinishShakes();

  // Onto a foundation card: the flight home, with the target giving up its top (the model
  // plays both at once).
  if (model_.place(*onto) == Place::Suit) {
    FlyToSuit(selectObject, move);
    co_return;
  }

  if (model_.place(*onto) == Place::Line) {
    for (CardList* lc : lineCard) {
      if (!cards::Holds(*lc, targetObject.name())) continue;
      if (Audio* audio = Sound()) audio->playCardMoveSound();
      const engine::Vec3 p = targetObject.position();
      const float z = selectObject.position().z;
      co_await world().tweens().Move(selectObject, {p.x, p.y - lineCardOffsetY, z - moveCardZ}, 0.1f);
      if (deal != generation_) co_return;
      engine::GameObject* landed = select.get();
      engine::GameObject* onto = target.get();
      // The card can leave the table in flight only by a restack of the waste it came from;
      // its name is back in the stock then, and the table is whole without it.
      if (!landed || !onto) break;
      const std::size_t k = lc->size();
      landed->SetPosition({p.x, p.y - lineCardOffsetY, p.z - cardZ * static_cast<float>(k + 1)});
      landed->SetParent(onto);
      // The model also gives the line's new top its flag (a stock turn during the flight of
      // the waste's top card took it away) and takes the target's.
      RefreshCard(*landed, *lc, move);
      break;
    }
  }
  EndMove();
}

// --- tap to move ---

engine::Flow Klondike::AutoMove(engine::GameObject& selectObject) {
  KlondikeCard* c = ready_ ? CardOf(&selectObject) : nullptr;
  if (!c) co_return;
  const std::optional<Card> tapped = Card::FromName(selectObject.name());
  if (!tapped) co_return;
  if (const std::optional<Move> move = model_.AutoMove(*tapped)) {
    switch (move->kind) {
      case MoveKind::ToSuit:
        MoveToSuit(selectObject);
        co_return;
      case MoveKind::ToLine:
        MoveToLine(selectObject, move->line);
        co_return;
      case MoveKind::ToCard:
        if (engine::GameObject* target = FindCard(move->target.Name())) {
          MoveToCard(selectObject, *target);
          co_return;
        }
        break;
      default:
        break;
    }
  }

  // Nowhere to go: the card shakes its head.
  if (Audio* audio = Sound()) audio->playErrorSound();
  // A second tap while it still shakes starts from where the card rests, and so does a tap
  // while a card under it shakes.
  FinishShakes();
  const float x = selectObject.position().x;
  engine::Tweens& tweens = world().tweens();
  engine::Tween shake = tweens.Sequence();
  shake.Append(tweens.MoveX(selectObject, x - shakeCardX, 0.02f));
  shake.Append(tweens.MoveX(selectObject, x + shakeCardX, 0.02f));
  shake.Append(tweens.MoveX(selectObject, x - shakeCardX, 0.02f));
  shake.Append(tweens.MoveX(selectObject, x + shakeCardX, 0.02f));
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
  isCleared = true;
  won_ = true;
  const std::size_t left = deckCardBack->size();
  for (std::size_t i = 0; i < left; ++i) DealFromPile();

  for (const std::string& r : number)
    for (const std::string& m : mark) {
      const std::string name = m + r;
      engine::GameObject* flying = FindCard(name);
      if (!flying) {
        Log(*this, "the finish found no card " + name);
        continue;
      }
      const std::optional<Card> home = Card::FromName(name);
      if (!home || model_.place(*home) == Place::Suit) continue;
      engine::GameObject* slot = suit[m].get();
      if (!slot) continue;
      if (Audio* audio = Sound()) audio->playCardMoveSound();
      const engine::Vec3 s = slot->position();
      engine::Vec3 to{s.x, s.y, flying->position().z - moveCardZ};
      const engine::ObjectRef ref = flying->ref();
      co_await world().tweens().Move(*flying, to, 0.1f);
      if (deal != generation_) co_return;
      flying = ref.get();
      slot = suit[m].get();
      if (!flying || !slot) continue;
      to.z = s.z - cardZ * static_cast<float>(suitCard[m]->size());
      flying->SetPosition(to);
      flying->SetParent(slot);
      Play(Move::FlyHome(*home));
      suitCard[m]->push_back(name);
    }

  if (Audio* audio = Sound()) audio->playGameClearSound();
  if (const auto popUp = cards::PopUpClearDialog(*this, modal)) {
    co_await *popUp;
    if (deal != generation_) co_return;
  }
  isMoving = false;
}

void Klondike::OnPressRestartBottomButton() {
  if (Audio* audio = Sound()) audio->playButtonSound();
  cards::RestartAfterInterstitial(*this, [this] { Restart(); });
}

void Klondike::OnPressRestartModalButton() {
  if (engine::GameObject* dialog = modal.get()) dialog->SetActive(false);
  OnPressRestartBottomButton();
}

void Klondike::Restart() {
  if (!ready_) return;
  // Every flow of the old game ends at its next step without touching the new one.
  ++generation_;
  if (deckCard) deckCard->clear();
  deckCardBack->clear();
  deckCardFront.clear();
  for (auto& [m, list] : suitCard) list->clear();
  for (CardList* l : lineCard) l->clear();
  model_ = State(ModelMode());
  cards::DestroyCards<KlondikeCard>(world());
  if (engine::GameObject* pile = pileButton.get()) pile->SetActive(true);
  PlayCards();
}

// --- state dump ---

void Klondike::Dump(engine::StateDump& d) {
  auto& f = d.Member("klondike");
  f.Field("isMoving", isMoving);
  f.Field("isCleared", isCleared);
  CardList stockNames = *deckCardBack;
  f.Field("deckCardBack", stockNames);
  f.Field("deckCardFront", deckCardFront);
  std::map<std::string, std::vector<std::string>> suits;
  for (const auto& [m, list] : suitCard) suits[m] = *list;
  f.Field("suitCard", suits);
  std::vector<std::vector<std::string>> lines;
  for (const CardList* l : lineCard)
    if (l) lines.push_back(*l);
  f.Field("lineCard", lines);
}

namespace {
const engine::RegisterComponent<Klondike> registerKlondike{
    {"OnPressPileButton", &Klondike::OnPressPileButton},
    {"OnPressRestackButton", &Klondike::OnPressRestackButton},
    {"OnPressRestartBottomButton", &Klondike::OnPressRestartBottomButton},
    {"OnPressRestartModalButton", &Klondike::OnPressRestartModalButton},
};
}  // namespace
