/*
 * Parses key text in two stages: modifiers come off the front, then the remainder must match a key
 * name exactly, case included, or there is no event.
 */
#include "platform/Keys.h"

#include <array>

namespace engine {

bool IsKeyName(std::string_view name) {
  if (name.size() == 1) return (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9');
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    // Worked out before the characters are known to be digits; the tests below discard a bad
    // value. "F12" gives 1 * 10 + 2 = 12, while "F05" fails on its leading zero.
    const int n = name.size() == 2 ? name[1] - '0' : (name[1] - '0') * 10 + (name[2] - '0');
    return name[1] >= '1' && name[1] <= '9' && (name.size() == 2 || (name[2] >= '0' && name[2] <= '9')) &&
           n >= 1 && n <= 12;
  }
  static constexpr std::array<std::string_view, 9> kNamed{"Left",  "Right",  "Up",  "Down",     "Enter",
                                                          "Space", "Escape", "Tab", "Backspace"};
  for (std::string_view k : kNamed)
    if (k == name) return true;
  return false;
}

std::optional<KeyEvent> ParseKey(std::string_view text) {
  KeyEvent e;
  for (;;) {
    // Either order works, but a repeated modifier stays in the text and fails the name check.
    if (text.starts_with("Ctrl+") && !e.ctrl) {
      e.ctrl = true;
      text.remove_prefix(5);
    } else if (text.starts_with("Shift+") && !e.shift) {
      e.shift = true;
      text.remove_prefix(6);
    } else {
      break;
    }
  }
  if (!IsKeyName(text)) return std::nullopt;
  e.key = std::string(text);
  return e;
}

}  // namespace engine
