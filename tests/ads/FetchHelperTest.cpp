// The HTTP client with its transfers in the fetch helper: against a real server on loopback,
// and against fake helpers that answer wrongly, stop, or are missing.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HouseAdTestSupport.h"
#include "ads/AdSettings.h"
#include "platform/Platform.h"
#include "platform/Scene.h"
#include "platform/World.h"
#include "platform/curl/CurlHttpClient.h"
#include "platform/curl/FetchFrames.h"
#include "platform/headless/HeadlessGame.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

using testing_support::Gate;
using testing_support::Get;
using testing_support::LoopbackServer;
using testing_support::ScratchDir;

// Settings for a client that runs its transfers in the helper program at `path`, by default the
// one named by the build. Everything else keeps its default, and a test changes what it needs
// before making the client, which takes its settings at construction.
engine::CurlSettings InHelper(std::string path = SOLITAIRE_FETCH_HELPER) {
  engine::CurlSettings s;
  s.inHelper = true;
  s.helperPath = std::move(path);
  return s;
}

// Polls as the frame loop would until every operation is done (bounded).
void Settle(engine::CurlHttpClient& http,
            const std::vector<std::shared_ptr<engine::WebRequestOperation>>& ops) {
  auto done = [&] {
    return std::all_of(ops.begin(), ops.end(), [](const auto& op) { return op->isDone(); });
  };
  // All the operations share one client, so each round moves them all forward and the limit of
  // 4000 rounds covers the whole group.
  for (int i = 0; i < 4000 && !done(); ++i) {
    http.Wait(5);
    http.Poll();
  }
  ASSERT_TRUE(done());
}

// Real routes for the real helper, plus `FakeHelper` for scripts that take its place. The /slow
// route holds its request at the gate, which lets a test keep a transfer open for as long as it
// needs.
class FetchHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.server().Get("/text", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("hello " + req.get_header_value("referer"), "text/plain");
    });
    server.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    server.server().Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(5000, 'x'), "text/plain");
    });
    server.server().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      gate.Wait();
      res.set_content("too late", "text/plain");
    });
    dir.WritePicture("p.png", 3, 2, 10, 20, 30);
    std::ifstream in(dir.path() + "/p.png", std::ios::binary);
    const std::string picture{std::istreambuf_iterator<char>(in), {}};
    // The picture is captured by copy because the local string is gone once SetUp returns, while
    // the handler lives as long as the server.
    server.server().Get("/picture.png", [picture](const httplib::Request&, httplib::Response& res) {
      res.set_content(picture, "image/png");
    });
    server.Start();
  }
  // Runs before the members are destroyed. Stopping the server has to wait for handlers still held
  // at the gate, and without this each could hold it up until the gate's own limit of 20 seconds.
  void TearDown() override { gate.Open(); }

  // A fake helper: a script that writes `answer` and then reads its input until it closes,
  // or runs `ending` instead of reading.
  std::string FakeHelper(const std::string& name, const std::string& answer, const std::string& ending = "") {
    // The answer goes into a file of its own because it is raw bytes, which may include zeros and
    // quotes that could not be written inside a shell script.
    dir.Write(name + ".bin", answer);
    const std::string path = dir.path() + "/" + name;
    // `exec` replaces the shell, so the process the client started is itself the one reading, and
    // it ends when its input closes.
    dir.Write(name, "#!/bin/sh\ncat '" + path + ".bin'\n" +
                        (ending.empty() ? "exec cat >/dev/null\n" : ending + "\n"));
    // A newly written file is not executable, and the script has to be before it can be started as
    // a program.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }

  ScratchDir dir;
  Gate gate;  // outlives the server, whose handlers wait on it
  LoopbackServer server;
};

