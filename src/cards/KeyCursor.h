#pragma once
// Play by keys: a cursor the arrows move between the spots of a table (its piles, its stock
// and the cards a player can reach), shown as a ring around the spot it is on. The table
// names its spots anew at each key, so the cursor follows the game as it changes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/Keys.h"
#include "platform/Object.h"

namespace cards {

class KeyCursor {
 public:
  struct Spot {
    engine::GameObject* object = nullptr;
    int pile = 0;  // the table's own number for the pile the spot belongs to
  };

  static bool IsArrow(const std::string& key);
  // The table's shortcuts, the same on every table: Ctrl+Z undo, Ctrl+Shift+Z or Ctrl+Y redo,
  // H hint, N or F2 a new deal. Runs the one the key names; false when it names none.
  struct Shortcuts {
    std::function<void()> undo, redo, hint, restart;
  };
  static bool RunShortcut(const engine::KeyEvent& e, const Shortcuts& to);
  // The keys of a table whose cards are picked up and put down: its shortcuts; Escape lets go
  // of what is held (`letGo` false: nothing was, and the home button hears the key); the
  // arrows move the cursor, Enter or Space acts on its spot; `show` draws the cursor after
  // each of these. True when the key was taken.
  struct PickUpKeys {
    Shortcuts shortcuts;
    std::function<bool()> letGo;
    std::function<void(const std::string& arrow)> arrow;
    std::function<void()> enter, show;
  };
  static bool ReadPickUpKey(const engine::KeyEvent& e, const PickUpKeys& to);
  // The index of the spot an arrow goes to from spot `from`: the nearest one that lies the
  // arrow's way, preferring spots in line with it; `from` itself when none lies that way.
  static std::size_t Next(std::span<const engine::Vec3> spots, std::size_t from, const std::string& arrow);
  // Goes to the nearest spot the arrow's way, preferring spots in line with this one; stays
  // where it is when none lies that way.
  void Move(const std::string& arrow, std::span<const Spot> spots);
  // The spot the cursor is on: the same object while it is still a spot, else the spot
  // nearest where it was (the first spot before any key); null when there are none.
  const Spot* Current(std::span<const Spot> spots);
  // Rings the current spot in front of the table, or hides the ring while the cursor has not
  // been used or there is no spot.
  void Draw(engine::GameObject* ring, std::span<const Spot> spots);
  // The cursor shows from the first key on, and hides once the player touches or clicks
  // (`presses`, the world's count of pointer presses, has moved on): true when it just hid.
  bool shown = false;
  bool Touched(std::uint64_t presses);
  // The object the cursor is on, for the state dump.
  std::string where() const;

 private:
  engine::ObjectRef at_;
  engine::Vec3 where_;
  bool placed_ = false;
  std::uint64_t presses_ = 0;
};

}  // namespace cards
