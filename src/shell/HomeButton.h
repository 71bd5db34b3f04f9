#pragma once
// The button that leads back to the home screen: from a table scene through an
// interstitial, from anywhere else at once; the ad banner goes before the home screen comes.
#include <string>

#include "platform/Keys.h"
#include "platform/Object.h"

class HomeButton : public engine::ComponentOf<HomeButton>, public engine::IKeyHandler {
 public:
  static constexpr const char* kTypeName = "HomeButton";
  static constexpr const char* kHomeScene = "Scenes/Home";

  bool isPress = false;  // a press was accepted; later presses are ignored
  std::string scene;     // the name of the scene this button started in ("Select", "Game")

  void Start() override;
  void Update() override;
  void Dump(engine::StateDump& d) override;
  void OnPress();
  // Escape leads home as a press does (a table that holds a picked-up card hears it first).
  bool OnKey(const engine::KeyEvent& e) override;
};
