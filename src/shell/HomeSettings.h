#pragma once
// The player's settings on the home screen: the sound button (its icon says whether sound is
// on) and the "Winnable deals only" switch. Each press changes the kept setting at once.
#include "platform/Components.h"
#include "platform/Object.h"

class HomeSettings : public engine::ComponentOf<HomeSettings> {
 public:
  static constexpr const char* kTypeName = "HomeSettings";

  // Set in the scene.
  engine::ObjectRef soundButton;     // its Image shows the sound's state
  engine::ObjectRef winnableButton;  // with a "Label" child
  engine::Sprite soundOnIcon, soundOffIcon;
  engine::Sprite switchOnSprite, switchOffSprite;  // the switch's look, on and off

  void Start() override;
  void SceneFields(engine::Fields& f) override;
  void Dump(engine::StateDump& d) override;

  void OnPressSoundButton();
  void OnPressWinnableButton();

 private:
  void Show();
};
