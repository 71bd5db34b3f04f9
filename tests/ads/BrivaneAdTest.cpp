// The house-ad panel against real servers on loopback: our house-ad server over a folder,
// and bare servers that fail, stay silent or answer too much.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "HouseAdTestSupport.h"
#include "TestPictures.h"
#include "ads/AdSettings.h"
#include "ads/BrivaneAd.h"
#include "platform/Components.h"
#include "platform/curl/CurlHttpClient.h"
#include "platform/headless/HeadlessGame.h"

namespace {

using engine::RuntimePlatform;
using testing_support::Gate;
using testing_support::LoopbackServer;
using testing_support::ScratchDir;

// The rect hangs from the middle of its parent, with y as the only thing that varies. The image
// starts out with the scene's own sprite, which is what a slot must fall back to when no ad
// picture arrives.
nlohmann::json Slot(const std::string& name, float y) {
  return {{"name", name},
          {"rect", {{"anchor", {0.5, 0.5}}, {"position", {0, y}}, {"size", {600, 94}}}},
          {"components", {{{"type", "Image"}, {"sprite", "ui/housead"}}, {{"type", "Button"}}}}};
}

// A panel of three slots, and a caption that is not a slot.
nlohmann::json PanelScene() {
  // Slots sit 110 apart and are 94 high, so 16 stays free between neighbours and no tap area
  // overlaps another. The caption stands between Banner1 and Banner2 on purpose: code that took
  // the panel's children by position would count it as a slot. The "Ad" field holds the scene path
  // of the very object that carries the component.
  return {{"objects",
           {{{"name", "Main Camera"},
             {"position", {0, 0, -10}},
             {"components", {{{"type", "Camera"}, {"size", 512}}}}},
            {{"name", "MainCanvas"},
             {"components", {{{"type", "Canvas"}}}},
             {"children",
              {{{"name", "HouseAd"},
                {"rect", {{"anchor", {0.5, 0.5}}, {"size", {640, 400}}}},
                {"components",
                 {{{"type", "CanvasGroup"}}, {{"type", "BrivaneAd"}, {"Ad", "MainCanvas/HouseAd"}}}},
                {"children",
                 {Slot("Banner1", 110),
                  {{"name", "Caption"},
                   {"rect", {{"size", {600, 40}}}},
                   {"components", {{{"type", "Text"}, {"text", "More games"}}}}},
                  Slot("Banner2", 0),
                  Slot("Banner3", -110)}}}}}}}}};
}

// Somewhere to go that has no panel: loading it takes the house-ad component away while its
// request may still be out.
nlohmann::json EmptyScene() {
  return {{"objects",
           {{{"name", "Main Camera"}, {"position", {0, 0, -10}}, {"components", {{{"type", "Camera"}}}}}}}};
}

// A hanging request ends by itself after three seconds, so Settle's bounded loop sees the client
// go idle instead of running out.
engine::CurlSettings QuickSettings() {
  engine::CurlSettings s;
  s.connectTimeoutMs = 2000;
  s.totalTimeoutMs = 3000;
  return s;
}

// The game on one platform with a real HTTP client, on the panel scene.
class PanelGame {
 public:
  // Platform, identifier, client and scenes are all in place before Play loads anything. The ad
  // endpoint is not set here: it is process-wide, and a test must set it before it plays.
  explicit PanelGame(RuntimePlatform platform, engine::CurlSettings settings = QuickSettings())
      : http(settings) {
    game.platform.SetRuntime(platform);
    game.platform.SetIdentifier("com.brivane.solitaire");
    game.platform.SetHttp(&http);
    game.scenes.AddScene("Scenes/HouseAdTest", PanelScene());
    game.scenes.AddScene("Scenes/Elsewhere", EmptyScene());
  }
  // Starts the scene and plays until every request has come back (bounded).
  void Play() {
    // The list request must be out by the end of this frame, otherwise Settle finds the client
    // idle and returns at once. A failed ASSERT leaves only this function, so the calling test
    // still runs on to its own checks.
    ASSERT_TRUE(game.Load("Scenes/HouseAdTest")) << game.world.lastError();
    game.Frame();
    Settle();
  }
  // Frames run between the waits because an answered list leads to picture requests, which keep
  // the client busy for further rounds. The frame after the loop lets the effects of the last
  // answer reach the panel before a test looks at it.
  void Settle() {
    for (int i = 0; i < 4000 && http.Busy(); ++i) {
      http.Wait(5);
      game.Frame();
    }
    ASSERT_FALSE(http.Busy());
    game.Frame();
  }

