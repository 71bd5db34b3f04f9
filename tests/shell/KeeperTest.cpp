// What the game keeps between runs: saves, statistics and settings read back as written,
// every kind of bad document set aside with one log line, the records a win beats, and the
// deal number with "winnable deals only" off and on.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/Storage.h"
#include "platform/headless/HeadlessGame.h"
#include "shell/Audio.h"
#include "shell/Keeper.h"
#include "shell/WinnableDeals.h"

namespace {

using shell::Keeper;
using Mode = Global::eMode;

// Runs Keeper against a storage held in memory, whose documents a test can read or replace
// directly. Keeper's state is static, so it is cleared on both sides of each test.
class KeeperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Keeper::Reset();
    Global::Reset();
    // Set before a test first uses Keeper, so whatever it reads or writes goes to this fixture's
    // documents.
    game.platform.SetStorage(&storage);
  }
  void TearDown() override {
    Keeper::Reset();
    // The seed is global as well; one left behind by the deal number test would fix the deals of
    // later tests.
    engine::Application::ClearSeed();
  }
  // Forgets what is in memory, as a new run would, and reads the storage again.
  void Restart() { Keeper::Reset(); }
  // The log belongs to the fixture's own game, so a test can compare this with an exact number of
  // lines.
  std::size_t LogLines() const { return game.platform.log.size(); }

  // Declared before game, so it is destroyed after it: the platform holds a pointer to this
  // storage.
  engine::MemoryStorage storage;
  engine::HeadlessGame game;
};

// The time has a fraction and the actions contain spaces, so a save that rounds or splits them
// would not compare equal.
shell::SavedGame ASave() {
  return {"Klondike", Mode::EASY, 123456789, {"turn", "SA to suit", "D10 on line 3"}, 42.5};
}

}  // namespace

TEST_F(KeeperTest, ASaveResumesAfterARestartAndEndsWithTheGame) {
  Keeper::SaveGame(ASave());
  // Differs from the first save in both game and difficulty, so either one leaking into the
  // other's place would show.
  shell::SavedGame pyramid{"Pyramid", Mode::HARD, 7, {"pair S5 H8"}, 3};
  Keeper::SaveGame(pyramid);
  Restart();
  EXPECT_EQ(Keeper::LoadGame("Klondike", Mode::EASY), ASave());
  EXPECT_EQ(Keeper::LoadGame("Pyramid", Mode::HARD), pyramid);
  EXPECT_EQ(Keeper::LoadGame("Klondike", Mode::HARD), std::nullopt) << "each difficulty has its own";
  Keeper::EndGame("Klondike", Mode::EASY);
  // Restarting after EndGame shows that the save is gone from the storage and not just from
  // memory.
  Restart();
  EXPECT_EQ(Keeper::LoadGame("Klondike", Mode::EASY), std::nullopt);
  EXPECT_EQ(Keeper::LoadGame("Pyramid", Mode::HARD), pyramid);
  // A save that is simply absent is a normal case and must not be logged as a bad document.
  EXPECT_EQ(LogLines(), 0u);
}

TEST_F(KeeperTest, WithNoStorageTheRunStillResumesItsGame) {
  game.platform.SetStorage(nullptr);
  // There is no Restart in this test, since memory is the only place that holds the save. The
  // fixture's storage staying empty shows that Keeper writes to the platform's current storage and
  // not to one set earlier.
  Keeper::SaveGame(ASave());
  EXPECT_EQ(Keeper::LoadGame("Klondike", Mode::EASY), ASave());
  EXPECT_TRUE(storage.documents.empty());
}

