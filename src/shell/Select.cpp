#include "shell/Select.h"

#include <utility>

#include "platform/Registry.h"
#include "platform/World.h"
#include "shell/Audio.h"
#include "shell/Keeper.h"

using engine::GameObject;

void Select::Start() {
  engine::Platform& platform = world().platform();
  auto complain = [&](const std::string& what) { platform.Log("Select: " + what); };

  isPress = false;

  // Room at the top for the ad banner.
  const float padding = Global::PaddingTop();
  if (GameObject* home = world().Find("HomeLeftButton"); home && home->rect())
    home->rect()->anchoredPosition.y -= padding;
  else complain("no \"HomeLeftButton\" UI element");
  if (GameObject* view = world().Find("ScrollView"); view && view->rect()) {
    engine::Vec2 top = view->rect()->offsetMax();
    top.y -= padding;
    view->rect()->SetOffsetMax(top);
  } else {
    complain("no \"ScrollView\" UI element");
  }
  // After the room for the banner: the fit keeps the home button where that put it.
  fit_.Refit(world());

  // The difficulty whose table holds a kept game says so.
  if (const std::string game = Global::Game().value_or(GameOfScene(world().scenePath())); !game.empty())
    for (const auto& [button, mode] :
         {std::pair{"EasyButton", Global::eMode::EASY}, std::pair{"HardButton", Global::eMode::HARD}})
      if (GameObject* b = world().Find(button); GameObject* mark = b ? b->FindChild("Continue") : nullptr)
        mark->SetActive(shell::Keeper::LoadGame(game, mode).has_value());

  GameObject* pointer = world().Find("Hand");
  hand = pointer;
  handImage = pointer ? engine::CompRef<engine::Image>(pointer->GetComponent<engine::Image>()) : nullptr;
  if (!pointer) {
    complain("no \"Hand\"");
    return;
  }
  // The strokes run in world units from where the hand stands.
  const float base = pointer->position().y;
  auto& tweens = world().tweens();
  sequence = tweens.Sequence();
  sequence.SetDelay(1)
      .Append(tweens.MoveY(*pointer, base + 150, 1))
      .Append(tweens.MoveY(*pointer, base, 0))
      .Append(tweens.MoveY(*pointer, base + 150, 1))
      .Append(tweens.MoveY(*pointer, base, 0))
      .Append(tweens.MoveY(*pointer, base + 150, 1))
      .Append(tweens.FadeImage(*pointer, 0, 0.5f))
      .OnComplete([target = hand] {
        if (GameObject* h = target.get()) h->SetActive(false);
      });
}

void Select::OnDestroy() { sequence.Kill(false); }

void Select::Dump(engine::StateDump& d) {
  auto& f = d.Member("select");
  f.Field("isPress", isPress);
  f.Value("handPlaying", sequence.IsActive());
}

void Select::PressButton(Global::eMode mode) {
  if (isPress) return;
  isPress = true;
  if (Audio* audio = Sound()) audio->playButtonSound();
  Global::SetMode(mode);
  std::string game = Global::Game().value_or("");
  if (game.empty()) {
    // A run that starts on this screen has no game chosen yet: it is this screen's game.
    game = GameOfScene(world().scenePath());
    if (!game.empty()) Global::SetGame(game);
  }
  if (game.empty()) {
    world().platform().Log("Select: no game chosen and none to be read from '" + world().scenePath() + "'");
    // Nothing was loaded, so the buttons have to work again.
    isPress = false;
    return;
  }
  world().LoadScene("Scenes/" + game + "/Game");
}

std::string Select::GameOfScene(const std::string& scenePath) {
  // "Scenes/Klondike/Select" → "Klondike", when that is one of the games.
  const auto first = scenePath.find('/');
  const auto last = scenePath.rfind('/');
  // For "Scenes/Klondike/Select" the slashes are at 6 and 15, so the 8 characters from 7 are
  // taken. A path with fewer than two slashes has no folder between them.
  if (first == std::string::npos || last <= first) return "";
  const std::string folder = scenePath.substr(first + 1, last - first - 1);
  for (const auto& g : Global::games())
    if (g == folder) return folder;
  return "";
}

namespace {
const engine::RegisterComponent<Select> registerSelect{
    {"OnPressEasyButton", &Select::OnPressEasyButton},
    {"OnPressHardButton", &Select::OnPressHardButton},
};
}  // namespace
