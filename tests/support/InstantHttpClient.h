#pragma once
// An HTTP client with no network: every request is answered at the next poll, on the main
// thread as a real client answers, with whatever `answer` fills in (status 200 before it).
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Http.h"

namespace support {

class InstantHttpClient : public engine::HttpClient {
 public:
  explicit InstantHttpClient(std::function<void(engine::WebRequest&)> answer) : answer_(std::move(answer)) {}

  std::shared_ptr<engine::WebRequestOperation> Send(std::shared_ptr<engine::WebRequest> request) override {
    auto op = std::make_shared<engine::WebRequestOperation>(std::move(request));
    pending_.push_back(op);
    return op;
  }
  void Poll() override {
    auto done = std::move(pending_);
    pending_.clear();
    for (auto& op : done) {
      op->request().responseCode = 200;
      answer_(op->request());
      op->Complete();
    }
  }
  bool Busy() const override { return !pending_.empty(); }

 private:
  std::function<void(engine::WebRequest&)> answer_;
  std::vector<std::shared_ptr<engine::WebRequestOperation>> pending_;
};

}  // namespace support
