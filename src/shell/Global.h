#pragma once
// App-wide state that outlives every scene: the games, the player's choices, and two
// screen-fit values worked out once from the screen.
#include <array>
#include <optional>
#include <string>

class Global {
 public:
  enum class eMode { EASY = 0, HARD = 1 };

  static const std::array<std::string, 3>& games();
  // The screen's aspect ratio over the 768 × 1024 design screen's.
  static float Ratio();
  // Screen pixels kept free at the top for the ad banner.
  static float PaddingTop();

  static const std::optional<std::string>& Game();
  static void SetGame(std::string game);
  static eMode Mode();
  static void SetMode(eMode mode);
  // Set while a flow wants the home button held; nothing sets it today.
  static bool IsProcessing();
  static void SetIsProcessing(bool processing);

  static const char* ModeName(eMode mode) { return mode == eMode::HARD ? "HARD" : "EASY"; }
  // Forgets everything, so the next use initialises again from the current screen (tests).
  static void Reset();

 private:
  static void Initialise();
  static float getRatio();
  static float getPaddingTop();
};