  // The accessors from here on dereference what they find, so they may be used only while a scene
  // with this panel is loaded and the named slot still exists.
  engine::GameObject& panel() { return *game.world.Find("MainCanvas/HouseAd"); }
  BrivaneAd& ad() { return *panel().GetComponent<BrivaneAd>(); }
  float alpha() { return panel().GetComponent<engine::CanvasGroup>()->alpha; }
  engine::GameObject& slot(const std::string& name) { return *panel().FindChild(name); }
  // The width of the picture a slot shows; 0 while it shows its scene picture.
  int pictureWidth(const std::string& name) {
    // A downloaded texture has an empty path, while one from the game's resources carries the path
    // it was loaded from. That is how the two are told apart: a slot showing the server's a.png
    // gives 64, one still showing its scene sprite gives 0.
    const auto& sprite = slot(name).GetComponent<engine::Image>()->sprite;
    return sprite && sprite->texture && sprite->texture->path.empty() ? sprite->texture->width : 0;
  }
  // What pressing a slot opens.
  std::vector<std::string> Press(const std::string& name) {
    // Clearing first makes the result belong to this press alone; an empty result means that the
    // button opened nothing.
    game.platform.openedUrls.clear();
    slot(name).GetComponent<engine::Button>()->Press();
    return game.platform.openedUrls;
  }
  const std::vector<std::string>& log() { return game.platform.log; }

  // Declared before the game and so destroyed after it: the game's platform keeps a pointer to
  // this client.
  engine::CurlHttpClient http;
  engine::HeadlessGame game{{1080, 1920, 420}};
};

// Our house-ad server over a folder of pictures told apart by width.
class HouseAdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.WritePicture("a.png", 64, 10);
    dir.WritePicture("b.png", 80, 10);
    dir.WritePicture("c.png", 96, 10);
    // The server answers on its own threads while the test plays frames, hence the lock here and
    // in Seen.
    server.SetListObserver([this](const std::string& referer, const std::string& agent) {
      std::lock_guard lock(mutex);
      seen.emplace_back(referer, agent);
    });
    std::string error;
    ASSERT_TRUE(server.Start(error)) << error;
    SetHouseAdEndpoint(server.base() + "/sp/ad_system/link.php");
  }
  void TearDown() override {
    // The seed and the endpoint are process-wide, so whatever a test set would otherwise carry
    // over into the next one.
    engine::Application::ClearSeed();
    SetHouseAdEndpoint(SOLITAIRE_HOUSE_AD_ENDPOINT);
  }
  // May be called again while the server runs; the tests that loop over several lists rely on the
  // next request getting the new text. The server puts its own address in place of {base}.
  void List(const std::string& text) { dir.Write("link.txt", text); }
  std::vector<std::pair<std::string, std::string>> Seen() {
    // Returns a copy made under the lock, so a test can walk through it while the server is still
    // able to add to the original.
    std::lock_guard lock(mutex);
    return seen;
  }

  ScratchDir dir;
  HouseAdServer server{{dir.path()}};
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> seen;
  // Ties a picture to its entry by width alone: a slot showing a picture 80 wide must open b's
  // link. Looking up a width that is not here with at() throws and fails the test, which also
  // catches the 0 of a slot without a download.
  const std::map<int, std::string> linkOfWidth{
      {64, "https://a.example/"}, {80, "https://b.example/"}, {96, "https://c.example/"}};
};

// One entry fewer than the panel has slots, so the tests can see what happens to a slot that is
// left over.
const char* kTwoGood = "{base}/a.png,https://a.example/\n{base}/b.png,https://b.example/\n";

