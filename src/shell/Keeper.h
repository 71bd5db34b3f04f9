#pragma once
// What the game keeps between runs: each table's game in progress, the statistics of each
// game and difficulty, and the player's settings. The tables and the home screen talk only to
// this; where the documents live (a file, the browser's storage, a test's folder, nowhere) is
// the engine's storage. Every document read back is checked; one that does not parse or does
// not fit is set aside with one log line and never trusted.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/Global.h"

namespace shell {

// A table's game as it is saved after each player action: enough to deal it again and replay
// what the player did.
struct SavedGame {
  std::string game;  // "Klondike" | "Pyramid"
  Global::eMode mode = Global::eMode::EASY;
  std::uint64_t deal = 0;            // the deal number (see engine::Application::TakeRandomNumber)
  std::vector<std::string> actions;  // the table's own names of the player's actions, oldest first
  double seconds = 0;                // time played so far
  friend bool operator==(const SavedGame&, const SavedGame&) = default;
};

// How a game ended, for the statistics.
struct GameResult {
  bool won = false;
  double seconds = 0;
  int moves = 0;
};

// What a won game beat.
struct RecordNews {
  bool bestTime = false;
  bool fewestMoves = false;
  bool bestStreak = false;
  bool any() const { return bestTime || fewestMoves || bestStreak; }
};

struct GameStats {
  int played = 0;
  int won = 0;
  int streak = 0;  // wins in a row, up to the last game
  int bestStreak = 0;
  std::optional<double> bestSeconds;
  std::optional<int> fewestMoves;
  double winRate() const { return played ? static_cast<double>(won) / played : 0; }
};

struct Settings {
  bool soundOn = true;
  bool winnableOnly = false;  // off: the deal is the one the shuffle gives
  bool autoMoveHome = true;   // FreeCell: cards no line can need go home by themselves
};

class Keeper {
 public:
  // The largest game document read back; a longer one is set aside.
  static constexpr std::size_t kMaxGameBytes = 256 * 1024;
  // The saved game of a table, when there is one that parses and names that table.
  static std::optional<SavedGame> LoadGame(const std::string& game, Global::eMode mode);
  static void SaveGame(const SavedGame& saved);
  // The table could not replay its save (its rules refuse an action): the save is set aside
  // with one log line naming why, and the table deals a fresh game.
  static void SetAsideGame(const std::string& game, Global::eMode mode, const std::string& why);
  // The game ended (a restart, a new deal, a win): its save goes.
  static void EndGame(const std::string& game, Global::eMode mode);

  // Counts a finished game: a win, or a game given up (restarted or dealt anew after at least
  // one action). Returns the records a win beat.
  static RecordNews RecordGame(const std::string& game, Global::eMode mode, const GameResult& result);
  static GameStats Stats(const std::string& game, Global::eMode mode);

  static Settings GetSettings();
  static void SetSettings(const Settings& settings);

  // The number of the next deal for a table: the shuffle's next number, or, with "winnable
  // deals only" on, a number the solver has proved winnable for that game and difficulty.
  static std::uint64_t NextDealNumber(const std::string& game, Global::eMode mode);

  // Forgets what is held in memory, so the next use reads the storage again (tests).
  static void Reset();
};

}  // namespace shell