// Each kind of document that cannot be trusted: set aside as .bad with one log line saying
// why, read as none (or the defaults), and not complained about again.
TEST_F(KeeperTest, EachKindOfBadDocumentIsSetAsideWithOneLogLine) {
  // A complete, valid save. The cases for single fields start from it and spoil one thing, so the
  // reason logged must come from that field.
  const nlohmann::json save = {{"version", 1}, {"game", "Klondike"},  {"mode", "easy"},
                               {"deal", 5},    {"actions", {"turn"}}, {"seconds", 1}};
  // Works on a copy, so the cases do not affect each other, and gives the text as it would lie in
  // the storage.
  auto with = [&](const char* key, nlohmann::json value) {
    auto d = save;
    d[key] = std::move(value);
    return d.dump();
  };
  auto without = [&](const char* key) {
    auto d = save;
    d.erase(key);
    return d.dump();
  };
  struct Case {
    const char* what;
    const char* document;
    std::string text;
    const char* why;  // in the log line
  };
  // A save must agree with the name of its document: a well-formed Pyramid easy game is still
  // refused in klondike-easy.json. The "too big" case has 60000 actions at 7 bytes each, about 420
  // KB, and is otherwise valid. Statistics with 4 wins out of 1 game parse well but contradict
  // themselves.
  const Case cases[] = {
      {"not JSON", "klondike-easy.json", "{\"version\": 1, \"game\": ", "not JSON"},
      {"not an object", "klondike-easy.json", "[1, 2]", "not an object"},
      {"no version", "klondike-easy.json", without("version"), "version is missing"},
      {"another version", "klondike-easy.json", with("version", 2), "version is 2"},
      {"a game that does not exist", "klondike-easy.json", with("game", "Spider"), "no game of this build"},
      {"no game", "klondike-easy.json", without("game"), "no game of this build"},
      {"another table's game", "klondike-easy.json", with("game", "Pyramid"), "a Pyramid easy game"},
      {"a difficulty that does not exist", "klondike-easy.json", with("mode", "medium"), "not easy or hard"},
      {"a deal number as text", "klondike-easy.json", with("deal", "5"), "deal number"},
      {"a negative deal number", "klondike-easy.json", with("deal", -5), "deal number"},
      {"a fractional deal number", "klondike-easy.json", with("deal", 5.5), "deal number"},
      {"actions not a list", "klondike-easy.json", with("actions", "turn"), "actions"},
      {"an action not a name", "klondike-easy.json", with("actions", {"turn", 3}), "actions"},
      {"a negative time", "klondike-easy.json", with("seconds", -1), "time"},
      {"too big", "klondike-easy.json", with("actions", std::vector<std::string>(60000, "turn")),
       "larger than"},
      {"statistics not JSON", "statistics.json", "nope", "not JSON"},
      {"statistics of another version", "statistics.json", R"({"version": 9, "games": {}})", "version is 9"},
      {"statistics that do not add up", "statistics.json",
       R"({"version": 1, "games": {"Pyramid": {"hard": {"played": 1, "won": 4}}}})", "do not add up"},
      {"statistics with a negative count", "statistics.json",
       R"({"version": 1, "games": {"Klondike": {"easy": {"played": -1}}}})", "do not add up"},
      {"settings not JSON", "settings.json", "\x01\x02", "not JSON"},
      {"settings that are not on or off", "settings.json", R"({"version": 1, "sound": "loud"})",
       "not on or off"},
      {"going home by itself not on or off", "settings.json", R"({"version": 1, "autoMoveHome": 1})",
       "not on or off"},
  };
  // For each document, the read that makes Keeper open it, together with what must come back when
  // it is refused: no save, no games played, or the default settings.
  const std::map<std::string, std::function<bool()>> readsNothing = {
      {"klondike-easy.json", [] { return !Keeper::LoadGame("Klondike", Mode::EASY); }},
      {"statistics.json", [] { return Keeper::Stats("Pyramid", Mode::HARD).played == 0; }},
      {"settings.json", [] { return Keeper::GetSettings().soundOn && !Keeper::GetSettings().winnableOnly; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Has to come before the read below, as Keeper would otherwise answer from what it remembers
    // of the previous case.
    Restart();
    // Replaces every document, so a .bad copy from the case before cannot satisfy the checks of
    // this one.
    storage.documents = {{c.document, c.text}};
    const std::size_t before = LogLines();
    EXPECT_TRUE(readsNothing.at(c.document)());
    ASSERT_EQ(LogLines(), before + 1);
    const std::string& line = game.platform.log.back();
    EXPECT_NE(line.find(std::string(c.document) + " is set aside"), std::string::npos) << line;
    EXPECT_NE(line.find(c.why), std::string::npos) << line;
    EXPECT_EQ(storage.Read(c.document), std::nullopt);
    // The text is kept byte for byte under the new name, even where it is not JSON at all.
    EXPECT_EQ(storage.Read(std::string(c.document) + ".bad"), c.text);
    // Read a second time without a restart: the answer is the same and the log does not grow.
    EXPECT_TRUE(readsNothing.at(c.document)());
    EXPECT_EQ(LogLines(), before + 1) << "said once";
  }
}

TEST_F(KeeperTest, ATableThatCannotReplayItsSaveSetsItAside) {
  Keeper::SaveGame(ASave());
  // This document is well formed and Keeper alone would accept it; only the table, replaying the
  // moves, can tell that one is refused. The reason it passes on ends up in the log line.
  Keeper::SetAsideGame("Klondike", Mode::EASY, "the rules refuse its move 2, \"SA to suit\"");
  ASSERT_EQ(LogLines(), 1u);
  EXPECT_NE(game.platform.log.back().find("rules refuse its move 2"), std::string::npos);
  EXPECT_EQ(Keeper::LoadGame("Klondike", Mode::EASY), std::nullopt);
  EXPECT_TRUE(storage.Read("klondike-easy.json.bad"));
}

// A run of results for one game and difficulty: the figures after each, and what a win beat.
TEST_F(KeeperTest, StatisticsFollowWinsLossesStreaksAndRecords) {
  // result is won or lost, seconds and moves. The figures after it are the totals once that result
  // is counted, and the three flags say which records it broke.
  struct Step {
    shell::GameResult result;
    int played, won, streak, bestStreak;
    double bestSeconds;
    int fewestMoves;
    bool newTime, newMoves, newStreak;
  };
  // In the second row 250 beats 300 seconds, but 130 moves do not beat 120, so fewestMoves stays.
  // The fourth row's win starts a new streak of 1 under the best of 2, and the fifth only equals
  // that best; the sixth makes it 3 and is a record again.
  const Step steps[] = {
      {{true, 300, 120}, 1, 1, 1, 1, 300, 120, false, false, false},  // the first win sets, beats nothing
      {{true, 250, 130}, 2, 2, 2, 2, 250, 120, true, false, true},
      {{false, 10, 3}, 3, 2, 0, 2, 250, 120, false, false, false},  // a loss ends the streak only
      {{true, 400, 100}, 4, 3, 1, 2, 250, 100, false, true, false},
      {{true, 250, 100}, 5, 4, 2, 2, 250, 100, false, false, false},  // equal is no record
      {{true, 200, 90}, 6, 5, 3, 3, 200, 90, true, true, true},
  };
  for (const Step& s : steps) {
    // The news is relative to the records as they stood before this result, so it has to be taken
    // from this call; the statistics read afterwards already include it.
    const auto news = Keeper::RecordGame("Pyramid", Mode::EASY, s.result);
    Restart();  // every figure is read back from the storage
    const auto stats = Keeper::Stats("Pyramid", Mode::EASY);
    // Names the failing step by its number of games played.
    SCOPED_TRACE(stats.played);
    EXPECT_EQ(stats.played, s.played);
    EXPECT_EQ(stats.won, s.won);
    EXPECT_EQ(stats.streak, s.streak);
    EXPECT_EQ(stats.bestStreak, s.bestStreak);
    EXPECT_EQ(stats.bestSeconds, s.bestSeconds);
    EXPECT_EQ(stats.fewestMoves, s.fewestMoves);
    // Losses count in the divisor: after the third step it is 2 wins out of 3 games.
    EXPECT_DOUBLE_EQ(stats.winRate(), static_cast<double>(s.won) / s.played);
    EXPECT_EQ(news.bestTime, s.newTime);
    EXPECT_EQ(news.fewestMoves, s.newMoves);
    EXPECT_EQ(news.bestStreak, s.newStreak);
  }
  EXPECT_EQ(Keeper::Stats("Pyramid", Mode::HARD).played, 0) << "each difficulty counts apart";
  EXPECT_EQ(Keeper::Stats("Klondike", Mode::EASY).played, 0);
  // With no win there is no best time at all, which is different from a best time of 0 seconds.
  EXPECT_EQ(Keeper::Stats("Klondike", Mode::EASY).bestSeconds, std::nullopt);
}

TEST_F(KeeperTest, CardsGoHomeByThemselvesUnlessThePlayerTurnedItOff) {
  EXPECT_TRUE(Keeper::GetSettings().autoMoveHome) << "on by default";
  // A file kept before the setting was there reads as on, its other settings as they were.
  storage.documents = {{"settings.json", R"({"version": 1, "sound": false, "winnableOnly": true})"}};
  // The check above has already loaded the settings, so the new document is seen only after a
  // restart.
  Restart();
  EXPECT_TRUE(Keeper::GetSettings().autoMoveHome);
  EXPECT_FALSE(Keeper::GetSettings().soundOn);
  // The order is sound, winnable deals only, going home by itself. Only the last is off here, and
  // it must come back as off and not as the default for a missing key.
  Keeper::SetSettings({true, false, false});
  Restart();
  EXPECT_FALSE(Keeper::GetSettings().autoMoveHome);
  EXPECT_TRUE(Keeper::GetSettings().soundOn);
}

TEST_F(KeeperTest, SettingsRoundTripAndSoundOffSilencesEveryClip) {
  EXPECT_TRUE(Keeper::GetSettings().soundOn) << "on by default";
  EXPECT_FALSE(Keeper::GetSettings().winnableOnly) << "off by default";
  Keeper::SetSettings({false, true});
  Restart();
  EXPECT_FALSE(Keeper::GetSettings().soundOn);
  EXPECT_TRUE(Keeper::GetSettings().winnableOnly);

  game.scenes.AddScene("Scenes/Sound", nlohmann::json::parse(R"({"objects": [{"name": "Audio", "components": [
    {"type": "AudioSource"}, {"type": "Audio", "button": "button", "cardMove": "cardMove", "cardTurn": "cardTurn",
     "error": "error", "gameClear": "gameClear"}]}]})"));
  ASSERT_TRUE(game.Load("Scenes/Sound"));
  // The instance comes from the scene just loaded and serves both rounds below, so the sound
  // setting must be looked up at each play and not once at load.
  Audio& audio = *Audio::instance.get();
  auto playAll = [&] {
    audio.playButtonSound();
    audio.playCardMoveSound();
    audio.playCardTurnSound();
    audio.playErrorSound();
    audio.playGameClearSound();
  };
  playAll();
  EXPECT_TRUE(game.platform.sounds.empty());
  Keeper::SetSettings({true, true});
  playAll();
  // One sound for each of the five clips, all from the second round; the silent round left nothing
  // to be played late.
  EXPECT_EQ(game.platform.sounds.size(), 5u);
}

