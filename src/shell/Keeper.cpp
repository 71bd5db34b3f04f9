/*
 * Keeps saved games, statistics and settings as JSON texts and turns them into structs and back.
 * Reads and writes go through Bound, which ties one static cache to the running storage. Document
 * fetches a text once, ParseVersioned and then a check for the kind of document decide whether it
 * is used, and SetAside shelves one that fails. Put updates the storage and the cached text
 * together. Statistics and settings are also cached in parsed form, so code that changes them must
 * keep both forms in step, while saved games are parsed anew on each load.
 */
#include "shell/Keeper.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <tuple>

#include <nlohmann/json.hpp>

#include "platform/Platform.h"
#include "platform/Storage.h"
#include "shell/WinnableDeals.h"

// Every document is JSON with a "version"; each is read once from the storage and held in
// memory after that, and every change is written through at once. With no storage (a test,
// a headless run without --data) the documents live in memory for the run.
namespace shell {
namespace {

using nlohmann::json;
using Key = std::tuple<std::string, Global::eMode>;

// ParseVersioned accepts this number alone, so raising it sets aside the documents already stored
// unless reading the older number is added first.
constexpr int kVersion = 1;
constexpr const char* kStatisticsDocument = "statistics.json";
constexpr const char* kSettingsDocument = "settings.json";
// A real save is a few kilobytes: a won game is a few hundred actions.
constexpr std::size_t kMaxSaveBytes = Keeper::kMaxGameBytes;

// Holds two layers: raw texts by document name, and parsed statistics and settings. Empty `stats`
// or `settings` means not parsed yet, whereas a `documents` entry holding nothing means it is
// already known that there is none.
struct Memory {
  engine::Storage* storage = nullptr;  // the storage the documents below came from
  std::map<std::string, std::optional<std::string>, std::less<>> documents;  // none: there is none
  std::map<std::string, bool, std::less<>> writeFailed;                      // said once until it works again
  std::optional<std::map<Key, GameStats>> stats;
  std::optional<Settings> settings;
};

Memory& Held() {
  static Memory memory;
  return memory;
}

// The documents follow the running platform's storage: another storage (a new run in a
// test) starts from what that one holds.
Memory& Bound() {
  Memory& memory = Held();
  // Before any game runs (a test laying out a save) nothing is stored, as in a run without one.
  engine::Storage* storage =
      engine::Application::HasCurrent() ? engine::Application::Current().storage() : nullptr;
  // A change of storage throws the whole cache away, parsed figures and failure marks included, so
  // nothing read from one storage is written to another. Null to null counts as unchanged, which
  // lets documents live in memory through a run without storage.
  if (storage != memory.storage) {
    memory = Memory{};
    memory.storage = storage;
  }
  return memory;
}

void Log(const std::string& line) {
  if (engine::Application::HasCurrent()) engine::Application::Log("Keeper: " + line);
}

// Empties just the cached text; resetting parsed statistics or settings is left to the caller. As
// the entry then says there is none, the next load finds nothing and does not parse and log the
// same text again.
void SetAside(const std::string& name, const std::string& why) {
  Memory& memory = Bound();
  std::string failure;
  const bool kept = !memory.storage || memory.storage->SetAside(name, failure);
  Log(name + " is set aside as " + name + ".bad: " + why + (kept ? "" : " (" + failure + ")"));
  memory.documents[name] = std::nullopt;
}

std::optional<std::string> Document(const std::string& name) {
  Memory& memory = Bound();
  const auto found = memory.documents.find(name);
  // An entry holding nothing is an answer too, so a missing document is not looked up in the
  // storage on every call.
  if (found != memory.documents.end()) return found->second;
  std::string notADocument;
  std::optional<std::string> text = memory.storage ? memory.storage->Read(name, notADocument) : std::nullopt;
  if (!notADocument.empty()) SetAside(name, notADocument);
  memory.documents[name] = text;
  return text;
}

void Put(const std::string& name, const json& document) {
  Memory& memory = Bound();
  std::string text = document.dump();
  if (memory.storage) {
    std::string why;
    const bool written = memory.storage->Write(name, text, why);
    if (written && !why.empty()) Log(name + " is set aside as " + name + ".bad: " + why);
    // Logs the first failure in a row: fail, fail, succeed, fail gives two lines. A name not seen
    // before starts as false, so its first failure is reported.
    if (!written && !memory.writeFailed[name]) Log("cannot keep " + name + ": " + why);
    memory.writeFailed[name] = !written;
  }
  // Cached even when the write failed, so the run goes on with the newest state.
  memory.documents[name] = std::move(text);
}

void Drop(const std::string& name) {
  Memory& memory = Bound();
  if (memory.storage) memory.storage->Remove(name);
  // The entry is emptied, not erased; an erased one would send the next Document call back to the
  // storage.
  memory.documents[name] = std::nullopt;
}

// Exact, case-sensitive match. The public methods that load, save, set aside or end a game test
// this first, so only listed names become part of a document name.
bool IsGame(const std::string& game) {
  const auto& games = Global::games();
  return std::find(games.begin(), games.end(), game) != games.end();
}

const char* ModeText(Global::eMode mode) { return mode == Global::eMode::HARD ? "hard" : "easy"; }

// Inverse of ModeText, so the two spellings must change together. A number or null compares
// unequal to both strings and ends as no mode.
std::optional<Global::eMode> ModeOf(const json& value) {
  if (value == "easy") return Global::eMode::EASY;
  if (value == "hard") return Global::eMode::HARD;
  return std::nullopt;
}

// "Klondike" on HARD gives "klondike-hard.json". Names differing only in case would share a
// document.
std::string GameDocument(const std::string& game, Global::eMode mode) {
  std::string name;
  for (char c : game) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name + "-" + ModeText(mode) + ".json";
}

bool IsCount(const json& value) {
  // The parser stores a non-negative integer as unsigned, so -1 and 2.5 fail. The cap, 1073741824,
  // fits the int that ParseStats reads into and leaves room for RecordGame to count on.
  return value.is_number_unsigned() && value.get<std::uint64_t>() <= 1u << 30;
}
bool IsSeconds(const json& value) {
  return value.is_number() && std::isfinite(value.get<double>()) && value >= 0;
}

// The document as JSON of this version, or why not.
std::optional<json> ParseVersioned(const std::optional<std::string>& text, std::size_t limit,
                                   std::string& why) {
  // `text` must hold a value; the callers return early when there is none. Size is tested first so
  // that an oversized text is not parsed at all.
  if (text->size() > limit) {
    why = "it is larger than " + std::to_string(limit / 1024) + " KiB";
    return std::nullopt;
  }
  // The `false` turns exceptions off: a syntax error comes back as a discarded value.
  json document = json::parse(*text, nullptr, false);
  if (document.is_discarded()) {
    why = "it is not JSON";
    return std::nullopt;
  }
  if (!document.is_object()) {
    why = "it is not an object";
    return std::nullopt;
  }
  const auto version = document.find("version");
  if (version == document.end() || *version != kVersion) {
    why = "its version is " + (version == document.end() ? std::string("missing") : version->dump()) +
          ", not " + std::to_string(kVersion);
    return std::nullopt;
  }
  return document;
}

// A saved game read back, or why it cannot be trusted.
std::optional<SavedGame> ParseGame(const json& d, const std::string& game, Global::eMode mode,
                                   std::string& why) {
  SavedGame saved;
  // A null default makes a missing field fail the same test as one of the wrong type. The string
  // test must come before IsGame, because converting any other JSON type to a string throws.
  const auto named = d.value("game", json());
  if (!named.is_string() || !IsGame(named)) {
    why = "it names no game of this build (" + named.dump() + ")";
    return std::nullopt;
  }
  const auto difficulty = ModeOf(d.value("mode", json()));
  if (!difficulty) {
    why = "its difficulty is " + d.value("mode", json()).dump() + ", not easy or hard";
    return std::nullopt;
  }
  // A well-formed save under the wrong name is refused as well, so a table is not handed another
  // game's actions.
  if (named != game || *difficulty != mode) {
    why = "it holds a " + named.get<std::string>() + " " + ModeText(*difficulty) + " game";
    return std::nullopt;
  }
  const auto deal = d.value("deal", json());
  if (!deal.is_number_unsigned()) {
    why = "its deal number is " + deal.dump() + ", not a whole number";
    return std::nullopt;
  }
  const auto actions = d.value("actions", json());
  if (!actions.is_array() ||
      !std::all_of(actions.begin(), actions.end(), [](const json& a) { return a.is_string(); })) {
    why = "its actions are not a list of names";
    return std::nullopt;
  }
  // The time is the one field that may be missing, and then counts as 0. An empty action list is
  // also accepted.
  const auto seconds = d.value("seconds", json(0));
  if (!IsSeconds(seconds)) {
    why = "its time is " + seconds.dump() + ", not a number of seconds";
    return std::nullopt;
  }
  saved.game = game;
  saved.mode = mode;
  saved.deal = deal.get<std::uint64_t>();
  saved.actions = actions.get<std::vector<std::string>>();
  saved.seconds = seconds.get<double>();
  return saved;
}

std::optional<GameStats> ParseStats(const json& s) {
  if (!s.is_object()) return std::nullopt;
  GameStats stats;
  // Each name is paired with a pointer into the local `stats`, so the loop fills it directly, and
  // an early return drops it half filled.
  for (auto [name, field] :
       {std::pair{"played", &stats.played}, std::pair{"won", &stats.won}, std::pair{"streak", &stats.streak},
        std::pair{"bestStreak", &stats.bestStreak}}) {
    const auto value = s.value(name, json(0));
    if (!IsCount(value)) return std::nullopt;
    *field = value.get<int>();
  }
  if (s.contains("bestSeconds")) {
    if (!IsSeconds(s["bestSeconds"])) return std::nullopt;
    stats.bestSeconds = s["bestSeconds"].get<double>();
  }
  if (s.contains("fewestMoves")) {
    if (!IsCount(s["fewestMoves"])) return std::nullopt;
    stats.fewestMoves = s["fewestMoves"].get<int>();
  }
  // RecordGame upholds these same relations. For example, played 5, won 3, streak 4 is refused,
  // since a streak cannot exceed the wins.
  if (stats.won > stats.played || stats.streak > stats.won || stats.bestStreak < stats.streak)
    return std::nullopt;
  return stats;
}

std::map<Key, GameStats>& AllStats() {
  Memory& memory = Bound();
  if (memory.stats) return *memory.stats;
  // Created before reading, so a missing or refused document also leaves a map, and later calls
  // return it without parsing again.
  memory.stats.emplace();
  const auto text = Document(kStatisticsDocument);
  if (!text) return *memory.stats;
  std::string why;
  const auto document = ParseVersioned(text, engine::Storage::kMaxBytes, why);
  const json games = document ? document->value("games", json::object()) : json();
  if (document && !games.is_object()) why = "its games are not an object";
  // An empty `why` means the document parsed and its games are an object. Missing "games" reads as
  // an empty object and yields no figures, without setting anything aside.
  if (why.empty()) {
    for (const auto& game : Global::games())
      for (const auto mode : {Global::eMode::EASY, Global::eMode::HARD}) {
        const json* entry =
            games.contains(game) && games[game].is_object() && games[game].contains(ModeText(mode))
                ? &games[game][ModeText(mode)]
                : nullptr;
        if (!entry) continue;
        if (const auto stats = ParseStats(*entry)) (*memory.stats)[{game, mode}] = *stats;
        else why = "the figures of " + game + " " + ModeText(mode) + " do not add up";
      }
  }
  // One bad entry discards all figures, including those already read, so the map never holds part
  // of a refused document.
  if (!why.empty()) {
    memory.stats->clear();
    SetAside(kStatisticsDocument, why);
  }
  return *memory.stats;
}

// Rewrites the whole document from the map. Empty records are left out, which ParseStats reads
// back as empty. Put refreshes only the text, so `all` should be the cached map itself, as
// RecordGame passes it.
void KeepStats(const std::map<Key, GameStats>& all) {
  json games = json::object();
  for (const auto& [key, s] : all) {
    json entry = {{"played", s.played}, {"won", s.won}, {"streak", s.streak}, {"bestStreak", s.bestStreak}};
    if (s.bestSeconds) entry["bestSeconds"] = *s.bestSeconds;
    if (s.fewestMoves) entry["fewestMoves"] = *s.fewestMoves;
    games[std::get<0>(key)][ModeText(std::get<1>(key))] = entry;
  }
  Put(kStatisticsDocument, {{"version", kVersion}, {"games", games}});
}

}  // namespace

std::optional<SavedGame> Keeper::LoadGame(const std::string& game, Global::eMode mode) {
  if (!IsGame(game)) return std::nullopt;
  const std::string name = GameDocument(game, mode);
  const auto text = Document(name);
  if (!text) return std::nullopt;
  std::string why;
  const auto document = ParseVersioned(text, kMaxSaveBytes, why);
  // ParseGame runs only when ParseVersioned succeeded, so `why` names the first check that failed.
  const auto saved = document ? ParseGame(*document, game, mode, why) : std::nullopt;
  if (!saved) SetAside(name, why);
  return saved;
}

void Keeper::SaveGame(const SavedGame& saved) {
  if (!IsGame(saved.game)) {
    Log("no save for a game named '" + saved.game + "'");
    return;
  }
  Put(GameDocument(saved.game, saved.mode), {{"version", kVersion},
                                             {"game", saved.game},
                                             {"mode", ModeText(saved.mode)},
                                             {"deal", saved.deal},
                                             {"actions", saved.actions},
                                             {"seconds", saved.seconds}});
}

void Keeper::SetAsideGame(const std::string& game, Global::eMode mode, const std::string& why) {
  if (IsGame(game)) SetAside(GameDocument(game, mode), why);
}

void Keeper::EndGame(const std::string& game, Global::eMode mode) {
  if (IsGame(game)) Drop(GameDocument(game, mode));
}

RecordNews Keeper::RecordGame(const std::string& game, Global::eMode mode, const GameResult& result) {
  RecordNews news;
  if (!IsGame(game)) return news;
  auto& all = AllStats();
  // Creates a zeroed entry for a first game. `all` refers to the cached map, so Stats sees the
  // change at once.
  GameStats& s = all[{game, mode}];
  ++s.played;
  if (!result.won) {
    s.streak = 0;
  } else {
    ++s.won;
    ++s.streak;
    // News is judged before the record is overwritten, here and for time and moves below. A first
    // record is no news: with a best of 0, a win sets 1 silently, and a second win in a row
    // reports 2 over 1. Equal times or moves are no news either.
    news.bestStreak = s.streak > s.bestStreak && s.bestStreak > 0;
    s.bestStreak = std::max(s.bestStreak, s.streak);
    news.bestTime = s.bestSeconds && result.seconds < *s.bestSeconds;
    if (!s.bestSeconds || result.seconds < *s.bestSeconds) s.bestSeconds = result.seconds;
    news.fewestMoves = s.fewestMoves && result.moves < *s.fewestMoves;
    if (!s.fewestMoves || result.moves < *s.fewestMoves) s.fewestMoves = result.moves;
  }
  KeepStats(all);
  return news;
}

GameStats Keeper::Stats(const std::string& game, Global::eMode mode) {
  const auto& all = AllStats();
  // Uses find, as indexing would add an entry for a game never played, which KeepStats would then
  // write out.
  const auto found = all.find({game, mode});
  return found == all.end() ? GameStats{} : found->second;
}

Settings Keeper::GetSettings() {
  Memory& memory = Bound();
  if (memory.settings) return *memory.settings;
  memory.settings.emplace();
  const auto text = Document(kSettingsDocument);
  if (!text) return *memory.settings;
  std::string why;
  const auto document = ParseVersioned(text, engine::Storage::kMaxBytes, why);
  if (document) {
    const auto sound = document->value("sound", json(true));
    const auto winnable = document->value("winnableOnly", json(false));
    // A file from before the setting reads as on, as the game played then.
    const auto autoHome = document->value("autoMoveHome", json(true));
    // All three are checked before any is assigned, so one wrong value leaves every setting at its
    // default.
    if (sound.is_boolean() && winnable.is_boolean() && autoHome.is_boolean()) {
      memory.settings->soundOn = sound.get<bool>();
      memory.settings->winnableOnly = winnable.get<bool>();
      memory.settings->autoMoveHome = autoHome.get<bool>();
      return *memory.settings;
    }
    why = "its settings are not on or off";
  }
  SetAside(kSettingsDocument, why);
  return *memory.settings;
}

void Keeper::SetSettings(const Settings& settings) {
  // Put refreshes only the cached text, so the parsed copy that GetSettings returns must be set
  // here.
  Bound().settings = settings;
  Put(kSettingsDocument, {{"version", kVersion},
                          {"sound", settings.soundOn},
                          {"winnableOnly", settings.winnableOnly},
                          {"autoMoveHome", settings.autoMoveHome}});
}

std::uint64_t Keeper::NextDealNumber(const std::string& game, Global::eMode mode) {
  // When the list for this game and difficulty is empty, the setting has no effect and an ordinary
  // number is drawn.
  if (GetSettings().winnableOnly) {
    const auto& deals = WinnableDeals(game, mode);
    if (!deals.empty()) {
      const auto random = engine::Application::NewRandom();
      return deals[static_cast<std::size_t>(random->Range(static_cast<int>(deals.size())))];
    }
  }
  return engine::Application::TakeRandomNumber();
}

// Uses Held, not Bound, so the storage pointer is cleared too and the next use binds afresh.
// References into the old cache, such as the map from AllStats, must not outlive this.
void Keeper::Reset() { Held() = Memory{}; }

}  // namespace shell
