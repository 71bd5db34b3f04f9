#pragma once
// Buttons a finger can hit: where the screen's density is known, each named button is at
// least 48 dp either way, growing about its centre from the size its scene gives it (which
// it keeps on a screen where that is enough, or where the density is unknown).
#include <string>
#include <utility>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace engine {
class World;
}

namespace cards {

// The least size of a finger's target, in density-independent pixels, and of the gap
// between two neighbouring ones.
inline constexpr float kFingerDp = 48;
inline constexpr float kFingerGapDp = 8;

class FingerTargets {
 public:
  FingerTargets() = default;
  // Paths from a root of the scene ("MainCanvas/SoundButton"); inactive ones are found too.
  // The `column`'s targets (a dialog's buttons) are also kept apart one above the other.
  explicit FingerTargets(std::vector<std::string> paths, std::vector<std::string> column = {})
      : paths_(std::move(paths)), column_(std::move(column)) {}

  // Sizes every target for a finger of `least` world units; the column's targets that now
  // lie less than `gap` apart one above the other move down, and a parent that no longer
  // holds them grows (a dialog's buttons in their panel).
  void Fit(engine::World& world, float least, float gap = 0);

 private:
  void KeepApart(float gap);

  std::vector<std::string> paths_, column_;
  std::vector<std::pair<engine::ObjectRef, engine::RectTransform>> sizes_;  // each target as its scene has it
  std::vector<engine::ObjectRef> columnTargets_;
  std::vector<std::pair<engine::ObjectRef, engine::RectTransform>> parents_;  // as the scene has them
  bool found_ = false;
};

// World units a density-independent pixel takes on the world's screen (the page's CSS
// pixel), or 0 where the screen cannot tell.
float UnitsPerDp(const engine::World& world);

// The clear dialog's buttons, top to bottom, as every table's scene has them.
std::vector<std::string> ClearDialogButtons();

// An object by its path from a root of the scene, inactive ones included; null when absent.
engine::GameObject* FindFromRoot(const engine::World& world, const std::string& path);

}  // namespace cards
