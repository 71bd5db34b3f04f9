#pragma once
// What the desktop's HTTP client hands to whatever runs its transfers (libcurl in the game's
// own process, or the fetch helper beside it) and what comes back: plain values, so that
// they cross a pipe as easily as a function call.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct TransferLimits {
  long connectTimeoutMs = 10000;  // to have a connection
  long totalTimeoutMs = 30000;    // for the whole transfer
  std::size_t maxBodyBytes = 8u << 20;
  long maxRedirects = 5;
  // Certificates are always verified; a test may point at its own authority.
  std::string caFile;
};

struct TransferRequest {
  std::uint64_t id = 0;
  std::string url;  // http or https, checked by the client
  std::vector<std::pair<std::string, std::string>> headers;
  TransferLimits limits;
};

struct TransferOutcome {
  std::uint64_t id = 0;
  bool failed = false;     // no answer; `error` says why
  long status = 0;         // the last response's status, 0 when none came
  std::string statusLine;  // "HTTP/1.1 404 Not Found"
  std::string error;
  std::string body;
};

// A set of transfers that advance only when asked, never blocking the caller.
class Transfers {
 public:
  virtual ~Transfers() = default;
  // One that cannot start comes back failed from the next `Take`.
  virtual void Start(TransferRequest request) = 0;
  // Advances the transfers; returns those that finished since the last call.
  virtual std::vector<TransferOutcome> Take() = 0;
  // Sleeps until a transfer has something to do or `milliseconds` pass.
  virtual void Wait(int milliseconds) = 0;
  virtual bool Busy() const = 0;
};

}  // namespace engine