TEST_F(HouseAdTest, TwoEntriesFillTwoOfThreeSlotsInRandomOrderOnIos) {
  List(kTwoGood);
  // Collects what Banner1 showed over the twelve seeds. A fair draw would give the same picture
  // twelve times with a chance of 1 in 2048, and since the seeds are fixed the outcome is the same
  // on each run.
  std::set<int> firstSlotPictures;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    engine::Application::SetSeed(seed);
    PanelGame g(RuntimePlatform::IPhone);
    g.Play();
    EXPECT_EQ(g.alpha(), 1);
    const int first = g.pictureWidth("Banner1"), second = g.pictureWidth("Banner2");
    // As sets the order does not matter, but both entries must appear: the same picture twice
    // would give {64}, and an unfilled slot would bring in a 0.
    EXPECT_EQ(std::set<int>({first, second}), std::set<int>({64, 80}));
    EXPECT_TRUE(g.slot("Banner1").activeSelf());
    EXPECT_TRUE(g.slot("Banner2").activeSelf());
    EXPECT_FALSE(g.slot("Banner3").activeSelf());
    EXPECT_TRUE(g.slot("Caption").activeSelf());
    // Each slot opens the link of the entry whose picture it shows.
    EXPECT_EQ(g.Press("Banner1"), std::vector<std::string>{linkOfWidth.at(first)});
    EXPECT_EQ(g.Press("Banner2"), std::vector<std::string>{linkOfWidth.at(second)});
    // Counts the slots of the panel, not the entries of the list: it is 3 although only two were
    // filled, and the caption is not among them.
    EXPECT_EQ(g.ad().bannerNum, 3);
    EXPECT_EQ(g.ad().banners, (std::vector<std::string>{"Banner1", "Banner2", "Banner3"}));
    EXPECT_TRUE(g.log().empty()) << g.log().front();
    firstSlotPictures.insert(first);
  }
  EXPECT_EQ(firstSlotPictures.size(), 2u) << "the order is drawn anew each time";
  for (const auto& [referer, agent] : Seen()) {
    EXPECT_EQ(referer, "solitaire");
    EXPECT_EQ(agent, "ios");
  }
}

TEST_F(HouseAdTest, AndroidFillsOnlyTheFirstSlot) {
  List(kTwoGood);
  std::set<int> shown;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    engine::Application::SetSeed(seed);
    PanelGame g(RuntimePlatform::Android);
    g.Play();
    EXPECT_EQ(g.alpha(), 1);
    const int first = g.pictureWidth("Banner1");
    // Either entry may win a single draw; that both do win sometimes is checked after the loop
    // through the set of widths.
    EXPECT_TRUE(first == 64 || first == 80) << first;
    EXPECT_EQ(g.Press("Banner1"), std::vector<std::string>{linkOfWidth.at(first)});
    EXPECT_FALSE(g.slot("Banner2").activeSelf());
    EXPECT_FALSE(g.slot("Banner3").activeSelf());
    shown.insert(first);
  }
  EXPECT_EQ(shown.size(), 2u) << "a random entry, not always the first";
  ASSERT_FALSE(Seen().empty());
  EXPECT_EQ(Seen().back(), (std::pair<std::string, std::string>{"solitaire", "android"}));
}

