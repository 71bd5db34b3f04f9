#pragma once
// Key presses as components receive them, with the names scripts, the window and the page
// use: "A" … "Z", "0" … "9", "F1" … "F12", "Left", "Right", "Up", "Down", "Enter", "Space",
// "Escape", "Tab", "Backspace". Ctrl and Shift come along; a script writes "Ctrl+Shift+Z".
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct KeyEvent {
  std::string key;
  bool ctrl = false;
  bool shift = false;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// A key's name as above, with modifiers before it ("Ctrl+Y"); none for any other text.
std::optional<KeyEvent> ParseKey(std::string_view text);
bool IsKeyName(std::string_view name);

// A component that takes keys. Keys are offered to the handlers from the highest priority
// down until one takes it; a table that holds a picked-up card takes Escape before the
// home button does.
class IKeyHandler {
 public:
  virtual ~IKeyHandler() = default;
  // True when the key was taken.
  virtual bool OnKey(const KeyEvent& e) = 0;
  virtual int keyPriority() const { return 0; }
};

}  // namespace engine
