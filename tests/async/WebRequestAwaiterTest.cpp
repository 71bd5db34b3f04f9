// Awaiting a web request: the flow resumes once when the request is done, failed or not.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "async/WebRequestAwaiter.h"
#include "platform/Http.h"
#include "platform/headless/HeadlessGame.h"
#include "support/InstantHttpClient.h"

namespace {

using engine::WebRequest;
using engine::WebRequestOperation;

// No client is involved: the URL is not fetched, and the operation stays pending until a test
// calls Complete.
std::shared_ptr<WebRequestOperation> NewOperation(std::string url = "http://127.0.0.1/ads") {
  auto request = std::make_shared<WebRequest>();
  request->url = std::move(url);
  return std::make_shared<WebRequestOperation>(request);
}

// What the flow saw of the request when it came back.
struct Seen {
  bool networkError = false, httpError = false;
  long code = 0;
  std::string error, text;
};

// Counts how often its flows come back and in which frame, so a test can tell an immediate resume
// from one during a later frame.
class RequestWaiter : public engine::ComponentOf<RequestWaiter> {
 public:
  static constexpr const char* kTypeName = "TestRequestWaiter";
  int resumes = 0;
  std::uint64_t resumedFrame = 0;
  Seen seen;

  // The operation is taken by value, so the coroutine's frame holds a share of it and
  // op->request() is still valid after the suspension.
  engine::Flow Await(std::shared_ptr<WebRequestOperation> op) {
    co_await op;
    ++resumes;
    resumedFrame = world().frameCount();
    const WebRequest& r = op->request();
    seen = {r.isNetworkError, r.isHttpError, r.responseCode, r.error, r.text};
  }
  // Goes through the platform's HTTP client, which must be set before this is called.
  engine::Flow SendAndAwait(std::shared_ptr<WebRequest> request) {
    co_await world().platform().http()->Send(std::move(request));
    ++resumes;
    resumedFrame = world().frameCount();
  }
};

struct Outcome {
  const char* what;
  bool networkError, httpError;
  long code;
  const char* error;
  const char* text;
};

}  // namespace

TEST(WebRequestAwaiter, ResumesOnceWhenDoneWithTheOutcomeOnTheRequest) {
  for (const Outcome o : {Outcome{"success", false, false, 200, "", "pic,link"},
                          Outcome{"network error", true, false, 0, "Connection refused", ""},
                          Outcome{"http error", false, true, 404, "HTTP/1.1 404 Not Found", "gone"}}) {
    SCOPED_TRACE(o.what);
    engine::HeadlessGame game;
    auto& waiter = game.world.CreateObject("panel").AddComponent<RequestWaiter>();
    auto op = NewOperation();
    waiter.Await(op);
    // Frames passing must not wake the flow; only completion does.
    game.Run(0.1);
    EXPECT_EQ(waiter.resumes, 0);

    // The outcome is filled in before Complete, because the flow resumes inside that call and
    // copies these fields at once.
    WebRequest& r = op->request();
    r.isNetworkError = o.networkError;
    r.isHttpError = o.httpError;
    r.responseCode = o.code;
    r.error = o.error;
    r.text = o.text;
    op->Complete();
    // No frame runs between Complete and this check, so the resume is synchronous.
    EXPECT_EQ(waiter.resumes, 1);
    EXPECT_EQ(waiter.seen.networkError, o.networkError);
    EXPECT_EQ(waiter.seen.httpError, o.httpError);
    EXPECT_EQ(waiter.seen.code, o.code);
    EXPECT_EQ(waiter.seen.error, o.error);
    EXPECT_EQ(waiter.seen.text, o.text);

    op->Complete();  // a request completes once
    game.Run(0.1);
    EXPECT_EQ(waiter.resumes, 1);
  }
}

TEST(WebRequestAwaiter, AlreadyDoneRequestDoesNotSuspend) {
  engine::HeadlessGame game;
  auto& waiter = game.world.CreateObject("panel").AddComponent<RequestWaiter>();
  auto op = NewOperation();
  op->Complete();
  EXPECT_TRUE(WebRequestExtention::GetAwaiter(op).IsCompleted());
  waiter.Await(op);
  EXPECT_EQ(waiter.resumes, 1);  // went straight on, before any frame
  EXPECT_EQ(waiter.resumedFrame, 0u);
  // A flow that ran to its end without suspending leaves nothing registered on its component.
  EXPECT_EQ(waiter.flowCount(), 0u);
}

TEST(WebRequestAwaiter, ClientRepliesResumeTheFlowDuringTheFrame) {
  engine::HeadlessGame game;
  // The callback plays the server and fills in the reply on the request.
  support::InstantHttpClient client([](WebRequest& r) { r.text = "a,b"; });
  game.platform.SetHttp(&client);
  auto& waiter = game.world.CreateObject("panel").AddComponent<RequestWaiter>();
  auto request = std::make_shared<WebRequest>();
  waiter.SendAndAwait(request);
  // Sending alone does not complete the request, even with this client; the reply comes with the
  // next frame.
  EXPECT_EQ(waiter.resumes, 0);
  game.Frame();
  EXPECT_EQ(waiter.resumes, 1);
  // The count is already 1 when the flow resumes, so it came back within the first frame and not
  // after a second one.
  EXPECT_EQ(waiter.resumedFrame, 1u);
  EXPECT_EQ(request->text, "a,b");
}

// The test keeps its own share of the operation, so the operation outlives the panel and the flow
// that was waiting on it.
TEST(WebRequestAwaiter, ReplyAfterTheOwnerIsGoneTouchesNothing) {
  engine::HeadlessGame game;
  auto& panel = game.world.CreateObject("panel");
  auto& waiter = panel.AddComponent<RequestWaiter>();
  auto op = NewOperation();
  waiter.Await(op);
  game.world.Destroy(&panel);
  game.Frame();  // the panel's memory is gone now
  op->request().text = "late";
  op->Complete();  // must not resume into the freed flow
  // The operation still completes normally with nobody left to resume.
  EXPECT_TRUE(op->isDone());
}
