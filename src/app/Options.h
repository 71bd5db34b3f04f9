#pragma once
// The command line of the game: the desktop's, and the page's, whose address query holds the
// choices alone.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the desktop and the page both take: the first scene and the player's choices.
struct Choices {
  std::string scene = "Scenes/Home";
  std::optional<std::string> game;  // Klondike | Pyramid
  std::optional<std::string> mode;  // easy | hard
  std::optional<std::uint64_t> seed;
};

struct Options : Choices {
  int width = 0, height = 0;  // 0: the backend's default
  std::optional<float> dpi;
  bool headless = false;
  std::optional<double> seconds;
  std::string script, dump, screenshot;
  std::string houseAds;
  std::string platform;     // headless only: android | ios | windows | other
  bool previewAds = false;  // placeholders where the ad network's banner and interstitial go
  // Where the game keeps what it keeps between runs (the game in progress, statistics,
  // settings): the desktop's default is its XDG data folder; headless keeps nothing without it.
  std::string data;
  // --solve: solve the seed's deal of the chosen game and difficulty instead of playing.
  bool solve = false;
  std::string solveScript;              // where to write the won game as an input script
  std::optional<std::uint64_t> budget;  // the solver's node budget
  bool help = false, version = false;
};

// Fills `options`; on a usage error returns false with a message.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
const char* Usage();

// Whether `option` is one of the choices: --scene, --game, --mode or --seed.
bool IsChoice(std::string_view option);
// Takes the value of one of the choices; false with a message naming the option when the
// game cannot use it.
bool ParseChoice(std::string_view option, const std::string& value, Choices& choices, std::string& error);
// The page's arguments, option and value pairs: what the game cannot use is left out, and
// each such pair is named in the lines returned, for the log.
std::vector<std::string> ParseChoices(int argc, char** argv, Choices& choices);
// Hands the choices to the game before its first scene starts: the seed of every shuffle,
// the chosen game and difficulty.
void ApplyChoices(const Choices& choices);
