// The libcurl client against a real server on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "HouseAdTestSupport.h"
#include "TestPictures.h"
#include "platform/curl/CurlHttpClient.h"

namespace {

using testing_support::Get;
using testing_support::LoopbackServer;
using testing_support::ScratchDir;

// Polls as the frame loop would until the operation is done (bounded).
void Settle(engine::CurlHttpClient& http, const engine::WebRequestOperation& op) {
  // The loop is bounded by rounds, not by a clock. If the operation never finishes, the assertion
  // below fails after 4000 rounds instead of the test hanging.
  for (int i = 0; i < 4000 && !op.isDone(); ++i) {
    http.Wait(5);
    http.Poll();
  }
  // A failed ASSERT returns only from this helper. The calling test goes on, so its later checks
  // then run against a request that is still unfinished.
  ASSERT_TRUE(op.isDone());
}

// Each test gets a fresh server, scratch folder and client. The routes run on the server's threads
// while the test body runs on its own, so whatever both sides change during a test (`served` and
// `hits`) is reached under `servedMutex`.
class CurlHttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Answers with one line per header, in a fixed order whatever order they were sent in. A
    // referer of "solitaire" gives "referer=solitaire", and a header the server does not see gives
    // "referer missing".
    server.server().Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
      std::string body;
      for (const char* name : {"referer", "user-agent"})
        body +=
            std::string(name) + (req.has_header(name) ? "=" + req.get_header_value(name) : " missing") + "\n";
      res.set_content(body, "text/plain");
    });
    server.server().Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      // A 204 response carries no body by definition, so content is set for the other statuses
      // only.
      if (res.status != 204) res.set_content("body of " + std::string(req.matches[1]), "text/plain");
    });
    // The handler reads `picture` when a request comes in, not when the route is added. That is
    // why SetUp can fill it after the server has started. It needs no lock, because no request is
    // sent before SetUp returns.
    server.server().Get("/picture.png", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(picture, "image/png");
    });
    // The declared type is image/png but the bytes are plain text, so a failure here has to come
    // from looking at the bytes.
    server.server().Get("/text.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("this is not a picture", "image/png");
    });
    server.server().Get(R"(/served/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(servedMutex);
      // Indexing the map inserts an empty entry for an unknown name. A path that was never given
      // to `Serve` therefore answers 200 with an empty body, not 404.
      res.set_content(served[req.matches[1]], "application/octet-stream");
    });
    server.server().Get(R"(/redirect/(.+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", std::string(req.matches[1]));
    });
    server.server().Get(R"(/hit/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(servedMutex);
      hits.push_back(req.matches[1]);
      res.set_content("hit " + std::string(req.matches[1]), "text/plain");
    });
    // The routes above have to be in place by now, since the server begins listening here on its
    // own thread.
    server.Start();
    dir.WritePicture("p.png", 3, 2, 10, 20, 30);
    std::ifstream in(dir.path() + "/p.png", std::ios::binary);
    picture.assign(std::istreambuf_iterator<char>(in), {});
  }

  // Sets what /served/ followed by `name` answers. Serving the same name again replaces the
  // earlier bytes.
  void Serve(const std::string& name, std::string bytes) {
    std::lock_guard lock(servedMutex);
    served[name] = std::move(bytes);
  }

  ScratchDir dir;
  std::string picture;
  std::mutex servedMutex;
  std::map<std::string, std::string> served;
  std::vector<std::string> hits;  // the /hit/ paths asked for, in order
  // Declared after the picture, the mutex and the containers so that it is destroyed before them.
  // Its destructor stops the server and joins its thread, after which no handler can touch those
  // members. Moving it above them would break that.
  LoopbackServer server;
  // Declared last, so the client is destroyed first, while the server it may still be talking to
  // is up.
  engine::CurlHttpClient http;
};

TEST_F(CurlHttpClientTest, SendsItsHeadersAndCompletesOnceInPoll) {
  auto request = Get(server.Url("/echo"));
  request->headers = {{"referer", "solitaire"}, {"user-agent", "ios"}};
  auto op = http.Send(request);
  int completions = 0;
  // Adding the handler after `Send` loses nothing, because an operation completes only inside
  // `Poll`, and that has not been called yet.
  op->AddCompletedHandler([&](engine::WebRequestOperation&) { ++completions; });
  EXPECT_FALSE(op->isDone());
  EXPECT_TRUE(http.Busy());
  Settle(http, *op);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(request->isNetworkError || request->isHttpError) << request->error;
  EXPECT_EQ(request->responseCode, 200);
  EXPECT_EQ(request->text, "referer=solitaire\nuser-agent=ios\n");
  // One more poll after completion shows that the handler is not run a second time.
  http.Poll();
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(http.Busy());
}

