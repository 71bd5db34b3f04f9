#pragma once
// One table's game as the player makes it: the game and difficulty, the deal's number, the
// actions in the order the player made them, what Undo took back (for Redo), the time played
// and the win once it is settled. It keeps the game after every action, when the table is left
// and when the game goes off screen, and settles a win once. A table owns one Session and its
// model: undo, redo and resume are a step of the model followed by one lay-out of the table.
//
// `Step` is what the table needs to take one action back (a move, with its undo record where
// the rules want one); the kept game holds each action's text.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cards/PlayClock.h"
#include "platform/Fields.h"
#include "shell/Global.h"
#include "shell/Keeper.h"

namespace cards {

// What a Session is whatever the table's steps: the record, the clock, the keeping.
class GameRecord {
 public:
  explicit GameRecord(std::string game) : game_(std::move(game)) {}
  // A game whose deals are numbered 1 to `lastDeal` only (FreeCell's classic numbers): a drawn
  // number past it deals the number it leaves below it, as `--solve` reads a seed.
  GameRecord(std::string game, std::uint64_t lastDeal) : game_(std::move(game)), lastDeal_(lastDeal) {}

  // A new deal begins: its number (the one Replay asked for, or the keeper's next), nothing
  // played, the clock at zero and held until Dealt.
  std::uint64_t NewDeal();
  // The next NewDeal deals this deal again.
  void ReplayDeal() { replay_ = deal_; }
  // The deal is laid out: the clock runs.
  void Dealt() { clock_.Release(PlayClock::Pause::Dealing); }

  // A frame of the table: the clock runs while the game is on screen; a game that goes off
  // screen (a window minimised, a page hidden or closed) is kept with its time at once.
  void Update(double now, bool onScreen);
  PlayClock& clock() { return clock_; }
  double seconds() const { return clock_.seconds(); }

  // The game is left (the table destroyed): kept with the time played, unless it is over.
  void Leave();
  // The player gives the game up (a restart): counted as lost after at least one action.
  void GiveUp();
  // The game is won: counted in the statistics, then its kept game ends, once per deal.
  // Returns what the win beat.
  shell::RecordNews Won();
  bool won() const { return settled_.has_value(); }

  std::uint64_t dealNumber() const { return deal_; }
  int moves() const { return static_cast<int>(actions_.size()); }
  const std::vector<std::string>& actions() const { return actions_; }
  bool canRedo() const { return !redone_.empty(); }

  // The play block of the state dump: the deal's number, the moves and the seconds.
  void Dump(engine::Fields& play) const;

  // A restart that Undo can take back: a game with an action, not won, is set by and not yet
  // counted; the next deal is dealt over it. It is counted as given up (and its kept game,
  // which stays on disk meanwhile, ends) only once the new deal gets its first action or the
  // table is left. True when it was set by; a game without an action is given up at once as
  // before, unless an earlier game waits set by, which goes on waiting.
  bool SetByForRestart();
  // A game set by waits, and the deal over it has no action yet: Undo brings it back.
  bool canTakeBackRestart() const { return setBy_.has_value() && actions_.empty(); }
  // The table is left: a game still set by counts as given up now.
  void LeaveTable();

 protected:
  // What a restart sets by: the record exactly as it stood.
  struct SetBy {
    std::uint64_t deal = 0;
    std::vector<std::string> actions, redone;
    PlayClock clock;
  };
  // Counts the game set by as given up and forgets it.
  void CountSetBy();
  std::optional<SetBy> setBy_;

  // The kept game as it stands, or the win when the last action won it. A game whose kept
  // form would pass what is read back is kept without its loops (see CutLoopsWith).
  void Keep(bool wonNow);
  std::function<std::vector<std::string>(std::size_t budget)> loopFree_;
  // What an action takes in the kept document.
  static std::size_t Bytes(const std::string& action) { return action.size() + 3; }
  // A kept game to play again; none (with the reason set aside) when there is none that parses.
  std::optional<shell::SavedGame> Kept() const;
  void SetAside(const std::string& why);

  std::string game_;
  std::uint64_t lastDeal_ = 0;  // 0: any number
  std::uint64_t deal_ = 0;
  std::optional<std::uint64_t> replay_;
  std::vector<std::string> actions_;  // the player's actions, oldest first
  std::vector<std::string> redone_;   // what Undo took back, the last taken first to come back
  PlayClock clock_;
  std::optional<shell::RecordNews> settled_;
  bool onScreen_ = true;
  double lastTime_ = -1;
};

template <class Step>
class Session : public GameRecord {
 public:
  using GameRecord::GameRecord;

  // A player's action was made (`action` is its kept text): kept, or the win settled when
  // it won the game; what Redo could have given back is gone.
  void Recorded(const Step& step, std::string action, bool wonNow) {
    // The new deal is played: the game a restart set by is given up now.
    if (setBy_) CountSetBy(), setSteps_.clear(), setRedo_.clear();
    steps_.push_back(step);
    actions_.push_back(std::move(action));
    redoSteps_.clear();
    redone_.clear();
    Keep(wonNow);
  }
  // The last action, for the table to take back; it waits for Redo.
  std::optional<Step> Undo() {
    if (steps_.empty()) return std::nullopt;
    redoSteps_.push_back(steps_.back());
    redone_.push_back(actions_.back());
    steps_.pop_back();
    actions_.pop_back();
    Keep(false);
    return redoSteps_.back();
  }
  // The step Redo would give back, to see what it does before it is given.
  std::optional<Step> NextRedo() const {
    if (redoSteps_.empty()) return std::nullopt;
    return redoSteps_.back();
  }
  // The action Undo took back last, for the table to play again.
  std::optional<Step> Redo(bool wonNow) {
    if (redoSteps_.empty()) return std::nullopt;
    steps_.push_back(redoSteps_.back());
    actions_.push_back(redone_.back());
    redoSteps_.pop_back();
    redone_.pop_back();
    Keep(wonNow);
    return steps_.back();
  }
  const std::vector<Step>& steps() const { return steps_; }

