#pragma once
// The page's HTTP client: requests through the browser's fetch.
//
// Implements: GET of text and of pictures with the request's headers, the timeout and the
// size cap of `HttpSettings`, network and HTTP errors as every client reports them. Answers
// arrive from the page's event loop; they wait in a queue and reach their operations in
// `Poll`, inside the frame, like every other client's. A picture's bytes come here first:
// its header is read (`ReadPictureHeader`) and only a picture of a format a banner uses and
// of no more than `maxImagePixels` goes back to the browser to be decoded, so a tiny hostile
// file never reaches the decoder that would take gigabytes for it.
// Limitations: the browser's rules hold (cross-origin answers need the server's CORS
// headers; cookies are never sent); a request that needs a header a page may not set
// ("referer", "user-agent", ...) is not sent, since it would reach the server misread;
// pictures are decoded by the browser on the page's thread.
// Dependencies: the page's fetch and createImageBitmap (library_web.js).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Http.h"
#include "platform/PictureHeader.h"

namespace engine::web {

struct HttpSettings {
  int timeoutMs = 20000;
  std::size_t maxBytes = 8u << 20;                 // larger answers count as a network error
  std::size_t maxImagePixels = kMaxPicturePixels;  // refused from the header, before decoding
};

// The request headers a page may not set: the browser drops them or sends its own value.
// A request that needs one of them would reach the server misread, so it is not sent.
bool IsForbiddenRequestHeader(std::string_view name);
// The first header of the request that a page may not set, if any.
std::optional<std::string> ForbiddenHeaderOf(const WebRequest& request);

class WebHttpClient : public HttpClient {
 public:
  explicit WebHttpClient(HttpSettings settings = {});
  ~WebHttpClient() override;

  std::shared_ptr<WebRequestOperation> Send(std::shared_ptr<WebRequest> request) override;
  void Poll() override;
  bool Busy() const override { return !inFlight_.empty() || !finished_.empty(); }
  // With a wake, a page may stop its frames while requests are out: each answer wakes it.
  bool NeedsFrames() const override { return !finished_.empty() || (!wake_ && Busy()); }
  void SetWake(std::function<void()> wake) override { wake_ = std::move(wake); }

  // Called by the page when a transfer ends, with the answer's bytes; `status` 0 is no
  // answer (`body` then holds the browser's reason). For a picture the page is asked to
  // decode, called again when it has: `body` is then RGBA pixels of `width` × `height`, or
  // empty when the browser could not decode it.
  void Finish(int id, int status, bool networkError, std::string body, int width, int height);

  static WebHttpClient* Current();

 private:
  HttpSettings settings_;
  int nextId_ = 1;
  std::map<int, std::shared_ptr<WebRequestOperation>> inFlight_;  // sent, or a picture being decoded
  std::set<int> decoding_;  // pictures whose header passed, in the browser's decoder
  std::vector<std::shared_ptr<WebRequestOperation>> finished_;  // answered, delivered in the next Poll
  std::function<void()> wake_;
};

}  // namespace engine::web
