#pragma once
// The row of buttons along the bottom of a table, and the status row over it, laid out for
// the screen: every button at least a finger's size, neighbours a finger's gap apart, the
// restart alone at the right end so that a finger meant for undo never deals a new game.
// A bar too long for the screen shows its buttons' icons without their labels.
//
// The bar's buttons are the canvas's buttons anchored at its bottom-left corner, in the
// order the scene places them; the scene's sizes are the least ones.
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace engine {
class World;
}

namespace cards {

class BottomBar {
 public:
  BottomBar() = default;
  // `restart`, `status` and `banner` are names of the canvas's children: the restart button,
  // the status row and a message kept clear of them (each may be absent).
  BottomBar(std::string restart, std::string status, std::string banner)
      : restart_(std::move(restart)), status_(std::move(status)), banner_(std::move(banner)) {}

  // Lays the bar out for targets of `least` world units and gaps of `gap`.
  void Fit(engine::World& world, float least, float gap);
  // The status row the bar keeps over itself, once found.
  const engine::GameObject* statusRow() const { return statusRow_.get(); }

 private:
  struct Saved {
    engine::ObjectRef object;
    engine::RectTransform rect;
  };
  void Find(engine::World& world);
  void Restore();

  std::string restart_, status_, banner_;
  bool found_ = false;
  engine::ObjectRef canvas_;
  std::vector<engine::ObjectRef> buttons_;  // left to right; the restart last
  std::vector<Saved> saved_;                // the scene's rectangles, buttons' children too
  engine::ObjectRef statusRow_, bannerObject_;
};

}  // namespace cards
