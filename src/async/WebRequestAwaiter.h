#pragma once
// Lets a flow `co_await` an in-flight web request: it resumes once when the request is done,
// failed or not; the flow reads the outcome from the request.
#include <functional>
#include <memory>
#include <utility>

#include "platform/Flow.h"
#include "platform/Http.h"

class WebRequestAwaiter {
 public:
  explicit WebRequestAwaiter(std::shared_ptr<engine::WebRequestOperation> operation)
      : operation_(std::move(operation)) {}

  bool IsCompleted() const { return !operation_ || operation_->isDone(); }
  void OnCompleted(std::function<void()> continuation) {
    operation_->AddCompletedHandler(
        [continuation = std::move(continuation)](engine::WebRequestOperation&) { continuation(); });
  }
  void GetResult() const {}

  bool await_ready() const { return IsCompleted(); }
  template <class Promise>
  void await_suspend(coro::coroutine_handle<Promise> handle) {
    OnCompleted(engine::MakeResumer(handle));
  }
  void await_resume() const { GetResult(); }

 private:
  std::shared_ptr<engine::WebRequestOperation> operation_;
};

struct WebRequestExtention {
  static WebRequestAwaiter GetAwaiter(std::shared_ptr<engine::WebRequestOperation> operation) {
    return WebRequestAwaiter(std::move(operation));
  }
};

namespace engine {
inline WebRequestAwaiter operator co_await(std::shared_ptr<WebRequestOperation> operation) {
  return WebRequestExtention::GetAwaiter(std::move(operation));
}
}  // namespace engine
