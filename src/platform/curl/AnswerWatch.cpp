#include "platform/curl/AnswerWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <utility>

namespace engine {
namespace {

void Poke(int fd) {
  const std::uint64_t one = 1;
  while (write(fd, &one, sizeof one) < 0 && errno == EINTR) {}
}

void Drain(int fd) {
  std::uint64_t count = 0;
  while (read(fd, &count, sizeof count) < 0 && errno == EINTR) {}
}

// Milliseconds for poll until `until`, rounded up and a little past, so that whoever
// checks the deadline after the ring finds it passed.
int MillisecondsUntil(AnswerWatch::Clock::time_point until) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - AnswerWatch::Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left + 1, 0, INT_MAX));
}

}  // namespace

AnswerWatch::~AnswerWatch() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    Poke(interrupt_);
    thread_.join();
  }
  if (pendingFd_ >= 0) close(pendingFd_);
  if (interrupt_ >= 0) close(interrupt_);
}

void AnswerWatch::SetWake(std::function<void()> wake) {
  std::lock_guard lock(wakeMutex_);
  wake_ = std::move(wake);
}

bool AnswerWatch::hasWake() const {
  std::lock_guard lock(wakeMutex_);
  return static_cast<bool>(wake_);
}

void AnswerWatch::Ring() {
  std::lock_guard lock(wakeMutex_);
  if (wake_) wake_();
}

void AnswerWatch::Watch(int fd, Clock::time_point until) {
  {
    // The client watches again after every poll; the same watch still standing is kept.
    std::lock_guard lock(mutex_);
    if (fd < 0 ? !armed_ : armed_ && fd == watchedFd_ && until == watchedUntil_) return;
  }
  const int copy = fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
  if (fd >= 0 && copy < 0) {
    Ring();  // cannot watch: the loop polls instead of sleeping through the answer
    return;
  }
  if (!thread_.joinable()) {
    if (copy < 0) return;  // nothing watched yet, nothing to stop
    interrupt_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (interrupt_ < 0) {
      close(copy);
      Ring();
      return;
    }
    thread_ = std::thread([this] { Run(); });
  }
  {
    std::lock_guard lock(mutex_);
    if (pendingFd_ >= 0) close(pendingFd_);
    pendingFd_ = copy;
    pendingUntil_ = until;
    fresh_ = true;
    armed_ = copy >= 0;
    watchedFd_ = fd;
    watchedUntil_ = until;
  }
  changed_.notify_all();
  Poke(interrupt_);
}

void AnswerWatch::Run() {
  int fd = -1;
  Clock::time_point until;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || fresh_ || fd >= 0; });
      if (stop_) break;
      if (fresh_) {
        if (fd >= 0) close(fd);
        fd = std::exchange(pendingFd_, -1);
        until = pendingUntil_;
        fresh_ = false;
      }
    }
    // A poke from before the watch was taken is spent; one after it ends the poll below
    // and the loop looks again.
    Drain(interrupt_);
    if (fd < 0) continue;
    pollfd watched[2] = {{fd, POLLIN, 0}, {interrupt_, POLLIN, 0}};
    int n = 0;
    do n = poll(watched, 2, MillisecondsUntil(until));
    while (n < 0 && errno == EINTR);
    if (n > 0 && watched[1].revents != 0) continue;
    {
      // Before the ring: the poll it brings watches anew, even the same pipe.
      std::lock_guard lock(mutex_);
      if (!fresh_) armed_ = false;
    }
    Ring();
    close(fd);
    fd = -1;
  }
  if (fd >= 0) close(fd);
}

}  // namespace engine