TEST_F(CurlHttpClientTest, RequestsSentWhileHeldReachNoServerUntilReleased) {
  http.Hold();
  std::vector<std::string> completed;
  std::vector<std::shared_ptr<engine::WebRequestOperation>> ops;
  for (const char* name : {"first", "second", "third"}) {
    ops.push_back(http.Send(Get(server.Url(std::string("/hit/") + name))));
    // `name` is captured by value because the loop variable changes with each round. `completed`
    // is captured by reference and outlives the handlers' calls.
    ops.back()->AddCompletedHandler([&, name](engine::WebRequestOperation&) { completed.push_back(name); });
  }
  // A request refused on sight still fails in the next poll, held or not.
  auto refused = http.Send(Get("file:///etc/passwd"));
  // That nothing was sent can only be shown over a limited time. These 20 rounds give a request
  // that slipped past the hold the chance to reach the server, and they give the refused one its
  // poll.
  for (int i = 0; i < 20; ++i) {
    http.Wait(5);
    http.Poll();
  }
  EXPECT_TRUE(refused->isDone());
  EXPECT_TRUE(refused->request().isNetworkError);
  EXPECT_TRUE(completed.empty());
  // Held requests count as work in hand, so the client stays busy although nothing is being
  // transferred.
  EXPECT_TRUE(http.Busy());
  {
    // The lock has its own block so that it is free again before `Release`. The /hit/ handlers
    // take the same mutex and could not answer while the test held it.
    std::lock_guard lock(servedMutex);
    EXPECT_TRUE(hits.empty()) << "a held request reached the server";
  }

  http.Release();
  // Settling one operation may complete the others as well. `Settle` returns at once for an
  // operation that is already done, so the order does not matter.
  for (auto& op : ops) Settle(http, *op);
  EXPECT_EQ(completed.size(), 3u);
  EXPECT_FALSE(http.Busy());
  const std::vector<std::string> names{"first", "second", "third"};
  // The operations are in the order they were sent, so this checks that each received the answer
  // to its own request, even if the transfers finished in another order.
  for (std::size_t i = 0; i < ops.size(); ++i) EXPECT_EQ(ops[i]->request().text, "hit " + names[i]);
  std::lock_guard lock(servedMutex);
  std::sort(hits.begin(), hits.end());  // the three transfers run side by side
  EXPECT_EQ(hits, names);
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
  // The 204 and 400 rows lie on either side of the boundary. A 204 also shows that an empty body
  // is not an error by itself.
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
    // Only the start of the message is compared, so more text may follow the status line. For the
    // rows without an error this compares two empty strings and proves nothing; the next check is
    // the one that requires their message to be empty.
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
  // Four bytes per pixel with no padding between rows: 3 x 2 x 4 = 24 bytes. This is an ASSERT
  // because the next check reads the first four of them.
  ASSERT_EQ(request->texture->rgba.size(), 3u * 2u * 4u);
  EXPECT_EQ(std::vector<unsigned char>(request->texture->rgba.begin(), request->texture->rgba.begin() + 4),
            (std::vector<unsigned char>{10, 20, 30, 255}));
  EXPECT_TRUE(request->texture->path.empty());
}

TEST_F(CurlHttpClientTest, BytesThatAreNotAPictureFailTheRequest) {
  auto request = Get(server.Url("/text.png"), engine::WebRequest::Kind::Texture);
  auto op = http.Send(request);
  Settle(http, *op);
  // The HTTP exchange itself went well, yet a picture that cannot be decoded is reported through
  // `isNetworkError`, not `isHttpError`.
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
  // Each row has just one thing wrong. The first three pair a bad URL with a valid header, and the
  // last two pair a good URL with a bad header. A line break in a value would start a second
  // header line, and a colon in a name would move the point where the name ends: "bad:name" with
  // "x" would read as "bad" with the value "name: x".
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
    // A single poll with no wait before it is enough, since a refused request has no transfer to
    // wait for.
    http.Poll();
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(request->isNetworkError);
    EXPECT_EQ(request->error.substr(0, c.error.size()), c.error) << request->error;
  }
}

