#include "app/SolveCommand.h"

#include <chrono>
#include <cstdio>

#include "app/Files.h"
#include "app/Options.h"
#include "cards/model/Shuffle.h"
#include "freecell/model/FreeCellSolver.h"
#include "klondike/model/KlondikeBothSolvers.h"
#include "platform/Platform.h"
#include "pyramid/model/PyramidSolver.h"

namespace {

// Game time a script gives the table: the deal makes a card a frame; a Klondike move flies
// for 0.1 s; a Pyramid turn moves the card beside the stock to the waste for 0.1 s before it
// turns the next; a won Klondike game flies up to 52 cards home one after another (0.1 s and
// a frame each) before its dialog pops up in 0.2 s, a cleared pyramid only pops its dialog.
constexpr const char* kDealWait = "wait 1";
constexpr const char* kDragSeconds = "0.1";
constexpr const char* kAfterMove = "wait 0.2";
constexpr const char* kAfterPress = "wait 0.1";
constexpr const char* kAfterPyramidTurn = "wait 0.25";
constexpr const char* kAfterTap = "wait 0.05";
constexpr const char* kKlondikeFinish = "wait 8";
constexpr const char* kPyramidFinish = "wait 1";
// A won FreeCell game flies what is left home as Klondike's does; a card that goes home by
// itself leaves 0.06 s after the one before it.
constexpr const char* kFreeCellFinish = "wait 8";
constexpr const char* kAfterHomeByItself = "wait 0.06";

std::string Drag(const std::string& from, const std::string& to) {
  return "drag-to " + from + " " + to + " " + kDragSeconds;
}

// A Klondike move as the pointer makes it on the table, read on the state it starts from: a
// drag of the card onto its ace slot, an empty line or the card it goes on (a drag works in
// both difficulties; a tap would let the table choose), a press of the pile button or of the
// restack button beneath it.
std::vector<std::string> KlondikeCommands(const klondike::model::State& s, const klondike::model::Move& m) {
  using klondike::model::MoveKind;
  const std::string card = m.card.Name();
  switch (m.kind) {
    case MoveKind::Turn:
      return {"press Deck/PileButton", kAfterPress};
    case MoveKind::Restack:
      return {"press Deck/RestackButton", kAfterPress};
    case MoveKind::ToSuit: {
      const auto& home = s.foundation(m.card.Suit());
      const std::string onto =
          home.empty() ? "Suit/Suit" + std::string(cards::kSuitNames[static_cast<std::size_t>(m.card.Suit())])
                       : home.back().Name();
      return {Drag(card, onto), kAfterMove};
    }
    case MoveKind::ToLine:
      return {Drag(card, "Line/Line" + std::to_string(m.line)), kAfterMove};
    case MoveKind::ToCard:
      return {Drag(card, m.target.Name()), kAfterMove};
    case MoveKind::FlyHome:
      return {};  // the table's own finish
  }
  return {};
}

// A Pyramid input as the pointer makes it: a tap on the card, or a press of a stock button.
std::vector<std::string> PyramidCommands(const pyramid::model::Move& m) {
  using pyramid::model::MoveKind;
  switch (m.kind) {
    case MoveKind::Turn:
      return {"press MainCanvas/Deck/TurnButton", kAfterPyramidTurn};
    case MoveKind::Restack:
      return {"press MainCanvas/Deck/RestackButton", kAfterPress};
    case MoveKind::King:
    case MoveKind::Select:
    case MoveKind::Deselect:
    case MoveKind::Pair:
      return {"tap-on " + m.card.Name(), kAfterTap};
  }
  return {};
}

// A FreeCell move as the pointer makes it, read on the state it starts from: a drag of the card
// (of a run, its first) onto the card it goes on, an empty line, a free cell or its foundation.
// The automatic moves the table makes itself: the script waits for them.
std::vector<std::string> FreeCellCommands(const freecell::model::State& s, const freecell::model::Move& m) {
  using freecell::model::Spot;
  if (m.automatic) return {kAfterHomeByItself};
  const std::string card = m.card.Name();
  switch (m.to) {
    case Spot::Foundation: {
      const int top = s.foundations[static_cast<std::size_t>(m.card.Suit())];
      const std::string onto =
          top == 0 ? "Suit/Suit" + std::string(cards::kSuitNames[static_cast<std::size_t>(m.card.Suit())])
                   : cards::Card(m.card.Suit(), top).Name();
      return {Drag(card, onto), kAfterMove};
    }
    case Spot::Cell:
      return {Drag(card, "Cells/Cell" + std::to_string(m.toIndex)), kAfterMove};
    case Spot::Line: {
      const auto& line = s.lines[m.toIndex];
      return {Drag(card, line.empty() ? "Line/Line" + std::to_string(m.toIndex) : line.back().Name()),
              kAfterMove};
    }
  }
  return {};
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

SolveOutcome SolveKlondike(const SolveRequest& r) {
  using namespace klondike::model;
  const State deal = KlondikeDeal(r.seed, r.hard);
  const auto start = std::chrono::steady_clock::now();
  BothSolvers solver(deal, r.budget);
  // With no budget named, the answer comes within a second, as the game wants it.
  if (!r.budget) solver.SetTimeLimit(KeySolver::kDefaultTimeLimit);
  const cards::Verdict verdict = solver.Run();
  SolveOutcome out{cards::VerdictName(verdict), {}, solver.nodes(), Since(start)};
  State s = deal;
  for (const Move& m : solver.solution()) {
    out.moves.push_back({m.Name(), KlondikeCommands(s, m)});
    s.Apply(m);
  }
  return out;
}

SolveOutcome SolvePyramid(const SolveRequest& r) {
  using namespace pyramid::model;
  const State deal = PyramidDeal(r.seed, r.hard);
  SolverOptions options;
  if (r.budget) options.nodeBudget = *r.budget;
  const auto start = std::chrono::steady_clock::now();
  Solver solver(deal, options);
  solver.Run();
  SolveOutcome out{VerdictName(solver.verdict()), {}, solver.nodes(), Since(start)};
  for (const Move& m : solver.moves()) out.moves.push_back({m.Text(), PyramidCommands(m)});
  return out;
}

SolveOutcome SolveFreeCell(const SolveRequest& r) {
  using namespace freecell::model;
  const State deal = FreeCellDeal(r.seed, r.hard);
  SolverOptions options;
  if (r.budget) options.nodeBudget = *r.budget;
  const auto start = std::chrono::steady_clock::now();
  Solver solver(deal, options);
  solver.Run();
  SolveOutcome out{VerdictName(solver.verdict()), {}, solver.nodes(), Since(start)};
  State s = deal;
  for (const Move& m : solver.moves()) {
    out.moves.push_back({m.Text(), FreeCellCommands(s, m)});
    s.Apply(m);
  }
  return out;
}

}  // namespace

freecell::model::State FreeCellDeal(std::uint64_t seed, bool hard) {
  // The classic numbers run to a million; a larger seed deals the number it leaves below that.
  const auto deal = static_cast<std::uint32_t>(seed % freecell::model::kLastDeal);
  return freecell::model::State::Classic(
      deal == 0 ? freecell::model::kLastDeal : deal,
      hard ? freecell::model::Difficulty::Hard : freecell::model::Difficulty::Easy);
}

klondike::model::State KlondikeDeal(std::uint64_t seed, bool hard) {
  return klondike::model::State::Deal(cards::Shuffle(seed),
                                      hard ? klondike::model::Mode::Hard : klondike::model::Mode::Easy);
}

pyramid::model::State PyramidDeal(std::uint64_t seed, bool hard) {
  const cards::Deck deck = cards::Shuffle(seed);
  return pyramid::model::State::Deal(
      std::vector<cards::Card>(deck.begin(), deck.end()),
      hard ? pyramid::model::Difficulty::Hard : pyramid::model::Difficulty::Easy);
}

SolveOutcome Solve(const SolveRequest& request) {
  if (request.game == "FreeCell") return SolveFreeCell(request);
  return request.game == "Pyramid" ? SolvePyramid(request) : SolveKlondike(request);
}

std::string SolveReport(const SolveOutcome& o) {
  std::string text = o.verdict + "\n";
  text += "moves: " + std::to_string(o.moves.size()) + "\n";
  for (const SolvedMove& m : o.moves) text += m.text + "\n";
  text += "nodes: " + std::to_string(o.nodes) + "\n";
  char time[64];
  std::snprintf(time, sizeof time, "time: %.2f ms\n", o.milliseconds);
  return text + time;
}

std::string TableScene(const std::string& game) { return "Scenes/" + game + "/Game"; }

std::string SolveScript(const SolveRequest& r, const SolveOutcome& o) {
  const std::string mode = r.hard ? "hard" : "easy";
  const std::string seed = std::to_string(r.seed);
  std::string text = "# " + r.game + " " + mode + ", seed " + seed + ": " + o.verdict + " in " +
                     std::to_string(o.moves.size()) + " moves, found by solitaire --solve.\n";
  text += "# Replay: solitaire --headless --scene " + TableScene(r.game) + " --mode " + mode + " --seed " +
          seed + " --script FILE [--dump FILE]\n";
  text += std::string(kDealWait) + "   # the deal\n";
  int n = 0;
  for (const SolvedMove& m : o.moves) {
    if (m.commands.empty()) continue;
    text += "# " + std::to_string(++n) + ". " + m.text + "\n";
    for (const std::string& c : m.commands) text += c + "\n";
  }
  text += std::string(r.game == "Pyramid"    ? kPyramidFinish
                      : r.game == "FreeCell" ? kFreeCellFinish
                                             : kKlondikeFinish) +
          "   # the finish and the clear dialog\n";
  return text;
}

int RunSolve(const Options& options) {
  SolveRequest request{*options.game, options.mode == "hard", *options.seed, options.budget};
  const SolveOutcome outcome = Solve(request);
  std::fputs(SolveReport(outcome).c_str(), stdout);
  std::fflush(stdout);
  if (options.solveScript.empty()) return 0;
  if (outcome.verdict != "winnable") {
    std::fprintf(stderr, "solitaire: no script written to %s: the deal is %s\n", options.solveScript.c_str(),
                 outcome.verdict.c_str());
    return 0;
  }
  std::string why;
  if (!WriteWholeFile(options.solveScript, SolveScript(request, outcome), why)) {
    std::fprintf(stderr, "solitaire: cannot write script to %s: %s\n", options.solveScript.c_str(),
                 why.c_str());
    return 1;
  }
  return 0;
}