TEST_F(KeeperTest, TheDealNumberIsTheShufflesUnlessWinnableDealsOnlyIsOn) {
  // With the option off, the seed itself is the first deal number and each further deal adds one,
  // whichever game or difficulty asks: 500, then 501.
  engine::Application::SetSeed(500);
  EXPECT_EQ(Keeper::NextDealNumber("Klondike", Mode::EASY), 500u);
  EXPECT_EQ(Keeper::NextDealNumber("Pyramid", Mode::HARD), 501u);

  Keeper::SetSettings({true, true});
  // Inside this loop game is the name of a card game and hides the fixture's member of the same
  // name.
  for (const auto& game : Global::games())
    for (const Mode mode : {Mode::EASY, Mode::HARD}) {
      SCOPED_TRACE(game + Global::ModeName(mode));
      const auto& proved = shell::WinnableDeals(game, mode);
      // An empty list would leave nothing to draw from, so the test stops here in that case.
      ASSERT_FALSE(proved.empty());
      std::vector<std::uint64_t> drawn;
      // Seeded anew for each game and difficulty, so that no list's draws depend on how many came
      // before.
      engine::Application::SetSeed(77);
      for (int i = 0; i < 20; ++i) drawn.push_back(Keeper::NextDealNumber(game, mode));
      for (auto deal : drawn) EXPECT_NE(std::find(proved.begin(), proved.end(), deal), proved.end()) << deal;
      // Repeats are allowed, but more than 10 of the 20 draws must differ, so always returning the
      // same few deals would fail.
      EXPECT_GT(std::set(drawn.begin(), drawn.end()).size(), 10u) << "spread over the list";
      // The first 20 draws have moved the sequence on, so the same seed is set again before
      // drawing the comparison.
      engine::Application::SetSeed(77);
      std::vector<std::uint64_t> again;
      for (int i = 0; i < 20; ++i) again.push_back(Keeper::NextDealNumber(game, mode));
      EXPECT_EQ(again, drawn) << "the same seed draws the same deals";
    }
}
