/*
 * Turns a button into an on/off switch for one boolean among the kept settings. Member maps the
 * scene's setting name to a pointer to member, through which Start, Toggle and Dump reach the
 * value. The switch holds no state of its own: the value is read from Keeper each time, and Toggle
 * writes it back before redrawing.
 */
#include "shell/SettingSwitch.h"

#include "platform/Registry.h"
#include "platform/World.h"
#include "shell/Audio.h"

// A new switchable setting needs a line here; a name without one gives null, and Start then leaves
// the button without a listener.
bool shell::Settings::*SettingSwitch::Member(const std::string& name) {
  if (name == "winnableOnly") return &shell::Settings::winnableOnly;
  if (name == "autoMoveHome") return &shell::Settings::autoMoveHome;
  return nullptr;
}

void SettingSwitch::Show(engine::GameObject& button, const std::string& label, bool on,
                         const engine::Sprite& onSprite, const engine::Sprite& offSprite) {
  if (auto* image = button.GetComponent<engine::Image>()) image->sprite = on ? onSprite : offSprite;
  if (engine::GameObject* child = button.FindChild("Label"))
    if (auto* text = child->GetComponent<engine::Text>()) {
      text->text = label + ": " + (on ? "On" : "Off");
      // White on the green of the switched-on button, ink on the pale one.
      text->color = on ? engine::Color::FromBytes(255, 255, 255) : engine::Color::FromBytes(52, 46, 38);
    }
}

void SettingSwitch::SceneFields(engine::Fields& f) {
  f.Field("setting", setting);
  f.Field("label", label);
  f.Field("onSprite", onSprite);
  f.Field("offSprite", offSprite);
}

void SettingSwitch::Start() {
  const auto member = Member(setting);
  auto* button = gameObject().GetComponent<engine::Button>();
  if (!member || !button) {
    world().platform().Log("SettingSwitch " + gameObject().Path() + ": no setting '" + setting +
                           "' or no Button to press");
    return;
  }
  button->AddListener([this] { Toggle(); });
  Show(gameObject(), label, shell::Keeper::GetSettings().*member, onSprite, offSprite);
}

// Reached through the listener that Start adds only after finding a member, so `setting` must not
// change to an unknown name afterwards.
void SettingSwitch::Toggle() {
  const auto member = Member(setting);
  if (Audio* audio = Sound()) audio->playButtonSound();
  // Copies all settings and flips one, because SetSettings replaces the whole set.
  shell::Settings settings = shell::Keeper::GetSettings();
  settings.*member = !(settings.*member);
  shell::Keeper::SetSettings(settings);
  Show(gameObject(), label, settings.*member, onSprite, offSprite);
}

void SettingSwitch::Dump(engine::StateDump& d) {
  if (const auto member = Member(setting))
    d.Member("settings").Value(setting, shell::Keeper::GetSettings().*member);
}

namespace {
const engine::RegisterComponent<SettingSwitch> registerSettingSwitch;
}  // namespace
