#pragma once
// What a solver says of a game: still searching, winnable (with its line), proved not
// winnable, or unknown once its budget is spent. Both games' solvers answer with it.
#include <cstdint>

namespace cards {

enum class Verdict : std::uint8_t { Running, Winnable, NotWinnable, Unknown };

// "running", "winnable", "not winnable", "unknown": the words the solve command prints.
constexpr const char* VerdictName(Verdict v) {
  switch (v) {
    case Verdict::Running:
      return "running";
    case Verdict::Winnable:
      return "winnable";
    case Verdict::NotWinnable:
      return "not winnable";
    case Verdict::Unknown:
      return "unknown";
  }
  return "?";
}

}  // namespace cards
