#pragma once
// One card of the FreeCell table: it draws its face, and turns drags and taps into the table's
// moves. A drag takes the ordered cards lying on it along; a drop nowhere it may go sends them
// back where they lay.
#include <string>
#include <vector>

#include "platform/Components.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Pointer.h"
#include "platform/Tween.h"

class FreeCell;

class FreeCellCard : public engine::ComponentOf<FreeCellCard>,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler,
                     public engine::IPointerClickHandler {
 public:
  static constexpr const char* kTypeName = "FreeCellCard";

  bool front = true;
  engine::Sprite cardback;
  engine::Sprite cardfront;
  bool isDragging = false;

  void Start() override;
  void Update() override;
  void SceneFields(engine::Fields& f) override;
  void Dump(engine::StateDump& d) override;

  void OnBeginDrag(const engine::PointerEvent& e) override;
  void OnDrag(const engine::PointerEvent& e) override;
  void OnEndDrag(const engine::PointerEvent& e) override;
  void OnPointerClick(const engine::PointerEvent& e) override;

  // After the table was laid out anew (the screen changed): the carried cards rest where the
  // new lay-out put them and are lifted under the finger again at once.
  void Regrip();

  // A short shake: the card can go nowhere.
  void Shake();
  void StopShake();

 private:
  FreeCell* table() const;
  // Puts the card and the cards it carries under the finger, in front of the table.
  void Follow(engine::Vec2 pointer);
  void PutBack();

  engine::SpriteRenderer* spriteRenderer_ = nullptr;
  engine::Vec2 size_;
  engine::Vec3 point_, offset_;
  // The cards that move with it, itself first, and where each lay.
  std::vector<engine::ObjectRef> carried_;
  std::vector<engine::Vec3> from_;
  engine::Tween shake_;
  float shakeHomeX_ = 0;
};
