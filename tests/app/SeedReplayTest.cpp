// A seed and an input script give one game, whichever standard library the game was built
// with: the desktop's suites and the page's (built by emscripten, run under node) replay the
// same taps on the same deals and must reach the very same piles.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/ScriptRunner.h"
#include "app/StateDumper.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessGame.h"
#include "shell/Global.h"

namespace {

// FNV-1a over the text of the game's own lists: names and flags only, no positions, so that
// nothing but the rules and the deal decide it.
std::uint64_t HashOf(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

struct Replay {
  const char* game;
  Global::eMode mode;
  std::uint64_t seed;
  const char* script;
  const char* member;  // the table's entry in the dump
  std::uint64_t expected;
};

std::string PilesAfter(const Replay& r) {
  std::string piles;
  {
    engine::HeadlessGame game;  // the platform that Global reads the screen from
    Global::Reset();
    Global::SetGame(r.game);
    Global::SetMode(r.mode);
    engine::Application::SetSeed(r.seed);
    EXPECT_TRUE(game.Load(std::string("Scenes/") + r.game + "/Game")) << game.world.lastError();
    ScriptRunner runner;
    std::string error;
    EXPECT_TRUE(runner.Parse(r.script, error)) << error;
    const ScriptRunner::Hooks hooks{[&] {
                                      game.Frame();
                                      return true;
                                    },
                                    [](const std::string&, std::string&) { return true; },
                                    [](const std::string&, std::string&) { return true; }};
    EXPECT_TRUE(runner.Run(game.world, hooks, error)) << error;
    const nlohmann::json state = DumpState(game.world, game.platform.sounds, game.platform.log);
    nlohmann::json lists = state[r.member];
    lists["cardsFaceUp"] = nlohmann::json::array();
    for (const auto& [name, card] : state["cards"].items())
      if (card.value("front", false)) lists["cardsFaceUp"].push_back(name);
    piles = lists.dump();
  }
  engine::Application::ClearSeed();
  return piles;
}

TEST(SeedReplay, ASeedAndAScriptReachOneStateOnEveryBuild) {
  const Replay replays[] = {
      {"Klondike", Global::eMode::EASY, 7,
       "wait 1\npress Deck/PileButton\nwait 0.3\npress Deck/PileButton\nwait 0.3\n"
       "tap 540 1200\nwait 0.5\ntap 900 1100\nwait 0.5\ntap 160 1000\nwait 0.5\n"
       "press Deck/PileButton\nwait 0.3\ntap 700 1300\nwait 1\n",
       "klondike", 13953771846417005733u},
      {"Klondike", Global::eMode::HARD, 20,
       "wait 1\npress Deck/PileButton\nwait 0.3\npress Deck/PileButton\nwait 0.3\n"
       "press Deck/PileButton\nwait 0.3\nwait 1\n",
       "klondike", 14739420765926460327u},
      {"Pyramid", Global::eMode::HARD, 5,
       "wait 2\npress TurnButton\nwait 0.3\npress TurnButton\nwait 0.3\ntap 540 1100\nwait 0.3\n"
       "tap 300 1100\nwait 0.3\npress TurnButton\nwait 1\n",
       "pyramid", 3147867006846292329u},
  };
  for (const Replay& r : replays) {
    const std::string piles = PilesAfter(r);
    EXPECT_EQ(HashOf(piles), r.expected) << r.game << " seed " << r.seed << ": " << piles;
  }
}

}  // namespace
