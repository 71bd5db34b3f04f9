#pragma once
// Transfers on libcurl's multi interface: the fetch helper runs them, and the game's own
// process too when the helper is not installed beside it.
//
// Limitations: http and https only, redirects too (at most `maxRedirects`); certificates are
// always verified; answers past `maxBodyBytes` are cut off and fail. Without libcurl on the
// machine every transfer fails with a clear error.
// Dependencies: libcurl, opened with the first transfer (its headers only at build time).
// Nothing of SDL or the engine, so the helper stays small.
#include <map>
#include <memory>
#include <vector>

#include "platform/curl/Transfers.h"

namespace engine {

class CurlTransfers final : public Transfers {
 public:
  CurlTransfers();
  ~CurlTransfers() override;
  CurlTransfers(const CurlTransfers&) = delete;
  CurlTransfers& operator=(const CurlTransfers&) = delete;

  void Start(TransferRequest request) override;
  std::vector<TransferOutcome> Take() override;
  void Wait(int milliseconds) override { Wait(milliseconds, -1); }
  // Also wakes when `fd` (if not -1) has something to read; true when it has.
  bool Wait(int milliseconds, int fd);
  bool Busy() const override { return !running_.empty() || !failed_.empty(); }

 private:
  struct Transfer;
  void* multi_ = nullptr;  // CURLM*, made with the first transfer
  std::map<void*, std::unique_ptr<Transfer>> running_;
  std::vector<TransferOutcome> failed_;  // could not start
};

}  // namespace engine
