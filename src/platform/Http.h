#pragma once
// Web requests as the game sees them: a request, the operation that sending it returns
// (done flag and completion event, always raised on the main thread), and the client.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Resources.h"

namespace engine {

struct WebRequest {
  enum class Kind { Text, Texture };
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  Kind kind = Kind::Text;

  // The outcome, filled in when the operation is done.
  bool isNetworkError = false;  // no answer: refused, timed out, too large, bad URL
  bool isHttpError = false;     // an answer with a status of 400 or above
  long responseCode = 0;
  std::string error;
  std::string text;
  std::shared_ptr<Texture> texture;  // Kind::Texture only
};

class WebRequestOperation {
 public:
  explicit WebRequestOperation(std::shared_ptr<WebRequest> request) : request_(std::move(request)) {}
  WebRequest& request() { return *request_; }
  const std::shared_ptr<WebRequest>& requestPtr() const { return request_; }
  bool isDone() const { return done_; }
  void AddCompletedHandler(std::function<void(WebRequestOperation&)> handler) {
    handlers_.push_back(std::move(handler));
  }
  // Called once by the client, on the main thread, when the outcome is in.
  void Complete() {
    if (done_) return;
    done_ = true;
    auto handlers = std::move(handlers_);
    handlers_.clear();
    for (auto& h : handlers) h(*this);
  }

 private:
  std::shared_ptr<WebRequest> request_;
  bool done_ = false;
  std::vector<std::function<void(WebRequestOperation&)>> handlers_;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual std::shared_ptr<WebRequestOperation> Send(std::shared_ptr<WebRequest> request) = 0;
  // Runs once per frame: moves finished transfers to their operations.
  virtual void Poll() = 0;
  virtual bool Busy() const = 0;
  // Whether the frame loop must keep running frames for the client: an outcome waits for the
  // next `Poll`, or a request is out that only polling can find answered. A client that has
  // a wake and can hear its answers come calls it instead, and a loop may sleep meanwhile.
  virtual bool NeedsFrames() const { return Busy(); }
  // `wake` ends a sleeping loop's wait; a client may call it from any thread, and after
  // `SetWake({})` returns it calls it no more.
  virtual void SetWake(std::function<void()> wake) { (void)wake; }
};

}  // namespace engine
