#include "cards/Session.h"

#include "platform/Platform.h"
#include "shell/Global.h"

namespace cards {

std::uint64_t GameRecord::NewDeal() {
  deal_ = replay_ ? *replay_ : shell::Keeper::NextDealNumber(game_, Global::Mode());
  if (lastDeal_ && (deal_ == 0 || deal_ > lastDeal_))
    deal_ = deal_ % lastDeal_ == 0 ? lastDeal_ : deal_ % lastDeal_;
  replay_.reset();
  actions_.clear();
  redone_.clear();
  settled_.reset();
  clock_.Reset();
  return deal_;
}

void GameRecord::Update(double now, bool onScreen) {
  clock_.HoldIf(PlayClock::Pause::Hidden, !onScreen);
  if (lastTime_ >= 0) clock_.Advance(now - lastTime_);
  lastTime_ = now;
  // The page may never come back: what was played is kept with its time now.
  if (onScreen_ && !onScreen) Leave();
  onScreen_ = onScreen;
}

void GameRecord::Leave() {
  if (!won() && !actions_.empty()) Keep(false);
}

void GameRecord::GiveUp() {
  if (!won() && !actions_.empty())
    shell::Keeper::RecordGame(game_, Global::Mode(), {false, clock_.seconds(), moves()});
  shell::Keeper::EndGame(game_, Global::Mode());
}

bool GameRecord::SetByForRestart() {
  if (won() || actions_.empty()) {
    if (setBy_) return true;  // a deal restarted before its first action: the earlier game waits on
    GiveUp();
    return false;
  }
  // A later restart over a played deal replaces what waited: that one was counted already.
  setBy_ = SetBy{deal_, actions_, redone_, clock_};
  return true;
}

void GameRecord::CountSetBy() {
  if (!setBy_) return;
  shell::Keeper::RecordGame(game_, Global::Mode(),
                            {false, setBy_->clock.seconds(), static_cast<int>(setBy_->actions.size())});
  setBy_.reset();
}

void GameRecord::LeaveTable() {
  if (setBy_ && actions_.empty()) {
    CountSetBy();
    // Its kept game ends: the table opens on a fresh deal next time, as after any restart.
    shell::Keeper::EndGame(game_, Global::Mode());
  }
  Leave();
}

shell::RecordNews GameRecord::Won() {
  clock_.Hold(PlayClock::Pause::Won);
  if (!settled_) {
    // The statistics first: a run that ends between the two keeps the win, and the kept game
    // it leaves is one whose actions end the game, which Resume sets aside.
    settled_ = shell::Keeper::RecordGame(game_, Global::Mode(), {true, clock_.seconds(), moves()});
    shell::Keeper::EndGame(game_, Global::Mode());
  }
  return *settled_;
}

void GameRecord::Keep(bool wonNow) {
  if (wonNow) {
    Won();
    return;
  }
  if (won()) return;
  constexpr std::size_t kRest = 512;  // the document's other fields, with room to spare
  std::size_t bytes = kRest;
  for (const std::string& a : actions_) bytes += Bytes(a);
  if (bytes > shell::Keeper::kMaxGameBytes && loopFree_) {
    shell::Keeper::SaveGame(
        {game_, Global::Mode(), deal_, loopFree_(shell::Keeper::kMaxGameBytes - kRest), clock_.seconds()});
    return;
  }
  shell::Keeper::SaveGame({game_, Global::Mode(), deal_, actions_, clock_.seconds()});
}

std::optional<shell::SavedGame> GameRecord::Kept() const {
  return shell::Keeper::LoadGame(game_, Global::Mode());
}

void GameRecord::SetAside(const std::string& why) { shell::Keeper::SetAsideGame(game_, Global::Mode(), why); }

void GameRecord::Dump(engine::Fields& play) const {
  std::string number = std::to_string(deal_);
  play.Field("dealNumber", number);
  int count = moves();
  play.Field("moves", count);
  auto played = static_cast<float>(clock_.seconds());
  play.Field("seconds", played);
}

}  // namespace cards
