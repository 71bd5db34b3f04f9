#pragma once
// A game's difficulty screen: an easy and a hard button that store the difficulty and open
// the game's table, and a hand pointer that strokes up three times and fades out.
#include <string>

#include "cards/ScreenFit.h"
#include "platform/Components.h"
#include "platform/Object.h"
#include "platform/Tween.h"
#include "shell/Global.h"

class Select : public engine::ComponentOf<Select> {
 public:
  static constexpr const char* kTypeName = "Select";

  bool isPress = false;    // a difficulty was chosen; later presses are ignored
  engine::Tween sequence;  // the hand's strokes, killed when the screen is left
  engine::ObjectRef hand;
  engine::CompRef<engine::Image> handImage;

  void Start() override;
  void Update() override { fit_.Refit(world()); }
  void OnDestroy() override;
  void Dump(engine::StateDump& d) override;

  void OnPressEasyButton() { PressButton(Global::eMode::EASY); }
  void OnPressHardButton() { PressButton(Global::eMode::HARD); }

  // The game whose folder holds a scene ("Scenes/Klondike/Select" → "Klondike"), or "".
  static std::string GameOfScene(const std::string& scenePath);

 private:
  void PressButton(Global::eMode mode);

  cards::ScreenFit fit_{cards::Landscape{}, cards::FingerTargets({"MainCanvas/HomeLeftButton",
                                                                  "MainCanvas/ScrollView/SettingButton"})};
};
