// A kept document (a table's saved game, the statistics, the settings) as the game finds it
// when it starts: whatever the bytes, the document is either set aside as .bad with a log
// line, or trusted; a trusted save resumes on its table to a legal game that the table and
// its rules agree on, and trusted figures add up.
//
// The first byte says which document the rest is.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "FuzzCheck.h"
#include "klondike/Klondike.h"
#include "platform/Storage.h"
#include "platform/headless/HeadlessGame.h"
#include "pyramid/PyramidAgreement.h"
#include "shell/Global.h"
#include "shell/Keeper.h"

namespace {

using Mode = Global::eMode;

struct Document {
  const char* name;
  const char* game;  // the table that reads it; none for the home screen's documents
  Mode mode;
};

constexpr std::array<Document, 6> kDocuments{{
    {"klondike-easy.json", "Klondike", Mode::EASY},
    {"klondike-hard.json", "Klondike", Mode::HARD},
    {"pyramid-easy.json", "Pyramid", Mode::EASY},
    {"pyramid-hard.json", "Pyramid", Mode::HARD},
    {"statistics.json", nullptr, Mode::EASY},
    {"settings.json", nullptr, Mode::EASY},
}};

bool SetAside(const engine::MemoryStorage& storage, const std::string& name) {
  return storage.documents.count(name + ".bad") != 0;
}

// Every card of the deck lies in the table's piles, once each (twice when won: the finish
// leaves a name where the card lay), and the piles are the rules' own.
void CheckKlondike(const Klondike& table) {
  const klondike::model::State& rules = table.model();
  std::map<std::string, int> seen;
  const auto same = [&](const Klondike::CardList& shown, auto pile, const std::string& what) {
    std::vector<std::string> names;
    for (const cards::Card c : pile.cards()) names.push_back(c.Name());
    fuzz::Check(names == shown, "the table's " + what + " is the rules' own");
    for (const std::string& n : shown) ++seen[n];
  };
  same(table.stock(), rules.stock(), "stock");
  same(table.waste(), rules.waste(), "waste");
  for (int k = 0; k < klondike::model::kLines; ++k)
    same(table.tableau(k), rules.line(k), "line " + std::to_string(k));
  const char* suits[] = {"S", "D", "C", "H"};
  for (int s = 0; s < klondike::model::kSuits; ++s)
    same(table.foundation(suits[s]), rules.foundation(s), suits[s]);
  fuzz::Check(seen.size() == 52, "every card of the deck is on the table");
  for (const auto& [name, count] : seen)
    fuzz::Check(count == 1 || rules.CheckClear(), name + " lies in one pile");
}

void CheckFigures() {
  for (const char* game : {"Klondike", "Pyramid"})
    for (const Mode mode : {Mode::EASY, Mode::HARD}) {
      const shell::GameStats s = shell::Keeper::Stats(game, mode);
      fuzz::Check(s.played >= 0 && s.won >= 0 && s.won <= s.played, "wins are among the games played");
      fuzz::Check(s.streak <= s.won && s.streak <= s.bestStreak,
                  "the streak is among the wins, at most the best");
      fuzz::Check(!s.bestSeconds || *s.bestSeconds >= 0, "a best time is a time");
      fuzz::Check(!s.fewestMoves || *s.fewestMoves >= 0, "a move count is a count");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Document& document = kDocuments[data[0] % kDocuments.size()];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  shell::Keeper::Reset();
  Global::Reset();
  engine::MemoryStorage storage;
  storage.documents[document.name] = bytes;
  engine::HeadlessGame game;
  game.platform.SetStorage(&storage);
  engine::Application::SetSeed(1);

  if (!document.game) {
    CheckFigures();
    const shell::Settings settings = shell::Keeper::GetSettings();
    const bool trusted = !SetAside(storage, document.name);
    fuzz::Check(trusted || !game.platform.log.empty(), "a document set aside says so in the log");
    // A won game is counted and kept; what is kept reads back the same in the next run.
    shell::Keeper::RecordGame("Klondike", Mode::EASY, {true, 12.5, 40});
    shell::Keeper::SetSettings(settings);
    const shell::GameStats counted = shell::Keeper::Stats("Klondike", Mode::EASY);
    shell::Keeper::Reset();
    const shell::GameStats read = shell::Keeper::Stats("Klondike", Mode::EASY);
    fuzz::Check(read.played == counted.played && read.won == counted.won && read.streak == counted.streak &&
                    read.bestStreak == counted.bestStreak && read.bestSeconds == counted.bestSeconds &&
                    read.fewestMoves == counted.fewestMoves,
                "the statistics read back as kept");
    fuzz::Check(shell::Keeper::GetSettings().soundOn == settings.soundOn &&
                    shell::Keeper::GetSettings().winnableOnly == settings.winnableOnly,
                "the settings read back as kept");
    CheckFigures();
    return 0;
  }

  Global::SetGame(document.game);
  Global::SetMode(document.mode);
  const std::string scene = std::string("Scenes/") + document.game + "/Game";
  fuzz::Check(game.Load(scene), "the table loads: " + game.world.lastError());
  game.Frame();
  const bool trusted = !SetAside(storage, document.name);
  fuzz::Check(trusted || !game.platform.log.empty(), "a save set aside says so in the log");
  if (const auto* klondike = game.world.FindObjectOfType<Klondike>()) CheckKlondike(*klondike);
  if (const auto* pyramid = game.world.FindObjectOfType<Pyramid>()) {
    const std::string fault = pyramid_test::Disagreement(*pyramid);
    fuzz::Check(fault.empty(), "the table and its rules tell the same game: " + fault);
  }
  game.Run(0.5);
  if (const auto* pyramid = game.world.FindObjectOfType<Pyramid>()) {
    const std::string fault = pyramid_test::Disagreement(*pyramid);
    fuzz::Check(fault.empty(), "the table and its rules still tell the same game: " + fault);
  }
  return 0;
}
