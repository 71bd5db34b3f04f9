#pragma once
// A switch for one of the player's kept settings: a button whose look and label say whether
// the setting is on ("Label: On"), and whose press turns it over at once. It sits on the
// button it draws; the scene names the setting and the label.
#include <string>

#include "platform/Components.h"
#include "platform/Object.h"
#include "shell/Keeper.h"

class SettingSwitch : public engine::ComponentOf<SettingSwitch> {
 public:
  static constexpr const char* kTypeName = "SettingSwitch";

  // Set in the scene.
  std::string setting;  // "winnableOnly" | "autoMoveHome"
  std::string label;    // the words before ": On"
  engine::Sprite onSprite, offSprite;

  void Start() override;
  void SceneFields(engine::Fields& f) override;
  void Dump(engine::StateDump& d) override;

  // The kept setting of that name; none for a name that is no switch's.
  static bool shell::Settings::*Member(const std::string& name);
  // Draws `button` (an Image, with a "Label" child) as on or off.
  static void Show(engine::GameObject& button, const std::string& label, bool on,
                   const engine::Sprite& onSprite, const engine::Sprite& offSprite);

 private:
  void Toggle();
};