  // How a very long game is kept: `positions(steps)` gives a hash of the position after each
  // step, the deal's first. Where the game came back to a position it had reached, the
  // actions between are left out of what is kept, the oldest loops first and only as many
  // as it takes to fit, so the kept game resumes at the same place; the undo history in play
  // stays whole.
  void CutLoopsWith(std::function<std::vector<std::uint64_t>(const std::vector<Step>&)> positions) {
    loopFree_ = [this, positions](std::size_t budget) {
      const std::vector<std::uint64_t> at = positions(steps_);
      std::vector<std::size_t> after(actions_.size() + 1, 0);  // the bytes of the actions from i on
      for (std::size_t i = actions_.size(); i-- > 0;) after[i] = after[i + 1] + Bytes(actions_[i]);
      std::vector<std::size_t> kept;              // the steps kept, in order
      std::vector<std::size_t> keptBytes{0};      // the bytes of each kept prefix
      std::vector<std::uint64_t> path{at.at(0)};  // the position after each kept prefix
      std::unordered_map<std::uint64_t, std::size_t> reached{{at[0], 0}};
      for (std::size_t j = 1; j < at.size(); ++j) {
        const auto seen = reached.find(at[j]);
        const bool tooLong = keptBytes.back() + after[j - 1] > budget;
        if (tooLong && seen != reached.end() && seen->second < path.size() && path[seen->second] == at[j]) {
          // Back where the path had been: the steps since then go.
          kept.resize(seen->second);
          keptBytes.resize(seen->second + 1);
          path.resize(seen->second + 1);
          continue;
        }
        kept.push_back(j - 1);
        keptBytes.push_back(keptBytes.back() + Bytes(actions_[j - 1]));
        path.push_back(at[j]);
        reached[at[j]] = kept.size();
      }
      std::vector<std::string> texts;
      for (const std::size_t i : kept) texts.push_back(actions_[i]);
      return texts;
    };
  }

  // Plays the kept game again, if there is one: `deal(number)` deals it on the model and
  // `play(action)` plays one kept action there, giving its step, or none when the rules
  // refuse it; `over()` says the game was won already. True when the kept game is in play
  // again; false when there is none or it was set aside (one log line says why), and the
  // table deals afresh.
  bool Resume(const std::function<bool(std::uint64_t)>& deal,
              const std::function<std::optional<Step>(const std::string&)>& play,
              const std::function<bool()>& over) {
    const std::optional<shell::SavedGame> kept = Kept();
    if (!kept) return false;
    std::string why;
    std::vector<Step> steps;
    if (!deal(kept->deal)) why = "deal " + std::to_string(kept->deal) + " gives no game";
    for (std::size_t i = 0; why.empty() && i < kept->actions.size(); ++i) {
      const std::optional<Step> step = play(kept->actions[i]);
      if (step) steps.push_back(*step);
      else why = "action " + std::to_string(i + 1) + " '" + kept->actions[i] + "' is not allowed there";
    }
    if (why.empty() && over()) {
      // A run that ended between counting the win and ending its kept game: the win counts
      // once, and the game is over.
      shell::Keeper::EndGame(game_, Global::Mode());
      return false;
    }
    if (!why.empty()) {
      SetAside(why);
      return false;
    }
    deal_ = kept->deal;
    replay_.reset();
    steps_ = std::move(steps);
    actions_ = kept->actions;
    redoSteps_.clear();
    redone_.clear();
    settled_.reset();
    clock_.Reset();
    clock_.Set(kept->seconds);
    Dealt();
    return true;
  }

  // Sets the game by for a restart (GameRecord::SetByForRestart), its steps with it.
  bool SetByForRestart() {
    if (!GameRecord::SetByForRestart()) return false;
    if (!actions_.empty()) setSteps_ = steps_, setRedo_ = redoSteps_;
    return true;
  }
  // Undo of the restart: the game set by is the game again, exactly as it was (its deal,
  // actions, steps, what Redo holds and its time), and the deal over it is forgotten. The
  // table lays its model out from `steps()` anew.
  bool TakeBackRestart() {
    if (!canTakeBackRestart()) return false;
    deal_ = setBy_->deal;
    actions_ = setBy_->actions;
    redone_ = setBy_->redone;
    clock_ = setBy_->clock;
    // The restart's interstitial held the clock; the game runs again from here.
    clock_.Release(PlayClock::Pause::Interstitial);
    clock_.Release(PlayClock::Pause::Dealing);
    steps_ = std::move(setSteps_);
    redoSteps_ = std::move(setRedo_);
    setBy_.reset();
    replay_.reset();
    settled_.reset();
    Keep(false);
    return true;
  }

  // A new deal begins (see GameRecord::NewDeal).
  std::uint64_t NewDeal() {
    steps_.clear();
    redoSteps_.clear();
    return GameRecord::NewDeal();
  }

 private:
  std::vector<Step> steps_;
  std::vector<Step> redoSteps_;
  std::vector<Step> setSteps_, setRedo_;  // the steps of the game a restart set by
};

}  // namespace cards
