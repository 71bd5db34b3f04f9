#include "shell/HomeButton.h"

#include "ads/AdMob.h"
#include "cards/Continuation.h"
#include "platform/Components.h"
#include "platform/Registry.h"
#include "platform/World.h"
#include "shell/Audio.h"
#include "shell/Global.h"

void HomeButton::Start() {
  isPress = false;
  scene = world().sceneName();
  if (!gameObject().GetComponent<engine::Button>())
    world().platform().Log("HomeButton " + gameObject().Path() + ": no Button on its object");
}

void HomeButton::Update() {
  // Held while a flow of the app asks for it.
  if (auto* button = gameObject().GetComponent<engine::Button>())
    button->interactable = !Global::IsProcessing();
}

void HomeButton::Dump(engine::StateDump& d) {
  auto& f = d.Member("homeButton");
  f.Field("isPress", isPress);
  f.Field("scene", scene);
}

bool HomeButton::OnKey(const engine::KeyEvent& e) {
  if (e.key != "Escape" || e.ctrl || e.shift) return false;
  OnPress();
  return true;
}

void HomeButton::OnPress() {
  if (isPress) return;
  isPress = true;
  if (Audio* audio = Sound()) audio->playButtonSound();
  // Runs from the ad network's events, after this button may be gone; an SDK that reports
  // both leaving the app and closing the ad must not load the home screen twice.
  auto goHome = cards::Once([worldId = world().id()] {
    if (AdMob* ads = AdMob::instance.get()) ads->DestroyBanner();
    if (engine::World* w = engine::World::ById(worldId)) w->LoadScene(kHomeScene);
  });
  if (AdMob* ads = AdMob::instance.get(); ads && scene == "Game") ads->LoadInterstitial(goHome);
  else goHome();
}

namespace {
const engine::RegisterComponent<HomeButton> registerHomeButton{{"OnPress", &HomeButton::OnPress}};
}
