#pragma once
// The desktop's and the tests' HTTP client.
//
// Implements: GET of text and of pictures with the request's headers; the transfers run in
// the fetch helper, a process of its own (`CurlSettings::inHelper`, the window), or on
// libcurl in this process (headless runs and most tests, or when the helper is missing),
// and advance only in `Poll`, once per frame, so nothing ever blocks the frame loop. Given a
// wake, a client whose transfers run in the helper lets the loop sleep while they are out:
// `AnswerWatch` hears the answers come, the decoder rings when a picture is done. Every
// operation completes in `Poll`, on the main thread, also when it failed at once. A
// picture's header is read first (`ReadPictureHeader`); accepted ones decode one after
// another on a thread of the client's own, so that no picture, however its decoder fares,
// holds a frame; their requests complete in a later `Poll` as usual.
// Limitations: http and https only, redirects too (at most `maxRedirects`); certificates are
// always verified; answers past `maxBodyBytes` and pictures past `maxImagePixels` are
// refused; PNGs decode with libpng, JPEG, GIF and WebP (where it has it) with SDL2_image,
// opened with the first such picture. Without libcurl or SDL2_image on the machine, or with a
// helper that fails, such requests fail with a clear error and the game goes on.
// Dependencies: libcurl (CurlTransfers.h) or the solitaire-fetch helper (FetchHelper.h);
// libpng and SDL2_image (desktop/PngCodec.h, desktop/SdlImage.h) for decoding.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Http.h"
#include "platform/PictureHeader.h"
#include "platform/curl/AnswerWatch.h"
#include "platform/curl/Transfers.h"

namespace engine {

class FetchHelper;

struct CurlSettings : TransferLimits {
  // Decoded width × height; larger pictures are refused from their header, before anything
  // is decoded.
  std::size_t maxImagePixels = kMaxPicturePixels;
  // Transfers run in the fetch helper, so that this process never loads libcurl; when the
  // helper is missing they run here, and the debug log says so once.
  bool inHelper = false;
  std::string helperPath;  // empty: the installed helper (FetchHelper::Installed)
  // How long the helper may sit with nothing to do before it is ended.
  std::chrono::milliseconds helperIdleEnd{10000};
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
    return !started_.empty() || !failed_.empty() || !decoding_.empty() || !heldQueue_.empty();
  }
  bool NeedsFrames() const override;
  void SetWake(std::function<void()> wake) override;

  // While held, requests are checked and queued but not started, and neither libcurl nor
  // the helper is loaded for them: a window holds its requests until its first frame is up. `Release` starts
  // the queued ones in the order they were sent; they complete in a `Poll` as any other.
  void Hold();
  void Release();

  // Sleeps until a transfer has something to do or `milliseconds` pass, for a loop with
  // nothing else to do meanwhile (an idle window, a test waiting for a server). Returns at
  // once when nothing is in flight or an outcome is ready for the next `Poll`; a picture
  // being decoded counts as in flight.
  void Wait(int milliseconds);
  const CurlSettings& settings() const { return settings_; }
  // The fetch helper's process while one runs, else 0.
  int helperProcess() const;

 private:
  class Decoder;
  // Hands a checked request to the transfers; one that cannot start fails in a `Poll`.
  void Start(const std::shared_ptr<WebRequestOperation>& operation);
  // The helper, or libcurl here when the helper is not wanted or not installed.
  Transfers& transfers();
  // Fills in the request's outcome; false when its picture went to the decoder.
  bool Finish(const std::shared_ptr<WebRequestOperation>& operation, TransferOutcome& outcome);
  // After the transfers changed: the watch follows the helper's requests in flight.
  void WatchAnswers();

  CurlSettings settings_;
  AnswerWatch watch_;                     // first: the decoder's thread rings it until the decoder is gone
  std::unique_ptr<Transfers> transfers_;  // made with the first request
  FetchHelper* helper_ = nullptr;         // transfers_, when it is the helper
  std::uint64_t nextTransfer_ = 0;
  std::map<std::uint64_t, std::shared_ptr<WebRequestOperation>> started_;   // by transfer id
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
