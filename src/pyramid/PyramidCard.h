#pragma once
// One card of the Pyramid table: its flags mirror where the table holds it, it draws its
// face or the difficulty's back, shows a frame while selected, and turns a click into the
// table's selection, king removal or pair sum.
#include <string>

#include "platform/Components.h"
#include "platform/Object.h"
#include "platform/Pointer.h"

class Pyramid;

class PyramidCard : public engine::ComponentOf<PyramidCard>, public engine::IPointerClickHandler {
 public:
  static constexpr const char* kTypeName = "PyramidCard";

  bool front = false;  // face up; only face-up cards take clicks
  std::string place;   // "pyramid", "deck" (beside the stock) or "trash" (on the waste)
  engine::Sprite cardback;
  engine::Sprite cardfront;
  std::string mark;    // suit letter
  std::string number;  // rank text

  void Start() override;
  void Update() override;
  void SceneFields(engine::Fields& f) override { f.Field("front", front); }
  void Dump(engine::StateDump& d) override;
  // A tap. A waste card under the waste's top takes none, even while the top is still
  // flying there and has not covered it yet.
  void OnPointerClick(const engine::PointerEvent& e) override;
  // What a click on the card does, as the table's rules say: deselect, a king's removal, or
  // a selection and the sum. A face-down card, one under the waste's top or one the table
  // no longer holds does nothing.
  void Click();
  // A deselect: the card lets go of its frame and of the selection slot that holds it.
  void LetGo();

  // Suit and rank from the object's name, the picture, the frame and the table. The table
  // calls it as soon as it has named and dressed a new card, so a click in the card's very
  // first frame finds it whole; the card's start calls it too. Only the first call counts.
  void Bind();

  bool selected() const { return isSelected; }
  engine::GameObject* frameObject() const { return frame.get(); }

 private:
  void ShowFrame(bool shown);
  void ShowSide();

  bool isSelected = false;
  engine::CompRef<engine::Image> image;
  engine::ObjectRef frame;
  engine::CompRef<Pyramid> pyramid;
  bool bound_ = false;
};
