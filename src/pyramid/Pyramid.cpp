#include "pyramid/Pyramid.h"

#include <algorithm>
#include <charconv>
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

namespace {

bool Erase(Pyramid::CardList& list, const std::string& name) {
  const auto at = std::find(list.begin(), list.end(), name);
  if (at == list.end()) return false;
  list.erase(at);
  return true;
}

// The uncover test looks at no more overlaps than this per card; with cards laid out as
// the deal lays them a card meets at most four.
constexpr std::size_t kOverlapSlots = 6;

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
  roundTimes = hard ? 3 : 0;
  cardback = cards::GetSprite(*this, "cardback", hard ? "hard" : "easy");

  engine::GameObject* tmpl = Require(*this, world().LoadTemplate("PyramidCard"), "card template 'PyramidCard'");
  if (!tmpl) return;
  engine::GameObject* tmplImage = tmpl->FindChild("Image");
  if (!tmpl->GetComponent<PyramidCard>() || !tmpl->GetComponent<engine::BoxCollider>() || !tmpl->rect() ||
      !tmplImage || !tmplImage->GetComponent<engine::Image>()) {
    Require(*this, nullptr, "card template with a UI rect, a BoxCollider, a PyramidCard and an 'Image' child");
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
  if (roundTimes != 0 && roundCount >= roundTimes)
    if (engine::GameObject* restack = restackButton.get()) restack->SetActive(false);
}

void Pyramid::GenerateDeck() {
  deckCard = std::make_shared<CardList>(cards::ShuffledDeck(mark, number, [this](const std::string& line) { Log(*this, line); }));
}

engine::Task<> Pyramid::DealCard() {
  const unsigned deal = generation_;
  const int count = static_cast<int>(pyramidCard.size());
  for (int i = 0; i < count; ++i)
    for (int j = i; j < count; ++j) {
      pyramidCard[static_cast<std::size_t>(j)]->push_back(deckCard->back());
      deckCard->pop_back();
    }
  deckCardBack = deckCard;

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
        if (auto* c = cards::MakeCard<PyramidCard>(*this, card, pc, {positionX, positionY, positionZ}, *area, cardback)) {
          c->place = "pyramid";
          c->front = k == count - 1;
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
  // Kings taken from the bottom row while it was still being dealt may have left cards bare.
  UncoverCards();
}

// --- stock and waste ---

void Pyramid::OnPressTurnButton() {
  if (!ready_) return;
  engine::GameObject* turn = turnButton.get();
  if (!turn || !turn->activeSelf()) return;
  // The press is taken: its sound comes first, whatever it goes on to do.
  if (Audio* audio = Sound()) audio->playCardTurnSound();
  // A card still flying to the waste lands at once and its turn ends first, so a quick
  // second press never leaves two cards beside the stock.
  if (turnFlight_.IsActive()) turnFlight_.Kill(true);
  // That turn may have taken the last card of the stock: it stays beside the stock.
  turn = turnButton.get();
  if (!turn || !turn->activeSelf()) return;
  TurnDeckCard();
}

bool Pyramid::IsWasteTop(const std::string& name) const {
  return !trashCard.empty() && trashCard.front() == name;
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
  if (!deckCardFront.empty()) {
    if (Audio* audio = Sound()) audio->playCardMoveSound();
    const std::string f = deckCardFront.front();
    trashCard.insert(trashCard.begin(), f);
    deckCardFront.erase(deckCardFront.begin());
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
  if (!deckCardBack->empty()) {
    engine::GameObject* stockArea = deck.get();
    if (!stockArea) co_return;
    const std::string s = deckCardBack->back();
    deckCardFront.insert(deckCardFront.begin(), s);
    deckCardBack->pop_back();
    const engine::Vec3 p = stockArea->position();
    if (auto* c = cards::MakeCard<PyramidCard>(*this, card, s, {p.x - deckCardX, p.y, p.z - cardZ}, *stockArea, cardback)) {
      c->place = "deck";
      c->front = true;
      c->Bind();
    }
    if (deckCardBack->empty())
      if (engine::GameObject* turn = turnButton.get()) turn->SetActive(false);
  }
}

void Pyramid::OnPressRestackButton() {
  // Only a used-up stock is restacked: the waste would take the place of the cards it holds.
  if (!ready_ || !deckCardBack->empty()) return;
  deckCardBack = std::make_shared<CardList>(trashCard);
  trashCard.clear();
  deckCardBack->insert(deckCardBack->begin(), deckCardFront.begin(), deckCardFront.end());
  deckCardFront.clear();
  cards::DestroyCards<PyramidCard>(world(), [](const PyramidCard& c) { return c.place == "deck" || c.place == "trash"; });
  if (!deckCardBack->empty()) {
    if (Audio* audio = Sound()) audio->playCardTurnSound();
    if (engine::GameObject* turn = turnButton.get()) turn->SetActive(true);
  }
  roundCount = roundCount + 1;
  if (roundTimes != 0 && roundCount >= roundTimes)
    if (engine::GameObject* restack = restackButton.get()) restack->SetActive(false);
}

// --- selection and removal ---

int Pyramid::ConvertToInt(const std::string& str) const {
  if (str == "A") return 1;
  if (str == "J") return 11;
  if (str == "Q") return 12;
  if (str == "K") return 13;
  int value = 0;
  const auto [end, error] = std::from_chars(str.data(), str.data() + str.size(), value);
  if (error != std::errc() || end != str.data() + str.size()) {
    Log(*this, "'" + str + "' is no rank; it counts as 0");
    return 0;
  }
  return value;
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
  if (ConvertToInt(a->number) + ConvertToInt(b->number) == 13) {
    RemoveCard(*first);
    RemoveCard(*second);
    CheckClear();
    return;
  }
  // Not a pair: the first card lets go and the second is the selection now.
  a->Click();
  firstSelectCard = secondSelectCard;
  secondSelectCard = nullptr;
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
  for (std::size_t k = 0; k < pyramidCard.size(); ++k) {
    // While the deal is still laying out the next row, the cards that will rest on this
    // one are not there to be seen yet; the deal looks again when it ends.
    bool coverDealt = true;
    if (k + 1 < pyramidCard.size())
      for (const std::string& below : *pyramidCard[k + 1])
        if (!FindCard(below)) coverDealt = false;
    for (const std::string& name : *pyramidCard[k]) {
      engine::GameObject* o = FindCard(name);
      if (!o) continue;  // not dealt yet
      PyramidCard* c = o->GetComponent<PyramidCard>();
      if (c->front || !coverDealt) continue;
      const auto* box = o->GetComponent<engine::BoxCollider>();
      if (!box) {
        Log(*this, "the card " + name + " has no BoxCollider; it cannot tell what covers it");
        continue;
      }
      std::vector<engine::BoxCollider*> hits = world().OverlapCollider(*box);
      if (hits.size() > kOverlapSlots) hits.resize(kOverlapSlots);
      const float z = o->position().z;
      const bool covered = std::any_of(hits.begin(), hits.end(), [z](const engine::BoxCollider* hit) {
        return hit->gameObject().position().z < z;
      });
      if (!covered) c->front = true;
    }
  }
}

// --- clear and restart ---

engine::Flow Pyramid::CheckClear() {
  if (!ready_) co_return;
  for (const CardList* r : pyramidCard)
    if (!r->empty()) co_return;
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
