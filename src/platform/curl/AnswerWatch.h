#pragma once
// Hears the fetch helper's answers while the game's frame loop sleeps, and wakes it.
//
// A thread of its own waits on a copy of the helper's answer pipe (so the client may close
// its own end at any moment) until it turns readable (an answer, or the helper gone) or the
// helper's deadline for its requests passes, then calls the loop's wake once. The client
// watches again after every poll; nothing else crosses between the threads. The thread
// starts with the first watch, so a client without a wake (headless runs, tests) has none.
// Limitations: POSIX (poll, eventfd on Linux).
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

class AnswerWatch {
 public:
  using Clock = std::chrono::steady_clock;

  AnswerWatch() = default;
  ~AnswerWatch();
  AnswerWatch(const AnswerWatch&) = delete;
  AnswerWatch& operator=(const AnswerWatch&) = delete;

  // The loop's wake; empty: none. Once this returns, an old wake is not called again.
  void SetWake(std::function<void()> wake);
  bool hasWake() const;
  // Calls the wake now, from any thread (a picture decoded).
  void Ring();
  // Rings once when `fd` turns readable or at `until`, whichever comes first; replaces the
  // last watch. A negative `fd` watches nothing.
  void Watch(int fd, Clock::time_point until);

 private:
  void Run();

  mutable std::mutex wakeMutex_;  // held while the wake runs, so SetWake waits for it
  std::function<void()> wake_;
  std::mutex mutex_;  // what follows, between the client and the thread
  std::condition_variable changed_;
  int pendingFd_ = -1;  // the thread's own copy, handed over with `fresh_`
  Clock::time_point pendingUntil_;
  bool fresh_ = false;
  bool armed_ = false;  // a watch stands (or waits for the thread) and has not rung
  int watchedFd_ = -1;  // the client's descriptor and moment of that watch
  Clock::time_point watchedUntil_;
  bool stop_ = false;
  int interrupt_ = -1;  // an eventfd that ends the thread's poll when the watch changes
  std::thread thread_;
};

}  // namespace engine
