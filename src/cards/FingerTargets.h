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
  explicit FingerTargets(std::vector<std::string> paths) : paths_(std::move(paths)) {}

  // Sizes every target for a finger of `least` world units.
  void Fit(engine::World& world, float least);

 private:
  std::vector<std::string> paths_;
  std::vector<std::pair<engine::ObjectRef, engine::RectTransform>> sizes_;  // each target as its scene has it
  bool found_ = false;
};

// An object by its path from a root of the scene, inactive ones included; null when absent.
engine::GameObject* FindFromRoot(const engine::World& world, const std::string& path);

}  // namespace cards