TEST_F(HouseAdTest, TheListIsReadLineByLineWithoutTrimmingFields) {
  struct Case {
    const char* name;
    std::string list;
    std::vector<std::pair<std::string, std::string>> entries;  // {base} stands for the server
  };
  // White space is taken off the ends of the whole text, not off single lines or fields. With
  // "a\r\nb\r\n" the final "\r\n" goes, while the "\r" after a stays in a's link. Lines without a
  // comma, blank ones included, make no entry and do not end the reading.
  const Case cases[] = {
      {"a line without a comma between good ones",
       "{base}/a.png,https://a.example/\nno comma here\n{base}/b.png,https://b.example/",
       {{"{base}/a.png", "https://a.example/"}, {"{base}/b.png", "https://b.example/"}}},
      {"a third field is dropped",
       "{base}/a.png,https://a.example/,extra",
       {{"{base}/a.png", "https://a.example/"}}},
      {"blank lines inside and white space around",
       "\n  \n{base}/a.png,https://a.example/\n\n{base}/b.png,https://b.example/\n\n \t",
       {{"{base}/a.png", "https://a.example/"}, {"{base}/b.png", "https://b.example/"}}},
      {"carriage returns stay in the last field",
       "{base}/a.png,https://a.example/\r\n{base}/b.png,https://b.example/\r\n",
       {{"{base}/a.png", "https://a.example/\r"}, {"{base}/b.png", "https://b.example/"}}},
      {"fields keep their spaces",
       "{base}/a.png, https://a.example/",
       {{"{base}/a.png", " https://a.example/"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    List(c.list);
    PanelGame g(RuntimePlatform::IPhone);
    g.Play();
    // Stops the test on a wrong count, because the loop below uses the same index for the expected
    // entries and would read past their end.
    ASSERT_EQ(g.ad().dataNum, static_cast<int>(c.entries.size()));
    for (int i = 0; i < g.ad().dataNum; ++i) {
      std::string image = c.entries[static_cast<std::size_t>(i)].first;
      // "{base}" is six characters long, so "{base}/a.png" becomes the server's address followed
      // by "/a.png", as the client received it.
      image.replace(0, 6, server.base());
      EXPECT_EQ(g.ad().datas[i]["image"], image);
      EXPECT_EQ(g.ad().datas[i]["link"], c.entries[static_cast<std::size_t>(i)].second);
    }
    EXPECT_EQ(g.alpha(), 1);
    // Whatever white space a link carries, pressing opens the bare URL.
    for (const char* name : {"Banner1", "Banner2"}) {
      // A list with one entry leaves Banner2 switched off, and there is nothing to press.
      if (!g.slot(name).activeSelf()) continue;
      const auto opened = g.Press(name);
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0], linkOfWidth.at(g.pictureWidth(name)));
    }
    EXPECT_TRUE(g.log().empty()) << g.log().front();
  }
}

TEST_F(HouseAdTest, AListWithNothingUsableLeavesThePanelHidden) {
  for (const char* list : {"", "\n\n", "no comma\nnor here\n"}) {
    SCOPED_TRACE(list);
    List(list);
    PanelGame g(RuntimePlatform::IPhone);
    g.Play();
    // The panel is hidden as a whole through its group's alpha, and its slots stay active. A list
    // without entries is an ordinary answer, not a failure, so nothing is logged.
    EXPECT_EQ(g.alpha(), 0);
    EXPECT_EQ(g.ad().dataNum, 0);
    for (const char* name : {"Banner1", "Banner2", "Banner3"}) {
      EXPECT_TRUE(g.slot(name).activeSelf()) << name;
      EXPECT_EQ(g.pictureWidth(name), 0);
    }
    EXPECT_TRUE(g.log().empty());
  }
}

TEST_F(HouseAdTest, APictureThatIsNotAnImageLeavesItsSlotAsItWas) {
  // The server finds this file and answers normally, so the failure comes from decoding;
  // missing.png fails earlier, with an HTTP error.
  dir.Write("broken.png", "<html>not found</html>");
  List("{base}/broken.png,https://broken.example/\n{base}/missing.png,https://missing.example/\n");
  PanelGame g(RuntimePlatform::IPhone);
  g.Play();
  EXPECT_EQ(g.alpha(), 1);
  const auto& scenePicture = engine::Resources::Get().FindSprite("ui/housead");
  for (const char* name : {"Banner1", "Banner2"}) {
    EXPECT_TRUE(g.slot(name).activeSelf());
    EXPECT_EQ(g.slot(name).GetComponent<engine::Image>()->sprite, scenePicture);
    EXPECT_TRUE(g.Press(name).empty()) << "no link without its picture";
  }
  // Slots are handed out by the number of entries, before their pictures are known: two entries
  // keep two slots active even though both pictures fail, and the third is switched off.
  EXPECT_FALSE(g.slot("Banner3").activeSelf());
  // One line each: the undecodable picture and the missing one.
  ASSERT_EQ(g.log().size(), 2u);
  // Joined because the two pictures may fail in either order.
  std::string all = g.log()[0] + "\n" + g.log()[1];
  EXPECT_NE(all.find("not a picture"), std::string::npos) << all;
  EXPECT_NE(all.find("/broken.png"), std::string::npos) << all;
  EXPECT_NE(all.find("404 Not Found"), std::string::npos) << all;
  EXPECT_NE(all.find("/missing.png"), std::string::npos) << all;
}

TEST_F(HouseAdTest, OnlyWebLinksOpen) {
  // Both pictures are good, so a press that opens nothing can only be due to the link itself.
  List("{base}/a.png,javascript:alert(1)\n{base}/b.png,file:///etc/passwd\n");
  PanelGame g(RuntimePlatform::IPhone);
  g.Play();
  EXPECT_TRUE(g.Press("Banner1").empty());
  EXPECT_TRUE(g.Press("Banner2").empty());
  ASSERT_EQ(g.log().size(), 2u);
  for (const auto& line : g.log()) EXPECT_EQ(line.rfind("House ad link ignored: '", 0), 0u) << line;
}

TEST_F(HouseAdTest, LeavingTheSceneBeforeTheAnswerTouchesNothing) {
  // The same folder behind a server that holds the list until the game has left.
  Gate gate;
  // Declared after the gate so that it is destroyed first, since its handler waits on the gate.
  LoopbackServer slow;
  slow.server().Get("/sp/ad_system/link.php", [&](const httplib::Request&, httplib::Response& res) {
    gate.Wait();
    res.set_content(
        std::string("http://127.0.0.1:") + std::to_string(server.port()) + "/a.png,https://a.example/\n",
        "text/plain");
  });
  slow.Start();
  SetHouseAdEndpoint(slow.Url("/sp/ad_system/link.php"));
  PanelGame g(RuntimePlatform::IPhone);
  ASSERT_TRUE(g.game.Load("Scenes/HouseAdTest"));
  // Plays until the handler is really held at the gate. Leaving earlier could mean that the
  // request had not yet reached the server, and the test would show nothing.
  for (int i = 0; i < 4000 && gate.waiting() == 0; ++i) {
    g.http.Wait(5);
    g.game.Frame();
  }
  ASSERT_EQ(gate.waiting(), 1);
  // The order matters: the panel must be gone before the gate opens, or the answer would find it
  // still alive. Settle then plays on until the late answer has arrived.
  ASSERT_TRUE(g.game.Load("Scenes/Elsewhere"));
  gate.Open();
  g.Settle();
  EXPECT_TRUE(g.log().empty()) << g.log().front();
  // The endpoint points at the slow server here, so the fixture's own server must not have been
  // asked for a list.
  EXPECT_TRUE(Seen().empty());
  EXPECT_EQ(g.game.world.FindObjectOfType<BrivaneAd>(), nullptr);
}

TEST_F(HouseAdTest, ASlotDestroyedBeforeItsPictureIsLeftAlone) {
  Gate gate;
  LoopbackServer pictures;
  pictures.server().Get("/slow.png", [&](const httplib::Request&, httplib::Response& res) {
    gate.Wait();
    // A real picture, so the late answer is one that would have been shown had the slot still been
    // there.
    std::ifstream in(dir.path() + "/a.png", std::ios::binary);
    res.set_content(std::string(std::istreambuf_iterator<char>(in), {}), "image/png");
  });
  pictures.Start();
  List(pictures.Url("/slow.png") + ",https://a.example/\n");
  // Android fills a single slot, so exactly one picture request is held at the gate.
  PanelGame g(RuntimePlatform::Android);
  ASSERT_TRUE(g.game.Load("Scenes/HouseAdTest"));
  for (int i = 0; i < 4000 && gate.waiting() == 0; ++i) {
    g.http.Wait(5);
    g.game.Frame();
  }
  ASSERT_EQ(gate.waiting(), 1);
  EXPECT_EQ(g.alpha(), 1) << "shown before any picture has arrived";
  g.game.world.Destroy(&g.slot("Banner1"));
  gate.Open();
  g.Settle();
  EXPECT_TRUE(g.log().empty());
  EXPECT_EQ(g.panel().FindChild("Banner1"), nullptr);
}

// The panel the scenes use, as shipped: hidden until its picture has come.
TEST_F(HouseAdTest, TheShippedPanelShowsAnAd) {
  List(kTwoGood);
  PanelGame g(RuntimePlatform::IPhone);
  std::string file;
  // Takes the panel from the template that the scenes share and puts it under a bare canvas, so
  // the shipped object is tested without the rest of a screen.
  nlohmann::json panel = g.game.scenes.Template("HouseAdPanel", file)["object"];
  g.game.scenes.AddScene(
      "Scenes/Shipped",
      {{"objects",
        {{{"name", "Main Camera"}, {"position", {0, 0, -10}}, {"components", {{{"type", "Camera"}}}}},
         {{"name", "MainCanvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", {panel}}}}}});
  ASSERT_TRUE(g.game.Load("Scenes/Shipped")) << g.game.world.lastError();
  engine::GameObject& shipped = *g.game.world.Find("MainCanvas/HouseAdPanel");
  // Checked before the first frame, when no request can have been answered: the template itself
  // must start hidden.
  EXPECT_EQ(shipped.GetComponent<engine::CanvasGroup>()->alpha, 0);
  g.game.Frame();
  g.Settle();
  EXPECT_EQ(shipped.GetComponent<engine::CanvasGroup>()->alpha, 1);
  engine::GameObject& slot = *shipped.FindChild("HouseAdBanner1");
  const int width = slot.GetComponent<engine::Image>()->sprite->texture->width;
  slot.GetComponent<engine::Button>()->Press();
  EXPECT_EQ(g.game.platform.openedUrls, std::vector<std::string>{linkOfWidth.at(width)});
}

// Failures of the list request: one log line with the request's error, the panel hidden,
// no slot touched.
class HouseAdFailureTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // A handler may still be waiting at the gate; it has to be let go before the server is
    // destroyed.
    gate.Open();
    SetHouseAdEndpoint(SOLITAIRE_HOUSE_AD_ENDPOINT);
  }

  // Expects exactly one log line, holding both the reason and the list's URL. The slots must all
  // still be active, because switching off the unused ones belongs to a list that was read.
  void ExpectHiddenWithOneLine(PanelGame& g, const std::string& needle) {
    g.Play();
    EXPECT_EQ(g.alpha(), 0);
    EXPECT_EQ(g.ad().dataNum, 0);
    for (const char* name : {"Banner1", "Banner2", "Banner3"}) EXPECT_TRUE(g.slot(name).activeSelf());
    ASSERT_EQ(g.log().size(), 1u);
    EXPECT_NE(g.log()[0].find(needle), std::string::npos) << g.log()[0];
    EXPECT_NE(g.log()[0].find("/sp/ad_system/link.php"), std::string::npos) << g.log()[0];
  }

  Gate gate;  // outlives the server, whose handlers wait on it
  LoopbackServer server;
};

