#pragma once
// One card of the Klondike table: its flags mirror where the table's lists hold it, it draws
// its face or the difficulty's back, and it turns drags and taps into the table's moves.
#include <optional>
#include <string>

#include "cards/Card.h"
#include "klondike/model/KlondikeModel.h"

#include "platform/Components.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Pointer.h"
#include "platform/Tween.h"

class Klondike;

class KlondikeCard : public engine::ComponentOf<KlondikeCard>,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler,
                     public engine::IPointerClickHandler {
 public:
  static constexpr const char* kTypeName = "KlondikeCard";

  bool front = false;  // face up
  bool last = false;   // the top card of its pile: it may be taken
  std::string place;   // "line", "suit" or "deck"; empty until the table places the card
  engine::Sprite cardback;
  engine::Sprite cardfront;
  std::string mark;                 // suit letter
  std::string number;               // rank text
  std::optional<cards::Card> card;  // what the name says, once Identify has read it
  bool isDragging = false;
  bool isMove = false;  // the end of a drag has started a move and is still being handled
  engine::SpriteRenderer* spriteRenderer = nullptr;
  engine::CompRef<Klondike> klondike;
  engine::Vec2 size;
  // Where the dragged card rests, beside its parent: a drop that goes nowhere puts it back
  // there, also when the screen changed meanwhile and its pile moved.
  engine::Vec3 restLocal;
  engine::Vec3 point;
  engine::Vec3 offset;
  std::string moveCardName;

  void Start() override;
  void Update() override;
  void SceneFields(engine::Fields& f) override;
  void Dump(engine::StateDump& d) override;

  void OnBeginDrag(const engine::PointerEvent& e) override;
  void OnDrag(const engine::PointerEvent& e) override;
  void OnEndDrag(const engine::PointerEvent& e) override;
  void OnPointerClick(const engine::PointerEvent& e) override;
  // While dragged: the card under the finger and the table's drag outline for where it is;
  // the table calls it when the screen changes under a held card.
  void FollowFinger();

  // Suit, rank and card from the object's name; the table calls it as soon as it names a card,
  // so the rules can read them before the card's first frame.
  void Identify();

  // The running shake of a card that had nowhere to go, so a second tap or a drag starts
  // from where the card rests instead of from where the shake has pushed it.
  bool shaking() const { return shakeTween.IsActive() || shakeBack.IsActive(); }
  void StopShake();
  engine::Tween shakeTween, shakeBack;
  float shakeHomeX = 0;

 private:
  Klondike* table() const;
  // Puts the card (and those on it) under the pointer, lifted in front of the table.
  void Follow(engine::Vec2 pointer);
  // The move a drop at a screen point starts (none: the card goes back), and for a move onto
  // a card, that card's object.
  struct Drop {
    std::optional<klondike::model::Move> move;
    engine::GameObject* target = nullptr;
  };
  Drop DropAt(engine::Vec2 screen) const;
  bool warnedNoRenderer_ = false;
};
