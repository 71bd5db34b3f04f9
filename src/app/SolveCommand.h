#pragma once
// `solitaire --solve`: solves the deal a seed gives on a table, prints the verdict, the
// moves, the nodes searched and the time, and can write the moves as an input script that
// plays the won game through the pointer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "freecell/model/FreeCellModel.h"
#include "klondike/model/KlondikeModel.h"
#include "pyramid/model/PyramidModel.h"

struct Options;

// The first deal of a table started with `--seed N`: the deal of number N.
klondike::model::State KlondikeDeal(std::uint64_t seed, bool hard);
pyramid::model::State PyramidDeal(std::uint64_t seed, bool hard);
// FreeCell's deal numbers are the classic ones, 1 to 1 000 000.
freecell::model::State FreeCellDeal(std::uint64_t seed, bool hard);

struct SolveRequest {
  std::string game;  // Klondike | Pyramid | FreeCell
  bool hard = false;
  std::uint64_t seed = 0;
  std::optional<std::uint64_t> budget;  // nodes; none: the game's default (Klondike: and 1 s)
};

struct SolvedMove {
  std::string text;                   // "H7 on S8", "pair S5 H8", "turn"
  std::vector<std::string> commands;  // the script lines that make it on the table
};

struct SolveOutcome {
  std::string verdict;  // "winnable", "not winnable", "unknown"
  std::vector<SolvedMove> moves;
  std::uint64_t nodes = 0;
  double milliseconds = 0;
};

SolveOutcome Solve(const SolveRequest& request);
// The verdict, "moves: N", a move a line, "nodes: N", "time: X ms".
std::string SolveReport(const SolveOutcome& outcome);
// The input script that deals the seed's game on its table, makes the moves and waits out
// the finish; it names the command line that replays it.
std::string SolveScript(const SolveRequest& request, const SolveOutcome& outcome);
// The table scene a replay starts on.
std::string TableScene(const std::string& game);

// Runs `--solve` as the options ask: 0 on any verdict, 1 when the script cannot be written.
int RunSolve(const Options& options);
