#include "shell/Keeper.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "platform/Platform.h"

// A stand-in that keeps everything in memory for the run; the engine's storage takes over.
namespace shell {
namespace {

using Key = std::tuple<std::string, Global::eMode>;

struct Memory {
  std::map<Key, SavedGame> games;
  std::map<Key, GameStats> stats;
  Settings settings;
};

Memory& Held() {
  static Memory memory;
  return memory;
}

}  // namespace

std::optional<SavedGame> Keeper::LoadGame(const std::string& game, Global::eMode mode) {
  const auto found = Held().games.find({game, mode});
  if (found == Held().games.end()) return std::nullopt;
  return found->second;
}

void Keeper::SaveGame(const SavedGame& saved) { Held().games[{saved.game, saved.mode}] = saved; }

void Keeper::SetAsideGame(const std::string& game, Global::eMode mode, const std::string& why) {
  engine::Application::Log("Keeper: the saved " + game + " game is set aside: " + why);
  EndGame(game, mode);
}

void Keeper::EndGame(const std::string& game, Global::eMode mode) { Held().games.erase({game, mode}); }

RecordNews Keeper::RecordGame(const std::string& game, Global::eMode mode, const GameResult& result) {
  GameStats& s = Held().stats[{game, mode}];
  RecordNews news;
  ++s.played;
  if (!result.won) {
    s.streak = 0;
    return news;
  }
  ++s.won;
  ++s.streak;
  news.bestStreak = s.streak > s.bestStreak && s.bestStreak > 0;
  s.bestStreak = std::max(s.bestStreak, s.streak);
  news.bestTime = s.bestSeconds && result.seconds < *s.bestSeconds;
  if (!s.bestSeconds || result.seconds < *s.bestSeconds) s.bestSeconds = result.seconds;
  news.fewestMoves = s.fewestMoves && result.moves < *s.fewestMoves;
  if (!s.fewestMoves || result.moves < *s.fewestMoves) s.fewestMoves = result.moves;
  return news;
}

GameStats Keeper::Stats(const std::string& game, Global::eMode mode) { return Held().stats[{game, mode}]; }

Settings Keeper::GetSettings() { return Held().settings; }
void Keeper::SetSettings(const Settings& settings) { Held().settings = settings; }

std::uint64_t Keeper::NextDealNumber(const std::string&, Global::eMode) {
  return engine::Application::TakeRandomNumber();
}

void Keeper::Reset() { Held() = Memory{}; }

}  // namespace shell
