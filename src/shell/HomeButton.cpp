#include "shell/HomeButton.h"

#include "platform/Registry.h"
#include "platform/World.h"

// Placeholder until the navigation is built: goes home at once.
void HomeButton::Start() { isPress = false; }

void HomeButton::OnPress() {
  if (isPress) return;
  isPress = true;
  world().LoadScene("Scenes/Home");
}

namespace {
const engine::RegisterComponent<HomeButton> registerHomeButton{{"OnPress", &HomeButton::OnPress}};
}
