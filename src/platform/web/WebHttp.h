#pragma once
// HTTP through the browser's fetch. Answers arrive from the page's event loop; they wait in
// a queue and reach their operations in `Poll`, inside the frame, like every other backend's.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Http.h"

namespace engine::web {

struct HttpSettings {
  int timeoutMs = 20000;
  std::size_t maxBytes = 8u << 20;  // larger answers count as a network error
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

  // Called by the page when a transfer ends. `status` 0 is no answer (`body` then holds the
  // browser's reason); for a picture, `body` is RGBA pixels of `width` × `height`.
  void Finish(int id, int status, bool networkError, std::string body, int width, int height);

  static WebHttpClient* Current();

 private:
  HttpSettings settings_;
  int nextId_ = 1;
  std::map<int, std::shared_ptr<WebRequestOperation>> inFlight_;
  std::vector<std::shared_ptr<WebRequestOperation>> finished_;  // answered, delivered in the next Poll
};

}  // namespace engine::web
