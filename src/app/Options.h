#pragma once
// The command line of the game.
#include <cstdint>
#include <optional>
#include <string>

struct Options {
  std::string scene = "Scenes/Home";
  std::optional<std::string> game;  // Klondike | Pyramid
  std::optional<std::string> mode;  // easy | hard
  std::optional<std::uint64_t> seed;
  int width = 0, height = 0;  // 0: the backend's default
  std::optional<float> dpi;
  bool headless = false;
  std::optional<double> seconds;
  std::string script, dump, screenshot;
  std::string houseAds;
  std::string platform;  // headless only: android | ios | windows | other
  bool help = false, version = false;
};

// Fills `options`; on a usage error returns false with a message.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
const char* Usage();
