#include "klondike/KlondikeCard.h"

#include <charconv>
#include <optional>
#include <vector>

#include "cards/Card.h"
#include "cards/Deck.h"
#include "klondike/Klondike.h"
#include "platform/Registry.h"
#include "platform/World.h"
#include "shell/Global.h"

void KlondikeCard::Identify() {
  const std::string& name = gameObject().name();
  mark = name.substr(0, 1);
  number = cards::WithoutAll(name, mark);
  card = cards::Card::FromName(name);
}

void KlondikeCard::Start() {
  Identify();
  spriteRenderer = gameObject().GetComponent<engine::SpriteRenderer>();
  if (!spriteRenderer)
    world().platform().Log("KlondikeCard " + gameObject().name() +
                           ": no SpriteRenderer; the card cannot be drawn");
  klondike = engine::CompRef<Klondike>(world().FindObjectOfType<Klondike>());
  if (!klondike)
    world().platform().Log("KlondikeCard " + gameObject().name() +
                           ": no Klondike table in the scene; input is ignored");
  // Taken before the first Update, which switches the renderer to sliced drawing and writes this
  // size back every frame, so face and back share the scene's size.
  if (spriteRenderer) size = spriteRenderer->size;
}

void KlondikeCard::Update() {
  if (!spriteRenderer) return;
  spriteRenderer->sprite = front ? cardfront : cardback;
  spriteRenderer->drawMode = engine::SpriteRenderer::DrawMode::Sliced;
  spriteRenderer->size = size;
}

void KlondikeCard::SceneFields(engine::Fields& f) {
  f.Field("front", front);
  f.Field("last", last);
}

void KlondikeCard::Dump(engine::StateDump& d) {
  auto& f = d.Entry("cards", gameObject().name());
  f.Field("place", place);
  f.Field("front", front);
  f.Field("last", last);
  f.Value("parent", gameObject().parent() ? gameObject().parent()->name() : std::string());
}

// Null when Start found no table, so each handler tests the result before using it.
Klondike* KlondikeCard::table() const { return klondike.get(); }

void KlondikeCard::StopShake() {
  if (!shaking()) return;
  // Killing the shake lets the tap that started it finish; the card goes back to rest.
  shakeTween.Kill();
  shakeBack.Kill();
  engine::Vec3 p = gameObject().position();
  // Only x is put back, after both tweens are dead and can no longer move it; y and z stay as they
  // are.
  p.x = shakeHomeX;
  gameObject().SetPosition(p);
}

void KlondikeCard::OnBeginDrag(const engine::PointerEvent& e) {
  Klondike* k = table();
  if (!front || (place == "deck" && !last) || !k || k->isMoving || k->isCleared) return;
  const engine::Camera* camera = world().mainCamera();
  if (!camera) return;
  // The card and the cards on it follow the finger from where they rest.
  k->FinishShakes();
  isDragging = true;
  restLocal = gameObject().localPosition();
  const engine::Vec3 at = gameObject().position();
  point = camera->WorldToScreenPoint(at);
  // The drag is reported once the finger has gone some way; the card is held by the point
  // the finger pressed, so that point stays under the finger from the first move on.
  offset = at - camera->ScreenToWorldPoint({e.pressPosition.x, e.pressPosition.y, point.z});
  moveCardName = gameObject().name();
}

void KlondikeCard::Follow(engine::Vec2 pointer) {
  const engine::Camera* camera = world().mainCamera();
  if (!camera) return;
  engine::Vec3 p = camera->ScreenToWorldPoint({pointer.x, pointer.y, point.z}) + offset;
  p.z -= 1;
  gameObject().SetPosition(p);
}

void KlondikeCard::OnDrag(const engine::PointerEvent&) { FollowFinger(); }

void KlondikeCard::FollowFinger() {
  if (!isDragging) return;
  const engine::Vec2 pointer = world().pointerPosition();
  Follow(pointer);
  // The card looks lifted, and the pile it would land on now is lit.
  if (Klondike* k = table()) k->ShowDrag(gameObject(), DropAt(pointer).move);
}

KlondikeCard::Drop KlondikeCard::DropAt(engine::Vec2 screen) const {
  Drop drop;
  Klondike* k = table();
  if (!k) return drop;
  // What lies under the pointer, front-most first; the table's model picks the move.
  using klondike::model::DropHit;
  std::vector<DropHit> hits;
  std::vector<engine::GameObject*> hitCards;
  for (const engine::RaycastHit& hit : world().RaycastAll(screen)) {
    if (hit.tag == "Suit") {
      const std::string letter = cards::WithoutAll(hit.name, "Suit");
      for (int m = 0; m < 4; ++m)
        if (letter == cards::kSuitNames[static_cast<std::size_t>(m)])
          hits.push_back({DropHit::Kind::Suit, m});
    } else if (hit.tag == "Line") {
      const std::string digits = cards::WithoutAll(hit.name, "Line");
      int n = -1;
      const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
      if (error != std::errc() || end != digits.data() + digits.size() || n < 0 || n > 6) {
        world().platform().Log("KlondikeCard: the line slot '" + hit.name + "' has no line number 0 to 6");
        continue;
      }
      hits.push_back({DropHit::Kind::Line, n});
    } else if (hit.tag == "Card") {
      const std::optional<cards::Card> other = cards::Card::FromName(hit.name);
      if (!other || !hit.object->GetComponent<KlondikeCard>()) continue;
      hits.push_back({DropHit::Kind::Card, 0, *other});
      hitCards.push_back(hit.object);
    }
  }
  const std::optional<klondike::model::Move> move = k->DropMove(gameObject(), hits);
  if (move && move->kind == klondike::model::MoveKind::ToCard) {
    for (engine::GameObject* o : hitCards)
      if (o->name() == move->target.Name()) drop.target = o;
    // A card the dragged one covers but the finger is not over.
    if (!drop.target) drop.target = k->FindCard(move->target.Name());
  }
  if (move && (move->kind != klondike::model::MoveKind::ToCard || drop.target)) drop.move = move;
  return drop;
}

void KlondikeCard::OnEndDrag(const engine::PointerEvent& e) {
  if (!isDragging) return;
  Klondike* k = table();
  if (!k) {
    gameObject().SetLocalPosition(restLocal);
    isDragging = false;
    return;
  }
  k->HideDrag();
  // The card is where the finger lets go of it, so the drop lands where the ring said.
  Follow(e.position);
  const Drop drop = DropAt(e.position);
  const std::optional<klondike::model::Move>& move = drop.move;
  engine::GameObject* target = drop.target;
  if (move) {
    isMove = true;
    if (move->kind == klondike::model::MoveKind::ToSuit) k->MoveToSuit(gameObject());
    else if (move->kind == klondike::model::MoveKind::ToLine) k->MoveToLine(gameObject(), move->line);
    else k->MoveToCard(gameObject(), *target);
    isMove = false;
  } else {
    gameObject().SetLocalPosition(restLocal);
  }
  isDragging = false;
}

void KlondikeCard::OnPointerClick(const engine::PointerEvent&) {
  if (!front || isDragging || (place == "deck" && !last)) return;
  // Tapping a card to send it somewhere works in the easy mode alone; the other modes need a drag.
  if (Global::Mode() != Global::eMode::EASY) return;
  Klondike* k = table();
  // A won table takes no more moves: its cards have all gone home.
  if (!k || k->isMoving || k->isCleared) return;
  k->AutoMove(gameObject());
}

namespace {
const engine::RegisterComponent<KlondikeCard> registerKlondikeCard;
}
