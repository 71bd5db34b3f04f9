// solitaire-fetch: the game's HTTP transfers, in a process of their own, so that the game's
// process never loads libcurl and its TLS libraries. It reads requests on its input and
// writes their outcomes on its output (FetchFrames.h), runs them side by side, and exits as
// soon as its input closes or the game goes: it never outlives the game.
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "platform/curl/CurlTransfers.h"
#include "platform/curl/FetchFrames.h"

namespace {

bool WriteAll(const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main() {
  // A game killed outright closes no pipe in time to matter: go with it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  std::signal(SIGPIPE, SIG_DFL);
  if (fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK) != 0) {
    std::perror("solitaire-fetch: input");
    return 1;
  }
  engine::CurlTransfers transfers;
  engine::FrameBuffer input;
  for (;;) {
    transfers.Wait(1000, STDIN_FILENO);
    char chunk[1 << 16];
    for (;;) {
      const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
      if (n > 0) {
        input.Append(chunk, static_cast<std::size_t>(n));
        continue;
      }
      if (n == 0) return 0;  // the game closed its end: the transfers in flight are dropped
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      std::perror("solitaire-fetch: input");
      return 1;
    }
    std::string error;
    while (auto payload = input.Next(engine::kMaxRequestBytes, error)) {
      engine::TransferRequest request;
      if (!engine::DecodeRequest(*payload, request, error)) break;
      transfers.Start(std::move(request));
    }
    if (!error.empty()) {
      std::fprintf(stderr, "solitaire-fetch: a malformed request: %s\n", error.c_str());
      return 2;
    }
    for (const engine::TransferOutcome& outcome : transfers.Take())
      if (!WriteAll(engine::EncodeOutcome(outcome))) return 0;  // the game is gone
  }
}
