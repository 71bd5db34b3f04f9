// The game in a browser page: the home screen on the page's canvas, one frame per animation
// frame of the browser while something moves; while nothing does, the animation frames stop
// until input, the next due moment, a resize or a picture decoded. The page passes its query
// (?seed=3&scene=...) as arguments.
#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/FrameHash.h"
#include "app/Options.h"
#include "app/StateDumper.h"
#include "platform/FramePacer.h"
#include "platform/Resources.h"
#include "platform/Targeting.h"
#include "platform/World.h"
#include "platform/web/WebBindings.h"
#include "platform/web/WebCanvas.h"
#include "platform/web/WebPlatform.h"

namespace {

// Where the packed folder (web/pack.py) puts the scenes and the generated art and sounds.
constexpr const char* kSceneDir = "/scenes";
constexpr const char* kAssetDir = "/assets";

struct PointerInput {
  int kind;  // 0 down, 1 move, 2 up
  engine::Vec2 at;
};

struct App {
  engine::web::WebPlatform platform;
  engine::SceneLibrary scenes{kSceneDir};
  engine::World world{platform, scenes};
  engine::web::WebCanvas canvas;
  engine::FramePacer pacer{world};
  // The events since the last frame: handed to the world after the time slept through.
  std::vector<PointerInput> input;
  bool asleep = false;
  int wakeTimer = 0;
  std::uint64_t lastHash = 0;
  int lastAssets = -1;
  std::string firstScene;  // the first scene, while its files are still on their way
  std::string drawnScene;  // the scene whose first frame the page has been told about
  std::string dump;        // kept alive for the page between calls
  std::string point;
  std::string fetched;
  std::map<int, std::string> fetches;  // the page's own requests: id -> outcome, "" while in flight
  int nextFetch = 1;
  bool failed = false;
};

std::unique_ptr<App> g_app;

void Fail(const std::string& why) {
  g_app->failed = true;
  solweb_notify("error", why.c_str());
}

void Wake() {
  App& app = *g_app;
  if (app.wakeTimer) emscripten_clear_timeout(app.wakeTimer);
  app.wakeTimer = 0;
  if (!app.asleep) return;
  app.asleep = false;
  emscripten_resume_main_loop();
}

// No animation frames until `due` (on the page's clock, seconds; infinity: until woken).
void SleepUntil(double due, double now) {
  App& app = *g_app;
  if (app.wakeTimer) emscripten_clear_timeout(app.wakeTimer);
  app.wakeTimer = 0;
  app.asleep = true;
  emscripten_pause_main_loop();
  if (std::isfinite(due))
    app.wakeTimer = emscripten_set_timeout([](void*) { Wake(); }, (due - now) * 1000, nullptr);
}

void TakeInput(App& app) {
  for (const PointerInput& e : app.input) {
    if (e.kind == 0) app.world.PointerDown(e.at);
    else if (e.kind == 1) app.world.PointerMove(e.at);
    else app.world.PointerUp(e.at);
  }
  app.input.clear();
}

// The first scene, once its files are in: false while they are on their way, or when the
// scene cannot be loaded (the page is told).
bool StartFirstScene(App& app) {
  if (app.firstScene.empty()) return true;
  if (app.world.SceneArriving(app.firstScene)) return false;
  const std::string scene = std::move(app.firstScene);
  app.firstScene.clear();
  if (!app.world.LoadSceneNow(scene)) {
    Fail("The scene '" + scene + "' could not be loaded: " + app.world.lastError());
    return false;
  }
  // Its pictures start decoding now, not at the next animation frame.
  app.canvas.Ready(app.world.BuildDrawList());
  return true;
}

void Frame() {
  App& app = *g_app;
  if (app.failed || !StartFirstScene(app)) return;
  // Nothing appears half drawn: a frame waits for the fonts and the pictures it draws (the
  // others decode meanwhile). Before the first frame the game stands still, so it opens at
  // its start; later the game goes on and the screen keeps the last whole frame.
  if (app.drawnScene.empty() && !app.canvas.Ready(app.world.BuildDrawList())) return;
  const double now = emscripten_get_now() / 1000.0;
  try {
    app.pacer.Step(now, [&] { TakeInput(app); });
  } catch (const std::exception& e) {
    // A fault in one frame is reported and play goes on from the next.
    solweb_notify("fault", e.what());
  }
  const int width = solweb_canvas_width(), height = solweb_canvas_height();
  if (width <= 0 || height <= 0) return;
  const engine::DrawList list = app.world.BuildDrawList();
  const std::uint64_t hash = FrameHash(list, width, height);
  const int assets = solweb_assets_generation();
  const bool unchanged =
      hash == app.lastHash && assets == app.lastAssets && app.drawnScene == app.world.scenePath();
  // A frame whose pictures are still decoding is drawn once they are in: until then the
  // loop keeps running.
  const bool waiting = !unchanged && !app.canvas.Ready(list);
  if (!unchanged && !waiting) {
    // A picture or a font that came in may change what an unchanged item looks like.
    if (assets != app.lastAssets) app.canvas.Invalidate();
    app.lastHash = hash;
    app.lastAssets = assets;
    app.canvas.Draw(list, width, height);
    if (app.drawnScene != app.world.scenePath()) {
      app.drawnScene = app.world.scenePath();
      solweb_notify("scene", app.drawnScene.c_str());
    }
  }
  const double due = app.pacer.NextFrameAt(!unchanged);
  if (due > now + 2 * engine::FramePacer::kFrame) SleepUntil(due, now);
  else Wake();  // a frame run outside the animation frames (the dump's) may find the game moving
}

}  // namespace