TEST_F(FetchHelperTest, AnswersComeBackFromTheHelperAsFromLibcurlHere) {
  struct Case {
    const char* name;
    std::string path;
    engine::WebRequest::Kind kind = engine::WebRequest::Kind::Text;
    std::size_t maxBody = 8u << 20;
    long timeoutMs = 30000;
    long status = 0;
    bool httpError = false, networkError = false;
    std::string text;   // the body, or
    std::string error;  // the error's start
  };
  // In "over the limit" a 5000-byte body meets a limit of 1000: the status that had already
  // arrived is kept, but no part of the body is handed over. In "timeout" the gate stays shut past
  // the 300 ms allowed, so no status arrives and it remains 0.
  const Case cases[] = {
      {"text", "/text", engine::WebRequest::Kind::Text, 8u << 20, 30000, 200, false, false, "hello solitaire",
       ""},
      {"picture", "/picture.png", engine::WebRequest::Kind::Texture, 8u << 20, 30000, 200, false, false, "",
       ""},
      {"http error", "/missing", engine::WebRequest::Kind::Text, 8u << 20, 30000, 404, true, false,
       "no such page", "HTTP/1.1 404 Not Found"},
      {"over the limit", "/big", engine::WebRequest::Kind::Text, 1000, 30000, 200, false, true, "",
       "The response is larger than the limit of 1000 bytes"},
      {"timeout", "/slow", engine::WebRequest::Kind::Text, 8u << 20, 300, 0, false, true, "",
       "Operation timed out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::CurlSettings settings = InHelper();
    settings.maxBodyBytes = c.maxBody;
    settings.totalTimeoutMs = c.timeoutMs;
    // The limits belong to the client, not to a request, so every case makes its own client and
    // with it its own helper.
    engine::CurlHttpClient http(settings);
    auto request = Get(server.Url(c.path), c.kind);
    request->headers = {{"referer", "solitaire"}};
    auto op = http.Send(request);
    // Checked before any poll: `Send` itself starts the helper.
    EXPECT_NE(http.helperProcess(), 0) << "the transfer runs in the helper";
    Settle(http, {op});
    EXPECT_EQ(request->responseCode, c.status);
    EXPECT_EQ(request->isHttpError, c.httpError);
    EXPECT_EQ(request->isNetworkError, c.networkError) << request->error;
    EXPECT_EQ(request->text, c.text);
    // An empty `error` matches at the start of any message, so for the rows without one it is the
    // next check that requires the message to be empty.
    EXPECT_EQ(request->error.rfind(c.error, 0), 0u) << request->error;
    EXPECT_EQ(request->error.empty(), c.error.empty()) << request->error;
    if (c.kind == engine::WebRequest::Kind::Texture) {
      ASSERT_TRUE(request->texture);
      EXPECT_EQ(request->texture->width, 3);
      EXPECT_EQ(request->texture->rgba[0], 10);
    }
    EXPECT_FALSE(http.Busy());
  }
}

TEST_F(FetchHelperTest, AHelperKilledMidTransferFailsItsRequestsAndTheNextOneStartsAnother) {
  engine::CurlHttpClient http(InHelper());
  std::vector<std::shared_ptr<engine::WebRequestOperation>> slow{http.Send(Get(server.Url("/slow"))),
                                                                 http.Send(Get(server.Url("/slow")))};
  // Waits until both requests are inside the /slow handler. Only then is it certain that the kill
  // lands in the middle of two transfers and not before they have begun.
  for (int i = 0; i < 4000 && gate.waiting() < 2; ++i) {
    http.Wait(5);
    http.Poll();
  }
  ASSERT_EQ(gate.waiting(), 2);
  const int first = http.helperProcess();
  // This has to stop the test before `kill` is called. A process id of 0 would send the signal to
  // the test's own process group.
  ASSERT_GT(first, 0);
  kill(first, SIGKILL);
  Settle(http, slow);
  for (const auto& op : slow) {
    EXPECT_TRUE(op->request().isNetworkError);
    EXPECT_EQ(op->request().error.rfind(
                  "HTTP is not available: the fetch helper ended (it was killed by signal 9)", 0),
              0u)
        << op->request().error;
  }
  EXPECT_FALSE(http.Busy());

  // Nothing restarts the helper by hand: the next `Send` does it. The gate is still shut, but
  // /text does not wait on it.
  auto next = http.Send(Get(server.Url("/text")));
  EXPECT_NE(http.helperProcess(), first);
  Settle(http, {next});
  EXPECT_FALSE(next->request().isNetworkError) << next->request().error;
  // No referer was set, and the server reads a missing header as an empty string, so the text ends
  // after the space.
  EXPECT_EQ(next->request().text, "hello ");
}

TEST_F(FetchHelperTest, AnIdleHelperIsEndedAndTheNextRequestStartsAnother) {
  engine::CurlSettings settings = InHelper();
  settings.helperIdleEnd = std::chrono::milliseconds(50);
  engine::CurlHttpClient http(settings);
  auto first = http.Send(Get(server.Url("/text")));
  const int helper = http.helperProcess();
  ASSERT_GT(helper, 0);
  Settle(http, {first});
  EXPECT_FALSE(first->request().isNetworkError) << first->request().error;
  EXPECT_EQ(http.helperProcess(), helper) << "not ended while it answers";

  // Frames go on with nothing to send: the helper goes, and is gone for good.
  for (int i = 0; i < 400 && http.helperProcess() != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    http.Poll();
  }
  EXPECT_EQ(http.helperProcess(), 0);
  // Signal 0 sends nothing and only asks whether the process exists. One that has ended but was
  // not waited for still counts as existing, so a failure here shows that the client collected it.
  EXPECT_NE(kill(helper, 0), 0) << "the process was waited for, not left behind";

  auto next = http.Send(Get(server.Url("/text")));
  EXPECT_GT(http.helperProcess(), 0);
  Settle(http, {next});
  EXPECT_FALSE(next->request().isNetworkError) << next->request().error;
  EXPECT_EQ(next->request().text, "hello ");
}

TEST_F(FetchHelperTest, WithoutTheHelperTheTransfersRunHereAndTheLogSaysSoOnce) {
  engine::HeadlessPlatform platform;
  // Makes this platform the current one so that the client's message lands in `platform.log`. It
  // is reset below, before the platform goes out of scope, so that no pointer to it remains.
  engine::Application::SetCurrent(&platform);
  engine::CurlHttpClient http(InHelper(dir.path() + "/no-such-helper"));
  auto first = http.Send(Get(server.Url("/text")));
  auto second = http.Send(Get(server.Url("/text")));
  Settle(http, {first, second});
  engine::Application::SetCurrent(nullptr);
  EXPECT_EQ(http.helperProcess(), 0);
  for (const auto& op : {first, second}) EXPECT_EQ(op->request().text, "hello ") << op->request().error;
  // Two requests were sent, and there is one line in the log: the fallback is reported once, not
  // for each request.
  ASSERT_EQ(platform.log.size(), 1u);
  EXPECT_NE(platform.log[0].find("HTTP runs in the game's process: no fetch helper at"), std::string::npos)
      << platform.log[0];
  EXPECT_NE(platform.log[0].find("no-such-helper"), std::string::npos) << platform.log[0];
}

// Whatever the helper writes is checked before it is believed; the fake helpers here answer
// the client's first two requests (ids 0 and 1) wrongly, or stop.
TEST_F(FetchHelperTest, AMalformedAnswerOrAStoppedHelperFailsEveryRequestInFlight) {
  auto answer = [](std::uint64_t id, long status, std::string body) {
    engine::TransferOutcome o;
    o.id = id;
    o.status = status;
    o.body = std::move(body);
    return engine::EncodeOutcome(o);
  };
  struct Case {
    const char* name;
    std::string answer;
    std::string ending;  // of the fake's script; empty: it reads on
    std::string error;   // after "HTTP is not available: the fetch helper "
  };
  const Case cases[] = {
      {"a frame too long", std::string("\xff\xff\xff\x7f", 4), "",
       "sent a malformed answer: a frame of 2147483647 bytes, more than the"},
      {"an id never sent", answer(77, 200, "hi"), "",
       "sent a malformed answer: an answer to request 77, which it was not sent"},
      {"a status out of range", answer(0, 5000, "hi"), "",
       "sent a malformed answer: the status is out of range"},
      {"a body over the limit", answer(0, 200, std::string(200, 'x')), "",
       "sent a malformed answer: the body is longer than 100 bytes"},
      {"not an answer", engine::EncodeRequest({}), "", "sent a malformed answer: not an answer"},
      // The client may find the pipe closed or the answer ended first: either way it says how the
      // helper ended.
      {"a frame cut short", answer(0, 200, "hi").substr(0, 20), "exit 0", "(it exited with status 0)"},
      {"exits with an error", "", "exit 3", "(it exited with status 3)"},
      {"never answers", "", "exec sleep 60", "did not answer in time"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::CurlSettings settings =
        InHelper(FakeHelper("fake" + std::to_string(++number), c.answer, c.ending));
    settings.maxBodyBytes = 100;
    settings.totalTimeoutMs = 100;  // a real helper would have answered with a timeout
    engine::CurlHttpClient http(settings);
    std::vector<std::shared_ptr<engine::WebRequestOperation>> ops{http.Send(Get(server.Url("/text"))),
                                                                  http.Send(Get(server.Url("/text")))};
    Settle(http, ops);
    for (const auto& op : ops) {
      const engine::WebRequest& r = op->request();
      EXPECT_TRUE(r.isNetworkError);
      EXPECT_EQ(r.error.rfind("HTTP is not available: the fetch helper ", 0), 0u) << r.error;
      EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
      EXPECT_NE(r.error.find("/text"), std::string::npos) << r.error;
    }
    EXPECT_EQ(http.helperProcess(), 0) << "the fake is gone";
    EXPECT_FALSE(http.Busy());
  }
}

// A window with its requests in the helper, as the game's: it sleeps while they are out, and
// whatever ends one (an answer, a decoded picture, the helper's end) ends its wait.
class SleepingWindowHttpTest : public FetchHelperTest {
 protected:
  void SetUp() override {
    FetchHelperTest::SetUp();
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string error;
    ASSERT_TRUE(window.Open({320, 480, 160}, error)) << error;
    window.SetHttp(&http);
    window.PollEvents(world);  // the window's own events, before any request
  }
  void TearDown() override {
    window.SetHttp(nullptr);
    FetchHelperTest::TearDown();
  }

  // Sleeps as the window does, with nothing else due, until the operation is done; each
  // wait must end by an event. The wait is long enough that a missed wake fails.
  void SleepUntilDone(const engine::WebRequestOperation& op) {
    for (int i = 0; i < 20 && !op.isDone(); ++i) {
      ASSERT_TRUE(window.WaitForInput(30)) << "the wait ran out with the request still out";
      window.PollEvents(world);
      http.Poll();
    }
    ASSERT_TRUE(op.isDone());
  }

  engine::CurlHttpClient http{InHelper()};
  engine::sdl::SdlPlatform window;
  engine::SceneLibrary scenes{SOLITAIRE_SCENE_DIR};
  engine::World world{window, scenes};
};

TEST_F(SleepingWindowHttpTest, AnAnswerOrADecodedPictureEndsTheWait) {
  struct Case {
    const char* name;
    std::string path;
    engine::WebRequest::Kind kind;
    std::string text;
  };
  const Case cases[] = {
      {"text held by the server", "/slow", engine::WebRequest::Kind::Text, "too late"},
      {"picture", "/picture.png", engine::WebRequest::Kind::Texture, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = Get(server.Url(c.path));
    request->kind = c.kind;
    auto op = http.Send(request);
    if (c.path == "/slow") {
      for (int i = 0; i < 4000 && gate.waiting() < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ASSERT_EQ(gate.waiting(), 1);
      // The request is out and nothing can be known before its answer: no frames until then.
      EXPECT_TRUE(http.Busy());
      EXPECT_FALSE(http.NeedsFrames());
      EXPECT_EQ(world.nextDue(), std::numeric_limits<double>::infinity());
      gate.Open();
    }
    SleepUntilDone(*op);
    EXPECT_FALSE(op->request().isNetworkError) << op->request().error;
    EXPECT_EQ(op->request().text, c.text);
    if (c.kind == engine::WebRequest::Kind::Texture) {
      ASSERT_TRUE(op->request().texture);
      EXPECT_EQ(op->request().texture->width, 3);
    }
    EXPECT_FALSE(http.Busy());
  }
}

TEST_F(SleepingWindowHttpTest, AHelperThatDiesWhileTheWindowSleepsEndsTheWait) {
  auto op = http.Send(Get(server.Url("/slow")));
  for (int i = 0; i < 4000 && gate.waiting() < 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(gate.waiting(), 1);
  EXPECT_FALSE(http.NeedsFrames());
  kill(http.helperProcess(), SIGKILL);
  SleepUntilDone(*op);
  EXPECT_TRUE(op->request().isNetworkError);
  EXPECT_EQ(op->request().error.rfind("HTTP is not available: the fetch helper ended", 0), 0u)
      << op->request().error;
}

// The home screen's house-ad panel, filled from our house-ad server through the helper.
TEST(FetchHelperHomeTest, TheHomeScreensBannerComesThroughTheHelper) {
  ScratchDir dir;
  // The width of 64 is how the picture is recognised at the end of the test.
  dir.WritePicture("a.png", 64, 10);
  dir.Write("link.txt", "{base}/a.png,https://a.example/\n");
  HouseAdServer server{{dir.path()}};
  std::string error;
  ASSERT_TRUE(server.Start(error)) << error;
  // The endpoint is shared by the whole program. It is set before the scene is loaded, so that the
  // panel asks the server started above.
  SetHouseAdEndpoint(server.base() + "/sp/ad_system/link.php");
  // Declared before the game, which is given a pointer to it, so the client is destroyed after the
  // game.
  engine::CurlHttpClient http(InHelper());
  engine::HeadlessGame game{{1080, 1920, 420}};
  game.platform.SetHttp(&http);
  ASSERT_TRUE(game.Load("Scenes/Home")) << game.world.lastError();
  game.Frame();
  // Read now and checked later: once the helper has been idle long enough the client ends it, and
  // this would then return 0.
  const int helper = http.helperProcess();
  for (int i = 0; i < 4000 && http.Busy(); ++i) {
    http.Wait(5);
    // The client is not polled here directly. The game's own frame does it, as it would when
    // running normally.
    game.Frame();
  }
  game.Frame();
  // Put back before the ASSERTs below, which leave the test at once if they fail, so that later
  // tests do not ask a server that has gone.
  SetHouseAdEndpoint(SOLITAIRE_HOUSE_AD_ENDPOINT);
  EXPECT_NE(helper, 0);
  engine::GameObject* banner = game.world.Find("MainCanvas/HouseAdPanel/HouseAdBanner1");
  ASSERT_NE(banner, nullptr);
  const auto& sprite = banner->GetComponent<engine::Image>()->sprite;
  // Both pointers are checked because the lines below read through them. On failure the last line
  // of the game's log is shown, if there is one.
  ASSERT_TRUE(sprite && sprite->texture) << (game.platform.log.empty() ? "" : game.platform.log.back());
  EXPECT_EQ(sprite->texture->width, 64);
  EXPECT_TRUE(sprite->texture->path.empty()) << "the downloaded picture, not the scene's own";
}

// The helper reads the game's requests as the game reads its answers: a count out of range
// is refused at once, before any header is read (a fuzzer's frame once claimed 2^56 headers,
// and the reader went on making empty ones until memory ran out).
TEST(FetchFramesTest, ARequestClaimingTooManyHeadersIsRefusedAtOnce) {
  engine::TransferRequest sent;
  sent.url = "http://127.0.0.1/list";
  sent.headers = {{"referer", "solitaire"}};
  const std::string frame = engine::EncodeRequest(sent);
  std::string payload = frame.substr(4);
  const std::size_t count = 8 + 8 + 4 + sent.url.size();  // after the kind, the id and the URL
  payload.replace(count, 8, std::string("\0\0\0\0\0\0\0\x01", 8));
  engine::TransferRequest request;
  std::string error;
  EXPECT_FALSE(engine::DecodeRequest(payload, request, error));
  EXPECT_EQ(error, "the header count is out of range");
  EXPECT_TRUE(request.headers.empty());

  ASSERT_TRUE(engine::DecodeRequest(frame.substr(4), request, error)) << error;
  EXPECT_EQ(request.headers, sent.headers);
}

}  // namespace
