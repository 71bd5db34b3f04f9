#pragma once
// The desktop's and the tests' HTTP client, on libcurl.
//
// Implements: GET of text and of pictures with the request's headers; transfers run inside
// libcurl's multi interface and advance only in `Poll`, once per frame, so nothing ever
// blocks the frame loop. Every operation completes in `Poll`, on the main thread, also when
// it failed at once. A picture's header is read first (`ReadPictureHeader`); accepted ones
// decode one after another on a thread of the client's own, so that no picture, however its
// decoder fares, holds a frame; their requests complete in a later `Poll` as usual.
// Limitations: http and https only, redirects too (at most `maxRedirects`); certificates are
// always verified; answers past `maxBodyBytes` and pictures past `maxImagePixels` are
// refused; WebP only where SDL2_image has it. Without libcurl on the machine every request
// fails with a clear error and the game goes on.
// Dependencies: libcurl, opened with the first request (its headers only at build time),
// and SDL2_image for decoding.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Http.h"
#include "platform/PictureHeader.h"

namespace engine {

struct CurlSettings {
  long connectTimeoutMs = 10000;  // to have a connection
  long totalTimeoutMs = 30000;    // for the whole transfer
  std::size_t maxBodyBytes = 8u << 20;
  // Decoded width × height; larger pictures are refused from their header, before anything
  // is decoded.
  std::size_t maxImagePixels = kMaxPicturePixels;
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
  bool Busy() const override {
    return !transfers_.empty() || !failed_.empty() || !decoding_.empty() || !heldQueue_.empty();
  }

  // While held, requests are checked and queued but not started, and libcurl is not loaded
  // for them: a window holds its requests until its first frame is up. `Release` starts the
  // queued ones in the order they were sent; they complete in a `Poll` as any other.
  void Hold();
  void Release();

  // Sleeps until a transfer has something to do or `milliseconds` pass, for a loop with
  // nothing else to do meanwhile (an idle window, a test waiting for a server). Returns at
  // once when nothing is in flight or an outcome is ready for the next `Poll`; a picture
  // being decoded counts as in flight.
  void Wait(int milliseconds);
  const CurlSettings& settings() const { return settings_; }

 private:
  struct Transfer;
  class Decoder;
  // Hands a checked request to libcurl; one that cannot start fails in the next `Poll`.
  void Start(const std::shared_ptr<WebRequestOperation>& operation);
  // Fills in the request's outcome; false when its picture went to the decoder.
  bool Finish(Transfer& transfer, int code);

  CurlSettings settings_;
  void* multi_ = nullptr;  // CURLM*
  std::map<void*, std::unique_ptr<Transfer>> transfers_;
  std::vector<std::shared_ptr<WebRequestOperation>> failed_;                // refused before they started
  std::unique_ptr<Decoder> decoder_;                                        // made with the first picture
  std::map<std::uint64_t, std::shared_ptr<WebRequestOperation>> decoding_;  // by picture number
  std::uint64_t nextPicture_ = 0;
  bool held_ = false;
  std::vector<std::shared_ptr<WebRequestOperation>> heldQueue_;  // sent while held, in order
};

// Decodes a banner picture (PNG, JPEG, GIF, and WebP when SDL2_image has it) into rgba
// pixels; null with `error` set when the bytes are another format, damaged, or larger than
// `maxPixels`, which is read from the header before anything is decoded.
std::shared_ptr<Texture> DecodePicture(const std::string& bytes, std::size_t maxPixels, std::string& error);

}  // namespace engine