// The page's calls into the game.
extern "C" {

// The page was hidden or left (0), or shown again (1). A page that goes may run no frame
// again, so the game runs one now, with no time passing: its tables keep their games.
EMSCRIPTEN_KEEPALIVE void solweb_page_shown(int shown) {
  if (!g_app || g_app->failed) return;
  g_app->platform.SetShown(shown != 0);
  if (shown) {
    Wake();
    return;
  }
  try {
    g_app->world.Step(0);
  } catch (const std::exception& e) { solweb_notify("fault", e.what()); }
}

EMSCRIPTEN_KEEPALIVE void solweb_pointer(int kind, float x, float y) {
  if (!g_app) return;
  g_app->input.push_back({kind, {x, y}});
  Wake();
}

// Something the next frame should show happened outside the game (a resize, a picture
// decoded, the tab shown again): the animation frames start again if they had stopped.
EMSCRIPTEN_KEEPALIVE void solweb_wake() {
  if (g_app) Wake();
}

// A key the page saw, by the engine's name ("Left", "Z"); names the engine does not know are
// dropped.
EMSCRIPTEN_KEEPALIVE int solweb_key(const char* name, int ctrl, int shift) {
  if (!g_app || !name || !engine::IsKeyName(name)) return 0;
  g_app->world.KeyDown({name, ctrl != 0, shift != 0});
  Wake();
  return 1;
}

// The state as the desktop's --dump writes it. The page hands links to the browser
// unrecorded, as the desktop's window does.
EMSCRIPTEN_KEEPALIVE const char* solweb_dump() {
  if (!g_app) return "null";
  // The state now, as the running page would show it: a sleeping game is brought up to the
  // present first (the frame decides again when to wake).
  if (g_app->asleep) Frame();
  g_app->dump = DumpText(DumpState(g_app->world, g_app->platform.sounds, g_app->platform.log));
  return g_app->dump.c_str();
}

// Where a finger would touch `target` (canvas pixels), leaving out `ignoring` and what hangs
// under it: {"x":…, "y":…}, or {"error": "…"}.
EMSCRIPTEN_KEEPALIVE const char* solweb_point(const char* target, const char* ignoring) {
  if (!g_app) return "{\"error\":\"the game has not started\"}";
  std::string error;
  nlohmann::json answer;
  engine::GameObject* object = engine::FindTarget(g_app->world, target ? target : "", error);
  engine::GameObject* skip = nullptr;
  if (object && ignoring && *ignoring) skip = engine::FindTarget(g_app->world, ignoring, error);
  if (object && (!ignoring || !*ignoring || skip)) {
    if (auto p = engine::FindScreenPoint(g_app->world, *object, skip)) answer = {{"x", p->x}, {"y", p->y}};
    else error = std::string("'") + target + "' cannot be reached: it is covered or off the screen";
  }
  if (!error.empty()) answer = {{"error", error}};
  g_app->point = answer.dump();
  return g_app->point.c_str();
}

// Sends a request through the game's HTTP client, as the house-ad panel would: `headers`
// is a JSON object of names and values. The outcome is read with solweb_fetch_result.
EMSCRIPTEN_KEEPALIVE int solweb_fetch(const char* url, const char* headers, int texture) {
  if (!g_app) return 0;
  auto request = std::make_shared<engine::WebRequest>();
  request->url = url ? url : "";
  request->kind = texture ? engine::WebRequest::Kind::Texture : engine::WebRequest::Kind::Text;
  // Read as a std::string, like every other document the game parses: one parser in the module.
  const auto parsed = nlohmann::json::parse(std::string(headers ? headers : "{}"), nullptr, false);
  if (parsed.is_object())
    for (const auto& [name, value] : parsed.items())
      request->headers.emplace_back(name, value.is_string() ? value.get<std::string>() : value.dump());
  const int id = g_app->nextFetch++;
  g_app->fetches[id] = "";
  Wake();  // the frames poll the client
  auto operation = g_app->platform.http()->Send(request);
  operation->AddCompletedHandler([id](engine::WebRequestOperation& op) {
    const engine::WebRequest& r = op.request();
    nlohmann::json outcome = {{"isNetworkError", r.isNetworkError},
                              {"isHttpError", r.isHttpError},
                              {"responseCode", r.responseCode},
                              {"error", r.error},
                              {"text", r.text}};
    if (const auto& t = r.texture) {
      // The size, and the pixel in the middle: enough to tell the picture was decoded.
      const std::size_t at = (static_cast<std::size_t>(t->height / 2) * t->width + t->width / 2) * 4;
      std::vector<int> centre;
      for (std::size_t i = at; i < at + 4 && i < t->rgba.size(); ++i) centre.push_back(t->rgba[i]);
      outcome["texture"] = {
          {"width", t->width}, {"height", t->height}, {"bytes", t->rgba.size()}, {"centre", centre}};
    }
    if (g_app) g_app->fetches[id] = outcome.dump();
  });
  return id;
}

// The outcome of solweb_fetch as JSON, or "null" while the answer is on its way.
EMSCRIPTEN_KEEPALIVE const char* solweb_fetch_result(int id) {
  if (!g_app) return "null";
  auto it = g_app->fetches.find(id);
  if (it == g_app->fetches.end() || it->second.empty()) return "null";
  g_app->fetched = std::move(it->second);
  g_app->fetches.erase(it);
  return g_app->fetched.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
  engine::Resources::Get().SetAssetDir(kAssetDir);
  g_app = std::make_unique<App>();
  engine::Application::SetCurrent(&g_app->platform);
  // The frames stop while requests are out; each answer starts them again.
  g_app->platform.http()->SetWake(Wake);
  // A mistyped address still plays: what the game cannot use is logged and left out.
  Choices choices;
  for (const std::string& ignored : ParseChoices(argc, argv, choices)) g_app->platform.Log(ignored);
  ApplyChoices(choices);

  // A first scene other than the home screen (the address names a table) may wait for the
  // page's later files; the frames look again until they are in.
  g_app->firstScene = choices.scene;
  if (!StartFirstScene(*g_app) && g_app->failed) return 0;
  emscripten_set_main_loop(Frame, 0, false);
  return 0;
}
