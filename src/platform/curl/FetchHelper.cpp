/*
 * Runs transfers in a child process over two pipes, and turns a failed launch or a lost child into
 * failed outcomes. Start launches the child if none runs, records the request in inFlight_ and
 * queues its frame in outgoing_; Take writes what is queued, moves decoded answers into done_ and
 * hands them out. Stop lets a running child go, whether after a failed write, a bad or late
 * answer, an idle spell or destruction. A non-zero pid_ means that a child is still to be
 * collected and both pipe ends are open. Nothing advances between calls, so the owner has to keep
 * calling Take.
 */
#include "platform/curl/FetchHelper.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/DataFolders.h"

extern char** environ;

namespace engine {
namespace {

constexpr const char* kNotAvailable = "HTTP is not available: ";
// How long past a request's own timeout its answer may take to come through the pipe.
constexpr std::chrono::seconds kAnswerGrace{2};

std::string HowItEnded(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("was killed by signal ") + std::to_string(WTERMSIG(status));
  return "stopped";
}

void CloseIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

FetchHelper::FetchHelper(std::string path, std::chrono::milliseconds idleEnd)
    : path_(std::move(path)), idleEnd_(idleEnd) {}

FetchHelper::~FetchHelper() {
  // Transfers in flight are dropped without completing, as with the in-process ones.
  inFlight_.clear();
  Stop("");
}

// Only the place beside the executable is tested; the installed path is returned unchecked, so a
// helper missing there shows up when it is launched.
std::string FetchHelper::Installed() {
  const std::string self = ExecutablePath();
  if (self.empty()) return {};
  const std::filesystem::path bin = std::filesystem::path(self).parent_path();
  const std::filesystem::path beside = bin / "solitaire-fetch";
  std::error_code error;
  if (std::filesystem::exists(beside, error)) return beside.string();
  return (bin / SOLITAIRE_LIBEXEC_FROM_BIN / "solitaire" / "solitaire-fetch").lexically_normal().string();
}

bool FetchHelper::Launch(std::string& error) {
  // A write to a helper that died must come back as an error here, not end the game.
  std::signal(SIGPIPE, SIG_IGN);
  int requests[2], answers[2];
  // Close-on-exec keeps the game's own pipe ends out of the child. A child holding a copy of the
  // request pipe's write end would never see its input close. The copies made by dup2 below lose
  // the flag and survive as its standard input and output.
  if (pipe2(requests, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe (") + std::strerror(errno) + ")";
    return false;
  }
  if (pipe2(answers, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe (") + std::strerror(errno) + ")";
    close(requests[0]);
    close(requests[1]);
    return false;
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, requests[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&files, answers[1], STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // An ignored signal stays ignored across exec, so the child would inherit the setting made
  // above; this puts SIGPIPE back to its default there.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  char* argv[] = {path_.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, path_.c_str(), &files, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  // The child has its own copies now. If the game kept the write end of the answers open, reading
  // would never report the end after the helper died.
  close(requests[0]);
  close(answers[1]);
  // posix_spawn returns the error number itself, hence strerror(spawned) and not errno.
  if (spawned != 0) {
    close(requests[1]);
    close(answers[0]);
    error = "cannot start the fetch helper " + path_ + " (" + std::strerror(spawned) + ")";
    return false;
  }
  pid_ = pid;
  toHelper_ = requests[1];
  fromHelper_ = answers[0];
  // The two ends of a pipe carry separate flags, so this leaves the helper's ends as they are.
  fcntl(toHelper_, F_SETFL, fcntl(toHelper_, F_GETFL) | O_NONBLOCK);
  fcntl(fromHelper_, F_SETFL, fcntl(fromHelper_, F_GETFL) | O_NONBLOCK);
  // Half a frame left from an earlier helper would shift every frame of the new one.
  incoming_ = FrameBuffer();
  outgoing_.clear();
  return true;
}

void FetchHelper::Start(TransferRequest request) {
  if (pid_ && inFlight_.empty()) Read();  // a helper that went while idle is replaced, not written to
  std::string error;
  if (!pid_ && !Launch(error)) {
    // A failed launch is reported through done_, so the caller meets it in Take like any other
    // failed transfer.
    TransferOutcome failed;
    failed.id = request.id;
    failed.failed = true;
    failed.error = kNotAvailable + error;
    done_.push_back(std::move(failed));
    return;
  }
  // With the default 30000 ms limit the answer is due within 32 seconds of this call.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(request.limits.totalTimeoutMs) + kAnswerGrace;
  // Recorded before Flush: if the write fails, Stop fails what is in inFlight_, and this request
  // must be among it. Ids must differ between requests in flight, since a repeated one would
  // replace the earlier entry.
  inFlight_[request.id] = {request.limits.maxBodyBytes, deadline};
  lastBusy_ = std::chrono::steady_clock::now();
  outgoing_ += EncodeRequest(request);
  Flush();
}

void FetchHelper::Flush() {
  while (pid_ && !outgoing_.empty()) {
    const ssize_t n = write(toHelper_, outgoing_.data(), outgoing_.size());
    if (n > 0) {
      outgoing_.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // the rest in a later frame
    Stop(std::string("the fetch helper stopped taking requests (") + std::strerror(errno) + ")");
  }
}

void FetchHelper::Read() {
  // An answer's id is known only after decoding, so frames are first held to the largest limit in
  // flight and each body then to its own. With nothing in flight that leaves 2 * 16384 + 64 =
  // 32832 bytes for a frame.
  std::size_t maxBody = 0;
  for (const auto& [id, sent] : inFlight_) maxBody = std::max(maxBody, sent.maxBody);
  char chunk[1 << 16];
  bool ended = false;
  while (pid_) {
    const ssize_t n = read(fromHelper_, chunk, sizeof chunk);
    if (n > 0) {
      incoming_.Append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The end is only noted here, so that answers sent before the helper went are still decoded
    // below.
    ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    break;
  }
  std::string error;
  while (pid_) {
    std::optional<std::string> payload = incoming_.Next(maxBody + kOutcomeOverhead, error);
    if (!payload) break;
    TransferOutcome outcome;
    if (!DecodeOutcome(*payload, maxBody, outcome, error)) break;
    // An answered request leaves the map, so a second answer to it counts as unknown too.
    auto it = inFlight_.find(outcome.id);
    if (it == inFlight_.end()) {
      error = "an answer to request " + std::to_string(outcome.id) + ", which it was not sent";
      break;
    }
    if (outcome.body.size() > it->second.maxBody) {
      error = "an answer longer than its request's limit";
      break;
    }
    inFlight_.erase(it);
    done_.push_back(std::move(outcome));
  }
  if (!error.empty()) return Stop("the fetch helper sent a malformed answer: " + error);
  if (ended) return Stop("the fetch helper ended");
  // Deadlines come last: an answer already in the pipe counts even if it is late. Stop empties the
  // map this loop walks, so the loop must be left right after it.
  const auto now = std::chrono::steady_clock::now();
  for (const auto& [id, sent] : inFlight_)
    if (now > sent.deadline) return Stop("the fetch helper did not answer in time");
}

void FetchHelper::Stop(const std::string& why) {
  if (!pid_) return;
  CloseIfOpen(toHelper_);
  CloseIfOpen(fromHelper_);
  // Its input closed, a helper goes by itself; one that is stuck or not the helper at all
  // is ended here, so that waiting for it never holds the frame.
  int status = 0;
  // Asks without blocking whether the child has already gone; 0 means it still runs. The second
  // waitpid, after the kill, collects it so that no zombie stays behind.
  pid_t ended = waitpid(pid_, &status, WNOHANG);
  if (ended == 0) {
    kill(pid_, SIGKILL);
    ended = waitpid(pid_, &status, 0);
  }
  pid_ = 0;
  // After the kill above this reads "(it was killed by signal 9)", whatever the first cause in
  // `why` was.
  const std::string how = ended > 0 ? " (it " + HowItEnded(status) + ")" : "";
  for (const auto& [id, sent] : std::exchange(inFlight_, {})) {
    TransferOutcome failed;
    failed.id = id;
    failed.failed = true;
    failed.error = kNotAvailable + why + how;
    done_.push_back(std::move(failed));
  }
}

// Flush and Read may both add to done_, through answers or through Stop, so the exchange comes
// last and hands failures out in the same call.
std::vector<TransferOutcome> FetchHelper::Take() {
  Flush();
  Read();
  EndIfIdle();
  return std::exchange(done_, {});
}

// Idle time runs from the last call that found work, or from the last Start. With idleEnd_ at 10 s
// and work last seen at 100 s, a call at 109 s keeps the helper and one at 110 s ends it.
void FetchHelper::EndIfIdle() {
  const auto now = std::chrono::steady_clock::now();
  if (!inFlight_.empty() || !outgoing_.empty()) {
    lastBusy_ = now;
    return;
  }
  if (pid_ && now - lastBusy_ >= idleEnd_) Stop("");
}

// With nothing in flight this is the largest time point, one that never comes.
std::chrono::steady_clock::time_point FetchHelper::deadline() const {
  auto soonest = std::chrono::steady_clock::time_point::max();
  for (const auto& [id, sent] : inFlight_) soonest = std::min(soonest, sent.deadline);
  return soonest;
}

void FetchHelper::Wait(int milliseconds) {
  if (!done_.empty() || !pid_ || inFlight_.empty()) return;
  pollfd watched[2] = {{fromHelper_, POLLIN, 0}, {toHelper_, POLLOUT, 0}};
  // The request pipe is watched only while bytes are queued; with room in it, it would count as
  // ready and end the sleep at once. The result is not needed, as the next Take tries both pipes
  // anyway.
  poll(watched, outgoing_.empty() ? 1 : 2, milliseconds);
}

}  // namespace engine