TEST_F(HouseAdFailureTest, AnHttpErrorIsLogged) {
  server.server().Get("/sp/ad_system/link.php", [](const httplib::Request&, httplib::Response& res) {
    // The body is a valid list on purpose: dataNum staying 0 shows that the content of an error
    // answer is not used.
    res.status = 500;
    res.set_content("http://127.0.0.1/a.png,https://a.example/\n", "text/plain");
  });
  server.Start();
  SetHouseAdEndpoint(server.Url("/sp/ad_system/link.php"));
  PanelGame g(RuntimePlatform::IPhone);
  ExpectHiddenWithOneLine(g, "HTTP/1.1 500 Internal Server Error");
}

TEST_F(HouseAdFailureTest, ARefusedConnectionIsLogged) {
  SetHouseAdEndpoint("http://127.0.0.1:" + std::to_string(testing_support::ClosedPort()) +
                     "/sp/ad_system/link.php");
  PanelGame g(RuntimePlatform::IPhone);
  ExpectHiddenWithOneLine(g, "Couldn't connect to server");
}

TEST_F(HouseAdFailureTest, AServerThatNeverAnswersTimesOut) {
  server.server().Get("/sp/ad_system/link.php", [this](const httplib::Request&, httplib::Response& res) {
    gate.Wait();
    res.set_content("too late", "text/plain");
  });
  server.Start();
  SetHouseAdEndpoint(server.Url("/sp/ad_system/link.php"));
  engine::CurlSettings settings = QuickSettings();
  // The gate stays shut until TearDown, so this limit is the only thing that can end the request.
  settings.totalTimeoutMs = 300;
  PanelGame g(RuntimePlatform::IPhone, settings);
  ExpectHiddenWithOneLine(g, "timed out");
}

