#pragma once
// The button that leads back to the home screen, through an interstitial from a table.
#include "platform/Object.h"

class HomeButton : public engine::ComponentOf<HomeButton> {
 public:
  static constexpr const char* kTypeName = "HomeButton";
  bool isPress = false;
  void Start() override;
  void OnPress();
};
