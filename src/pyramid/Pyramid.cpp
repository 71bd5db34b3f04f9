#include "pyramid/Pyramid.h"

#include <algorithm>
#include <memory>

#include "async/TweenAwaiter.h"
#include "cards/CameraFit.h"
#include "cards/Continuation.h"
#include "cards/Deck.h"
#include "cards/Table.h"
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
  cards::FitCamera(*camera, Global::Ratio());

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

  ready_ = true;
  PlayCards();
}

engine::GameObject* Pyramid::FindCard(const std::string& name) const {
  return cards::FindCard<PyramidCard>(world(), name);
}

// --- shuffle and deal ---

engine::Flow Pyramid::PlayCards() {
  if (!ready_) co_return;
  const unsigned deal = generation_;
  GenerateDeck();
  co_await DealCard();
  if (deal != generation_) co_return;
  if (!model_.RestackShown())
    if (engine::GameObject* restack = restackButton.get()) restack->SetActive(false);
}

void Pyramid::GenerateDeck() {
  deckCard = std::make_shared<CardList>(
      cards::ShuffledDeck(mark, number, [this](const std::string& line) { Log(*this, line); }));
}

engine::Task<> Pyramid::DealCard() {
  const unsigned deal = generation_;
  const int count = static_cast<int>(pyramidCard.size());
  const CardList shuffled = *deckCard;
  for (int i = 0; i < count; ++i)
    for (int j = i; j < count; ++j) {
      pyramidCard[static_cast<std::size_t>(j)]->push_back(deckCard->back());
      deckCard->pop_back();
    }
  deckCardBack = deckCard;
  if (std::optional<rules::State> dealt = rules::State::Deal(shuffled, difficulty_))
    model_ = std::move(*dealt);
  else Log(*this, "the shuffled deck holds a name that is no card; the rules know no game");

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
  deckCardBack = std::make_shared<CardList>(trashCard);
  trashCard.clear();
  deckCardBack->insert(deckCardBack->begin(), deckCardFront.begin(), deckCardFront.end());
  deckCardFront.clear();
  Play(*restackMove);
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
  if (!ready_ || !model_.Cleared()) co_return;
  if (Audio* audio = Sound()) audio->playGameClearSound();
  if (const auto popUp = cards::PopUpClearDialog(*this, modal)) co_await *popUp;
}

void Pyramid::OnPressRestartButton() {
  if (Audio* audio = Sound()) audio->playButtonSound();
  cards::RestartAfterInterstitial(*this, [this] { Restart(); });
}

void Pyramid::OnPressRestartModalButton() {
  if (engine::GameObject* dialog = modal.get()) dialog->SetActive(false);
  OnPressRestartButton();
}

void Pyramid::Restart() {
  if (!ready_) return;
  // Every flow of the old game ends at its next step without touching the new one.
  ++generation_;
  dealing_ = false;
  for (CardList* r : pyramidCard) r->clear();
  if (deckCard) deckCard->clear();
  deckCardBack->clear();
  deckCardFront.clear();
  trashCard.clear();
  cards::DestroyCards<PyramidCard>(world());
  roundCount = 1;
  // An empty table until the deal below fills it.
  model_ = rules::State{};
  model_.roundTimes = roundTimes;
  if (engine::GameObject* restack = restackButton.get()) restack->SetActive(true);
  if (engine::GameObject* turn = turnButton.get()) turn->SetActive(true);
  PlayCards();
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
}

namespace {
const engine::RegisterComponent<Pyramid> registerPyramid{
    {"OnPressTurnButton", &Pyramid::OnPressTurnButton},
    {"OnPressRestackButton", &Pyramid::OnPressRestackButton},
    {"OnPressRestartButton", &Pyramid::OnPressRestartButton},
    {"OnPressRestartModalButton", &Pyramid::OnPressRestartModalButton},
};
}  // namespace
