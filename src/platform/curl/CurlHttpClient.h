#pragma once
// The engine's HTTP client on libcurl: transfers run inside libcurl's multi interface and
// advance only in `Poll`, once per frame, so nothing ever blocks the frame loop. Every
// operation completes in `Poll`, on the main thread, also when it failed at once.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Http.h"

namespace engine {

struct CurlSettings {
  long connectTimeoutMs = 10000;  // to have a connection
  long totalTimeoutMs = 30000;    // for the whole transfer
  std::size_t maxBodyBytes = 8u << 20;
  std::size_t maxImagePixels = 4096u * 4096u;  // decoded width × height
  long maxRedirects = 5;
  // Certificates are always verified; a test may point at its own authority.
  std::string caFile;
};

class CurlHttpClient : public HttpClient {
 public:
  explicit CurlHttpClient(CurlSettings settings = {});
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  std::shared_ptr<WebRequestOperation> Send(std::shared_ptr<WebRequest> request) override;
  void Poll() override;
  bool Busy() const override { return !transfers_.empty() || !failed_.empty(); }

  // Sleeps until a transfer has something to do or `milliseconds` pass, for a loop with
  // nothing else to do meanwhile (an idle window, a test waiting for a server). Returns at
  // once when nothing is in flight or an outcome is ready for the next `Poll`.
  void Wait(int milliseconds);
  const CurlSettings& settings() const { return settings_; }

 private:
  struct Transfer;
  void Finish(Transfer& transfer, int code);

  CurlSettings settings_;
  void* multi_ = nullptr;  // CURLM*
  std::map<void*, std::unique_ptr<Transfer>> transfers_;
  std::vector<std::shared_ptr<WebRequestOperation>> failed_;  // refused before they started
};

// Decodes a picture (any format SDL2_image reads) into rgba pixels; null with `error` set
// when the bytes are not a picture or it is larger than `maxPixels`.
std::shared_ptr<Texture> DecodePicture(const std::string& bytes, std::size_t maxPixels, std::string& error);

}  // namespace engine