TEST_F(HouseAdFailureTest, AnOversizedListIsANetworkError) {
  // Grows by 42 bytes a line to 98 lines, 4116 bytes, well over the limit of 1024 set below. Each
  // line is a valid entry, so dataNum staying 0 shows that no part of a cut-off list is used.
  std::string big;
  while (big.size() < 4096) big += "http://127.0.0.1/a.png,https://a.example/\n";
  server.server().Get("/sp/ad_system/link.php", [big](const httplib::Request&, httplib::Response& res) {
    res.set_content(big, "text/plain");
  });
  server.Start();
  SetHouseAdEndpoint(server.Url("/sp/ad_system/link.php"));
  engine::CurlSettings settings = QuickSettings();
  settings.maxBodyBytes = 1024;
  PanelGame g(RuntimePlatform::IPhone, settings);
  ExpectHiddenWithOneLine(g, "larger than the limit of 1024 bytes");
}

TEST(HouseAdWithoutHttp, StaysHiddenAndSaysWhy) {
  // No client is given to the platform. The panel must say so once and stay hidden for the whole
  // run, not once per frame.
  engine::HeadlessGame game({1080, 1920, 420});
  game.scenes.AddScene("Scenes/HouseAdTest", PanelScene());
  ASSERT_TRUE(game.Load("Scenes/HouseAdTest"));
  game.Run(0.5);
  EXPECT_EQ(game.world.Find("MainCanvas/HouseAd")->GetComponent<engine::CanvasGroup>()->alpha, 0);
  EXPECT_EQ(game.platform.log,
            std::vector<std::string>{"House ads: no HTTP client on this platform; the panel stays hidden"});
}

