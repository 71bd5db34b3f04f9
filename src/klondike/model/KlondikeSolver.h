#pragma once
// Searches a Klondike table for a win by the table's own clear: every tableau card face up, and
// in the hard game at most one card left in stock and waste. Depth first over the model, with a
// table of the states already seen (lines in any order count as one state), the moves that
// cannot hurt played alone, moves that only prepare another one made only when that one is at
// hand, a quick test that gives up on a table where some face-down card can never come up, and
// the stock's cards reached directly: a play from the stock carries the turns and the restack
// that bring its card up. Moves that bare or free a card come first.
//
// The search runs in slices: Step(nodes) goes on where the last slice stopped, so a frame can
// give it a few milliseconds at a time. It starts over a few times with short budgets and the
// moves of equal rank in other orders before one last long run; a run skips the states that
// the runs before it proved lost; the last run lays a stock card (one a turn) or a foundation
// card on a line only together with the card laid on it. After the first short runs, a guided pass takes the
// open state with the fewest face-down cards next, and, three a turn, the table is searched one a turn, where
// a loss proves the loss three a turn too. Within its node budget (and its time limit, when it has one) it
// answers Winnable (with the moves from the given state), NotWinnable (a run saw every reachable state) or
// Unknown.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "cards/Verdict.h"
#include "klondike/model/KlondikeGuidedPass.h"
#include "klondike/model/KlondikeModel.h"

namespace klondike::model {

using cards::Verdict;
using cards::VerdictName;

class Solver {
 public:
  // States a search may enter when the caller names no budget: about 1.5 s on one core of a
  // desktop, so that beside the default time limit the clock decides there.
  static constexpr std::uint64_t kDefaultBudget = 3'000'000;
  // Searching time a caller that wants an answer soon gives (SetTimeLimit).
  static constexpr std::chrono::milliseconds kDefaultTimeLimit{1000};

  // `nodeBudget`: how many states the search may enter before it answers Unknown.
  Solver(const State& start, std::uint64_t nodeBudget = kDefaultBudget);

  // Also answer Unknown once the search has run this long, counting only the time spent in
  // Step, so a search spread over frames is judged by its own work. None by default: within
  // a node budget alone the answer is the same on every machine.
  void SetTimeLimit(std::chrono::nanoseconds limit) { timeLimit_ = limit; }
  // Time spent searching so far.
  std::chrono::nanoseconds searchTime() const { return searchTime_; }
  // Positions (by State::Hash) that no line the search finds may pass through, not even on
  // the way to a stock card: where the game has already been. Given before the first Step.
  void Avoid(std::span<const std::uint64_t> hashes);
  // The search came upon a state it had to avoid: a NotWinnable then says only that every
  // winning line, if any, goes back to one of them.
  bool metAvoided() const { return avoid_.met() && !lostOneATurn_; }

  // Goes on for at most `nodes` more states; Running while there is more to do.
  Verdict Step(std::uint64_t nodes);
  // Runs to an answer.
  Verdict Run();

  Verdict verdict() const { return verdict_; }
  // The moves from the given state to a won one, when Winnable.
  const std::vector<Move>& solution() const { return solution_; }
  std::uint64_t nodes() const { return nodes_; }
  std::uint64_t budget() const { return budget_; }

  // One way on from a state: a move, after the turns (and the restack) that bring a stock
  // card to the top of the waste.
  struct Candidate {
    Move play;
    std::uint8_t turnsBefore = 0;  // turns before the restack (or all of them without one)
    std::uint8_t turnsAfter = 0;   // turns after the restack
    bool restack = false;
    std::uint8_t rank = 0;    // search order: lower first
    std::uint8_t weight = 0;  // and within a rank, lower first
    // One a turn, a stock card laid on a line comes with the card laid on it at once.
    bool covered = false;
    Move cover{};
  };
  // The ways on that the search tries from `s`, best first (for tests and hints). With
  // `covered`, a stock card one a turn and a foundation card go onto a line only with the card
  // laid on them (fewer states to go through); without, alone, whenever a card could come onto
  // them (the short runs and the guided pass, which find many wins sooner that way).
  static void Candidates(const State& s, std::vector<Candidate>& out, bool covered = true);
  // The key of the search's seen-table: equal for states that differ only in the order of the
  // lines or in how far the stock has been turned where that changes no later choice.
  static std::uint64_t CanonicalKey(const State& s);

 private:
  struct Frame {
    std::uint32_t begin, end, next;
    std::uint32_t undoBegin;  // the undo records of the candidate that led here
    std::uint64_t key;
    // The order the run entered this state in, and the earliest entered state still open that
    // the search met below it; when that is no earlier than this one, nothing below depended
    // on a state still being searched, and this state is proved lost for good.
    std::uint32_t order, low;
  };
  // Takes the best open state and enters its ways on; returns the states entered. Hands over
  // to the depth-first runs when its share of the budget is spent.
  void BeginGuided();
  std::uint64_t GuidedExpand();
  void ReleaseGuided();
  static constexpr std::uint64_t kGuidedShare = 4;  // a quarter of the budget
  // The first short depth-first runs go before it, up to this share of the budget: they win
  // many deals at once that the guided pass would take long over.
  static constexpr std::uint64_t kGuidedAfter = 16;
  // Three a turn, the same table searched one a turn first: any line of play three a turn can
  // be played one a turn too, and ends with every card face up, so a table lost one a turn is
  // lost three a turn. Returns the states it entered.
  void BeginTwin();
  std::uint64_t TwinStep(std::uint64_t nodes);
  static constexpr std::uint64_t kTwinShare = 16;  // a sixteenth of the budget
  void BeginAttempt();                             // a new run from the given state, with a fresh seen-table
  void Enter(std::uint64_t key);                   // generates the current state's candidates as a new frame
  void Leave();                                    // the current state's candidates are all tried
  void RevertTo(std::size_t undoSize);

  // Applies a candidate's turns, restack and play, keeping the undo records when `undo` is given.
  static void ApplyCandidate(State& s, const Candidate& c, std::vector<Undo>* undo);

  State start_;
  State state_;
  std::uint64_t budget_;
  std::uint64_t nodes_ = 0;
  std::optional<std::chrono::nanoseconds> timeLimit_;
  std::chrono::nanoseconds searchTime_{0};
  Verdict verdict_ = Verdict::Running;
  std::vector<Move> solution_;
  std::vector<Frame> frames_;
  std::vector<Candidate> pool_;
  std::vector<Undo> undo_;
  // The states this run has entered, with their order (or kProved); the states proved lost,
  // kept across the runs.
  search::KeyTable seen_, lost_;
  search::Avoidance avoid_;
  bool lostOneATurn_ = false;  // the search one a turn proved the loss: no position was needed
  // A candidate that passes through a position to avoid (see Avoid); notes that one was met.
  bool Avoided(const State& from, const Candidate& c);
  std::uint32_t order_ = 0;
  static constexpr std::uint64_t kFirstRun = 1000;
  int attempt_ = 0;
  bool final_ = false;
  std::uint64_t attemptStart_ = 0, attemptLimit_ = 0;
  std::uint64_t shuffle_ = 0;     // the order of moves of equal rank in this run; 0 keeps it
  std::unique_ptr<Solver> twin_;  // the search one a turn, while it runs
  // The guided pass, after the first depth-first runs.
  bool guided_ = false;
  bool guidedDone_ = false;
  std::uint64_t guidedLimit_ = 0;
  search::GuidedPass<Candidate> guidedPass_;
};

}  // namespace klondike::model
