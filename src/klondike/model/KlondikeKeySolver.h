#pragma once
// Searches a Klondike table for a win by the table's own clear, over far fewer states than
// `Solver`: a state is known by what no rearranging of the face-up runs can change — the
// foundations, how many face-down cards each line still has, the cards left in the stock and
// the waste and where the stock stands, and which cards lie at the bottom of the lines with no
// face-down card — and not by how the face-up runs lie on each other. The search makes only the
// moves that change that key (a card turned up, a card sent home or brought back, a card played
// from the stock or the waste, a line emptied); the runs are moved between lines as such a move
// needs, each found by a short search of the run moves that lead to a layout where it can be made.
//
// Forgetting the layout is a shortcut with no proof: two layouts of the same key are taken to
// lead to the same wins. `Solver` keeps every layout apart and stays as the reference; the two
// agree on every deal both decide (bench/README.md). A line found is played through the model's
// rules, so a win is always a real one.
//
// As `Solver` does, it runs in slices (Step), so a frame can give it a little time at a time.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "cards/Verdict.h"
#include "klondike/model/KlondikeGuidedPass.h"
#include "klondike/model/KlondikeModel.h"

namespace klondike::model {

class KeySolver {
 public:
  // States a search may enter when the caller names no budget: more than a minute of search,
  // so that the time limit decides.
  static constexpr std::uint64_t kDefaultBudget = 400'000'000;
  static constexpr std::chrono::milliseconds kDefaultTimeLimit{1000};

  explicit KeySolver(const State& start, std::uint64_t nodeBudget = kDefaultBudget);

  // Also answer Unknown once Step has run this long in all.
  void SetTimeLimit(std::chrono::nanoseconds limit) { timeLimit_ = limit; }
  // Each Step returns after about this long, answer or not: a frame's share.
  void SetSliceLimit(std::chrono::nanoseconds limit) { sliceLimit_ = limit; }
  std::chrono::nanoseconds searchTime() const { return searchTime_; }
  // Positions (by State::Hash) that no line found may pass through: where the game has been.
  void Avoid(std::span<const std::uint64_t> hashes);
  // The search came upon a position it had to avoid: a NotWinnable then says only that every
  // winning line, if any, goes back to one of them.
  bool metAvoided() const { return avoid_.met(); }

  // Goes on for at most `nodes` more states; Running while there is more to do.
  cards::Verdict Step(std::uint64_t nodes);
  cards::Verdict Run();

  cards::Verdict verdict() const { return verdict_; }
  const std::vector<Move>& solution() const { return solution_; }
  std::uint64_t nodes() const { return nodes_; }

  // The key of the search's seen-table (see the top of this file).
  std::uint64_t Key(const State& s) const;

  // One way on: run moves that rearrange the lines, then the turns (and the restack) that bring
  // a stock card up, then the move that changes the key.
  struct Candidate {
    static constexpr int kMaxShifts = 4;
    std::array<Move, kMaxShifts> shifts{};
    std::uint8_t shiftCount = 0;
    std::uint8_t turnsBefore = 0, turnsAfter = 0;
    bool restack = false;
    Move play;
    // Moves made at once after it: a line card laid on the stock card just played, and what
    // that frees.
    static constexpr int kMaxThen = 2;
    std::array<Move, kMaxThen> then{};
    std::uint8_t thenCount = 0;
    std::uint8_t rank = 0, weight = 0;
  };
  // The ways on from `s`, best first.
  void Candidates(const State& s, std::vector<Candidate>& out) const;

 private:
  struct Frame {
    std::uint32_t begin, end, next, undoBegin;
  };
  // The search goes in three stages: a short depth-first run, which wins most deals at once;
  // a guided pass, best first, that takes the open state nearest a win next; then depth first
  // to the end, which sees every key there is.
  enum class Stage : std::uint8_t { First, Guided, Last };
  static constexpr std::uint64_t kFirstRun = 4'000;
  static constexpr std::uint64_t kGuidedRun = 300'000;
  void BeginDepthFirst();
  std::uint64_t GuidedExpand();
  void BeginGuided();
  static void Apply(State& s, const Candidate& c, std::vector<Undo>* undo);
  bool Avoided(const State& from, const Candidate& c);
  void Enter();
  void RevertTo(std::size_t undoSize);

  State start_, state_;
  std::uint64_t budget_;
  std::uint64_t nodes_ = 0;
  std::optional<std::chrono::nanoseconds> timeLimit_, sliceLimit_;
  std::chrono::nanoseconds searchTime_{0};
  cards::Verdict verdict_ = cards::Verdict::Running;
  std::vector<Move> solution_;
  // The stock and the waste of the start in the order they come up: a key says which are left.
  std::vector<Card> talon_;
  std::vector<Frame> frames_;
  std::vector<Candidate> pool_;
  std::vector<Undo> undo_;
  search::KeyTable seen_;
  search::Avoidance avoid_;
  Stage stage_ = Stage::First;
  std::uint64_t stageEnd_ = kFirstRun;
  search::GuidedPass<Candidate> guided_;
};

}  // namespace klondike::model