// Banner pictures in each format the game shows; pictures that would take gigabytes, or
// come in a format a banner does not use, leave their slot as the scene has it.
TEST_F(HouseAdTest, EveryBannerFormatShowsAndHostilePicturesAreRefused) {
  using namespace testing_support;
  // Replaces the picture from SetUp. The widths 64, 80 and 96 are kept across the formats so that
  // linkOfWidth still names the right link.
  dir.Write("a.png", Encoded("png", 64, 10));
  dir.Write("b.jpg", Encoded("jpg", 80, 10));
  dir.Write("c.gif", Gif(96, 10, {{96, 10}}));
  List("{base}/a.png,https://a.example/\n{base}/b.jpg,https://b.example/\n{base}/c.gif,https://c.example/\n");
  {
    PanelGame g(RuntimePlatform::IPhone);
    g.Play();
    std::set<int> widths;
    for (const char* name : {"Banner1", "Banner2", "Banner3"}) {
      const int width = g.pictureWidth(name);
      widths.insert(width);
      ASSERT_TRUE(linkOfWidth.count(width)) << name << " shows a picture " << width << " wide";
      EXPECT_EQ(g.Press(name), std::vector<std::string>{linkOfWidth.at(width)});
    }
    // Three different widths in three slots mean that each entry was shown exactly once.
    EXPECT_EQ(widths.size(), 3u);
    EXPECT_TRUE(g.log().empty()) << g.log().front();
  }

  struct Case {
    const char* file;
    std::string bytes;
    std::string error;
  };
  // At four bytes a pixel, 16384 x 16384 takes 1 GiB and 20000 x 20000 takes 1.6 GB. The GIF is
  // refused for its size, as GIF is a format banners may use; the other three are refused by
  // format, so their messages name that instead.
  const Case cases[] = {
      {"bomb.gif", Gif(16384, 16384, {{16384, 16384, false}}), "16384 x 16384"},
      {"bomb.bmp", BmpBomb(), "a BMP picture"},
      {"bomb.svg", Svg(20000, 20000), "an SVG picture"},
      {"bomb.qoi", Qoi(20000, 20000), "a QOI picture"},
  };
  const auto& scenePicture = engine::Resources::Get().FindSprite("ui/housead");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    dir.Write(c.file, c.bytes);
    List(std::string("{base}/") + c.file + ",https://a.example/\n");
    PanelGame g(RuntimePlatform::IPhone);
    g.Play();
    EXPECT_EQ(g.alpha(), 1);
    EXPECT_EQ(g.slot("Banner1").GetComponent<engine::Image>()->sprite, scenePicture);
    EXPECT_TRUE(g.Press("Banner1").empty()) << "no link without its picture";
    ASSERT_EQ(g.log().size(), 1u);
    EXPECT_NE(g.log()[0].find(c.error), std::string::npos) << g.log()[0];
    EXPECT_NE(g.log()[0].find(c.file), std::string::npos) << g.log()[0];
  }
}