// The banner's formats decode; a picture whose header claims more pixels than the limit, or
// a format the game does not show, is refused before anything is decoded.
TEST_F(CurlHttpClientTest, OnlyBannerFormatsWithinTheLimitAreDecoded) {
  using namespace testing_support;
  // A tiny file with a huge claim: 16384 x 16384 is 268,435,456 pixels, or 1 GiB at four bytes
  // each. The size check below confirms that the file itself is only 35 bytes, so the bytes
  // received give no hint of the cost of decoding.
  const std::string gifBomb = Gif(16384, 16384, {{16384, 16384, false}});
  ASSERT_EQ(gifBomb.size(), 35u);
  ASSERT_EQ(BmpBomb().size(), 1080u);
  // `IMG_Init` returns a mask of the formats that are ready, so the WebP bit is picked out. The
  // result decides what the two WebP rows expect: the normal outcome, or the message that this
  // build does not show the format.
  const bool webp = (IMG_Init(IMG_INIT_WEBP) & IMG_INIT_WEBP) != 0;  // SDL2_image may lack it
  const std::string png = Encoded("png", 3, 2);
  std::string pngDamaged = png;
  // A PNG starts with 8 signature bytes and a 25-byte IHDR chunk, ending at 33. The next chunk's
  // length and type take 8 more, so its data begins at 41 and byte 45 is the fifth of it. Changing
  // that byte without updating the chunk's checksum makes the two disagree.
  pngDamaged[45] = static_cast<char>(pngDamaged[45] ^ 0x55);  // inside the first pixel chunk
  struct Case {
    const char* name;
    std::string bytes;
    int width = 0, height = 0;  // a picture of this size, or
    std::string error;          // refused with this
  };
  // An empty `error` marks a row that must decode; otherwise width and height are unused. A GIF
  // states a size for the whole screen and one for each frame, so the large size is tried in both
  // places at once, in the first frame, in the screen, and in a later frame.
  const Case cases[] = {
      {"png", Encoded("png", 3, 2), 3, 2, ""},
      {"jpeg", Encoded("jpg", 5, 4), 5, 4, ""},
      {"gif", Gif(4, 3, {{4, 3}}), 4, 3, ""},
      {"animated gif", Gif(6, 5, {{6, 5}, {2, 2}}), 6, 5, ""},
      {"webp", Webp3x2(), webp ? 3 : 0, webp ? 2 : 0, webp ? "" : "this build does not show"},
      {"gif bomb", gifBomb, 0, 0, "16384 x 16384"},
      {"gif small screen, huge first frame", Gif(4, 4, {{16384, 16384, false}}), 0, 0, "16384 x 16384"},
      {"gif huge screen, small frame", Gif(16384, 16384, {{4, 4}}), 0, 0, "16384 x 16384"},
      {"gif huge later frame", Gif(4, 4, {{4, 4}, {16384, 16384, false}}), 0, 0, "16384 x 16384"},
      {"gif cut short", Gif(4, 3, {{4, 3}}).substr(0, 24), 0, 0, "damaged"},
      {"png bomb", PngHeader(16384, 16384), 0, 0, "16384 x 16384"},
      {"png cut short in its pixels", png.substr(0, png.size() - 16), 0, 0, "The PNG picture is damaged"},
      {"png with a damaged pixel chunk", pngDamaged, 0, 0, "The PNG picture is damaged: IDAT"},
      {"png with only its header", PngHeader(3, 2), 0, 0, "The PNG picture is damaged"},
      {"jpeg bomb", JpegHeader(20000, 20000), 0, 0, "20000 x 20000"},
      {"webp bomb", WebpHeader(16384, 16384), 0, 0, webp ? "16384 x 16384" : "this build does not show"},
      {"bmp", BmpBomb(), 0, 0, "a BMP picture"},
      {"svg", Svg(20000, 20000), 0, 0, "an SVG picture"},
      {"svg with an xml declaration", "<?xml version=\"1.0\"?>\n" + Svg(20000, 20000), 0, 0,
       "an SVG picture"},
      {"qoi", Qoi(20000, 20000), 0, 0, "a QOI picture"},
      {"tga", Tga(), 0, 0, "not a picture"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases are served under numbers, "1", "2" and so on, because their names contain spaces
    // and commas that do not belong in a URL path.
    const std::string name = std::to_string(++number);
    Serve(name, c.bytes);
    auto request = Get(server.Url("/served/" + name), engine::WebRequest::Kind::Texture);
    auto op = http.Send(request);
    Settle(http, *op);
    if (c.error.empty()) {
      // Failures here are added and followed by `continue`, where an ASSERT would end the whole
      // test and leave the remaining formats untried.
      if (!request->texture) {
        ADD_FAILURE() << request->error;
        continue;
      }
      EXPECT_FALSE(request->isNetworkError);
      EXPECT_EQ(request->texture->width, c.width);
      EXPECT_EQ(request->texture->height, c.height);
      // Checked before the pixels are read, because the loop and the alpha check below index the
      // first four bytes.
      if (request->texture->rgba.size() != static_cast<std::size_t>(c.width * c.height * 4)) {
        ADD_FAILURE() << "the pixels do not fill the picture";
        continue;
      }
      // Every format's first pixel is the colour it was made with (JPEG within its loss).
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(request->texture->rgba[static_cast<std::size_t>(i)], 10 * (i + 1), 3);
      EXPECT_EQ(request->texture->rgba[3], 255);
    } else {
      EXPECT_TRUE(request->isNetworkError);
      EXPECT_FALSE(request->texture);
      EXPECT_NE(request->error.find(c.error), std::string::npos) << request->error;
      EXPECT_NE(request->error.find("/served/"), std::string::npos) << request->error;
    }
  }
}

TEST_F(CurlHttpClientTest, ARedirectToAnotherSchemeSaysWhichWasRefused) {
  struct Case {
    std::string location;
    std::string error;
  };
  // The second row gives its scheme in capitals and expects "ftp:" in the message, so the scheme
  // is reported in lower case.
  const Case cases[] = {
      {"file:///etc/passwd", "Redirect to a file: URL refused"},
      {"FTP://127.0.0.1/x", "Redirect to a ftp: URL refused"},
      {"gopher://127.0.0.1/", "Redirect to a gopher: URL refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    auto request = Get(server.Url("/redirect/" + c.location));
    auto op = http.Send(request);
    Settle(http, *op);
    EXPECT_TRUE(request->isNetworkError);
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // message begins with the expected text.
    EXPECT_EQ(request->error.rfind(c.error, 0), 0u) << request->error;
    // None of the redirect targets contains "/redirect/", so finding it shows that the message
    // names the URL first asked for.
    EXPECT_NE(request->error.find("/redirect/"), std::string::npos) << request->error;
  }
  // A redirect that stays on the web is followed.
  auto followed = Get(server.Url("/redirect/" + server.Url("/status/200")));
  auto op = http.Send(followed);
  Settle(http, *op);
  EXPECT_FALSE(followed->isNetworkError) << followed->error;
  EXPECT_EQ(followed->text, "body of 200");
}

// The client goes while a picture is still being decoded: nothing completes afterwards,
// and the decoder is not left running over freed memory.
TEST_F(CurlHttpClientTest, AClientDestroyedWhileDecodingCompletesNothing) {
  // The picture decodes to 1024 x 1024 x 4 bytes, or 4 MiB, which gives the decoder some work to
  // be interrupted in.
  Serve("big", testing_support::Gif(1024, 1024, {{1024, 1024}}));
  // The counter and the operation are declared outside the block so that both outlive the client
  // and can be inspected after it is gone.
  int completions = 0;
  std::shared_ptr<engine::WebRequestOperation> op;
  {
    engine::CurlHttpClient client;
    op = client.Send(Get(server.Url("/served/big"), engine::WebRequest::Kind::Texture));
    op->AddCompletedHandler([&](engine::WebRequestOperation&) { ++completions; });
    // Until the download is in and the picture with the decoder (or, on a quick machine, done).
    for (int i = 0; i < 4000 && !op->isDone(); ++i) {
      client.Wait(1);
      client.Poll();
      // A response code on an operation that is not yet done means the answer has arrived but the
      // picture is not finished. Leaving the loop here ends the block and destroys the client at
      // that moment.
      if (op->request().responseCode != 0) break;
    }
  }
  // Both outcomes are valid. If decoding finished before the client went, the handler ran once; if
  // not, it must not have run at all.
  EXPECT_EQ(completions, op->isDone() ? 1 : 0);
}

}  // namespace
