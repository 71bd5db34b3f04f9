// The libcurl client against a real server on loopback.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HouseAdTestSupport.h"
#include "platform/curl/CurlHttpClient.h"

namespace {

using testing_support::LoopbackServer;
using testing_support::ScratchDir;

std::shared_ptr<engine::WebRequest> Get(std::string url, engine::WebRequest::Kind kind = engine::WebRequest::Kind::Text) {
  auto r = std::make_shared<engine::WebRequest>();
  r->url = std::move(url);
  r->kind = kind;
  return r;
}

// Polls as the frame loop would until the operation is done (bounded).
void Settle(engine::CurlHttpClient& http, const engine::WebRequestOperation& op) {
  for (int i = 0; i < 4000 && !op.isDone(); ++i) {
    http.Wait(5);
    http.Poll();
  }
  ASSERT_TRUE(op.isDone());
}

class CurlHttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.server().Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
      std::string body;
      for (const char* name : {"referer", "user-agent"})
        body += std::string(name) + (req.has_header(name) ? "=" + req.get_header_value(name) : " missing") + "\n";
      res.set_content(body, "text/plain");
    });
    server.server().Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      if (res.status != 204) res.set_content("body of " + std::string(req.matches[1]), "text/plain");
    });
    server.server().Get("/picture.png", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(picture, "image/png");
    });
    server.server().Get("/text.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("this is not a picture", "image/png");
    });
    server.Start();
    dir.WritePicture("p.png", 3, 2, 10, 20, 30);
    std::ifstream in(dir.path() + "/p.png", std::ios::binary);
    picture.assign(std::istreambuf_iterator<char>(in), {});
  }

  ScratchDir dir;
  std::string picture;
  LoopbackServer server;
  engine::CurlHttpClient http;
};

TEST_F(CurlHttpClientTest, SendsItsHeadersAndCompletesOnceInPoll) {
  auto request = Get(server.Url("/echo"));
  request->headers = {{"referer", "solitaire"}, {"user-agent", "ios"}};
  auto op = http.Send(request);
  int completions = 0;
  op->AddCompletedHandler([&](engine::WebRequestOperation&) { ++completions; });
  EXPECT_FALSE(op->isDone());
  EXPECT_TRUE(http.Busy());
  Settle(http, *op);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(request->isNetworkError || request->isHttpError) << request->error;
  EXPECT_EQ(request->responseCode, 200);
  EXPECT_EQ(request->text, "referer=solitaire\nuser-agent=ios\n");
  http.Poll();
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(http.Busy());
}

TEST_F(CurlHttpClientTest, AnEmptyHeaderValueReplacesLibcurlsOwn) {
  auto request = Get(server.Url("/echo"));
  request->headers = {{"user-agent", ""}};
  auto op = http.Send(request);
  Settle(http, *op);
  // Sent as an empty "user-agent:", which the server reads as absent; never libcurl's name.
  EXPECT_EQ(request->text, "referer missing\nuser-agent missing\n");
}

TEST_F(CurlHttpClientTest, AStatusOf400OrAboveIsAnHttpError) {
  struct Case {
    int status;
    bool httpError;
    std::string error;
  };
  const Case cases[] = {
      {200, false, ""},
      {204, false, ""},
      {400, true, "HTTP/1.1 400 Bad Request"},
      {404, true, "HTTP/1.1 404 Not Found"},
      {500, true, "HTTP/1.1 500 Internal Server Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    auto request = Get(server.Url("/status/" + std::to_string(c.status)));
    auto op = http.Send(request);
    Settle(http, *op);
    EXPECT_FALSE(request->isNetworkError);
    EXPECT_EQ(request->isHttpError, c.httpError);
    EXPECT_EQ(request->responseCode, c.status);
    EXPECT_EQ(request->error.substr(0, c.error.size()), c.error);
    EXPECT_EQ(request->error.empty(), c.error.empty());
  }
}

TEST_F(CurlHttpClientTest, PicturesDecodeIntoRgbaPixels) {
  auto request = Get(server.Url("/picture.png"), engine::WebRequest::Kind::Texture);
  auto op = http.Send(request);
  Settle(http, *op);
  ASSERT_TRUE(request->texture) << request->error;
  EXPECT_EQ(request->texture->width, 3);
  EXPECT_EQ(request->texture->height, 2);
  ASSERT_EQ(request->texture->rgba.size(), 3u * 2u * 4u);
  EXPECT_EQ(std::vector<unsigned char>(request->texture->rgba.begin(), request->texture->rgba.begin() + 4),
            (std::vector<unsigned char>{10, 20, 30, 255}));
  EXPECT_TRUE(request->texture->path.empty());
}

TEST_F(CurlHttpClientTest, BytesThatAreNotAPictureFailTheRequest) {
  auto request = Get(server.Url("/text.png"), engine::WebRequest::Kind::Texture);
  auto op = http.Send(request);
  Settle(http, *op);
  EXPECT_TRUE(request->isNetworkError);
  EXPECT_FALSE(request->texture);
  EXPECT_NE(request->error.find("not a picture"), std::string::npos) << request->error;
  EXPECT_NE(request->error.find("/text.png"), std::string::npos) << request->error;
}

TEST_F(CurlHttpClientTest, UnsafeRequestsAreRefusedButStillCompleteInPoll) {
  struct Case {
    std::string url;
    std::pair<std::string, std::string> header;
    std::string error;
  };
  const Case cases[] = {
      {"file:///etc/passwd", {"referer", "x"}, "Only http and https"},
      {"ftp://127.0.0.1/", {"referer", "x"}, "Only http and https"},
      {"", {"referer", "x"}, "Only http and https"},
      {server.Url("/echo"), {"referer", "x\r\nX-Injected: 1"}, "Invalid request header"},
      {server.Url("/echo"), {"bad:name", "x"}, "Invalid request header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto request = Get(c.url);
    request->headers = {c.header};
    auto op = http.Send(request);
    EXPECT_FALSE(op->isDone()) << "completes on the main thread's next poll, like any request";
    http.Poll();
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(request->isNetworkError);
    EXPECT_EQ(request->error.substr(0, c.error.size()), c.error) << request->error;
  }
}

}  // namespace