// What a state dump and a terminal need from a log line: valid UTF-8 and no control byte.
::testing::AssertionResult IsCleanText(const std::string& line) {
  // dump() throws on a string that is not valid UTF-8, which makes it the check. The failure
  // messages dump again with non-ASCII escaped and bad bytes replaced, so that they can be printed
  // themselves.
  try {
    (void)nlohmann::json(line).dump();
  } catch (const nlohmann::json::exception& e) {
    return ::testing::AssertionFailure()
           << "not UTF-8 (" << e.what()
           << "): " << nlohmann::json(line).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  }
  // Read as unsigned: with a signed char the bytes from 0x80 up would be negative and would count
  // as control bytes. Tabs and line breaks inside a line are refused as well.
  for (unsigned char c : line)
    if (c < 0x20 || c == 0x7f)
      return ::testing::AssertionFailure()
             << "holds the control byte " << static_cast<int>(c) << ": "
             << nlohmann::json(line).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  return ::testing::AssertionSuccess();
}

TEST_F(HouseAdTest, BytesFromTheServerReachTheLogAsCleanText) {
  // The same bytes a hostile list or a broken server would send.
  std::string garbage;
  // A fixed start value gives the same bytes on each run, so a failure can be repeated. Unsigned
  // arithmetic wraps by definition here.
  std::uint32_t x = 12345;
  for (int i = 0; i < 4096; ++i) {
    x = x * 1103515245u + 12345u;
    const auto byte = static_cast<char>((x >> 16) & 0xff);
    // Line breaks and commas are sown in so that some of the noise splits into entries with a
    // picture and a link. The line break wins where both fall together, as at 0 and 1037.
    garbage += i % 61 == 0 ? '\n' : i % 17 == 0 ? ',' : byte;
  }
  struct Case {
    const char* name;
    std::string list;
    bool pressLinks;
    std::string visible;  // a piece of the log that shows what the server sent
  };
  // Control bytes must appear spelled out, so the escape byte shows as the four characters \x1b. A
  // byte that is not valid UTF-8 becomes the replacement character U+FFFD, whose encoding is EF BF
  // BD: "/a", the byte FF and ".png" are logged with those three in the middle.
  const Case cases[] = {
      {"a picture URL with an escape sequence and a byte 0xFF",
       "{base}/a\xff\x1b[2J\x1b]0;owned\x07.png,https://a.example/\n", false, "\\x1b[2J\\x1b]0;owned\\x07"},
      {"a picture URL with a byte 0xFF, which is sent", "{base}/a\xff.png,https://a.example/\n", false,
       "/a\xef\xbf\xbd.png"},
      {"a refused link with escape sequences", "{base}/a.png,\x1b[31mjavascript:alert(1)\x9b\xc0\x80\n", true,
       "\\x1b[31mjavascript:alert(1)"},
      {"garbage as the whole list", garbage, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    List(c.list);
    PanelGame g(RuntimePlatform::IPhone);
    g.Play();
    if (c.pressLinks) {
      for (const char* name : {"Banner1", "Banner2", "Banner3"}) {
        if (g.slot(name).activeSelf()) { EXPECT_TRUE(g.Press(name).empty()); }
      }
    }
    // Without this an empty log would pass, as the loop below would have no line to check.
    ASSERT_FALSE(g.log().empty());
    std::string all;
    for (const std::string& line : g.log()) {
      EXPECT_TRUE(IsCleanText(line));
      all += line + "\n";
    }
    EXPECT_NE(all.find(c.visible), std::string::npos) << all;
  }
}

// A link with letters beyond ASCII opens as a browser would send it: those bytes percent-coded,
// and so is the delete character, a control character that a fuzzer once put in a link.
TEST_F(HouseAdTest, ALinkBeyondAsciiOpensPercentCoded) {
  // Coding goes byte by byte without asking whether the bytes form a letter: C3 A9 becomes %C3%A9,
  // and the stray FF becomes %FF. The ? and = keep their meaning in the URL and stay as they are.
  List("{base}/a.png,https://a.example/caf\xc3\xa9?q=\xff\x7f\n");
  PanelGame g(RuntimePlatform::IPhone);
  g.Play();
  EXPECT_EQ(g.Press("Banner1"), std::vector<std::string>{"https://a.example/caf%C3%A9?q=%FF%7F"});
}

}  // namespace
