/*
 * Turns pointer events on one card into moves of the FreeCell table, and draws the face that
 * `front` selects. Beginning a drag asks the table whether the card can be picked up and records
 * the run it carries; each pointer step shifts that run and shows where a drop would land. Letting
 * go either hands the table a move to play or puts the run back. `carried_` and `from_` are filled
 * together and share an index, with this card at 0.
 */
#include "freecell/FreeCellCard.h"

#include "freecell/FreeCell.h"
#include "platform/Registry.h"
#include "platform/World.h"

namespace {

// What lies under a screen point, front-most first, as the table reads a drop.
std::vector<FreeCell::Hit> HitsAt(const engine::World& world, engine::Vec2 screen) {
  std::vector<FreeCell::Hit> hits;
  for (const engine::RaycastHit& hit : world.RaycastAll(screen)) hits.push_back({hit.name, hit.tag});
  return hits;
}

}  // namespace

void FreeCellCard::Start() {
  spriteRenderer_ = gameObject().GetComponent<engine::SpriteRenderer>();
  if (!spriteRenderer_)
    world().platform().Log("FreeCellCard " + gameObject().name() +
                           ": no SpriteRenderer; the card cannot be drawn");
  else size_ = spriteRenderer_->size;
  if (!table())
    world().platform().Log("FreeCellCard " + gameObject().name() +
                           ": no FreeCell table in the scene; input is ignored");
}

void FreeCellCard::Update() {
  if (!spriteRenderer_) return;
  // Read each frame, so changing `front` turns the card at the next update, at the size taken in
  // Start.
  spriteRenderer_->sprite = front ? cardfront : cardback;
  spriteRenderer_->drawMode = engine::SpriteRenderer::DrawMode::Sliced;
  spriteRenderer_->size = size_;
}

void FreeCellCard::SceneFields(engine::Fields& f) { f.Field("front", front); }

void FreeCellCard::Dump(engine::StateDump& d) {
  auto& f = d.Entry("cards", gameObject().name());
  f.Field("front", front);
  f.Value("dragging", isDragging);
}

FreeCell* FreeCellCard::table() const { return world().FindObjectOfType<FreeCell>(); }

void FreeCellCard::Shake() {
  // Ends a running shake first; otherwise its mid-swing x would be taken as home. From x = 100 the
  // card goes to 108, 92 and back to 100.
  StopShake();
  shakeHomeX_ = gameObject().position().x;
  shake_ = world().tweens().Sequence();
  shake_.Append(world().tweens().MoveX(gameObject(), shakeHomeX_ + 8, 0.05f))
      .Append(world().tweens().MoveX(gameObject(), shakeHomeX_ - 8, 0.05f))
      .Append(world().tweens().MoveX(gameObject(), shakeHomeX_, 0.05f));
}

void FreeCellCard::StopShake() {
  if (!shake_.IsActive()) return;
  shake_.Kill();
  engine::Vec3 p = gameObject().position();
  p.x = shakeHomeX_;
  gameObject().SetPosition(p);
}

void FreeCellCard::OnBeginDrag(const engine::PointerEvent& e) {
  FreeCell* t = table();
  const engine::Camera* camera = world().mainCamera();
  if (!t || !camera || !t->CanPickUp(gameObject().name())) return;
  // Must come before the positions are recorded, or `from_` would keep a shaken x and PutBack
  // would leave the card off its place.
  StopShake();
  carried_.clear();
  from_.clear();
  for (const std::string& name : t->RunFrom(gameObject().name()))
    if (engine::GameObject* o = t->FindCard(name)) {
      carried_.push_back(o->ref());
      from_.push_back(o->position());
    }
  if (carried_.empty()) return;
  isDragging = true;
  // Only the depth is used later: it lets screen points map back to the plane the card lies on.
  point_ = camera->WorldToScreenPoint(gameObject().position());
  // The card is held by the point the finger pressed.
  offset_ =
      gameObject().position() - camera->ScreenToWorldPoint({e.pressPosition.x, e.pressPosition.y, point_.z});
}

void FreeCellCard::Follow(engine::Vec2 pointer) {
  const engine::Camera* camera = world().mainCamera();
  if (!camera || from_.empty()) return;
  const engine::Vec3 p = camera->ScreenToWorldPoint({pointer.x, pointer.y, point_.z}) + offset_;
  // One shift for the whole run keeps its spacing: if the first card goes from (100, 200) to (150,
  // 180), one at (100, 162) goes to (150, 142).
  const engine::Vec3 by = p - from_[0];
  for (std::size_t i = 0; i < carried_.size(); ++i)
    if (engine::GameObject* o = carried_[i].get()) {
      engine::Vec3 at = from_[i] + by;
      // Taken from the resting z, not the current one, so repeated calls don't lift the card
      // further each time.
      at.z = from_[i].z - 3.0f;  // lifted in front of every card on the table
      o->SetPosition(at);
    }
  if (FreeCell* t = table())
    t->ShowDrag(gameObject().name(), t->DropMove(gameObject().name(), HitsAt(world(), pointer)));
}

void FreeCellCard::PutBack() {
  for (std::size_t i = 0; i < carried_.size(); ++i)
    if (engine::GameObject* o = carried_[i].get()) o->SetPosition(from_[i]);
}

void FreeCellCard::Regrip() {
  if (!isDragging) return;
  // Renews the resting places, so a drop that makes no move returns the cards to the new lay-out.
  for (std::size_t i = 0; i < carried_.size(); ++i)
    if (const engine::GameObject* o = carried_[i].get()) from_[i] = o->position();
  Follow(world().pointerPosition());
}

void FreeCellCard::OnDrag(const engine::PointerEvent&) {
  if (isDragging) Follow(world().pointerPosition());
}

void FreeCellCard::OnEndDrag(const engine::PointerEvent& e) {
  if (!isDragging) return;
  isDragging = false;
  FreeCell* t = table();
  Follow(e.position);
  // Has to follow Follow, which shows the drag marks again.
  if (t) t->HideDrag();
  const auto move = t ? t->DropMove(gameObject().name(), HitsAt(world(), e.position)) : std::nullopt;
  // The lay-out after the move flies the cards on from where the finger let go.
  if (move) t->Play(*move);
  else PutBack();
  carried_.clear();
  from_.clear();
}

void FreeCellCard::OnPointerClick(const engine::PointerEvent&) {
  if (isDragging) return;
  if (FreeCell* t = table()) t->Tap(gameObject().name());
}

namespace {
const engine::RegisterComponent<FreeCellCard> registerFreeCellCard;
}
