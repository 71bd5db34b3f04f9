#pragma once
// Transfers run by the fetch helper (solitaire-fetch), a small process of its own beside
// the game, so that the game's process never loads libcurl and its TLS libraries.
//
// The helper starts with the first transfer and stays for the next ones until it has had
// nothing to do for a while (the house ads come in bursts, as a scene starts); requests and
// outcomes cross two pipes (FetchFrames.h) that the game only ever reads and writes without
// blocking. What comes back is checked like any outside input: a malformed frame, an answer
// to a request never sent, or a helper that stops (crashed, killed, exited) fails every
// transfer in flight with "HTTP is not available: ...", and the next transfer starts a
// fresh helper. A helper that answers nothing well past a request's timeout is ended the same
// way.
// Limitations: Linux (posix_spawn, /proc/self/exe); SIGPIPE is ignored in the game from the
// first start on, so that a dead helper is an error and not the game's end.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/curl/FetchFrames.h"
#include "platform/curl/Transfers.h"

namespace engine {

class FetchHelper final : public Transfers {
 public:
  // `idleEnd`: how long the helper may sit with nothing in flight before it is ended (its
  // memory given back); the next transfer starts a fresh one.
  FetchHelper(std::string path, std::chrono::milliseconds idleEnd);
  ~FetchHelper() override;
  FetchHelper(const FetchHelper&) = delete;
  FetchHelper& operator=(const FetchHelper&) = delete;

  void Start(TransferRequest request) override;
  std::vector<TransferOutcome> Take() override;
  void Wait(int milliseconds) override;
  bool Busy() const override { return !inFlight_.empty() || !done_.empty(); }

  // Something for the next Take without waiting: outcomes read, or requests the pipe did not
  // take yet.
  bool Ready() const { return !done_.empty() || !outgoing_.empty(); }
  // The pipe the answers come on while requests are in flight, else -1; it turns readable
  // when an answer comes or the helper goes.
  int answers() const { return pid_ && !inFlight_.empty() ? fromHelper_ : -1; }
  // The soonest moment the helper counts as stuck (see Take).
  std::chrono::steady_clock::time_point deadline() const;
  // Ends a helper that has had nothing in flight for its idle time; Take does it too.
  void EndIfIdle();
  // The running helper's process, 0 when none runs.
  pid_t process() const { return pid_; }
  // Where the helper lies: beside the game's own executable (its build folder), else where the
  // install layout puts it for a game in <prefix>/bin/: <prefix>/libexec/solitaire/.
  static std::string Installed();

 private:
  bool Launch(std::string& error);
  void Flush();  // writes what the pipe takes now
  void Read();   // reads what has come, and the frames it makes
  // Ends the helper and fails every transfer in flight with `why`.
  void Stop(const std::string& why);

  std::string path_;
  std::chrono::milliseconds idleEnd_;
  std::chrono::steady_clock::time_point lastBusy_;
  pid_t pid_ = 0;
  int toHelper_ = -1, fromHelper_ = -1;
  std::string outgoing_;  // written when the pipe takes it
  FrameBuffer incoming_;
  struct Sent {
    std::size_t maxBody;
    // Past it the helper is taken for stuck: its own timeout would have answered by then.
    std::chrono::steady_clock::time_point deadline;
  };
  std::map<std::uint64_t, Sent> inFlight_;  // by id
  std::vector<TransferOutcome> done_;
};

}  // namespace engine
