/*
 * Shows two kept settings as button looks and flips them on a press. The component holds no copy
 * of its own: Keeper is read each time, and a press reads, flips, stores and then calls Show to
 * redraw from what was stored.
 */
#include "shell/HomeSettings.h"

#include "platform/Registry.h"
#include "platform/World.h"
#include "shell/Audio.h"
#include "shell/Keeper.h"
#include "shell/SettingSwitch.h"

void HomeSettings::SceneFields(engine::Fields& f) {
  f.Field("soundButton", soundButton);
  f.Field("winnableButton", winnableButton);
  f.Field("soundOnIcon", soundOnIcon);
  f.Field("soundOffIcon", soundOffIcon);
  f.Field("switchOnSprite", switchOnSprite);
  f.Field("switchOffSprite", switchOffSprite);
}

void HomeSettings::Dump(engine::StateDump& d) {
  const shell::Settings settings = shell::Keeper::GetSettings();
  auto& f = d.Member("settings");
  f.Value("soundOn", settings.soundOn);
  f.Value("winnableOnly", settings.winnableOnly);
}

// A button that is not set is logged and then skipped by Show, so the other one still works.
void HomeSettings::Start() {
  if (!soundButton) world().platform().Log("HomeSettings: no soundButton set");
  if (!winnableButton) world().platform().Log("HomeSettings: no winnableButton set");
  Show();
}

void HomeSettings::Show() {
  const shell::Settings settings = shell::Keeper::GetSettings();
  if (soundButton)
    if (auto* image = soundButton->GetComponent<engine::Image>())
      image->sprite = settings.soundOn ? soundOnIcon : soundOffIcon;
  if (winnableButton)
    SettingSwitch::Show(*winnableButton.get(), "Winnable deals only", settings.winnableOnly, switchOnSprite,
                        switchOffSprite);
}

void HomeSettings::OnPressSoundButton() {
  // Reads the whole set, changes one value and writes all of it back, which leaves the winnable
  // setting as it was.
  shell::Settings settings = shell::Keeper::GetSettings();
  settings.soundOn = !settings.soundOn;
  // Stored before the sound is asked for, since Audio::Play reads this setting; a press that turns
  // sound off is therefore silent.
  shell::Keeper::SetSettings(settings);
  // Turned on, the press is heard: the player hears that sound is back.
  if (Audio* audio = Sound()) audio->playButtonSound();
  Show();
}

void HomeSettings::OnPressWinnableButton() {
  // This setting does not affect sound, so the click can come before the change.
  if (Audio* audio = Sound()) audio->playButtonSound();
  shell::Settings settings = shell::Keeper::GetSettings();
  settings.winnableOnly = !settings.winnableOnly;
  shell::Keeper::SetSettings(settings);
  Show();
}

namespace {
const engine::RegisterComponent<HomeSettings> registerHomeSettings{
    {"OnPressSoundButton", &HomeSettings::OnPressSoundButton},
    {"OnPressWinnableButton", &HomeSettings::OnPressWinnableButton},
};
}  // namespace
