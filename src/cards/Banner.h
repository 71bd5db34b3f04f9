#pragma once
// A small message over the table with up to two buttons under it ("No winning moves left" with
// Undo and Restart). It covers only its own panel: the player may go on playing around it.
// The table's scene places an object with this component where the banner goes; its look is
// the template "Banner" (a "Message" text and the buttons "FirstButton" and "SecondButton",
// each with an "Icon" and a "Label").
#include <functional>
#include <string>
#include <vector>

#include "platform/Object.h"

namespace cards {

class Banner : public engine::ComponentOf<Banner> {
 public:
  static constexpr const char* kTypeName = "Banner";

  struct Choice {
    std::string label;
    std::string icon;  // a sprite "set/name", or none
    std::function<void()> action;
  };

  void Start() override { Build(); }
  void Dump(engine::StateDump& d) override;

  // Shows `message` with a button per choice (at most two). A press hides the banner, then
  // runs its choice's action.
  void Show(const std::string& message, std::vector<Choice> choices);
  // What a table says once the solver proves no win is left: Undo (when there is something to
  // take back) and Restart.
  void ShowNoWinLeft(bool canTakeBack, std::function<void()> undo, std::function<void()> restart);
  // What a table's hint says when every move left leads back to a position already played.
  void ShowOnlyWaysBack(bool canTakeBack, std::function<void()> undo, std::function<void()> restart);
  void Hide();
  bool shown() const;
  std::string message() const;

 private:
  void Build();
  // Sizes the buttons for a finger on this screen, the banner growing to hold them.
  void FitForFinger(engine::GameObject& panel);
  void Choose(std::size_t i);
  engine::ObjectRef panel_;
  bool sized_ = false;  // the template's sizes below are read
  float ownHeight_ = 0, messageY_ = 0, buttonY_ = 0;
  engine::Vec2 buttonSize_[2];
  std::vector<Choice> choices_;
  bool built_ = false;
};

}  // namespace cards
